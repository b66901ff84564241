/*
 * Checks how an installed companion program is found through its desktop entry and how it is
 * started with files. The first test writes sample entries and reads the program back from them.
 * The second puts the entry and then the program in place, asking find() after each step. The
 * third starts a shell script that records its arguments, which shows what a real program would
 * receive.
 */
#include "editorcompanion.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Makes the parent folders first, because the applications folder of a fresh test home may not
// exist yet. A short write counts as failure. Execute rights are added to those that the file
// already has.
bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return true;
}

}

class EditorCompanionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void desktopEntryProgram_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field code") << QByteArray("[Desktop Entry]\nName=Lumaro PDF\nExec=/opt/lumaro/lumaro-pdf %F\n")
                                    << "/opt/lumaro/lumaro-pdf";
        QTest::newRow("quoted") << QByteArray("[Desktop Entry]\nExec=\"/opt/Lumaro PDF/lumaro-pdf\" %U\n")
                                << "/opt/Lumaro PDF/lumaro-pdf";
        // An Exec line counts only inside the [Desktop Entry] group; /bin/false belongs to an
        // action and must be passed over.
        QTest::newRow("other group first")
            << QByteArray("[Desktop Action New]\nExec=/bin/false\n[Desktop Entry]\nExec=lumaro-pdf\n") << "lumaro-pdf";
        QTest::newRow("no exec") << QByteArray("[Desktop Entry]\nName=Lumaro PDF\n") << QString();
        QTest::newRow("only a field code") << QByteArray("[Desktop Entry]\nExec=%F\n") << QString();
        QTest::newRow("similar key") << QByteArray("[Desktop Entry]\nExecutable=/bin/false\n") << QString();
    }
    void desktopEntryProgram()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lumaro-pdf.desktop"));
        QVERIFY(writeFile(path, entry));
        // value_or makes "no program found" an empty string, which is what the last three rows
        // expect.
        QCOMPARE(EditorCompanion::programOfDesktopEntry(path).value_or(QString()), expected);
    }

    void findsTheInstalledEdition()
    {
        // Needs a home without an installed companion; otherwise the later steps would prove
        // nothing.
        QVERIFY(!EditorCompanion::find());
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("lumaro-pdf"));
        const QString entry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
            + QStringLiteral("/com.lumaro.pdf.desktop");
        QVERIFY(writeFile(entry, "[Desktop Entry]\nType=Application\nExec=" + program.toUtf8() + " %F\n"));
        // An entry whose program is not there (or cannot run) does not count.
        QVERIFY(!EditorCompanion::find());
        // The entry stays as it was and only the program is new, so find() has to look at the disk
        // again instead of keeping its earlier answer.
        QVERIFY(writeFile(program, "#!/bin/sh\n", true));
        QCOMPARE(EditorCompanion::find().value_or(QString()), program);
        // The entry lies outside the temporary folder and would otherwise remain for later calls
        // of find().
        QVERIFY(QFile::remove(entry));
    }

    void startsWithSeparateArguments()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("companion"));
        const QString out = dir.filePath(QStringLiteral("arguments"));
        // The script writes to a ".part" file and renames it at the end. The awaited file
        // therefore appears with its full content, and the wait below cannot catch it half
        // written.
        QVERIFY(writeFile(program,
                          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.toUtf8()
                              + ".part\"\nmv \"" + out.toUtf8() + ".part\" \"" + out.toUtf8() + "\"\n",
                          true));
        // Names that a shell would split, expand or run stay single arguments.
        const QStringList files { dir.filePath(QStringLiteral("two words.pdf")),
                                  dir.filePath(QStringLiteral("$(touch ") + dir.path()
                                               + QStringLiteral("/pwned);x.pdf")),
                                  dir.filePath(QStringLiteral("`id` & 'q'.pdf")) };
        // None of these files exists; only their names travel.
        QVERIFY(EditorCompanion::start(program, files));
        QTRY_VERIFY(QFileInfo::exists(out));
        QFile result(out);
        QVERIFY(result.open(QIODevice::ReadOnly));
        // Three arguments give three lines. Had "two words.pdf" been split, there would be four.
        QCOMPARE(QString::fromUtf8(result.readAll()), files.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // A shell that expanded the second name would have run its touch command and made this
        // file.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));
        QVERIFY(!EditorCompanion::start(dir.filePath(QStringLiteral("missing")), {}));
    }
};

LUMARO_TEST_MAIN(EditorCompanionTest)
#include "editorcompaniontest.moc"
