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

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown = uris;
        this->startupId = startupId;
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
        QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
        QVERIFY2(bus.isConnected(), "the tests need a session bus (dbus-run-session)");
        FakeFileManager manager;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        std::optional<bool> result;
        reveal(way, m_file, result);
        QTRY_COMPARE(manager.shown, QStringList { QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded) });
        if (way == Way::helper) {
            QTRY_VERIFY(result.has_value());
            QVERIFY(*result);
        }
        QVERIFY(manager.shown.constFirst().contains(QLatin1String("%23")));
        QVERIFY(m_opened.urls.isEmpty());

        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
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
