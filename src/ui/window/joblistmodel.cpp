/*
 * Presents a source model's rows, filtered by slug, as a list that holds only job ids. Structural
 * signals of the source lead to sync, which compares the ids now wanted with m_ids and edits the
 * difference; data changes go through forwardChange, which maps source rows to rows here. data()
 * finds the source row by id on each call, so no source row number is kept that could go stale.
 * The role numbers are looked up once in setSource and are shared by all of these.
 */
#include "joblistmodel.h"

#include <QSet>

JobListModel::JobListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void JobListModel::setSource(QAbstractItemModel *source)
{
    if (m_source == source)
        return;
    // Cuts every connection from the old source, so its later changes no longer reach this model.
    if (m_source)
        m_source->disconnect(this);
    beginResetModel();
    m_source = source;
    m_idRole = -1;
    m_slugRole = -1;
    if (m_source) {
        const QHash<int, QByteArray> roles = m_source->roleNames();
        // Roles are found by name, with -1 for a missing one. They are not looked up again on a
        // source reset, so a source must keep its role numbers.
        m_idRole = roles.key("jobId", -1);
        m_slugRole = roles.key("slug", -1);
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &JobListModel::sync);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &JobListModel::sync);
        connect(m_source, &QAbstractItemModel::rowsMoved, this, &JobListModel::sync);
        connect(m_source, &QAbstractItemModel::modelReset, this, &JobListModel::sync);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &JobListModel::sync);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &JobListModel::forwardChange);
        connect(m_source, &QObject::destroyed, this, &JobListModel::sourceGone);
    }
    // m_ids still holds the old source's rows here, so this is the old count.
    const int before = count();
    m_ids = matchingIds();
    endResetModel();
    Q_EMIT sourceChanged();
    if (count() != before)
        Q_EMIT countChanged();
}

void JobListModel::sourceGone()
{
    // The pointer is already cleared: forget the rows here.
    const int before = count();
    beginResetModel();
    m_ids.clear();
    m_idRole = -1;
    m_slugRole = -1;
    endResetModel();
    Q_EMIT sourceChanged();
    if (before != 0)
        Q_EMIT countChanged();
}

void JobListModel::setSlug(const QString &slug)
{
    if (m_slug == slug)
        return;
    m_slug = slug;
    // The rows are brought up to date before slugChanged, so its handlers already see the filtered
    // list.
    sync();
    Q_EMIT slugChanged();
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_source)
        return {};
    // The id can be missing from the source while a change there has not been synced yet; the row
    // then has no data.
    const int row = sourceRow(m_ids.at(index.row()));
    if (row < 0)
        return {};
    return m_source->data(m_source->index(row, 0), role);
}

QHash<int, QByteArray> JobListModel::roleNames() const
{
    return m_source ? m_source->roleNames() : QHash<int, QByteArray>();
}

QList<QUuid> JobListModel::matchingIds() const
{
    QList<QUuid> ids;
    // Without an id role the rows have no key, so the list stays empty.
    if (!m_source || m_idRole < 0)
        return ids;
    const int rows = m_source->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_source->index(row, 0);
        if (!m_slug.isEmpty() && index.data(m_slugRole).toString() != m_slug)
            continue;
        ids.append(index.data(m_idRole).toUuid());
    }
    return ids;
}

// Dereferences m_source unchecked: callers must make sure there is a source, as data() does.
int JobListModel::sourceRow(const QUuid &id) const
{
    // The runner keeps tens of jobs, most recent first; the rows asked for are mostly
    // near the top.
    const int rows = m_source->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (m_source->index(row, 0).data(m_idRole).toUuid() == id)
            return row;
    }
    return -1;
}

void JobListModel::sync()
{
    const QList<QUuid> wanted = matchingIds();
    if (wanted == m_ids)
        return;
    const int before = count();
    const QSet<QUuid> kept(wanted.begin(), wanted.end());
    // Going from the end, a removal does not shift the rows still to be checked.
    for (qsizetype row = m_ids.size() - 1; row >= 0; --row) {
        if (kept.contains(m_ids.at(row)))
            continue;
        beginRemoveRows(QModelIndex(), int(row), int(row));
        m_ids.removeAt(row);
        endRemoveRows();
    }
    // The runner never reorders its jobs, so the rows left are in the wanted order and
    // each new job goes in where it stands. Should an order ever differ, the view starts
    // again from the source.
    const QSet<QUuid> present(m_ids.begin(), m_ids.end());
    // With rows B, A and wanted C, B, A, row 0 differs and C is new, so it is inserted there; B
    // and A then match at rows 1 and 2.
    for (qsizetype row = 0; row < wanted.size(); ++row) {
        if (row < m_ids.size() && m_ids.at(row) == wanted.at(row))
            continue;
        if (present.contains(wanted.at(row))) {
            beginResetModel();
            m_ids = wanted;
            endResetModel();
            break;
        }
        beginInsertRows(QModelIndex(), int(row), int(row));
        m_ids.insert(row, wanted.at(row));
        endInsertRows();
    }
    // One job leaving while another joins keeps the count, so no signal is sent.
    if (count() != before)
        Q_EMIT countChanged();
}

void JobListModel::forwardChange(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    if (!topLeft.isValid() || topLeft.parent().isValid())
        return;
    // Row numbers differ once a slug filters: if source rows 0 to 2 change and row 1 is filtered
    // out, rows 0 and 1 are reported here, each by its own signal.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const qsizetype at = m_ids.indexOf(m_source->index(row, 0).data(m_idRole).toUuid());
        if (at < 0)
            continue;
        const QModelIndex changed = index(int(at));
        Q_EMIT dataChanged(changed, changed, roles);
    }
}
