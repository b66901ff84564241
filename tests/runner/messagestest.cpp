/*
 * Checks the sentence that FailureMessages::message picks for an optional failure code and a table
 * of the service's own sentences. The rows from messages_data feed messages, which makes one call
 * per row and compares the whole text. A row passes either an empty table or one with four
 * entries, so the same code can be seen with and without a competing sentence. Together the rows
 * pin an order of precedence: some codes keep their built-in text against the table, others give
 * way to it, and an unknown code takes the table's "generic" entry or, without one, a sentence
 * that names the code.
 */
#include "failuremessages.h"
#include "testenv.h"
#include "texts.h"

// Makes the optional type known to Qt's meta-type system, through which addColumn stores the
// column and QFETCH reads it back.
Q_DECLARE_METATYPE(std::optional<QString>)

using Table = QMap<QString, QString>;

// The sentence for each failure code, with and without the service's table.
class MessagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messages_data()
    {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<Table>("table");
        QTest::addColumn<QString>("message");
        const QMap<QString, QString> none;
        // The texts begin with "Server", so a failing row shows at once which source won. Both
        // "timeout" and "alreadySmall" also have a built-in sentence: the table wins for the first
        // and loses for the second. The entry under the null string serves the row with an empty
        // code.
        const QMap<QString, QString> server { { QStringLiteral("timeout"), QStringLiteral("Server timeout.") },
                                              { QStringLiteral("alreadySmall"), QStringLiteral("Server small.") },
                                              { QStringLiteral("generic"), QStringLiteral("Server generic.") },
                                              { QString(), QStringLiteral("Server empty.") } };
        // The typed parameters turn a plain QString into an optional that holds a value before it
        // is streamed. QTest expects each streamed value to have exactly the type of its column.
        const auto row = [&](const char *name, std::optional<QString> code, const QMap<QString, QString> &table,
                             const QString &message) {
            QTest::newRow(name) << code << table << message;
        };
        // With no code at all the table is not consulted, although it holds both "generic" and an
        // entry for the empty string.
        row("no code", std::nullopt, server, Texts::tr("Something went wrong. Try again."));
        row("empty code", QString(), none, Texts::tr("Something went wrong. Try again."));
        // An empty code differs from no code: it is looked up like any other, so the entry under
        // the empty key is found. The row before it shows what remains when the table has no such
        // entry.
        row("empty code, table", QString(), server, QStringLiteral("Server empty."));
        row("alreadySmall wins over table", QStringLiteral("alreadySmall"), server,
            Texts::tr("This file is already as small as it gets."));
        row("encrypted", QStringLiteral("encrypted"), none,
            Texts::tr("This file is password-protected. Remove the password first, or enter it in the options."));
        row("passwordRequired", QStringLiteral("passwordRequired"), none,
            Texts::tr("This file is password-protected. Remove the password first, or enter it in the options."));
        row("wrongPassword", QStringLiteral("wrongPassword"), none, Texts::tr("That password didn't open the file."));
        row("corrupt", QStringLiteral("corrupt"), none, Texts::tr("This file looks damaged and couldn't be read."));
        row("unreadable", QStringLiteral("unreadable"), none,
            Texts::tr("This file looks damaged and couldn't be read."));
        row("timeout built in", QStringLiteral("timeout"), none,
            Texts::tr("This took too long. Try a smaller file, or fewer files at once."));
        row("timeout from table", QStringLiteral("timeout"), server, QStringLiteral("Server timeout."));
        // The table is passed but has no "tooBig" entry. The built-in sentence must come before
        // the table's "generic", which is only for codes that have no sentence of their own.
        row("tooBig", QStringLiteral("tooBig"), server, Texts::tr("This file is too big for your plan."));
        row("signIn", QStringLiteral("signIn"), none,
            Texts::tr("Part of this tool runs on our server. Sign in to use it."));
        row("signedOut", QStringLiteral("signedOut"), none,
            Texts::tr("Part of this tool runs on our server. Sign in to use it."));
        // The engine's own codes for what a user can act on, never the sentence that
        // names a code.
        row("emptyArchive", QStringLiteral("emptyArchive"), server,
            QStringLiteral("This archive is empty: there is nothing in it to unpack."));
        // Given the table as well, to show that its "generic" entry doesn't displace the built-in
        // sentence.
        row("locked", QStringLiteral("locked"), server,
            QStringLiteral("This PDF is locked. Unlock it first with the Unlock PDF tool (with its password, if it "
                           "asks for one), then use the unlocked copy."));
        row("encryptedEntry", QStringLiteral("encryptedEntry"), none,
            QStringLiteral("This archive holds password-protected files, which can't be unpacked here."));
        row("unsupportedMethod", QStringLiteral("unsupportedMethod"), none,
            QStringLiteral("This archive uses a kind of compression that can't be unpacked here."));
        row("unpackTooBig", QStringLiteral("unpackTooBig"), none,
            QStringLiteral("This archive would unpack to more than 16 GB, too much to unpack here."));
        row("writeFailed", QStringLiteral("writeFailed"), none,
            QStringLiteral("The results couldn't be saved. Make room on the disk, then try again."));
        row("passwordTooLong", QStringLiteral("passwordTooLong"), none,
            QStringLiteral("This password is too long for a PDF. Use a shorter one."));
        row("animated", QStringLiteral("animated"), none,
            QStringLiteral("This image is animated. Only still images can be converted here."));
        row("unsupportedText", QStringLiteral("unsupportedText"), none,
            QStringLiteral("Some characters of this text can't be drawn. Remove them, then try again."));
        row("unsupportedImage", QStringLiteral("unsupportedImage"), none,
            QStringLiteral("This kind of image can't be read here."));
        row("imageTooLarge", QStringLiteral("imageTooLarge"), none,
            QStringLiteral("This image is too large for the format you chose. Choose another format, or make the "
                           "image smaller first."));
        row("noPages", QStringLiteral("noPages"), none, QStringLiteral("This PDF has no pages."));
        row("picturesNotCompressible", QStringLiteral("picturesNotCompressible"), none,
            QStringLiteral("The pictures in this PDF are stored in a way that can't be compressed here."));
        row("badOptions", QStringLiteral("badOptions"), none,
            QStringLiteral("Some options aren't valid for this tool. Check them and try again."));
        // A code with no sentence of its own takes the table's "generic" text, which doesn't name
        // the code.
        row("unknown, generic", QStringLiteral("noVideo"), server, QStringLiteral("Server generic."));
        row("unknown, no table", QStringLiteral("crashed"), none,
            Texts::tr("It didn't work (%1). Try again, or contact support.").arg(QStringLiteral("crashed")));
        // Codes are matched with regard to case: "Timeout" is not "timeout", so it ends in the
        // sentence for unknown codes with its own spelling put in.
        row("case counts", QStringLiteral("Timeout"), none,
            Texts::tr("It didn't work (%1). Try again, or contact support.").arg(QStringLiteral("Timeout")));
    }

    void messages()
    {
        QFETCH(std::optional<QString>, code);
        // The alias is needed here, because the comma inside QMap<QString, QString> would split
        // the macro's arguments.
        QFETCH(Table, table);
        QFETCH(QString, message);
        QCOMPARE(FailureMessages::message(code, table), message);
    }

    void unknownCodeNamesIt()
    {
        // Compares with the finished sentence, where the rows above build theirs from the same
        // template and arg(). A placeholder left unfilled would show here.
        QCOMPARE(FailureMessages::message(QStringLiteral("crashed"), {}),
                 QStringLiteral("It didn't work (crashed). Try again, or contact support."));
    }
};

LUMARO_TEST_MAIN(MessagesTest)
#include "messagestest.moc"
