#pragma once

#include <QDBusConnection>
#include <QList>
#include <QUrl>

#include <functional>

// Shows a file in the file manager, selected: through the desktop's
// org.freedesktop.FileManager1 ShowItems when a file manager answers it, else by
// opening the folder that holds the file. Returns at once; the file manager is asked
// without blocking. `done` (optional) runs on the calling thread once the file manager
// answered or the folder was opened, with true when the file manager showed the item.
void revealInFileManager(const QUrl &file, std::function<void(bool shownByFileManager)> done = {},
                         QDBusConnection bus = QDBusConnection::sessionBus());

// Shows several files at once, as one selection: one ShowItems call with all of them, or
// without a file manager each folder that holds some of them, once. Files that are not
// local are left out; with none left nothing happens and `done` is not called.
void revealInFileManager(const QList<QUrl> &files, std::function<void(bool shownByFileManager)> done = {},
                         QDBusConnection bus = QDBusConnection::sessionBus());
