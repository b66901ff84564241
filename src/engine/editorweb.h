#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWebEngineProfile>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWebEngineDownloadRequest>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineScript>

#include <functional>
#include <optional>

// The service's page of one editor tool, as its window's web view shows it: the
// scripts the view injects, what the view may navigate to, where downloads go, and the
// token and files the application puts into the page. The window's QML owns the web
// view and hands each of its requests here; what to do with them is decided here.
class EditorWeb : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by EditorWindows for each editor window")

    Q_PROPERTY(QUrl page READ page CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QQuickWebEngineProfile *profile READ profile CONSTANT)
    Q_PROPERTY(QString tidyScript READ tidyScript CONSTANT)
    Q_PROPERTY(QString requestScript READ requestScript NOTIFY requestScriptChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString dismissText READ dismissText CONSTANT)

public:
    // Builds the page's scripts with the token as it is now; the window starts loading
    // `page` once it has put them in.
    EditorWeb(const QString &slug, const QString &title, const std::optional<QString> &token,
              QQuickWebEngineProfile *profile, QObject *parent = nullptr);

    QUrl page() const { return m_page; }
    QString title() const { return m_title; }
    QQuickWebEngineProfile *profile() const { return m_profile; }
    QString tidyScript() const { return m_tidyScript; }
    QString requestScript() const { return m_requestScript; }
    QString notice() const { return m_notice; }
    QString dismissText() const;

    // The address of the document the view shows now.
    QUrl currentUrl() const { return m_current; }

    // Files handed over after the first page load has finished.
    void setPending(const QList<QUrl> &files) { m_pending = files; }
    QList<QUrl> pending() const { return m_pending; }

    // Puts the token into the page (and into the scripts of later loads).
    void setToken(const std::optional<QString> &token);
    // Hands the files to the page's file input; before the first load has finished,
    // they join the pending ones.
    void sendFiles(const QList<QUrl> &files);

    // Runs a script in the page's own world; `done` gets its result, unless the page
    // goes away first. Returns the script's number.
    int evaluate(const QString &script, std::function<void(const QVariant &)> done = {});

    // The downloads in progress and the files they are saved to.
    QStringList savingTo() const;

    // Only web and mail addresses are handed to the desktop; others are dropped.
    static void openOutside(const QUrl &url);

    // The view's requests, from the window's QML.
    Q_INVOKABLE void decideNavigation(QWebEngineNavigationRequest *request);
    Q_INVOKABLE void decidePopup(QWebEngineNewWindowRequest *request);
    Q_INVOKABLE void decideDownload(QWebEngineDownloadRequest *download);
    Q_INVOKABLE void scriptFinished(int tag, const QVariant &result);
    Q_INVOKABLE void loadFinished(const QUrl &url);
    Q_INVOKABLE void setCurrentUrl(const QUrl &url);
    Q_INVOKABLE void dismissNotice();
    // One of the page's scripts as the view puts it in: before the document's own
    // scripts, in the page's world (where the page reads the token), top frame only.
    Q_INVOKABLE static QWebEngineScript userScript(const QString &name, const QString &source);

Q_SIGNALS:
    void requestScriptChanged();
    void noticeChanged();
    // For the window's QML: run a script in the page, load an address, show an alert.
    void scriptRequested(int tag, const QString &source);
    void loadRequested(const QUrl &url);
    void alertRequested(const QString &message, const QString &detail);
    // A download left `savingTo`, saved (`path` set) or not.
    void downloadEnded(const QString &path, bool saved);

private:
    struct HandOver {
        int id = 0;
        QList<QUrl> files;
        qsizetype next = 0; // the next file to read
        QByteArray bytes; // the file being sent
        qsizetype offset = 0;
        int staged = -1; // its number among the staged files
        int waitingTag = 0; // the script whose answer moves it on
        QJsonArray records;
    };

    void setNotice(const QString &notice);
    void continueHandOver();
    void finishDownload(QWebEngineDownloadRequest *download);

    QUrl m_page;
    QString m_title;
    QQuickWebEngineProfile *m_profile = nullptr;
    QString m_tidyScript;
    QString m_requestScript;
    QString m_notice;
    QUrl m_current;
    QList<QUrl> m_pending;
    bool m_loadedOnce = false;
    QHash<QWebEngineDownloadRequest *, QString> m_saved;
    int m_nextTag = 1;
    QHash<int, std::function<void(const QVariant &)>> m_waiting;
    std::optional<HandOver> m_handOver;
    QList<QList<QUrl>> m_queued;
    int m_nextHandOver = 1;
};
