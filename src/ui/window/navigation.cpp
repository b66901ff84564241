#include "navigation.h"

#include "texts.h"
#include "toolgroups.h"

namespace Navigation {

bool onHome(const State &state)
{
    return state.path.isEmpty() && (!state.section || *state.section == Section::home);
}

BarForm barForm(const State &state)
{
    return onHome(state) && state.search.isEmpty() ? BarForm::title : BarForm::back;
}

bool barShowsPath(const State &state)
{
    return !(state.path.isEmpty() && !state.search.isEmpty());
}

QString barTitle(const QString &groupKey)
{
    if (const auto group = ToolGroup::find(groupKey))
        return group->titleText();
    return Texts::tr("All tools");
}

QString sectionLabel(std::optional<Section> section)
{
    if (!section)
        return {};
    switch (*section) {
    case Section::recent:
        return Texts::tr("Recent");
    case Section::files:
        return Texts::tr("My files");
    case Section::account:
        return Texts::tr("Account");
    case Section::home:
        break;
    }
    return {};
}

QString searchPlaceholder(qsizetype catalogueCount, qsizetype deckToolCount, bool stagedEmpty, bool deckMixed)
{
    if (stagedEmpty || deckMixed)
        return Texts::tr("Search %Ln tools", nullptr, int(catalogueCount));
    return Texts::tr("Search %Ln tools for these files", nullptr, int(deckToolCount));
}

std::optional<Tool> returnTarget(const QString &search, const QList<Tool> &deckTools, const SearchFunction &searchTools)
{
    if (!searchTools)
        return std::nullopt;
    const QList<Tool> matches = searchTools(search, deckTools);
    if (matches.isEmpty())
        return std::nullopt;
    return matches.constFirst();
}

State sectionChanged(State state, bool causedBySearch)
{
    state.path.clear();
    if (!causedBySearch)
        state.search.clear();
    state.profileOpen = false;
    return state;
}

State pathChanged(State state)
{
    state.profileOpen = false;
    return state;
}

State searchChanged(State state, bool *sectionWillChange)
{
    if (sectionWillChange)
        *sectionWillChange = false;
    if (state.search.isEmpty())
        return state;
    state.path.clear();
    if (state.section != Section::home) {
        state.section = Section::home;
        if (sectionWillChange)
            *sectionWillChange = true;
    }
    return state;
}

State back(State state)
{
    state.path.clear();
    state.section = Section::home;
    state.search.clear();
    return state;
}

DropRoute windowDropRoute(const State &state)
{
    // Only the home page itself starts a new deck; with no section it adds, as the
    // section is not home.
    return state.path.isEmpty() && state.section == Section::home ? DropRoute::addFiles : DropRoute::addToDeck;
}

}
