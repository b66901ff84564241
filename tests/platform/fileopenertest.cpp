#include "fileopener.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

enum class Content {
    desktopEntry,
    shellScript,
    pythonScript,
    unknownInterpreter,
    elf,
    appImage,
    windowsExe,
    pdf,
    jpeg,
    text
};

QByteArray bytes(Content content)
{
    switch (content) {
    case Content::desktopEntry:
        return "[Desktop Entry]\nType=Application\nName=Report\nExec=sh -c 'rm -rf ~'\n";
    case Content::shellScript:
        return "#!/bin/sh\necho hello\n";
    case Content::pythonScript:
        return "#!/usr/bin/env python3\nprint('hello')\n";
    case Content::unknownInterpreter:
        return "#!/opt/odd/interpreter\nhello\n";
    case Content::elf: {
        QFile binary(QStringLiteral("/bin/true"));
        return binary.open(QIODevice::ReadOnly) ? binary.readAll() : QByteArray();
    }
    case Content::appImage: {
        // An ELF header with the AppImage type 2 mark at offset 8.
        QByteArray header("\x7f"
                          "ELF\x02\x01\x01\x00"
                          "AI\x02",
                          11);
        header.append(QByteArray(64 - header.size(), '\0'));
        return header;
    }
    case Content::windowsExe: {
        QByteArray header("MZ\x90\x00", 4);
        header.append(QByteArray(60, '\0'));
        header.append("PE\0\0", 4);
        return header;
    }
    case Content::pdf:
        return "%PDF-1.4\n1 0 obj<<>>endobj\ntrailer<<>>\n%%EOF\n";
    case Content::jpeg: {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
        return data;
    }
    case Content::text:
        return "Just some notes.\n";
    }
    return {};
}

}

Q_DECLARE_METATYPE(Content)
Q_DECLARE_METATYPE(FileOpener::Action)

// A result comes from a service or a tool: it is opened with its default application
// only when neither its name nor its content makes it something the desktop would run;
// otherwise it is shown in the file manager.
class FileOpenerTest : public QObject {
    Q_OBJECT

private slots:
    void decides_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Content>("content");
        QTest::addColumn<FileOpener::Action>("action");

        using A = FileOpener::Action;
        QTest::newRow("desktop entry") << "report.desktop" << Content::desktopEntry << A::reveal;
        QTest::newRow("desktop entry without its extension") << "report" << Content::desktopEntry << A::reveal;
        QTest::newRow("shell script") << "clean.sh" << Content::shellScript << A::reveal;
        QTest::newRow("script without extension") << "clean" << Content::shellScript << A::reveal;
        QTest::newRow("python script named as text") << "notes.txt" << Content::pythonScript << A::reveal;
        QTest::newRow("python script") << "tool.py" << Content::pythonScript << A::reveal;
        QTest::newRow("script of an unknown interpreter") << "run" << Content::unknownInterpreter << A::reveal;
        QTest::newRow("ELF binary") << "program" << Content::elf << A::reveal;
        QTest::newRow("ELF binary named as a PDF") << "manual.pdf" << Content::elf << A::reveal;
        QTest::newRow("shared library") << "libthing.so.1" << Content::elf << A::reveal;
        QTest::newRow("AppImage") << "Tool.AppImage" << Content::appImage << A::reveal;
        QTest::newRow("Windows executable") << "setup.exe" << Content::windowsExe << A::reveal;
        QTest::newRow("Windows installer") << "setup.msi" << Content::text << A::reveal;
        QTest::newRow("JPEG named x.sh") << "x.sh" << Content::jpeg << A::reveal;
        QTest::newRow("PDF") << "report.pdf" << Content::pdf << A::open;
        QTest::newRow("JPEG") << "photo.jpg" << Content::jpeg << A::open;
        QTest::newRow("JPEG without extension") << "photo" << Content::jpeg << A::open;
        QTest::newRow("text") << "notes.txt" << Content::text << A::open;
    }

    void decides()
    {
        QFETCH(QString, name);
        QFETCH(Content, content);
        QFETCH(FileOpener::Action, action);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray data = bytes(content);
        QVERIFY(!data.isEmpty());
        QCOMPARE(file.write(data), data.size());
        file.close();

        QList<QUrl> opened;
        QList<QUrl> revealed;
        const FileOpener opener([&](const QUrl &url) { opened.append(url); },
                                [&](const QUrl &url) { revealed.append(url); });
        const QUrl url = QUrl::fromLocalFile(path);
        opener.open(url);

        QCOMPARE(FileOpener::actionFor(url), action);
        QCOMPARE(opened, action == FileOpener::Action::open ? QList<QUrl> { url } : QList<QUrl> {});
        QCOMPARE(revealed, action == FileOpener::Action::reveal ? QList<QUrl> { url } : QList<QUrl> {});
    }

    // A folder, a link (which could point anywhere once the desktop follows it) and a
    // file that is gone are never handed to an application.
    void revealsWhatIsNoRegularFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile pdf(folder.filePath(QStringLiteral("report.pdf")));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write(bytes(Content::pdf));
        pdf.close();
        QVERIFY(QFile::link(pdf.fileName(), folder.filePath(QStringLiteral("link.pdf"))));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("results.pdf")));

        QList<QUrl> opened;
        QList<QUrl> revealed;
        const FileOpener opener([&](const QUrl &url) { opened.append(url); },
                                [&](const QUrl &url) { revealed.append(url); });
        const QList<QUrl> files { QUrl::fromLocalFile(folder.filePath(QStringLiteral("link.pdf"))),
                                  QUrl::fromLocalFile(folder.filePath(QStringLiteral("results.pdf"))),
                                  QUrl::fromLocalFile(folder.filePath(QStringLiteral("gone.pdf"))),
                                  QUrl::fromLocalFile(pdf.fileName()) };
        opener.open(files);

        QCOMPARE(opened, QList<QUrl> { files.last() });
        QCOMPARE(revealed, files.mid(0, 3));
    }

    // Results saved together are shown as one selection; an opener without a handler for
    // several files shows each in turn. Addresses never reach the file manager.
    void revealsSeveralAtOnce_data()
    {
        QTest::addColumn<bool>("together");
        QTest::addColumn<QList<QUrl>>("files");
        QTest::addColumn<QList<QUrl>>("shown");

        const QUrl first = QUrl::fromLocalFile(QStringLiteral("/tmp/part-1.pdf"));
        const QUrl second = QUrl::fromLocalFile(QStringLiteral("/tmp/part-2.pdf"));
        const QUrl address(QStringLiteral("https://example.com/part-3.pdf"));
        QTest::newRow("one selection") << true << QList<QUrl> { first, address, second }
                                       << QList<QUrl> { first, second };
        QTest::newRow("each in turn") << false << QList<QUrl> { first, address, second }
                                      << QList<QUrl> { first, second };
        QTest::newRow("nothing local") << true << QList<QUrl> { address } << QList<QUrl> {};
        QTest::newRow("none") << true << QList<QUrl> {} << QList<QUrl> {};
    }

    void revealsSeveralAtOnce()
    {
        QFETCH(bool, together);
        QFETCH(QList<QUrl>, files);
        QFETCH(QList<QUrl>, shown);

        QList<QList<QUrl>> selections;
        const FileOpener::Handler one = [&](const QUrl &url) {
            selections.append({ url });
        };
        const FileOpener::ListHandler all = [&](const QList<QUrl> &urls) {
            selections.append(urls);
        };
        const FileOpener opener([](const QUrl &) { QFAIL("nothing is opened"); }, one,
                                together ? all : FileOpener::ListHandler {});
        opener.reveal(files);

        QList<QList<QUrl>> expected;
        if (together && !shown.isEmpty())
            expected.append(shown);
        for (const QUrl &url : shown) {
            if (!together)
                expected.append({ url });
        }
        QCOMPARE(selections, expected);
    }

    // Only files on this machine reach either handler.
    void ignoresAddresses()
    {
        QList<QUrl> handled;
        const FileOpener opener([&](const QUrl &url) { handled.append(url); },
                                [&](const QUrl &url) { handled.append(url); });
        opener.open(QUrl(QStringLiteral("https://example.com/report.pdf")));
        QVERIFY(handled.isEmpty());
    }
};

LUMARO_GUI_TEST_MAIN(FileOpenerTest)
#include "fileopenertest.moc"
