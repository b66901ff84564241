#pragma once

#include "records.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The main window's rules over its navigation state, as plain values, so that they
// are the same wherever the views call them.
namespace Navigation {

// The sections in the app model's order.
enum class Section { home, recent, files, account };

// The part of the app model's page state these rules read and write.
struct State {
    QList<Tool> path;
    std::optional<Section> section = Section::home;
    QString search;
    bool profileOpen = false;

    bool operator==(const State &) const = default;
};

// The home page is showing: no tool page and the section home or none.
bool onHome(const State &state);

// The top bar shows its title (the group's title) only on the home page with an
// empty search; everywhere else the back button.
enum class BarForm { title, back };
BarForm barForm(const State &state);
// The back form shows the path except while a search runs on the home page.
bool barShowsPath(const State &state);
// The title form's text: the group's title, or "All tools" for a key of no group.
QString barTitle(const QString &groupKey);
// The section's label in the back form's path ("Recent", "My files", "Account").
QString sectionLabel(std::optional<Section> section);

// The search field's placeholder.
QString searchPlaceholder(qsizetype catalogueCount, qsizetype deckToolCount, bool stagedEmpty, bool deckMixed);

// The tool that Return opens: the first of `search` over the deck's tools, if any.
using SearchFunction = std::function<QList<Tool>(const QString &query, const QList<Tool> &tools)>;
std::optional<Tool> returnTarget(const QString &search, const QList<Tool> &deckTools,
                                 const SearchFunction &searchTools);

// Reactions to a change of the navigation state; each returns the state to store.
// A section change closes the tool page, clears the search and closes the profile
// menu, except that a section change made by typing a search keeps that search.
State sectionChanged(State state, bool causedBySearch);
State pathChanged(State state);
// Typing (a search that became non-empty) closes the tool page and shows home;
// `sectionWillChange` tells whether that changes the section.
State searchChanged(State state, bool *sectionWillChange = nullptr);
// The back button and Command-[.
State back(State state);

// Where a drop on the window outside any inner target goes.
enum class DropRoute { addFiles, addToDeck };
DropRoute windowDropRoute(const State &state);

}
