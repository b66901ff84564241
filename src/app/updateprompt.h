#pragma once

#include "urlopener.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration>

// What the update dialog shows after a check that the user started: a newer version
// (with a button to its download page), no newer version, or a failure. The dialog
// binds to these values; the texts are made here.
class UpdatePrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The update checks own the prompt")
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString acceptText READ acceptText NOTIFY changed)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
    Q_PROPERTY(QUrl downloadPage READ downloadPage NOTIFY changed)

public:
    enum class Kind { hidden, found, upToDate, failed };
    Q_ENUM(Kind)

    explicit UpdatePrompt(UrlOpener open, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool shown() const { return m_kind != Kind::hidden; }
    QString title() const { return m_title; }
    QString message() const { return m_message; }
    // The button that answers the prompt; for a found version it opens its page.
    QString acceptText() const;
    // Empty when the prompt has a single button.
    QString dismissText() const;
    QUrl downloadPage() const { return m_page; }

    void showFound(const QString &version, const QUrl &page);
    void showUpToDate();
    void showFailed(const QString &message);

    // The accept button: opens the download page of a found version, then closes.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    void set(Kind kind, const QString &title, const QString &message, const QUrl &page);

    UrlOpener m_open;
    Kind m_kind = Kind::hidden;
    QString m_title;
    QString m_message;
    QUrl m_page;
};
