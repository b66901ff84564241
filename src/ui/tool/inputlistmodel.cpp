/*
 * Keeps the rows of input files in step with a target list and answers a view's reads of them.
 * setFiles turns a new list into row removals, moves and inserts, while statusesChanged and
 * pageCountArrived only announce that values worked out elsewhere have changed. Of each row only
 * the URL is stored; data asks for page counts and statuses afresh on each read. Whoever changes
 * what the status function returns must therefore call statusesChanged, or views keep what they
 * last read.
 */
#include "inputlistmodel.h"

#include "files.h"
#include "pagecounts.h"

InputListModel::InputListModel(PageCounts *pageCounts, QObject *parent)
    : QAbstractListModel(parent)
    , m_pageCounts(pageCounts)
{
    if (m_pageCounts)
        connect(m_pageCounts, &PageCounts::countArrived, this, &InputListModel::pageCountArrived);
}

void InputListModel::setFiles(const QList<QUrl> &target)
{
    // Going from the end keeps the positions still to be visited valid after a removal.
    for (qsizetype i = m_files.size() - 1; i >= 0; --i) {
        if (target.contains(m_files.at(i)))
            continue;
        beginRemoveRows(QModelIndex(), int(i), int(i));
        m_files.removeAt(i);
        endRemoveRows();
    }
    // Before step i the first i rows already equal the target's, so an insert at i is in range.
    // With rows A, C and target C, A, D: C moves from 1 to 0, A then matches, and D goes in at 2.
    for (qsizetype i = 0; i < target.size(); ++i) {
        if (i < m_files.size() && m_files.at(i) == target.at(i))
            continue;
        // Searching from i leaves the settled rows alone. Row i was just found to differ, so a hit
        // lies beyond i and beginMoveRows is not asked to move a row onto itself.
        const qsizetype from = m_files.indexOf(target.at(i), i);
        if (from >= 0) {
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(i));
            m_files.move(from, i);
            endMoveRows();
        } else {
            beginInsertRows(QModelIndex(), int(i), int(i));
            m_files.insert(i, target.at(i));
            endInsertRows();
        }
    }
    // A list that names a file twice keeps its rows to the target's length.
    if (m_files.size() > target.size()) {
        // Rows A, A with the target A both pass the removal loop; row 1 goes here.
        beginRemoveRows(QModelIndex(), int(target.size()), int(m_files.size() - 1));
        m_files.resize(target.size());
        endRemoveRows();
    }
    // Positions shown in the rows follow the moves.
    if (!m_files.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_files.size() - 1)), { OrderRole });
}

void InputListModel::statusesChanged()
{
    if (m_files.isEmpty())
        return;
    Q_EMIT dataChanged(index(0), index(int(m_files.size() - 1)),
                       { StatusRole, ProgressRole, UploadingRole, BeforeRole, AfterRole, FractionRole, StatusTextRole,
                         PercentRole, ReasonRole });
}

void InputListModel::pageCountArrived(const QUrl &url)
{
    // A count for a URL that is not listed gives -1 and is ignored.
    const qsizetype row = m_files.indexOf(url);
    if (row >= 0)
        Q_EMIT dataChanged(index(int(row)), index(int(row)), { DetailsRole });
}

int InputListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant InputListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const QUrl &url = m_files.at(index.row());
    switch (role) {
    case UrlRole:
        return url;
    case NameRole:
        return url.fileName();
    case OrderRole:
        return index.row() + 1;
    case DetailsRole:
        return ToolPageRules::fileDetails(fileSize(url), m_pageCounts ? m_pageCounts->pdfPageCount(url) : std::nullopt);
    default:
        break;
    }
    // Only roles not answered above get here, so reading a name or an order does not call the
    // status function. Without a function a default FileStatus stands in.
    const ToolPageRules::FileStatus status = m_statusOf ? m_statusOf(url) : ToolPageRules::FileStatus();
    switch (role) {
    case StatusRole:
        return ToolPageRules::fileStatusName(status.kind);
    case ProgressRole:
        return status.progress;
    case UploadingRole:
        return status.uploading;
    case BeforeRole:
        return ToolPageRules::sizeBeforeText(status);
    case AfterRole:
        return ToolPageRules::sizeAfterText(status);
    case FractionRole:
        return ToolPageRules::barFraction(status);
    case StatusTextRole:
        return ToolPageRules::fileStatusText(status);
    case PercentRole:
        return ToolPageRules::filePercentText(status);
    case ReasonRole:
        return status.reason;
    default:
        break;
    }
    return QVariant();
}

QHash<int, QByteArray> InputListModel::roleNames() const
{
    return { { UrlRole, "url" },           { NameRole, "name" },           { OrderRole, "order" },
             { DetailsRole, "details" },   { ReasonRole, "reason" },       { StatusRole, "status" },
             { ProgressRole, "progress" }, { UploadingRole, "uploading" }, { BeforeRole, "before" },
             { AfterRole, "after" },       { FractionRole, "fraction" },   { StatusTextRole, "statusText" },
             { PercentRole, "percent" } };
}
