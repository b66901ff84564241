#pragma once

#include "toolpagerules.h"

#include <QAbstractListModel>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class PageCounts;

// The input files of a tool page, one row per file keyed by its URL: a file that moves
// in the runner's list moves its row, so the row's hover and focus go with it. Each
// row's status in the shown run comes from the page.
class InputListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tool page makes its input rows")

public:
    enum Role {
        UrlRole = Qt::UserRole + 1,
        NameRole,
        OrderRole,
        DetailsRole,
        StatusRole, // "working", "done", "ready", "failed"
        ProgressRole, // working: 0 to 1, negative when not known
        UploadingRole,
        BeforeRole, // done: formatted size, empty when not known
        AfterRole,
        FractionRole, // how far the bar is filled
        StatusTextRole, // the first line of the status column
        PercentRole, // working: "45%", empty while the progress is not known
        ReasonRole, // failed: why this file failed when the others went on, else empty
    };

    using StatusOf = std::function<ToolPageRules::FileStatus(const QUrl &)>;

    explicit InputListModel(PageCounts *pageCounts, QObject *parent = nullptr);

    void setStatusOf(StatusOf statusOf) { m_statusOf = std::move(statusOf); }
    const QList<QUrl> &files() const { return m_files; }
    // Brings the rows to `files` by removing, moving and inserting rows.
    void setFiles(const QList<QUrl> &files);
    // The shown run changed: every row's status may have.
    void statusesChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void pageCountArrived(const QUrl &url);

    PageCounts *m_pageCounts = nullptr;
    StatusOf m_statusOf;
    QList<QUrl> m_files;
};
