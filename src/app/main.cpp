/*
 * Builds the long-lived objects of the process one after another, loads the startup window from
 * QML and fills it with tool titles from the service. The configuration comes first, then the
 * settings, secrets, network and translations, and last the engine. Since these are locals of
 * main, the engine, declared last, is destroyed first, while what it may use still exists. The
 * catalogue coroutine runs beside the event loop and reports through two window properties,
 * whether it succeeded or failed.
 */
#include "api.h"
#include "appconfig.h"
#include "config.h"
#include "secretstore.h"
#include "tasks.h"
#include "translator.h"
#include "userdefaults.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <QCoroTask>

namespace {

// Until the main window exists, the app shows what it loaded from the service.
QCoro::Task<> loadCatalogue(QPointer<QQuickWindow> window)
{
    QStringList titles;
    QString status;
    try {
        const ToolList list = co_await API::tools();
        for (const Tool &tool : list.tools)
            titles.append(tool.title());
        titles.sort(Qt::CaseInsensitive);
        status = QStringLiteral("%1 tools from %2").arg(list.tools.size()).arg(baseURL().toString());
    } catch (const APIError &error) {
        status = error.errorDescription();
    } catch (const DecodeError &error) {
        status = error.message();
    }
    // The window can be closed during the request; the QPointer is then null and the result is
    // dropped.
    if (!window)
        co_return;
    window->setProperty("titles", titles);
    window->setProperty("status", status);
}

}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Lumaro"));
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // The shared instances live on this stack for the life of the process.
    const AppConfig config = AppConfig::compiled(QStringLiteral(LUMARO_URL_SCHEME));
    AppConfig::setShared(&config);
    QGuiApplication::setApplicationVersion(appVersion());
    UserDefaults defaults(UserDefaults::standardFileName(appURLScheme()), QCoreApplication::arguments());
    UserDefaults::setShared(&defaults);
    SystemSecretStore secrets;
    SecretStore::setShared(&secrets);
    QNetworkAccessManager network;
    API::setNetwork(&network);
    installTranslations(interfaceLanguage());

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/app/Startup.qml")));
    // The engine reports a failed load through an empty root list.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    Tasks::start(loadCatalogue(window), "load the tool list");
    return app.exec();
}
