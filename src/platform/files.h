#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

// The size in bytes that the file system reports for a file; 0 for a folder, a
// missing file or anything that cannot be read.
qint64 fileSize(const QUrl &url);

// The longest file name, in bytes, that the file system holding `folder` takes (255 on
// most); a conservative 255 when the system cannot tell.
qint64 fileNameMaxBytes(const QString &folder);

// How a rename that never replaces went: done, the name was taken, or it failed.
enum class Rename { done, taken, failed };

// Gives the file at `from` the name `to` unless something has that name; on a file
// system without the no-replace rename, a hard link fails when the name is taken.
// `error` is errno when it is not done.
Rename renameNoReplace(const QByteArray &from, const QByteArray &to, int *error);

// A byte count as file managers write it, in powers of 1000: "Zero KB", "1 byte",
// "999 bytes", "614 KB", "2.6 MB", "1.23 GB"; in the interface's language, with its
// decimal mark ("2,6 Mo" in French).
QString byteCountText(qint64 bytes);
// Its twin in powers of 1024, as storage quotas are told: 1,073,741,824 bytes is "1 GB".
QString binaryByteCountText(qint64 bytes);

// The files in their order, each once, at its first place.
QList<QUrl> withoutRepeats(const QList<QUrl> &files);
