/*
 * Reads desktop entries and file manager actions as text and checks their Exec lines by pattern,
 * launching nothing. Each data row names a file and the program it has to call. The service kinds
 * are gathered in file order, then compared with what that sort of file offers: one for a Nemo
 * action, all three for the rest.
 */
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

// The Services as the file managers and the desktop entries declare them: each kind
// calls the running instance with the files after "--", so that a file whose name
// starts with "-" is never read as an option.
class ServicesEntriesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("program");

        QTest::newRow("lumaro.desktop") << "@lumaro.desktop"
                                        << "lumaro";
        QTest::newRow("lumaro-pdf.desktop") << "@lumaro-pdf.desktop"
                                            << "lumaro-pdf";
        QTest::newRow("KDE service menu") << "filemanagers/lumaro-services.desktop"
                                          << "lumaro";
        QTest::newRow("Nemo open") << "filemanagers/lumaro-open.nemo_action"
                                   << "lumaro";
        QTest::newRow("Nemo compress") << "filemanagers/lumaro-compress.nemo_action"
                                       << "lumaro";
        QTest::newRow("Nemo convert") << "filemanagers/lumaro-topdf.nemo_action"
                                      << "lumaro";
    }

    void entries()
    {
        QFETCH(QString, file);
        QFETCH(QString, program);
        // "@name": a desktop entry as the build configured it.
        QFile entry(file.startsWith(QLatin1Char('@'))
                        ? QDir(QStringLiteral(LUMARO_DESKTOP_FOLDER)).filePath(file.mid(1))
                        : QDir(QStringLiteral(LUMARO_DATA_FOLDER)).filePath(file));
        QVERIFY2(entry.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(entry.fileName()));

        // Captures the program and the kind: "Exec=lumaro --service=open -- %F" gives "lumaro" and
        // "open". Both ends are anchored, so an extra argument fails the match.
        static const QRegularExpression exec(QStringLiteral("^Exec=(\\S+) --service=(open|compress|topdf) -- %F$"));
        QStringList kinds;
        int execLines = 0;
        while (!entry.atEnd()) {
            const QString line = QString::fromUtf8(entry.readLine()).trimmed();
            if (!line.startsWith(QLatin1String("Exec=")))
                continue;
            // The entry's own launch keeps its files and addresses after "--" too.
            static const QRegularExpression launch(QStringLiteral("^Exec=(\\S+) -- %U$"));
            if (const QRegularExpressionMatch main = launch.match(line); main.hasMatch()) {
                QVERIFY(file.startsWith(QLatin1Char('@')));
                // The plain launch needs a path before the program name; a bare name fails here,
                // though service lines may use one.
                QVERIFY(main.captured(1).endsWith(QLatin1Char('/') + program));
                continue;
            }
            // Counts service lines only, so an entry with nothing but its plain launch fails the
            // check after the loop.
            ++execLines;
            const QRegularExpressionMatch match = exec.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // The slash makes the whole file name count: "/usr/bin/lumaro" passes,
            // "/usr/bin/xlumaro" does not.
            QVERIFY2(match.captured(1) == program || match.captured(1).endsWith(QLatin1Char('/') + program),
                     qPrintable(line));
            kinds.append(match.captured(2));
        }
        QVERIFY(execLines > 0);
        if (file.endsWith(QLatin1String(".nemo_action"))) {
            QCOMPARE(kinds.size(), 1);
            // Ties the action to its file name: lumaro-topdf.nemo_action has to call topdf.
            QVERIFY(file.contains(kinds.constFirst()));
        } else {
            // Comparing whole lists also catches a missing, repeated or reordered kind.
            QCOMPARE(kinds, (QStringList { "open", "compress", "topdf" }));
        }
    }
};

LUMARO_TEST_MAIN(ServicesEntriesTest)
#include "servicesentriestest.moc"
