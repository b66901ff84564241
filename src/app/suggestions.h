#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Which catalogue tools fit a set of files. Everything here is a pure function of the
// catalogue (already in title order), the staged files and the recent slugs, so the
// model can recompute it whenever one of those changes.
namespace Suggestions {

// The most used tools, shown when nothing is staged.
const QStringList &popularSlugs();
// Tools worth showing first when they take the files.
const QStringList &featuredSlugs();

// Whether the tool takes the file: "*" in `accept`, or the lower-cased last path
// component ends with one of the entries as stored.
bool takes(const Tool &tool, const QUrl &file);
bool takesAll(const Tool &tool, const QList<QUrl> &files);

// The fixed list of likely tools for the first file's type.
QStringList suggestedSlugs(const QList<QUrl> &files);

// The tools that take all the files, best first.
QList<Tool> suggestions(const QList<Tool> &catalogue, const QList<QUrl> &files);

// The catalogue's tools for the slugs, in the slugs' order; unknown slugs skipped.
QList<Tool> toolsFor(const QList<Tool> &catalogue, const QStringList &slugs);

// The deck's files of one kind, with the tools offered for them.
struct DeckGroup {
    QList<QUrl> files;
    QList<Tool> tools;
    bool operator==(const DeckGroup &) const = default;
};

// The queries of the home page for one state of the model. Each answer is worked out
// on its first read and kept: a state is asked the same questions many times (every
// binding of the window reads them), and the model makes a new one when the
// catalogue, the staged files or the recent tools change.
class Query {
public:
    Query(QList<Tool> catalogue, QList<QUrl> staged, QStringList recentSlugs);

    QList<Tool> suggestions() const;
    // The listed suggestions that are not among the picks, first 3.
    QList<Tool> topSuggestions() const;
    bool deckIsMixed() const;
    QList<Tool> deckTools() const;
    QList<Tool> picks() const;
    QList<Tool> popularTools() const;
    QList<Tool> featuredTools() const;
    QList<Tool> recentTools() const;
    QList<Tool> recentToolsForDeck() const;
    QList<DeckGroup> deckGroups() const;

private:
    QList<DeckGroup> makeDeckGroups() const;

    QList<Tool> m_catalogue;
    QList<QUrl> m_staged;
    QStringList m_recentSlugs;
    mutable std::optional<QList<Tool>> m_suggestions;
    mutable std::optional<QList<Tool>> m_topSuggestions;
    mutable std::optional<bool> m_deckIsMixed;
    mutable std::optional<QList<Tool>> m_picks;
    mutable std::optional<QList<Tool>> m_featuredTools;
    mutable std::optional<QList<Tool>> m_recentTools;
    mutable std::optional<QList<Tool>> m_recentToolsForDeck;
    mutable std::optional<QList<DeckGroup>> m_deckGroups;
};

// Whether the order of the tool's inputs matters (the sidebar shows order badges): the
// tool joins its files, as its runs do.
bool orderMatters(const std::optional<Tool> &tool);

}
