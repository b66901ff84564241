#pragma once

#include "records.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <optional>

class EditorWeb;
class QQmlEngine;
class QQuickWebEngineProfile;
class QQuickWindow;

// The windows of the service's web editors: at most one per tool, reused when the
// tool is opened again, each signed in with the account token, which a timer puts
// into every open page again every ten minutes. The full edition hands the PDF editor
// to the PDF edition instead.
class EditorWindows : public QObject {
    Q_OBJECT

public:
    // The windows are made in `engine` and show their pages on `profile`.
    EditorWindows(QQmlEngine &engine, QQuickWebEngineProfile &profile, QObject *parent = nullptr);
    // The same, with the profile made when the first window opens: the first profile
    // brings up the whole browser, which a starting application need not wait for.
    EditorWindows(QQmlEngine &engine, std::function<QQuickWebEngineProfile *()> makeProfile, QObject *parent = nullptr);
    ~EditorWindows() override;

    // The editors' own profile, kept on disk (the service's sign-in cookies and the
    // pages' storage survive a restart), with the application in its user agent.
    static QQuickWebEngineProfile *makeProfile(QObject *parent = nullptr);

    static EditorWindows &shared();
    static void setShared(EditorWindows *windows);

    // Opens the tool's editor, or brings it forward, and hands it the files.
    void open(const Tool &tool, const QList<QUrl> &files);

    // Read at each open and each refresh: the account token of the moment, or none.
    std::function<std::optional<QString>()> token = [] {
        return std::optional<QString>();
    };
    // The PDF edition's program, or none when it is not installed.
    std::function<std::optional<QString>()> findCompanion;
    // Starts a program with an argument list; false when it could not be started.
    std::function<bool(const QString &program, const QStringList &arguments)> startCompanion;

    // What the timer does: the current token into every open page.
    void refreshTokens();
    // None until the first editor window is made; then it runs for good.
    const QTimer *refreshTimer() const { return m_refresh; }

    QStringList openSlugs() const { return m_open.keys(); }
    EditorWeb *web(const QString &slug) const;
    QQuickWindow *window(const QString &slug) const;

    static constexpr int refreshInterval = 600 * 1000;

Q_SIGNALS:
    void windowOpened(const QString &slug);
    void windowClosed(const QString &slug);

private:
    struct Entry {
        QPointer<QQuickWindow> window;
        QPointer<EditorWeb> web;
    };

    bool handOffPdf(const QList<QUrl> &files);
    QQuickWindow *makeWindow(EditorWeb *web);
    void placeWindow(QQuickWindow *window);
    void saveFrame(QQuickWindow *window);
    void closed(const QString &slug);

    QQmlEngine &m_engine;
    QQuickWebEngineProfile *profile();

    QQuickWebEngineProfile *m_profile = nullptr;
    std::function<QQuickWebEngineProfile *()> m_makeProfile;
    QHash<QString, Entry> m_open;
    QTimer *m_refresh = nullptr;
};
