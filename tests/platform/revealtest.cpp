#include "reveal.h"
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

    void fileManagerShowsTheFile()
    {
        QDBusConnection bus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("file-manager"));
        QVERIFY2(bus.isConnected(), "the tests need a session bus (dbus-run-session)");
        FakeFileManager manager;
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        std::optional<bool> result;
        revealInFileManager(QUrl::fromLocalFile(m_file), [&result](bool shown) { result = shown; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(*result);
        QCOMPARE(manager.shown, QStringList { QUrl::fromLocalFile(m_file).toString(QUrl::FullyEncoded) });
        QVERIFY(manager.shown.constFirst().contains(QLatin1String("%23")));
        QVERIFY(m_opened.urls.isEmpty());

        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    }

    void withoutFileManagerTheFolderOpens()
    {
        std::optional<bool> result;
        revealInFileManager(QUrl::fromLocalFile(m_file), [&result](bool shown) { result = shown; });
        QTRY_VERIFY(result.has_value());
        QVERIFY(!*result);
        QCOMPARE(m_opened.urls, QList<QUrl> { QUrl::fromLocalFile(QDir(m_dir.path()).absolutePath()) });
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
