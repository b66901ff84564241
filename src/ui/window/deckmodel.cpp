#include "deckmodel.h"

#include "symbols.h"
#include "thumbnails.h"

#include <QJSValue>
#include <QQmlEngine>
#include <QSet>

#include <algorithm>

DeckModel::DeckModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

namespace {

// A change that needs more single edits than this (the deck sorted or reversed at
// once, files taken out all over it) is laid out anew: each edit costs a pass over
// the list, and dragging, adding or removing makes only one or two.
constexpr int editsBeforeReset = 16;

bool hasRepeats(const QList<QUrl> &urls)
{
    return QSet<QUrl>(urls.begin(), urls.end()).size() != urls.size();
}

}

void DeckModel::setUrls(const QList<QUrl> &urls)
{
    if (urls == m_urls)
        return;
    // Rows are keyed by their file. A list that names a file twice has no such key
    // (the deck never holds one), so it is shown as it is, laid out anew.
    if (hasRepeats(urls) || hasRepeats(m_urls)) {
        replaceAll(urls);
        return;
    }
    const QSet<QUrl> wanted(urls.begin(), urls.end());
    auto removedRun = [&](qsizetype row) {
        return !wanted.contains(m_urls.at(row));
    };
    int edits = 0;
    for (qsizetype row = 0; row < m_urls.size(); ++row) {
        if (removedRun(row) && (row == 0 || !removedRun(row - 1)))
            ++edits;
    }
    if (edits > editsBeforeReset) {
        replaceAll(urls);
        return;
    }

    // Removals, one per run of neighbouring rows, from the end so that the rows still
    // to remove keep their numbers.
    for (qsizetype row = m_urls.size() - 1; row >= 0; --row) {
        if (!removedRun(row))
            continue;
        qsizetype first = row;
        while (first > 0 && removedRun(first - 1))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(row));
        m_urls.remove(first, row - first + 1);
        endRemoveRows();
        row = first;
    }

    // Then the new order: the rows before `row` already match it.
    const QSet<QUrl> present(m_urls.begin(), m_urls.end());
    for (qsizetype row = 0; row < urls.size();) {
        const QUrl &url = urls.at(row);
        if (row < m_urls.size() && m_urls.at(row) == url) {
            ++row;
            continue;
        }
        if (++edits > editsBeforeReset) {
            replaceAll(urls);
            return;
        }
        if (!present.contains(url)) {
            qsizetype end = row + 1;
            while (end < urls.size() && !present.contains(urls.at(end)))
                ++end;
            beginInsertRows(QModelIndex(), int(row), int(end - 1));
            m_urls = m_urls.mid(0, row) + urls.mid(row, end - row) + m_urls.mid(row);
            endInsertRows();
            row = end;
            continue;
        }
        if (row + 1 < m_urls.size() && m_urls.at(row + 1) == url) {
            // The file in this row went further down (a card dragged towards the end):
            // one move of that file, not one of each file it passed.
            const qsizetype to = std::min(urls.indexOf(m_urls.at(row), row + 1), m_urls.size() - 1);
            beginMoveRows(QModelIndex(), int(row), int(row), QModelIndex(), int(to + 1));
            m_urls.move(row, to);
            endMoveRows();
        } else {
            // Not among the rows before `row`, which match the new list, so further down.
            const qsizetype from = m_urls.indexOf(url, row + 1);
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(row));
            m_urls.move(from, row);
            endMoveRows();
        }
        ++row;
    }
    Q_ASSERT(m_urls == urls);
    emit urlsChanged();
}

void DeckModel::replaceAll(const QList<QUrl> &urls)
{
    beginResetModel();
    m_urls = urls;
    endResetModel();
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
