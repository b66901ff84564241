/*
 * Hands a page's script calls to the engine along with the page they came from, and limits that
 * page to main-frame loads of the engine's own address.
 */
#include "enginepage.h"

#include "engine.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcEnginePage, "lumaro.engine.page", QtWarningMsg)

EngineBridge::EngineBridge(Engine *engine, EnginePage *page)
    : QObject(page)
    , m_engine(engine)
    , m_page(page)
{
}

void EngineBridge::postMessage(const QJsonValue &message)
{
    if (m_engine)
        m_engine->handleMessage(message, m_page);
}

void EngineBridge::finish(const QString &id, bool ok, const QJsonValue &value)
{
    if (m_engine)
        m_engine->handleOutcome(id, ok, value, m_page);
}

EnginePage::EnginePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool EnginePage::isEngineAddress(const QUrl &url)
{
    // The sink checks a handshake's Origin with this too, so loosening it widens both; port and
    // path are not compared.
    return url.scheme() == QLatin1String("lmengine") && url.host() == QLatin1String("app");
}

bool EnginePage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // A subframe is refused even at the engine's own address.
    if (!isMainFrame || !isEngineAddress(url))
        return false;
    Q_EMIT navigating();
    return true;
}

QWebEnginePage *EnginePage::createWindow(WebWindowType)
{
    return nullptr;
}

void EnginePage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int lineNumber,
                                          const QString &sourceID)
{
    // The category starts at warnings, so page output stays hidden until debug is enabled for it.
    qCDebug(lcEnginePage).noquote() << sourceID << lineNumber << message;
}
