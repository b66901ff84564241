#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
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
        // A key is one row: a repeated one keeps its first item.
        QSet<QString> nextKeys;
        nextKeys.reserve(next.size());
        next.removeIf([&](const Item &item) {
            const QString key = keyOf(item);
            if (nextKeys.contains(key))
                return true;
            nextKeys.insert(key);
            return false;
        });

        // Rows that go, from the end, a run at a time.
        for (qsizetype last = m_items.size() - 1; last >= 0; --last) {
            if (nextKeys.contains(keyOf(m_items.at(last))))
                continue;
            qsizetype first = last;
            while (first > 0 && !nextKeys.contains(keyOf(m_items.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_items.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }

        // Rows that come, at the end for now.
        QSet<QString> kept;
        kept.reserve(m_items.size());
        for (const Item &item : m_items)
            kept.insert(keyOf(item));
        QList<Item> added;
        for (const Item &item : next) {
            if (!kept.contains(keyOf(item)))
                added.append(item);
        }
        if (!added.isEmpty()) {
            beginInsertRows({}, int(m_items.size()), int(m_items.size() + added.size() - 1));
            m_items.append(added);
            endInsertRows();
        }

        // Then every row to its place in one layout change.
        bool sameOrder = true;
        for (qsizetype i = 0; i < next.size() && sameOrder; ++i)
            sameOrder = keyOf(m_items.at(i)) == keyOf(next.at(i));
        if (!sameOrder) {
            QHash<QString, int> place;
            place.reserve(next.size());
            for (qsizetype i = 0; i < next.size(); ++i)
                place.insert(keyOf(next.at(i)), int(i));
            emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
            const QModelIndexList from = persistentIndexList();
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex &index : from)
                to.append(index.isValid() ? createIndex(place.value(keyOf(m_items.at(index.row()))), 0) : index);
            QList<Item> moved(next.size());
            for (Item &item : m_items)
                moved[place.value(keyOf(item))] = std::move(item);
            m_items = std::move(moved);
            changePersistentIndexList(from, to);
            emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        }

        // What changed inside the rows that stayed.
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (m_items.at(i) == next.at(i))
                continue;
            m_items[i] = std::move(next[i]);
            emit dataChanged(index(int(i)), index(int(i)));
        }
    }

    QList<Item> m_items;
};
