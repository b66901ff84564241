#pragma once

#include "videoencode.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The four video tools, one input at a time, shared by the app's native runs and the
// stand-in service's jobs.
namespace Media {

// "compress-video", "mov-to-mp4", "mute-video", "trim-video".
const QSet<QString> &videoToolSlugs();

// An optional sign and decimal digits, nothing else.
std::optional<qint64> wholeNumber(const QString &text);

// The input's name without its last extension ("Trip.final.mov" gives "Trip.final").
QString baseName(const QString &path);

// A path in `folder` for `name` that no file holds yet: "clip.mp4", then "clip 2.mp4",
// "clip 3.mp4", …, each cut to the folder's longest name.
QString uniquePath(const QString &folder, const QString &name);

// Runs one tool on one input and writes its one output into `folder` under the tool's
// name for it. `sizeCheck` applies the compress tool's rule that a result not smaller
// than its input fails with "alreadySmall" (and is removed).
// Throws Failure ("noVideo", "unknownTool", "range", "alreadySmall", "videoCodec",
// "corrupt"),
// AvError when the input cannot be opened, and Cancelled; what it wrote before a
// failure is removed.
QString runVideoTool(const QString &slug, const QString &input, const QString &folder,
                     const QMap<QString, QString> &values, bool sizeCheck, const Control &control);

}
