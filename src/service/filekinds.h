#pragma once

#include "records.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// What kind of file a URL names, how many files one run of a tool takes, and the
// sentences built from them.

// The extension of the file's name as spelled there, without the dot: "gz" for
// "a.tar.gz"; empty for "Makefile" and for a hidden name such as ".env", whose dot
// starts the name rather than an extension.
QString pathExtension(const QUrl &url);

// "image", "video", "audio" or "doc" by the lower-case extension, else that extension
// itself ("pdf", "zip", or empty without one).
QString fileKind(const QUrl &url);

// Whether the files fall into more than one file kind.
bool isMixedKinds(const QList<QUrl> &files);

// The files grouped by file kind: groups in the order their kind first appears, files
// in their given order within a group.
QList<QList<QUrl>> kindsOf(const QList<QUrl> &files);

// The kind of per-run limit for a tool family: "image", "video", "audio"; "pdf" for the
// families pdf, word and sign; "other" for the rest (letter case counts).
QString batchKind(const QString &family);

// Whether the tool joins all its inputs into one result (merge, collage, ...).
bool isJoinTool(const Tool &tool);

// The notice for files beyond the per-run limit: "Up to 10 files at once." followed by
// what happens to the `waiting` files (at least 1).
QString batchNotice(const Tool &tool, qint64 limit, qint64 waiting);

// The label of the button that runs the waiting files.
QString runNextLabel(qint64 waiting);

// The home page's section title for one group of staged files.
QString kindSectionTitle(const QList<QUrl> &files);

// An ISO 8601 date and time of the service ("2024-05-01T12:34:56.789Z", with or without
// fractional seconds, "Z" or an offset such as "+02:00"); none for any other text.
std::optional<QDateTime> parseISODate(const QString &text);

// The quick conversions offered when every file is a convertible image, each with the
// catalogue tool that performs it and that takes every file, in chip order.
// `toolWithSlug` looks a tool up in the current catalogue.
QList<QPair<ConvertTarget, Tool>>
convertTargetsFor(const QList<QUrl> &files,
                  const std::function<std::optional<Tool>(const QString &slug)> &toolWithSlug);
