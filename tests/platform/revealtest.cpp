#include "reveal.h"
#include "externalopener.h"
#include "testenv.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The file manager's D-Bus interface, recording what it was asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;
    QString startupId;
    int calls = 0;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown = uris;
        this->startupId = startupId;
        ++calls;
    }
};

// The fake file manager on a bus connection of its own, for the life of a test.
struct FileManagerOnBus {
    FakeFileManager manager;
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));

    bool start()
    {
        return bus.isConnected()
            && bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                  QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    ~FileManagerOnBus()
    {
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }
};

// Stands in for the desktop's handler of opened file addresses.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls.append(url); }
};

// Both ways in: the helper itself, and the desktop opener that the editor windows use
// for saved downloads. The opener reports nothing back, so its row has no result.
enum class Way { helper, opener };

void reveal(Way way, const QString &path, std::optional<bool> &result)
{
    if (way == Way::helper)
        revealInFileManager(QUrl::fromLocalFile(path), [&result](bool shown) { result = shown; });
    else
        DesktopOpener().revealFile(path);
}

void revealAll(Way way, const QStringList &paths, std::optional<bool> &result)
{
    if (way == Way::helper) {
        QList<QUrl> files;
        for (const QString &path : paths)
            files.append(QUrl::fromLocalFile(path));
        revealInFileManager(files, [&result](bool shown) { result = shown; });
    } else {
        DesktopOpener().revealFiles(paths);
    }
}

}

Q_DECLARE_METATYPE(Way)

namespace {

void addWays()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("revealInFileManager") << Way::helper;
    QTest::newRow("DesktopOpener") << Way::opener;
}

}

class RevealTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_opened.urls.clear();
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("a report #1.pdf"));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    void fileManagerShowsTheFile_data() { addWays(); }
    void fileManagerShowsTheFile()
    {
        QFETCH(Way, way);
        FileManagerOnBus onBus;
        QVERIFY2(onBus.start(), "the tests need a session bus (dbus-run-session)");
        FakeFileManager &manager = onBus.manager;

        std::optional<bool> result;
        reveal(way, m_file, result);
        QTRY_COMPARE(manager.shown, QStringList { QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded) });
        if (way == Way::helper) {
            QTRY_VERIFY(result.has_value());
            QVERIFY(*result);
        }
        QVERIFY(manager.shown.constFirst().contains(QLatin1String("%23")));
        QVERIFY(m_opened.urls.isEmpty());
    }

    void withoutFileManagerTheFolderOpens_data() { addWays(); }
    void withoutFileManagerTheFolderOpens()
    {
        QFETCH(Way, way);
        std::optional<bool> result;
        reveal(way, m_file, result);
        QTRY_COMPARE(m_opened.urls, QList<QUrl> { QUrl::fromLocalFile(QDir(m_dir.path()).absolutePath()) });
        if (way == Way::helper) {
            QTRY_VERIFY(result.has_value());
            QVERIFY(!*result);
        }
    }

    // A batch is one request with every file, so the file manager shows them selected
    // together.
    void severalFilesShowTogether_data() { addWays(); }
    void severalFilesShowTogether()
    {
        QFETCH(Way, way);
        FileManagerOnBus onBus;
        QVERIFY2(onBus.start(), "the tests need a session bus (dbus-run-session)");
        FakeFileManager &manager = onBus.manager;

        const QString second = m_dir.filePath(QStringLiteral("b.txt"));
        std::optional<bool> result;
        revealAll(way, { m_file, second }, result);
        QTRY_COMPARE(manager.calls, 1);
        QCOMPARE(manager.shown,
                 (QStringList { QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded),
                                QUrl::fromLocalFile(second).toString(QUrl::FullyEncoded) }));
        if (way == Way::helper) {
            QTRY_VERIFY(result.has_value());
            QVERIFY(*result);
        }
        QTest::qWait(20);
        QCOMPARE(manager.calls, 1);
        QVERIFY(m_opened.urls.isEmpty());
    }

    // Without a file manager each folder of the batch opens once, in the files' order.
    void withoutFileManagerEachFolderOpensOnce_data() { addWays(); }
    void withoutFileManagerEachFolderOpensOnce()
    {
        QFETCH(Way, way);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("inner")));
        const QString inner = m_dir.filePath(QStringLiteral("inner/c.txt"));
        std::optional<bool> result;
        revealAll(way, { m_file, inner, m_dir.filePath(QStringLiteral("b.txt")) }, result);
        const QList<QUrl> folders { QUrl::fromLocalFile(QDir(m_dir.path()).absolutePath()),
                                    QUrl::fromLocalFile(QDir(m_dir.filePath(QStringLiteral("inner"))).absolutePath()) };
        QTRY_COMPARE(m_opened.urls, folders);
        if (way == Way::helper) {
            QTRY_VERIFY(result.has_value());
            QVERIFY(!*result);
        }
        QTest::qWait(20);
        QCOMPARE(m_opened.urls, folders);
    }

    void withoutABusTheFolderOpens()
    {
        std::optional<bool> result;
        revealInFileManager(
            QUrl::fromLocalFile(m_file), [&result](bool shown) { result = shown; },
            QDBusConnection(QStringLiteral("no bus")));
        QVERIFY(result.has_value());
        QVERIFY(!*result);
        QCOMPARE(m_opened.urls.size(), 1);
    }

    void remoteAddressesAreIgnored()
    {
        bool called = false;
        revealInFileManager(QUrl(QStringLiteral("https://example.com/a.pdf")), [&called](bool) { called = true; });
        QTest::qWait(20);
        QVERIFY(!called);
        QVERIFY(m_opened.urls.isEmpty());
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
    OpenedUrls m_opened;
};

LUMARO_GUI_TEST_MAIN(RevealTest)
#include "revealtest.moc"
