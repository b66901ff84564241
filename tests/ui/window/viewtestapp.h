#pragma once

#include "appmodel.h"
#include "desktopappearance.h"
#include "pagecounts.h"
#include "palette.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "testdrops.h"
#include "updater.h"

#include <functional>
#include <memory>

class QQmlEngine;

// The application as a launch makes it, on the in-process stand-in service, for the
// views' Qt Quick tests: the session, runner and updater, the application model with
// the stand-in's catalogue loaded, the look's shared objects, and the test's drops.
// Made before the test runner starts, so the QGuiApplication must exist.
class ViewTestApp {
public:
    struct Options {
        // Where the drops' files and the screenshots go.
        QString screenshotFolder;
        // Runs once the stand-in is up, before the session is made: accounts, a stored
        // sign-in.
        std::function<void(ServiceFixture &)> beforeSession;
        // Runs on the runner before the model is made: an engine of the test's own.
        std::function<void(Runner &)> configureRunner;
        // Waits until the stored sign-in's account has loaded.
        bool signedIn = false;
    };

    explicit ViewTestApp(const Options &options);
    ~ViewTestApp();

    ServiceFixture &fixture() { return m_fixture; }
    Session &session() { return *m_session; }
    Runner &runner() { return *m_runner; }
    Updater &updater() { return *m_updater; }
    AppModel &model() { return *m_model; }
    TestDrops &drops() { return m_drops; }

    // Plays the browser on the last sign-in page the app opened: the stand-in allows it
    // and its callback goes to the session. True once the session is signed in.
    static bool completeSignIn(ServiceFixture &fixture, Session &session, const QList<QUrl> &openedPages);

    // The window's module and "testDrops"; the test adds its own context after.
    void install(QQmlEngine *engine);

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<Color> m_color;
    PageCounts m_counts { nullptr };
    TestDrops m_drops;
};
