/*
 * Asks the file manager over D-Bus to show files selected, and opens their folders when the bus is
 * not connected or the call fails. The call is asynchronous, so `done` usually hears the result
 * after the function has returned: true when the call succeeded, false when folders were opened
 * instead.
 */
#include "reveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace {

// Each folder once, in the order of the files.
void openFolders(const QList<QUrl> &files)
{
    QList<QUrl> folders;
    for (const QUrl &file : files) {
        // Files /a/x, /a/y and /b/z open /a, then /b.
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QUrl &folder : folders)
        QDesktopServices::openUrl(folder);
}

}

void revealInFileManager(const QUrl &file, std::function<void(bool)> done, QDBusConnection bus)
{
    revealInFileManager(QList<QUrl> { file }, std::move(done), std::move(bus));
}

void revealInFileManager(const QList<QUrl> &files, std::function<void(bool)> done, QDBusConnection bus)
{
    QList<QUrl> local;
    for (const QUrl &file : files) {
        if (file.isLocalFile())
            local.append(file);
    }
    // With no local file nothing is shown, and `done` is not called.
    if (local.isEmpty())
        return;
    if (!bus.isConnected()) {
        openFolders(local);
        if (done)
            done(false);
        return;
    }
    QStringList items;
    // The interface takes URIs, so a space in a path travels as %20.
    for (const QUrl &file : local)
        items.append(file.toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << items << QString();
    // Without a file manager on the bus the call fails at once, not after a time-out.
    call.setAutoStartService(true);
    // The watcher has no parent; the finished handler deletes it, after an answer or after the
    // 5000 ms limit.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    // `local` is captured by copy because the handler runs after this function's variables are
    // gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [local, done = std::move(done)](QDBusPendingCallWatcher *answered) {
                         answered->deleteLater();
                         const bool shown = !answered->isError();
                         if (!shown)
                             openFolders(local);
                         if (done)
                             done(shown);
                     });
}
