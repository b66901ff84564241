#pragma once

#include "fileerror.h"
#include "records.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// Where a run's results are saved and which results of a compress tool are dropped.
namespace Placement {

// The user's download folder, created when missing.
QString downloadsFolder();

// A placed result and which file it is: its name may later stand for another file (one
// an editor saved over it).
struct Placed {
    QUrl url;
    quint64 device = 0;
    quint64 inode = 0;
};

// Moves `file` into the folder of `near` (Downloads without one, or when that folder
// cannot be written) under `name` made a file name ("/" and ":" become "-", an empty
// name "Result") and cut to the folder's limit, or "name 2", "name 3" ... when taken; an existing
// item is never replaced, also when one appears meanwhile. Moves across file systems
// by copying, the copy taking its name only once whole; the placed result gets the
// usual mode of the user's files, and `file` keeps its own until it is gone. Throws
// `FileError`; the temporary file then stays where it was.
// Blocking: the runner calls it off the interface thread.
Placed placeFile(const QUrl &file, const QString &name, const std::optional<QUrl> &near);
QUrl place(const QUrl &file, const QString &name, const std::optional<QUrl> &near);

// What placeFiles placed, in order, and the failure it stopped at, if any.
struct Batch {
    QList<Placed> placed;
    std::optional<FileError> error;
};

// Places `files`, each under its name, one after the other as placeFile does, all into
// the one folder, which is chosen once for them all. Stops at the first that cannot be
// placed, keeping the others where they were; throws nothing.
Batch placeFiles(const QList<std::pair<QUrl, QString>> &files, const std::optional<QUrl> &near);

// Removes a placed result while its name still stands for the file that was placed; a
// file saved under that name meanwhile stays. Whether it removed the result.
bool takeBack(const Placed &placed);

// For tests: copies across file systems are staged under a hidden name, as on a file
// system that makes no unnamed files (FAT, exFAT, NFS), unless unnamed ones are allowed.
void setUnnamedCopies(bool allowed);

struct Kept {
    QList<QUrl> outputs;
    qint64 kept = 0;
    // The inputs left as they were, in input order (`kept` of them).
    QList<QUrl> keptInputs;
};

// The compress rule: for a tool whose slug begins with "compress" and one output per
// input, an output that is not below 98 % of its input is dropped and the input kept.
Kept keepSmaller(const Tool &tool, const QList<QUrl> &inputs, const QList<QUrl> &outputs);

}
