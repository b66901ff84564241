#include "externalopener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOpener, "lumaro.opener", QtWarningMsg)

namespace {

class NoOpener : public ExternalOpener {
public:
    void openURL(const QUrl &url) override { qCDebug(lcOpener) << "no opener for" << url.scheme(); }
    void revealFile(const QString &) override { }
};

NoOpener g_none;
ExternalOpener *g_shared = nullptr;

void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}

ExternalOpener &ExternalOpener::shared()
{
    return g_shared ? *g_shared : g_none;
}

void ExternalOpener::setShared(ExternalOpener *opener)
{
    g_shared = opener;
}

void DesktopOpener::openURL(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        qCDebug(lcOpener) << "the desktop did not open a" << url.scheme() << "address";
}

void DesktopOpener::revealFile(const QString &path)
{
    // File managers that implement the freedesktop interface select the file; without
    // one, the folder that holds it opens.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 3000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolderOf(path);
        done->deleteLater();
    });
}
