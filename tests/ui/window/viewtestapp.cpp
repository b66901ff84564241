#include "viewtestapp.h"

#include "awaitcoro.h"
#include "deckmodel.h"
#include "idlealarm.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

ViewTestApp::ViewTestApp(const Options &options)
    : m_drops(options.screenshotFolder)
{
    QString error;
    if (!m_fixture.start(&error))
        qFatal("the stand-in service did not start: %s", qPrintable(error));
    // Set before the hook and the session, so that a sign-in stored by the hook lands in memory,
    // where the session can find it.
    SecretStore::setShared(&m_secrets);
    if (options.beforeSession)
        options.beforeSession(m_fixture);
    m_session = std::make_unique<Session>(new IdleAlarm);
    m_runner = std::make_unique<Runner>(m_fixture.defaults());
    if (options.configureRunner)
        options.configureRunner(*m_runner);
    m_updater = std::make_unique<Updater>();
    m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
    AppModel::setShared(m_model.get());
    TestCoro::await(m_model->loadTools());
    if (m_model->tools().isEmpty())
        qFatal("the stand-in's catalogue did not load");
    // qWaitFor keeps the event loop running, which lets the account's reply arrive; it gives up
    // after ten seconds.
    if (options.signedIn && !QTest::qWaitFor([this] { return m_session->me().has_value(); }, 10000))
        qFatal("the stand-in's account did not load");
    // No bus connection was opened under this name, so the object is disconnected and the
    // desktop's own settings cannot sway the tests.
    m_appearance = std::make_unique<DesktopAppearance>(QDBusConnection(QStringLiteral("none")));
    m_color = std::make_unique<Color>(m_appearance.get());
    Color::setShared(m_color.get());
    PageCounts::setShared(&m_counts);
}

ViewTestApp::~ViewTestApp()
{
    // Runs still going would reach the model and the stand-in while they go.
    m_runner->quit();
    // Members are destroyed after this body, so the shared pointer is cleared while the model
    // still exists.
    AppModel::setShared(nullptr);
}

void ViewTestApp::install(QQmlEngine *engine)
{
    WindowModule::install(engine);
    engine->rootContext()->setContextProperty(QStringLiteral("testDrops"), &m_drops);
}

bool ViewTestApp::completeSignIn(ServiceFixture &fixture, Session &session, const QList<QUrl> &openedPages)
{
    // constLast() must not be called on an empty list.
    if (openedPages.isEmpty())
        return false;
    const std::optional<QString> callback = fixture.allowSignIn(openedPages.constLast());
    if (!callback)
        return false;
    TestCoro::await(session.handleCallback(*callback));
    return session.state() == Session::State::signedIn;
}
