#pragma once

#include <QList>
#include <QUrl>
#include <QVariant>

// The files of a drop, as QML's DropArea hands them over (a list of URLs or of their
// texts): local files only, in drop order, each once.
QList<QUrl> droppedURLs(const QVariant &urls);
