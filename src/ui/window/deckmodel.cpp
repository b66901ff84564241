#include "deckmodel.h"

#include "symbols.h"
#include "thumbnails.h"

#include <QJSValue>
#include <QQmlEngine>

DeckModel::DeckModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DeckModel::setUrls(const QList<QUrl> &wanted)
{
    // A file is on deck once; later copies of a URL are left out.
    QList<QUrl> target;
    for (const QUrl &url : wanted) {
        if (!target.contains(url))
            target.append(url);
    }
    if (target == m_urls)
        return;
    for (qsizetype row = m_urls.size() - 1; row >= 0; --row) {
        if (!target.contains(m_urls.at(row))) {
            beginRemoveRows(QModelIndex(), int(row), int(row));
            m_urls.removeAt(row);
            endRemoveRows();
        }
    }
    for (qsizetype row = 0; row < target.size(); ++row) {
        const QUrl &url = target.at(row);
        if (row < m_urls.size() && m_urls.at(row) == url)
            continue;
        const qsizetype from = m_urls.indexOf(url);
        if (from > row) {
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(row));
            m_urls.move(from, row);
            endMoveRows();
        } else {
            beginInsertRows(QModelIndex(), int(row), int(row));
            m_urls.insert(row, url);
            endInsertRows();
        }
    }
    emit urlsChanged();
}

void DeckModel::setUrlsVariant(const QVariant &urls)
{
    QVariant plain = urls;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    if (plain.metaType() == QMetaType::fromType<QList<QUrl>>()) {
        setUrls(plain.value<QList<QUrl>>());
        return;
    }
    QList<QUrl> list;
    for (const QVariant &item : plain.toList())
        list.append(item.metaType() == QMetaType::fromType<QUrl>() ? item.toUrl() : QUrl(item.toString()));
    setUrls(list);
}

int DeckModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_urls.size());
}

QVariant DeckModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == UrlRole || role == Qt::DisplayRole)
        return m_urls.at(index.row());
    return {};
}

QHash<int, QByteArray> DeckModel::roleNames() const
{
    return { { UrlRole, "url" } };
}

namespace WindowModule {

void install(QQmlEngine *engine)
{
    Fonts::install();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->addImageProvider(QStringLiteral("thumbnail"), new ThumbnailProvider);
    engine->addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
}

}
