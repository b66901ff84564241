#pragma once

#include <QUrl>

// The size in bytes that the file system reports for a file; 0 for a folder, a
// missing file or anything that cannot be read.
qint64 fileSize(const QUrl &url);
