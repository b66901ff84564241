#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Where a run's results are saved and which results of a compress tool are dropped.
namespace Placement {

// The user's download folder, created when missing.
QString downloadsFolder();

// Moves `file` into the folder of `near` (Downloads without one, or when that folder
// cannot be written) under `name` made a file name ("/" and ":" become "-", an empty
// name "Result") and cut to the folder's limit, or "name 2", "name 3" ... when taken; an existing
// item is never replaced, also when one appears meanwhile. Moves across file systems
// by copying, the copy taking its name only once whole; the result gets the usual
// mode of the user's files. Throws `FileError`; the temporary file then stays where it was.
// Blocking: the runner calls it off the interface thread.
QUrl place(const QUrl &file, const QString &name, const std::optional<QUrl> &near);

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
