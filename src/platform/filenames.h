#pragma once

#include <QString>

#include <functional>

// File names as this app saves them: one cleaner, one cut to the file system's limit
// and one maker of a free name, for results, cloud downloads and anything else saved
// among the user's files.
namespace FileNames {

// `name` as it may stand as one file name: "/" and ":" become "-", control and format
// characters (NUL, the controls that turn text right to left) and line and paragraph
// separators go, and so do the zero-width joiner and non-joiner but where one stands
// between two characters that are seen; a name that reads (joiners aside) as empty,
// "." or ".." becomes `fallback`, and one that starts with a dot gets "_" before it.
QString clean(const QString &name, const QString &fallback);

// What follows the last dot, when that dot is not the first character (".env" has
// none); empty otherwise.
QString extension(const QString &name);

// `name` cut so that its UTF-8 form, with `reserveBytes` to spare, takes at most
// `maxBytes`. The extension stays whole unless it alone would take half the room; the
// cut falls between characters as the user sees them, inside one only when that one
// alone is longer than the room.
QString fit(const QString &name, qint64 maxBytes, qint64 reserveBytes = 0);

// The `n`th name to try for `name` (1: the name itself; 2: "name 2.ext"; ...), each
// within `maxBytes`: the stem is cut, never the counter or the extension.
QString numbered(const QString &name, int n, qint64 maxBytes);

// The first of the numbered names in `folder` that `taken` does not claim, as a path;
// the limit is the folder's own.
QString freePath(const QString &folder, const QString &name, const std::function<bool(const QString &)> &taken);

}
