#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

// The runner's jobs for a view, newest first, optionally only those of one tool. Rows
// are keyed by job id: a job keeps its row while others start or are cleared, and a
// change of one job is one dataChanged of its row, so a delegate keeps its state. The
// roles are the runner's.
//
// `source` is the runner (AppModel.jobs in QML); any model with the runner's id and
// slug roles will do.
class JobListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *source READ source WRITE setSource NOTIFY sourceChanged)
    // Empty: every job.
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit JobListModel(QObject *parent = nullptr);

    QAbstractItemModel *source() const { return m_source; }
    void setSource(QAbstractItemModel *source);
    QString slug() const { return m_slug; }
    void setSlug(const QString &slug);
    int count() const { return int(m_ids.size()); }
    // The job of each row, in order.
    const QList<QUuid> &ids() const { return m_ids; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void slugChanged();
    void countChanged();

private:
    QList<QUuid> matchingIds() const;
    int sourceRow(const QUuid &id) const;
    // Brings the rows in line with the source's jobs: removes the jobs that left and
    // inserts the new ones where they stand, leaving every other row in place.
    void sync();
    void sourceGone();
    void forwardChange(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    QPointer<QAbstractItemModel> m_source;
    QString m_slug;
    QList<QUuid> m_ids;
    int m_idRole = -1;
    int m_slugRole = -1;
};
