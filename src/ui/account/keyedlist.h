#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

// A list model whose rows are known by a key: a new list of items keeps the rows whose
// key stays (moved when their place changes), removes the others and adds the new ones,
// so the views' rows keep their focus, hover and selection across updates.
template<typename Item> class KeyedList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    const QList<Item> &items() const { return m_items; }

protected:
    virtual QString keyOf(const Item &item) const = 0;

    void replaceItems(QList<Item> next)
    {
        // A key is one row: a repeated one keeps its first item. Repeats are rare, so the
        // list is rebuilt only when there is one.
        QHash<QString, int> place;
        place.reserve(next.size());
        bool repeated = false;
        for (qsizetype i = 0; i < next.size() && !repeated; ++i) {
            const qsizetype before = place.size();
            place.emplace(keyOf(next.at(i)), int(i));
            repeated = place.size() == before;
        }
        if (repeated) {
            place.clear();
            QList<Item> unique;
            unique.reserve(next.size());
            for (Item &item : next) {
                const QString key = keyOf(item);
                if (place.contains(key))
                    continue;
                place.insert(key, int(unique.size()));
                unique.append(std::move(item));
            }
            next = std::move(unique);
        }

        // A first listing: nothing to keep, move or compare.
        if (m_items.isEmpty()) {
            if (next.isEmpty())
                return;
            beginInsertRows({}, 0, int(next.size() - 1));
            m_items = std::move(next);
            endInsertRows();
            return;
        }

        // Rows that go, from the end, a run at a time.
        for (qsizetype last = m_items.size() - 1; last >= 0; --last) {
            if (place.contains(keyOf(m_items.at(last))))
                continue;
            qsizetype first = last;
            while (first > 0 && !place.contains(keyOf(m_items.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_items.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }

        // Where each staying row goes; rows that come are added at the end for now.
        QList<int> target;
        target.reserve(next.size());
        QList<bool> kept(next.size(), false);
        for (const Item &item : m_items) {
            const int to = place.value(keyOf(item));
            target.append(to);
            kept[to] = true;
        }
        QList<Item> added;
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (!kept.at(i)) {
                added.append(next.at(i));
                target.append(int(i));
            }
        }
        if (!added.isEmpty()) {
            beginInsertRows({}, int(m_items.size()), int(m_items.size() + added.size() - 1));
            m_items.append(std::move(added));
            endInsertRows();
        }

        // Then every row to its place in one layout change.
        bool sameOrder = true;
        for (qsizetype i = 0; i < target.size() && sameOrder; ++i)
            sameOrder = target.at(i) == i;
        if (!sameOrder) {
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            const QModelIndexList from = persistentIndexList();
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex &index : from)
                to.append(index.isValid() ? createIndex(target.at(index.row()), 0) : index);
            QList<Item> moved(next.size());
            for (qsizetype i = 0; i < m_items.size(); ++i)
                moved[target.at(i)] = std::move(m_items[i]);
            m_items = std::move(moved);
            changePersistentIndexList(from, to);
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }

        // What changed inside the rows that stayed; the new items carry what the old
        // ones may lack (a sort key made later, say).
        for (qsizetype i = 0; i < next.size(); ++i) {
            const bool changed = !(m_items.at(i) == next.at(i));
            m_items[i] = std::move(next[i]);
            if (changed)
                emit dataChanged(index(int(i)), index(int(i)));
        }
    }

    QList<Item> m_items;
};
