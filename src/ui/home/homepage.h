#pragma once

#include "suggestions.h"
#include "toolgrid.h"
#include "toolgroups.h"
#include "toolsearch.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

// What the home page shows for one state of the app model: which blocks, with which
// tools and texts, and the rows the arrow keys walk. The view draws exactly this, so the
// blocks drawn and the rows walked come from one place.
namespace Home {

// The app model's state that the page reads.
struct PageInput {
    QList<Tool> tools;
    std::optional<QString> loadError;
    QString search;
    QString group = QStringLiteral("all");
    QList<QUrl> staged;
    bool showAllTools = false;
    bool guideDone = false;
    int gridCols = 6;
    Language language = Language::en;
};

enum class PageState { loading, error, content };
enum class ListForm { mixed, fit, groups };

// A group of the nine with its tools on this page.
struct GroupBlock {
    ToolGroup group;
    QList<Tool> tools;
    // The deck tools of the group before picks or search took any out.
    qsizetype total = 0;
    bool collapsed = false;
    // What the grid draws: the first 11 of a collapsed group of 12 or more.
    QList<Tool> shown;
    qsizetype hidden = 0;
};

// A titled grid without the group's extras ("For all of them", a kind of file, "Also
// common for these files"). `key` tells one from another across rebuilds.
struct TileBlock {
    QString key;
    QString title;
    QList<Tool> tools;
};

struct Page {
    PageState state = PageState::loading;
    bool browsing = true;
    QString query;

    // Header: the search's (title and count) or the deck's (title and subtitle); both
    // empty when neither shows.
    enum class Header { none, search, deck } header = Header::none;
    QString headerTitle;
    QString headerDetail;
    bool guide = false;

    QList<QPair<ConvertTarget, Tool>> converts;
    QList<Tool> recent;
    // The picks while browsing; the cards show them unless the deck is mixed, where
    // they are the first tile block.
    QList<Tool> picks;
    bool pickCards = false;

    bool emptySearch = false;
    QList<Tool> emptySearchTools;

    ListForm form = ListForm::groups;
    QList<TileBlock> tiles;
    bool seeAll = false;
    QString seeAllLabel;
    QList<GroupBlock> sections;

    QList<GridRow> gridRows;
    // The key of the block that draws each grid row.
    QStringList gridRowBlocks;
};

// The page for that state. `query` holds the deck queries of the same catalogue,
// staged files and recent tools.
Page buildPage(const PageInput &input, const Suggestions::Query &query);

}
