#pragma once

#include "records.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One entry of a list on the home page: a tool, or a conversion done by a tool. Its key
// names it across rebuilds, so that a card keeps its state while its entry stays.
struct HomeEntry {
    QString key;
    Tool tool;
    // A conversion's chip label and target id; empty for a plain tool.
    QString label;
    QString target;
    bool operator==(const HomeEntry &) const = default;
};

// The tools of one block, with stable rows keyed by entry key: an update inserts,
// removes, moves or changes rows, and one that changes nothing emits nothing.
class HomeToolList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page makes its lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SlugRole = Qt::UserRole + 1, TitleRole, AboutRole, ToolRole, LabelRole, TargetRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_entries.size()); }

    const QList<HomeEntry> &entries() const { return m_entries; }
    void update(const QList<HomeEntry> &entries);

    // Entries keyed by slug; a slug met again gets its occurrence number.
    static QList<HomeEntry> entriesFor(const QList<Tool> &tools);

signals:
    void countChanged();

private:
    QList<HomeEntry> m_entries;
};

// One block of the home page's column.
struct HomeBlock {
    // "header", "guide", "converts", "recent", "picks", "emptySearch", "tiles", "group", "seeAll".
    QString kind;
    QString key;
    QString title;
    QString note;
    // The count capsule of a group: its total when collapsed, else its tools.
    int count = 0;
    int hidden = 0;
    int total = 0;
    QList<HomeEntry> entries;
    bool operator==(const HomeBlock &) const = default;
};

// The column's blocks, keyed like the lists; each block owns the list of its tools,
// which lives as long as the block's row.
class HomeBlockList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page makes its lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        KeyRole,
        TitleRole,
        NoteRole,
        CountRole,
        HiddenRole,
        TotalRole,
        ToolsRole
    };

    using QAbstractListModel::QAbstractListModel;
    ~HomeBlockList() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // A removed block's list outlives its row by `linger` ms when the view fades the
    // row out, so that the block keeps its cards while it goes.
    void update(const QList<HomeBlock> &blocks, int linger = 0);
    // The row of the block with that key, or -1.
    Q_INVOKABLE int rowOf(const QString &key) const;
    HomeToolList *toolsAt(int row) const;

signals:
    void countChanged();

private:
    struct Row {
        HomeBlock block;
        HomeToolList *tools;
    };
    QList<Row> m_rows;
};

// The run bars at the page's foot: the selected tool's, and those still leaving after
// the selection moved on or went. A new slug makes a new bar, drawn over the others;
// the bar it replaces leaves with what it showed, and its row goes once the view says
// it has gone.
class HomeBarList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home page makes its lists")

public:
    enum Role { BarRole = Qt::UserRole + 1, SlugRole, LeavingRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The selected tool's slug, empty for none.
    void select(const QString &slug);
    // The leaving bar `bar` is gone from the view; the selected tool's bar stays.
    Q_INVOKABLE void left(int bar);

private:
    struct Bar {
        int id;
        QString slug;
        bool leaving;
    };
    QList<Bar> m_bars;
    int m_nextId = 1;
};

// Brings `current` to `wanted` by keyed removes, moves and inserts, then changes of
// rows whose key stayed; the callbacks wrap each step in the model's begin/end calls.
template<typename T> struct KeyedSteps {
    std::function<QString(const T &)> key;
    std::function<void(qsizetype row)> remove;
    std::function<void(qsizetype from, qsizetype to)> move;
    std::function<void(qsizetype row, const T &value)> insert;
    std::function<void(qsizetype row, const T &value)> change;
};
