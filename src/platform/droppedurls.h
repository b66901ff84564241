#pragma once

#include <QList>
#include <QUrl>

// The files of one drop, for every drop target of the application (the window, the
// sidebar, the tray panel): the file URLs the drop carries, in drop order. Anything
// that is not a local file (a web address dragged from a browser) is left out; folders
// and a file named twice are passed on as they came, for the deck's operations decide
// what the deck takes.
QList<QUrl> droppedURLs(const QList<QUrl> &urls);
