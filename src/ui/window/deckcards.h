#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace DeckCards {

// The card's second line: the size, with the page count of a PDF once it is known
// ("%1 · 1 page", "%1 · %2 pages"); a count below 1 shows the size alone.
QString subtitle(const QString &sizeText, std::optional<int> pages);

// The extension badge of a thumbnail: the first four characters of the extension,
// upper-cased; empty for a file without an extension.
QString badgeText(const QUrl &url);
// The colour family of that badge.
QString badgeFamily(const QUrl &url);

// Whether the deck shows order badges: two or more files and, for the open tool (or
// the selected one when no tool page is open), `orderMatters`.
bool showsOrder(qsizetype deckCount, const std::optional<Tool> &tool,
                const std::function<bool(const Tool &)> &orderMatters);

// The sum of the files' sizes; a file that cannot be read counts 0.
qint64 deckBytes(const QList<QUrl> &deck);

}
