#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QWebEnginePage>

class Engine;
class EnginePage;

// The script-message handler "lm" of one engine page, published on that page's web
// channel. Holds the engine weakly: a page that outlives it talks to nobody.
class EngineBridge : public QObject {
    Q_OBJECT
public:
    EngineBridge(Engine *engine, EnginePage *page);

    // A message of the page ("ready", "progress").
    Q_INVOKABLE void postMessage(const QJsonValue &message);
    // The outcome of the job `id`: the value its run resolved to, or the text of
    // its rejection.
    Q_INVOKABLE void finish(const QString &id, bool ok, const QJsonValue &value);

Q_SIGNALS:
    // The page's download of `url` ended: saved as the output it named (true), or
    // refused or failed (false).
    void saved(const QString &url, bool ok);

private:
    QPointer<Engine> m_engine;
    EnginePage *m_page;
};

// One hidden engine page. It stays on the engine's own pages, opens no windows and
// loads nothing from elsewhere.
class EnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    EnginePage(QWebEngineProfile *profile, QObject *parent = nullptr);

    static bool isEngineAddress(const QUrl &url);

    EngineBridge *bridge() const { return m_bridge; }
    void setBridge(EngineBridge *bridge) { m_bridge = bridge; }

Q_SIGNALS:
    // The page is about to leave its document (a reload or a navigation it may make).
    void navigating();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override;

private:
    QPointer<EngineBridge> m_bridge;
};
