/*
 * Turns each state of the app model into the lists the view draws, and turns the view's clicks and
 * keys back into calls on that model. The signals connected in setModel() lead to rebuild(), which
 * asks Home::buildPage() for a page, flattens it into keyed blocks and updates the lists in place.
 * Actions don't touch the lists themselves: they change the app model, and its signals bring the
 * result back. A selection change skips the rebuild and only reaches the run bars. m_page keeps
 * the last page built, and the actions that take an index, a target or a direction are resolved
 * against it.
 */
#include "homemodel.h"

#include "appmodel.h"
#include "hometexts.h"
#include "runner.h"
#include "suggestions.h"
#include "texts.h"

#include <QLocale>

HomeModel::HomeModel(QObject *parent)
    : QObject(parent)
    , m_blocks(new HomeBlockList(this))
    , m_picks(new HomeToolList(this))
    , m_bars(new HomeBarList(this))
{
}

void HomeModel::setModel(AppModel *model)
{
    // Setting the same model again must stop here, or each signal would be connected twice and
    // rebuild twice.
    if (m_model == model)
        return;
    // Drops every connection from the old model to this object, the lambda below included, since
    // it was connected with `this` as its context.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        // Each of these is something buildPage() reads. The column count is not among them:
        // gridRows() reads it afresh when asked, so no rebuild is needed for it.
        for (auto signal : { &AppModel::toolsChanged, &AppModel::loadErrorChanged, &AppModel::searchChanged,
                             &AppModel::groupChanged, &AppModel::stagedChanged, &AppModel::showAllToolsChanged,
                             &AppModel::guideDoneChanged, &AppModel::deckQueriesChanged })
            connect(m_model, signal, this, &HomeModel::rebuild);
        // The page doesn't depend on the selection, so only the bars follow it. Outside an arrow
        // move, the remembered grid place no longer says where the selection is and is dropped.
        connect(m_model, &AppModel::selectedChanged, this, [this] {
            if (!m_moving)
                m_lastMove.reset();
            followSelection();
        });
    }
    // The steps below also run for a null model: the shown bar starts leaving, and the page falls
    // back to an empty one in the loading state.
    emit modelChanged();
    followSelection();
    rebuild();
}

void HomeModel::followSelection()
{
    m_bars->select(m_model && m_model->selected() ? m_model->selected()->slug : QString());
}

template<typename Change> void HomeModel::changeAnimated(int ms, Change change)
{
    // rebuild() reads m_changing while `change` runs, so the duration applies only if the setter
    // emits its signal before it returns. Back at 0, the next change shows at once.
    m_changing = ms;
    change();
    m_changing = 0;
}

QString HomeModel::loadError() const
{
    return m_loadError;
}

void HomeModel::rebuild()
{
    // Without a model this default page is used as it is; its state is loading, for which
    // blocksFor() gives no blocks.
    Home::Page page;
    if (m_model) {
        const Home::PageInput input { m_model->tools(),     m_model->loadError(), m_model->search(),
                                      m_model->group(),     m_model->staged(),    m_model->showAllTools(),
                                      m_model->guideDone(), m_model->gridCols,    Home::currentLanguage() };
        page = Home::buildPage(input, m_model->query());
    }
    ++m_builds;
    const QString error = m_model ? m_model->loadErrorText() : QString();
    // Compared before m_page is replaced. Only the values behind pageChanged count here;
    // differences in blocks and picks are reported by the lists themselves.
    const bool changed = page.state != m_page.state || page.browsing != m_page.browsing || error != m_loadError;
    m_page = std::move(page);
    m_loadError = error;
    // Published before the blocks change, so that the view already has the right duration when
    // rows come and go.
    if (m_animation != m_changing) {
        m_animation = m_changing;
        emit animationChanged();
    }
    // The view starts its fade at its next frame; the list stays a while longer.
    m_blocks->update(blocksFor(m_page), 2 * m_animation);
    if (m_changing > 0)
        emit animatedChange(m_changing);
    // Filled even for a mixed deck, where the picks are drawn as a tile block, so it always
    // matches the indexes selectPick() accepts.
    m_picks->update(HomeToolList::entriesFor(m_page.picks));
    if (changed)
        emit pageChanged();
}

QList<HomeBlock> HomeModel::blocksFor(const Home::Page &page)
{
    using Home::Page;
    QList<HomeBlock> blocks;
    if (page.state != Home::PageState::content)
        return blocks;
    const auto tools = [](const QList<Tool> &list) {
        return HomeToolList::entriesFor(list);
    };
    if (page.header != Page::Header::none) {
        // The kind serves as the key too, so going from a deck header to a search header replaces
        // the row instead of changing it.
        const QString kind
            = page.header == Page::Header::search ? QStringLiteral("searchHeader") : QStringLiteral("header");
        blocks.append({ kind, kind, page.headerTitle, page.headerDetail, 0, 0, 0, {} });
    }
    if (page.guide)
        blocks.append({ QStringLiteral("guide"), QStringLiteral("guide"), {}, {}, 0, 0, 0, {} });
    if (!page.converts.isEmpty()) {
        QList<HomeEntry> entries;
        // Keyed by target id, not by slug, so that two targets done by the same tool remain two
        // entries.
        for (const auto &[target, tool] : page.converts)
            entries.append({ target.id, tool, target.label, target.id });
        blocks.append(
            { QStringLiteral("converts"), QStringLiteral("converts"), Texts::tr("Convert to"), {}, 0, 0, 0, entries });
    }
    if (!page.recent.isEmpty())
        blocks.append({ QStringLiteral("recent"),
                        QStringLiteral("recent"),
                        Texts::tr("Recently used"),
                        {},
                        0,
                        0,
                        0,
                        tools(page.recent) });
    if (page.pickCards)
        blocks.append({ QStringLiteral("picks"),
                        QStringLiteral("picks"),
                        Texts::tr("Quillo's picks"),
                        {},
                        0,
                        0,
                        0,
                        tools(page.picks) });
    if (page.emptySearch)
        blocks.append({ QStringLiteral("emptySearch"), QStringLiteral("emptySearch"),
                        Texts::tr("Not even the Quillo has that one"), Texts::tr("Try another word, or one of these:"),
                        0, 0, 0, tools(page.emptySearchTools) });
    switch (page.form) {
    case Home::ListForm::mixed:
    case Home::ListForm::fit:
        // The "tiles-" prefix here and "group-" below must match the names buildPage() writes to
        // gridRowBlocks; otherwise rowOf() finds no row for an arrow move.
        for (const Home::TileBlock &tile : page.tiles)
            blocks.append({ QStringLiteral("tiles"),
                            QStringLiteral("tiles-") + tile.key,
                            tile.title,
                            {},
                            0,
                            0,
                            0,
                            tools(tile.tools) });
        if (page.seeAll)
            blocks.append({ QStringLiteral("seeAll"), QStringLiteral("seeAll"), page.seeAllLabel, {}, 0, 0, 0, {} });
        break;
    case Home::ListForm::groups:
        for (const Home::GroupBlock &section : page.sections) {
            // For a group of 15 with 2 taken out as picks, a collapsed block shows 11 tools, hides
            // 2 and counts 15. In a search that matches 4 of them, the count is 4.
            const int count = int(section.collapsed ? section.total : section.tools.size());
            blocks.append({ QStringLiteral("group"), QStringLiteral("group-") + section.group.key,
                            section.group.titleText(), section.group.noteText(), count, int(section.hidden),
                            int(section.total), tools(section.shown) });
        }
        break;
    }
    return blocks;
}

void HomeModel::selectTool(const QVariant &tool)
{
    if (!m_model)
        return;
    // A tool the model doesn't recognise changes nothing and emits nothing.
    if (auto known = m_model->toolFromViews(tool)) {
        m_model->setSelected(known);
        m_model->setBarJob(std::nullopt);
        emit toolPicked();
    }
}

void HomeModel::openToolPage(const QVariant &tool)
{
    if (m_model)
        m_model->openToolPage(tool);
}

void HomeModel::openInEditor(const QVariant &tool)
{
    if (!m_model)
        return;
    if (auto known = m_model->toolFromViews(tool))
        m_model->openInEditor(*known);
}

void HomeModel::convert(const QString &target, const QString &slug)
{
    if (!m_model)
        return;
    // Both the target and the slug must still be on the current page; a chip that is no longer
    // part of it starts nothing.
    for (const auto &[convertTarget, tool] : std::as_const(m_page.converts)) {
        if (convertTarget.id == target && tool.slug == slug) {
            m_model->startBarJob(convertTarget, tool);
            return;
        }
    }
}

void HomeModel::openFromEmptySearch(const QVariant &tool)
{
    if (!m_model)
        return;
    // Looked up first, because clearing the search rebuilds the page and takes away the chip that
    // was clicked.
    const auto known = m_model->toolFromViews(tool);
    m_model->setSearch(QString());
    if (known)
        m_model->openToolPage(*known);
}

bool HomeModel::selectPick(int index)
{
    // The page has picks only while browsing, so during a search or inside one group every index
    // gives false.
    if (!m_model || index < 0 || index >= m_page.picks.size())
        return false;
    m_model->setSelected(m_page.picks[index]);
    m_model->setBarJob(std::nullopt);
    emit toolPicked();
    return true;
}

void HomeModel::seeAll()
{
    // With showAllTools set, buildPage() leaves the short fitted form and lists the groups.
    if (m_model)
        changeAnimated(HomeLook::pageChangeMs, [this] { m_model->setShowAllTools(true); });
}

void HomeModel::showGroup(const QString &key)
{
    if (m_model)
        changeAnimated(HomeLook::groupChangeMs, [this, &key] { m_model->setGroup(key); });
}

void HomeModel::closeGuide()
{
    if (m_model)
        changeAnimated(HomeLook::pageChangeMs, [this] { m_model->setGuideDone(true); });
}

void HomeModel::tryAgain()
{
    if (m_model)
        m_model->reloadTools();
}

QList<Home::GridRow> HomeModel::gridRows() const
{
    QList<Home::GridRow> rows = m_page.gridRows;
    if (!m_model)
        return rows;
    // The grids write their columns as they measure, after the page was built; only the
    // pick cards keep their three.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // Row 0 holds the picks whenever there are any, but as cards only when pickCards is set;
        // in a mixed deck they are tiles and follow the grid's width like the rest.
        if (!(r == 0 && m_page.pickCards))
            rows[r].columns = m_model->gridCols;
    }
    return rows;
}

QVariantMap HomeModel::moveSelection(int direction)
{
    // The direction arrives from the view as a plain int, hence the range check. The cast below
    // needs Home::Direction to number its values in the same order as Direction here.
    if (!m_model || direction < Up || direction > Right)
        return {};
    const auto next = Home::nextToolInGrid(Home::Direction(direction), m_model->selected(), gridRows(), m_lastMove);
    if (!next)
        return {};
    // Tells the selectedChanged handler that this change is an arrow move; the place it landed on
    // is stored afterwards.
    m_moving = true;
    m_model->setSelected(next->tool);
    m_moving = false;
    m_model->setBarJob(std::nullopt);
    m_lastMove = next->place;
    // gridRowBlocks runs parallel to the grid rows, so the row number gives the key of the block
    // that draws it, and rowOf() turns that key into a row of the column.
    return { { QStringLiteral("slug"), next->tool.slug },
             { QStringLiteral("block"), m_blocks->rowOf(m_page.gridRowBlocks.value(next->place.row)) },
             { QStringLiteral("index"), int(next->place.index) } };
}

bool HomeModel::openSelected()
{
    if (!m_model || !m_model->selected())
        return false;
    m_model->openToolPage(*m_model->selected());
    return true;
}

void HomeModel::dismissSelection()
{
    if (!m_model)
        return;
    // Only a job the runner still knows and that is unfinished holds the selection; an id without
    // a job doesn't.
    if (const auto id = m_model->barJob()) {
        if (const auto job = m_model->runner().job(*id); job && !job->state.isFinished())
            return;
    }
    m_model->setSelected(std::nullopt);
    m_model->setBarJob(std::nullopt);
}
