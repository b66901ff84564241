#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

// The deck as a list model keyed by file URL, its rows the list it is given: a new
// list is applied as removals, moves and insertions, so a card keeps its hover state
// and its thumbnail when the deck is reordered or grows.
class DeckModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // A list of file URLs, as the app model hands it over (URLs or their texts).
    Q_PROPERTY(QVariant urls READ urlsVariant WRITE setUrlsVariant NOTIFY urlsChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY urlsChanged)

public:
    enum Role { UrlRole = Qt::UserRole + 1 };

    explicit DeckModel(QObject *parent = nullptr);

    QList<QUrl> urls() const { return m_urls; }
    void setUrls(const QList<QUrl> &urls);
    QVariant urlsVariant() const { return QVariant::fromValue(m_urls); }
    void setUrlsVariant(const QVariant &urls);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void urlsChanged();

private:
    void replaceAll(const QList<QUrl> &urls);

    QList<QUrl> m_urls;
};

// Registers what the window's views need of an engine: the thumbnail and file-icon
// image providers and the bundled faces.
namespace WindowModule {
void install(QQmlEngine *engine);
}
