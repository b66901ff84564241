#include "reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace {

void openFolder(const QUrl &file)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath()));
}

}

void revealInFileManager(const QUrl &file, std::function<void(bool)> done, QDBusConnection bus)
{
    if (!file.isLocalFile())
        return;
    if (!bus.isConnected()) {
        openFolder(file);
        if (done)
            done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList { file.toString(QUrl::FullyEncoded) } << QString();
    // Without a file manager on the bus the call fails at once, not after a time-out.
    call.setAutoStartService(true);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [file, done = std::move(done)](QDBusPendingCallWatcher *answered) {
                         answered->deleteLater();
                         const bool shown = !answered->isError();
                         if (!shown)
                             openFolder(file);
                         if (done)
                             done(shown);
                     });
}
