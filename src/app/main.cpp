#include "api.h"
#include "appconfig.h"
#include "config.h"
#include "handoff.h"
#include "secretstore.h"
#include "session.h"
#include "tasks.h"
#include "translator.h"
#include "userdefaults.h"
#include "workspace.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <QCoroTask>

namespace {

// The browser and the window as this desktop offers them.
class DesktopWorkspace final : public Workspace {
public:
    QPointer<QQuickWindow> window;

    void openURL(const QUrl &url) override { QDesktopServices::openUrl(url); }
    void activateApp() override
    {
        if (!window)
            return;
        window->show();
        window->raise();
        window->requestActivate();
    }
};

// The arguments of this launch or of a later one that were for the session.
void routeToSession(Session &session, const QStringList &arguments)
{
    for (const QString &url : Session::callbacksIn(arguments))
        Tasks::start(session.handleCallback(url), "finish the sign-in");
}

// Until the account screens exist, the window shows the session as one line.
void showAccount(QQuickWindow *window, const Session &session)
{
    QString text;
    switch (session.state()) {
    case Session::State::signedOut:
        text = QStringLiteral("Signed out");
        break;
    case Session::State::signingIn:
        text = QStringLiteral("Signing in through the browser…");
        break;
    case Session::State::signedIn:
        text = session.me()
            ? QStringLiteral("Signed in as %1").arg(session.me()->user.email.value_or(session.me()->user.id))
            : QStringLiteral("Signed in");
        break;
    }
    if (session.lastError())
        text += QStringLiteral(" — ") + *session.lastError();
    window->setProperty("account", text);
}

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

    // A later launch of the same edition hands its arguments to the running app.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    Handoff handoff(appURLScheme());
    switch (handoff.claim({ arguments, QDir::currentPath() })) {
    case Handoff::Outcome::delivered:
        return 0;
    case Handoff::Outcome::failed:
        return 1;
    case Handoff::Outcome::listening:
    case Handoff::Outcome::alone:
        break;
    }

    UserDefaults defaults(UserDefaults::standardFileName(appURLScheme()), QCoreApplication::arguments());
    UserDefaults::setShared(&defaults);
    SystemSecretStore secrets;
    SecretStore::setShared(&secrets);
    QNetworkAccessManager network;
    API::setNetwork(&network);
    installTranslations(interfaceLanguage());
    DesktopWorkspace workspace;
    Workspace::setShared(&workspace);
    Session session;

    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/app/Startup.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    Tasks::start(loadCatalogue(window), "load the tool list");
    workspace.window = window;
    const auto show = [window, &session] {
        showAccount(window, session);
    };
    for (const auto changed : { &Session::stateChanged, &Session::meChanged, &Session::lastErrorChanged })
        QObject::connect(&session, changed, window, show);
    show();
    QObject::connect(window, SIGNAL(signInRequested()), &session, SLOT(signIn()));
    QObject::connect(&handoff, &Handoff::received, &session,
                     [&session](const QStringList &handed) { routeToSession(session, handed); });
    routeToSession(session, arguments);
    return app.exec();
}
