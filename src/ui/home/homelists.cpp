/*
 * Brings the home screen's list models up to date in single row steps instead of resets, so views
 * can keep the delegates of rows that stay. HomeToolList and HomeBlockList give their old and new
 * contents to applyKeyed, which chooses the steps; their callbacks change the stored list and send
 * the matching model signals. Each block row has a HomeToolList of its own, filled from the
 * block's entries. HomeBarList works without keys: a bar that loses the selection stays in the
 * list as leaving until left is called with its id.
 */
#include "homelists.h"

#include "appmodel.h"

#include <QHash>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// The rows of `current` are brought into the order of `wanted` one position at a time:
// rows whose key is gone leave first, then each position either already holds its
// key, takes it from further down, or gets a new row.
template<typename T> void applyKeyed(const QList<T> &current, const QList<T> &wanted, const KeyedSteps<T> &steps)
{
    // Keys have to be unique within a list: the removal below asks only whether a key is still
    // wanted, so a second row with the same wanted key would stay.
    QSet<QString> wantedKeys;
    wantedKeys.reserve(wanted.size());
    for (const T &value : wanted)
        wantedKeys.insert(steps.key(value));
    // The keys are copied before the first step because `current` may be the very list that the
    // steps change, as in HomeToolList::update. From here on `keys` mirrors the model, and each
    // step must be repeated on it or later row numbers would be wrong.
    QList<QString> keys;
    keys.reserve(current.size());
    for (const T &value : current)
        keys.append(steps.key(value));
    // From the end, so that a removal does not shift the rows still to be looked at.
    for (qsizetype row = keys.size() - 1; row >= 0; --row) {
        if (!wantedKeys.contains(keys[row])) {
            steps.remove(row);
            keys.removeAt(row);
        }
    }
    // Rows above `row` are settled. With A B C current and C A D wanted, B has left; position 0
    // moves C up from 1, position 1 finds A in place, and position 2 inserts D.
    for (qsizetype row = 0; row < wanted.size(); ++row) {
        const QString key = steps.key(wanted[row]);
        if (row < keys.size() && keys[row] == key) {
            steps.change(row, wanted[row]);
            continue;
        }
        // The search starts below `row`, so a row only ever moves up.
        const qsizetype from = keys.indexOf(key, row + 1);
        if (from >= 0) {
            steps.move(from, row);
            keys.move(from, row);
            // A moved row may also have new contents; it is compared only now that it stands at
            // `row`.
            steps.change(row, wanted[row]);
        } else {
            steps.insert(row, wanted[row]);
            keys.insert(row, key);
        }
    }
}

}

// ---- HomeToolList

int HomeToolList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant HomeToolList::data(const QModelIndex &index, int role) const
{
    // An index that is out of range or belongs to another model gives an empty value instead of
    // reading outside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HomeEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return entry.tool.title();
    case SlugRole:
        return entry.tool.slug;
    case AboutRole:
        return entry.tool.about();
    case ToolRole:
        return AppModel::toolForViews(entry.tool);
    case LabelRole:
        return entry.label;
    case TargetRole:
        return entry.target;
    }
    return {};
}

QHash<int, QByteArray> HomeToolList::roleNames() const
{
    return { { SlugRole, "slug" }, { TitleRole, "title" }, { AboutRole, "about" },
             { ToolRole, "tool" }, { LabelRole, "label" }, { TargetRole, "target" } };
}

void HomeToolList::update(const QList<HomeEntry> &entries)
{
    const qsizetype before = m_entries.size();
    applyKeyed<HomeEntry>(m_entries, entries,
                          { [](const HomeEntry &entry) { return entry.key; },
                            [this](qsizetype row) {
                                beginRemoveRows({}, int(row), int(row));
                                m_entries.removeAt(row);
                                endRemoveRows();
                            },
                            [this](qsizetype from, qsizetype to) {
                                // beginMoveRows counts its destination before the move, so a move
                                // down would need one more than the final row. applyKeyed only
                                // moves rows up, where both numbers are the same.
                                beginMoveRows({}, int(from), int(from), {}, int(to));
                                m_entries.move(from, to);
                                endMoveRows();
                            },
                            [this](qsizetype row, const HomeEntry &entry) {
                                beginInsertRows({}, int(row), int(row));
                                m_entries.insert(row, entry);
                                endInsertRows();
                            },
                            [this](qsizetype row, const HomeEntry &entry) {
                                // applyKeyed calls this for each row that stays, changed or not,
                                // so equal entries are stopped here and views are not told to
                                // refresh them.
                                if (m_entries[row] == entry)
                                    return;
                                m_entries[row] = entry;
                                emit dataChanged(index(int(row)), index(int(row)));
                            } });
    // Sent once, after all the steps, and only for a different size: three tools replaced by three
    // others send nothing.
    if (m_entries.size() != before)
        emit countChanged();
}

// Makes the unique keys that applyKeyed needs even when a slug repeats: "a", "b", "a" become "a",
// "b", "a#1". The first tool with a slug keeps the plain slug, so its key does not depend on later
// repeats.
QList<HomeEntry> HomeToolList::entriesFor(const QList<Tool> &tools)
{
    QList<HomeEntry> entries;
    entries.reserve(tools.size());
    QHash<QString, int> seen;
    for (const Tool &tool : tools) {
        // The hash starts a new slug at 0, and the postfix increment gives the number of earlier
        // tools with this slug.
        const int times = seen[tool.slug]++;
        entries.append(
            { times == 0 ? tool.slug : tool.slug + QLatin1Char('#') + QString::number(times), tool, {}, {} });
    }
    return entries;
}

// ---- HomeBlockList

HomeBlockList::~HomeBlockList() = default;

int HomeBlockList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeBlockList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.block.kind;
    case KeyRole:
        return row.block.key;
    case Qt::DisplayRole:
    case TitleRole:
        return row.block.title;
    case NoteRole:
        return row.block.note;
    case CountRole:
        return row.block.count;
    case HiddenRole:
        return row.block.hidden;
    case TotalRole:
        return row.block.total;
    // Hands out the nested model itself, so later changes to the tools reach the view through that
    // model's own signals.
    case ToolsRole:
        return QVariant::fromValue(row.tools);
    }
    return {};
}

QHash<int, QByteArray> HomeBlockList::roleNames() const
{
    return { { KindRole, "kind" },   { KeyRole, "key" },       { TitleRole, "title" }, { NoteRole, "note" },
             { CountRole, "count" }, { HiddenRole, "hidden" }, { TotalRole, "total" }, { ToolsRole, "tools" } };
}

void HomeBlockList::update(const QList<HomeBlock> &blocks, int linger)
{
    // The stored rows pair a block with its tool list, so the blocks alone are gathered for the
    // comparison.
    QList<HomeBlock> current;
    current.reserve(m_rows.size());
    for (const Row &row : std::as_const(m_rows))
        current.append(row.block);
    const qsizetype before = m_rows.size();
    applyKeyed<HomeBlock>(current, blocks,
                          { [](const HomeBlock &block) { return block.key; },
                            [this, linger](qsizetype row) {
                                beginRemoveRows({}, int(row), int(row));
                                // The pointer is taken out with the row and outlives it: the list
                                // is deleted after `linger` milliseconds, or through the event
                                // loop when that is 0 or less. It stays a child of this model, so
                                // it goes with the model if that ends first.
                                HomeToolList *tools = m_rows.takeAt(row).tools;
                                endRemoveRows();
                                // A delegate leaving with a transition may still read it.
                                if (linger > 0)
                                    QTimer::singleShot(linger, tools, &QObject::deleteLater);
                                else
                                    tools->deleteLater();
                            },
                            [this](qsizetype from, qsizetype to) {
                                beginMoveRows({}, int(from), int(from), {}, int(to));
                                m_rows.move(from, to);
                                endMoveRows();
                            },
                            [this](qsizetype row, const HomeBlock &block) {
                                // The list is filled before the row is announced, so a delegate
                                // created on insertion finds its tools already there.
                                auto *tools = new HomeToolList(this);
                                tools->update(block.entries);
                                beginInsertRows({}, int(row), int(row));
                                m_rows.insert(row, { block, tools });
                                endInsertRows();
                            },
                            [this](qsizetype row, const HomeBlock &block) {
                                Row &current = m_rows[row];
                                if (current.block == block)
                                    return;
                                // The tools change inside their own list; the block's
                                // row changes only when its own texts or counts do.
                                current.tools->update(block.entries);
                                // The old block is given the new entries, so any difference left
                                // lies in the block's other fields. If only a tool changed, the
                                // two are equal and the block's row sends no signal.
                                HomeBlock withoutEntries = current.block;
                                withoutEntries.entries = block.entries;
                                const bool own = !(withoutEntries == block);
                                current.block = block;
                                if (own)
                                    emit dataChanged(index(int(row)), index(int(row)));
                            } });
    if (m_rows.size() != before)
        emit countChanged();
}

int HomeBlockList::rowOf(const QString &key) const
{
    for (qsizetype row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].block.key == key)
            return int(row);
    }
    return -1;
}

// A row out of range gives nullptr, so the -1 that rowOf returns for an unknown key can be passed
// straight in.
HomeToolList *HomeBlockList::toolsAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].tools : nullptr;
}

int HomeBarList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_bars.size());
}

QVariant HomeBarList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bar &bar = m_bars[index.row()];
    switch (role) {
    case BarRole:
        return bar.id;
    case Qt::DisplayRole:
    case SlugRole:
        return bar.slug;
    case LeavingRole:
        return bar.leaving;
    }
    return {};
}

QHash<int, QByteArray> HomeBarList::roleNames() const
{
    return { { BarRole, "barId" }, { SlugRole, "slug" }, { LeavingRole, "leaving" } };
}

// At most one bar is not leaving, because the old one is marked before a new one is appended.
// Selecting the current slug again changes nothing, and an empty slug only sends the current bar
// away. A leaving bar is not revived: a, b, a gives three bars if none has been removed in
// between.
void HomeBarList::select(const QString &slug)
{
    const auto current = std::find_if(m_bars.begin(), m_bars.end(), [](const Bar &bar) { return !bar.leaving; });
    if (current != m_bars.end()) {
        if (current->slug == slug)
            return;
        current->leaving = true;
        const QModelIndex changed = index(int(current - m_bars.begin()));
        emit dataChanged(changed, changed, { LeavingRole });
    }
    if (slug.isEmpty())
        return;
    const int row = int(m_bars.size());
    beginInsertRows({}, row, row);
    // The running number tells apart two bars with the same slug, one leaving and one selected.
    m_bars.append({ m_nextId++, slug, false });
    endInsertRows();
}

// Goes by id because rows shift when another bar is removed first. A repeated call, or one for a
// bar that is still selected, does nothing.
void HomeBarList::left(int bar)
{
    for (qsizetype row = 0; row < m_bars.size(); ++row) {
        if (m_bars[row].id == bar && m_bars[row].leaving) {
            beginRemoveRows({}, int(row), int(row));
            m_bars.removeAt(row);
            endRemoveRows();
            return;
        }
    }
}
