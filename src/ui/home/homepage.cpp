/*
 * Decides everything the home page shows for one state, as a plain value computed from its input
 * and the deck queries. An empty catalogue ends early as loading or error. Otherwise the search
 * text and the group settle whether the user is browsing, and that, with the staged files, picks
 * one of three list forms. Picks come first because the groups and recent tools leave them out.
 * The grid rows for the arrow keys are added next to the blocks that draw them, in the same order.
 */
#include "homepage.h"

#include "filekinds.h"
#include "homesentences.h"
#include "texts.h"

#include <QLocale>
#include <QSet>

namespace Home {

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Trimmed of spaces and tabs at both ends; other white space is part of the query.
QString trimmedQuery(const QString &text)
{
    // For two spaces, "pdf" and one space, begin stops at 2 and end at 5, which leaves the three
    // letters. Text of blanks alone makes begin meet end and gives an empty query.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrTab(text[begin]))
        ++begin;
    while (end > begin && isSpaceOrTab(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QSet<QString> slugsOf(const QList<Tool> &tools)
{
    QSet<QString> slugs;
    slugs.reserve(tools.size());
    for (const Tool &tool : tools)
        slugs.insert(tool.slug);
    return slugs;
}

}

Page buildPage(const PageInput &input, const Suggestions::Query &query)
{
    Page page;
    // A load error matters only while there are no tools; once some are there, the page shows
    // them.
    if (input.tools.isEmpty()) {
        page.state = input.loadError ? PageState::error : PageState::loading;
        return page;
    }
    page.state = PageState::content;
    page.query = trimmedQuery(input.search);
    const bool all = input.group == QLatin1String("all");
    page.browsing = all && page.query.isEmpty();
    const bool browsing = page.browsing;

    const QList<Tool> deckTools = query.deckTools();
    const bool deckMixed = query.deckIsMixed();
    const bool mixed = deckMixed && browsing;
    // The forms exclude each other: a mixed deck wins, then staged files get the fitted form until
    // all tools are asked for, and everything else is listed by group.
    const bool fit = browsing && !input.staged.isEmpty() && !input.showAllTools && !mixed;
    if (browsing)
        page.picks = query.picks();
    const QSet<QString> pickSlugs = slugsOf(page.picks);
    // Unset means no search is on; set but empty means the search found nothing. The loop below
    // relies on that difference.
    std::optional<QSet<QString>> matches;
    if (!page.query.isEmpty())
        matches = slugsOf(searchTools(page.query, deckTools, input.language));

    // The deck tools by group, in deck-tool order, once for every group.
    QHash<QString, QList<Tool>> byGroup;
    for (const Tool &tool : deckTools)
        byGroup[ToolGroup::keyForTool(tool)].append(tool);
    for (const ToolGroup &group : ToolGroup::all()) {
        // A search goes through every group, even when a single one is chosen.
        if (!all && input.group != group.key && page.query.isEmpty())
            continue;
        const QList<Tool> &groupTools = byGroup.value(group.key);
        QList<Tool> kept;
        for (const Tool &tool : groupTools) {
            // Under a search only the match decides. While browsing, the picks are skipped because
            // they already stand above the groups.
            if (matches ? matches->contains(tool.slug) : !(browsing && pickSlugs.contains(tool.slug)))
                kept.append(tool);
        }
        // Groups left without tools are dropped, so during a search an empty section list means
        // that nothing was found.
        if (kept.isEmpty())
            continue;
        sortToolsByTitle(kept, input.language);
        GroupBlock block { group, kept, groupTools.size(), browsing, kept, 0 };
        // A group of 11 is shown whole; one of 12 shows 11 and hides 1.
        if (block.collapsed && kept.size() > 11) {
            block.shown = kept.first(11);
            block.hidden = kept.size() - 11;
        }
        page.sections.append(block);
    }

    if (!page.query.isEmpty()) {
        // Counted from the sections, so the number in the header agrees with the tools listed
        // under it.
        qsizetype count = 0;
        for (const GroupBlock &block : std::as_const(page.sections))
            count += block.tools.size();
        page.header = Page::Header::search;
        page.headerTitle = Texts::tr("“%1”").arg(page.query);
        page.headerDetail = Texts::tr("%n tools", nullptr, int(count));
    } else if (browsing && !input.staged.isEmpty()) {
        page.header = Page::Header::deck;
        page.headerTitle = dropSentence(input.staged, input.language);
        if (deckMixed) {
            page.headerDetail = query.featuredTools().isEmpty()
                ? Texts::tr("No single tool takes all of these. Here is what fits each one; a tool works on the files "
                            "it accepts.")
                : Texts::tr("Different kinds of files: what takes them all first, then what fits each one.");
        } else {
            page.headerDetail = toolsTakeSubtitle(input.staged, deckTools.size());
        }
    }
    page.guide = browsing && input.staged.isEmpty() && !input.guideDone;

    if (browsing && !mixed) {
        // Searches the whole catalogue, not just the deck's tools; a slug it doesn't contain gives
        // no tool.
        page.converts = convertTargetsFor(input.staged, [&](const QString &slug) -> std::optional<Tool> {
            for (const Tool &tool : input.tools) {
                if (tool.slug == slug)
                    return tool;
            }
            return std::nullopt;
        });
    }
    if (browsing) {
        // The limit of six applies after picks are skipped, so a pick among the recent tools
        // doesn't use up a place.
        for (const Tool &tool : query.recentToolsForDeck()) {
            if (page.recent.size() == 6)
                break;
            if (!pickSlugs.contains(tool.slug))
                page.recent.append(tool);
        }
    }
    page.pickCards = !page.picks.isEmpty() && !mixed;
    if (page.sections.isEmpty() && !page.query.isEmpty()) {
        page.emptySearch = true;
        // first() must not be asked for more than the list holds, hence the smaller of the two.
        page.emptySearchTools = query.popularTools().first(std::min<qsizetype>(5, query.popularTools().size()));
    }

    // gridRows and gridRowBlocks must grow together, one key per row. The picks go in first in
    // every form, which HomeModel::gridRows() counts on when it keeps three columns for row 0.
    if (!page.picks.isEmpty()) {
        page.gridRows.append({ page.picks, mixed ? input.gridCols : 3 });
        page.gridRowBlocks.append(mixed ? QStringLiteral("tiles-picks") : QStringLiteral("picks"));
    }
    if (mixed) {
        page.form = ListForm::mixed;
        if (!page.picks.isEmpty())
            page.tiles.append({ QStringLiteral("picks"), Texts::tr("For all of them"), page.picks });
        const QList<Suggestions::DeckGroup> groups = query.deckGroups();
        // Kinds are keyed by position: the first is "kind-0" as a tile and "tiles-kind-0" as a
        // grid row, the prefix being what blocksFor() adds.
        for (qsizetype i = 0; i < groups.size(); ++i) {
            page.tiles.append({ QStringLiteral("kind-%1").arg(i), kindSectionTitle(groups[i].files), groups[i].tools });
            page.gridRows.append({ groups[i].tools, input.gridCols });
            page.gridRowBlocks.append(QStringLiteral("tiles-kind-%1").arg(i));
        }
    } else if (fit) {
        page.form = ListForm::fit;
        const QList<Tool> top = query.topSuggestions();
        if (!top.isEmpty()) {
            page.tiles.append({ QStringLiteral("top"), Texts::tr("Also common for these files"), top });
            page.gridRows.append({ top, input.gridCols });
            page.gridRowBlocks.append(QStringLiteral("tiles-top"));
        }
        // With 3 picks and 6 top tools, a deck of 9 is fully shown and needs no link, while a deck
        // of 10 gets one.
        page.seeAll = page.picks.size() + top.size() < deckTools.size();
        if (page.seeAll)
            page.seeAllLabel = Texts::tr("See all %n tools that take these files", nullptr, int(deckTools.size()));
    } else {
        page.form = ListForm::groups;
        // Rows take the shown tools, so the arrow keys can't land on a card hidden by a collapsed
        // group.
        for (const GroupBlock &block : std::as_const(page.sections)) {
            page.gridRows.append({ block.shown, input.gridCols });
            page.gridRowBlocks.append(QStringLiteral("group-") + block.group.key);
        }
    }
    return page;
}

}
