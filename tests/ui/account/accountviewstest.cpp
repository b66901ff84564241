/*
 * Runs the QML tests of the account views against a real application model and an in-process
 * service. Setup builds the model, puts recording objects behind the shared desktop, file opener
 * and tray hooks, and gives QML three of them as testModel, testDesktop and testTray. A QML test
 * drives the views, prepares or inspects the service and the model through testModel, and reads
 * from the other two what would have reached the desktop. Setup has to outlive the whole Quick
 * Test run, because QML and the shared hooks hold plain pointers to its members.
 */
#include "api.h"
#include "appconfig.h"
#include "appmodel.h"
#include "awaitcoro.h"
#include "externalopener.h"
#include "fileopener.h"
#include "interfacelanguage.h"
#include "lumaroapp.h"
#include "runner.h"
#include "servicefixture.h"
#include "testenv.h"
#include "viewtestapp.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <chrono>
#include <memory>
#include <optional>

// A statically linked QML plugin is registered through such a reference; without it the linker may
// drop the module, and importing it from QML would fail at run time.
Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

// What left the application for the desktop: the browser pages and the files shown.
class Desktop
    : public QObject
    , public Workspace
    , public ExternalOpener {
    Q_OBJECT
    Q_PROPERTY(QStringList opened READ opened NOTIFY changed)

public:
    void openURL(const QUrl &url) override
    {
        // Pages go in as bare URL text, files with a "reveal:" or "open:" prefix. lastPage relies
        // on that difference to tell them apart in one list.
        m_opened.append(url.toString());
        emit changed();
    }
    void activateApp() override { }
    void revealFile(const QString &path) override { record(QStringLiteral("reveal:") + path); }
    void record(const QString &what)
    {
        m_opened.append(what);
        emit changed();
    }

    QStringList opened() const { return m_opened; }
    // Searches from the newest entry back, so a page followed by "open:/a" still gives the page.
    // The URL is empty if no page was opened since the last clear.
    QUrl lastPage() const
    {
        for (qsizetype i = m_opened.size() - 1; i >= 0; --i) {
            if (!m_opened.at(i).startsWith(QLatin1String("reveal:"))
                && !m_opened.at(i).startsWith(QLatin1String("open:")))
                return QUrl(m_opened.at(i));
        }
        return {};
    }
    Q_INVOKABLE void clear()
    {
        m_opened.clear();
        emit changed();
    }

signals:
    void changed();

private:
    QStringList m_opened;
};

// The tray as the shell drives it: whether it is shown, as the Settings switch leaves it.
class RecordingTray
    : public QObject
    , public TrayHost {
    Q_OBJECT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)

public:
    void setShown(bool shown) override
    {
        // The signal goes out on every call, even with an unchanged value.
        m_shown = shown;
        emit changed();
    }
    bool shown() const { return m_shown; }

signals:
    void changed();

private:
    bool m_shown = false;
};

// The real model as the views' tests reach it: what QML cannot do on the model itself.
class ModelHost : public QObject {
    Q_OBJECT

public:
    // Keeps references only, so the three objects must outlive this one.
    ModelHost(AppModel &model, ServiceFixture &fixture, Desktop &desktop)
        : m_model(model)
        , m_fixture(fixture)
        , m_desktop(desktop)
    {
    }

    Q_INVOKABLE void reset()
    {
        m_model.session().cancelSignIn();
        m_model.updater().setAvailable(QString());
        m_model.updater().setRequired(false);
        m_model.setUpdateBannerHidden(QString());
        m_model.setPath({});
        m_model.setSection(AppModel::Section::home);
    }

    // The browser comes back with a link meant for another sign-in.
    Q_INVOKABLE void answerWithAnotherState()
    {
        // Waits until the callback has been handled, so that QML can check the outcome on its next
        // line.
        TestCoro::await(
            m_model.session().handleCallback(QStringLiteral("lumaro://auth?code=stale&state=AAAAAAAAAAAAAAAAAAAAAA")));
    }

    Q_INVOKABLE void setDownloadURL(const QString &url) { m_model.updater().setDownloadURL(QUrl(url)); }

    // A whole browser sign-in on the stand-in service, "Allow" pressed in the user's place.
    Q_INVOKABLE bool signIn()
    {
        Session &session = m_model.session();
        // An existing sign-in counts as success, so a test need not know what ran before it.
        if (session.state() == Session::State::signedIn)
            return true;
        session.signIn();
        // The session has just opened its page through the shared Workspace, which is m_desktop
        // here. Reading lastPage before signIn would give an earlier page or an empty URL.
        const std::optional<QString> callback = m_fixture.allowSignIn(m_desktop.lastPage());
        if (!callback)
            return false;
        TestCoro::await(session.handleCallback(*callback));
        // Success needs the account's details, not just the signed-in state; after 5000 ms without
        // them the result is false.
        return QTest::qWaitFor([&] { return session.me().has_value(); }, 5000);
    }

    Q_INVOKABLE void signOut() { m_model.session().forget(); }

    // Files made by the test, outside the store.
    Q_INVOKABLE QUrl makeFile(const QString &name, int size = 5)
    {
        const QString path = m_fixture.folder(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(size, 'x'));
        return QUrl::fromLocalFile(path);
    }

    Q_INVOKABLE QUrl makeFolder(const QString &name)
    {
        QDir().mkpath(m_fixture.folder(name));
        return QUrl::fromLocalFile(m_fixture.folder(name));
    }

    // The store of the signed-in account, filled directly.
    Q_INVOKABLE QString addFolder(const QString &name)
    {
        // QML gets an empty string when the service gives no folder id.
        return m_fixture.service().addFolder(m_model.session().bearer().value_or(QString()), name).value_or(QString());
    }

    Q_INVOKABLE void store(const QString &name, int size = 5)
    {
        // Uses the real client, so this upload shows up in requestsTo unless clearRequests is
        // called after it.
        TestCoro::await(API::upload(makeFile(name, size), std::nullopt, std::nullopt, m_model.session().bearer()));
    }

    Q_INVOKABLE void failNextListing()
    {
        m_fixture.service().scriptAnswer(
            QStringLiteral("/api/files"),
            DevService::Answer::error(500, QStringLiteral("broken"), QStringLiteral("The store is resting.")), "GET");
    }

    // The next listing: an empty folder with nothing stored yet.
    Q_INVOKABLE void emptyNextListing()
    {
        const QJsonObject quota { { QStringLiteral("used"), 0 }, { QStringLiteral("limit"), qint64(1) << 30 } };
        m_fixture.service().scriptAnswer(
            QStringLiteral("/api/files"),
            DevService::Answer::json(200,
                                     QJsonObject { { QStringLiteral("folders"), QJsonArray() },
                                                   { QStringLiteral("files"), QJsonArray() },
                                                   { QStringLiteral("quota"), quota } }),
            "GET");
    }

    Q_INVOKABLE int requestsTo(const QString &method, const QString &pathStart) const
    {
        int count = 0;
        // Each match adds 1, as the bool converts to int. Paths match by their start: "/api/files"
        // also counts "/api/files/x1".
        for (const DevService::Request &request : m_fixture.service().requests())
            count += request.method == method.toLatin1() && request.path.startsWith(pathStart);
        return count;
    }

    Q_INVOKABLE void clearRequests() { m_fixture.service().clearRequests(); }

    Q_INVOKABLE void setMacs(const QVariantList &macs)
    {
        const std::optional<QString> token = m_model.session().bearer();
        if (!token)
            return;
        auto account = m_fixture.service().account(*token);
        if (!account)
            return;
        account->devices = QJsonArray::fromVariantList(macs);
        // The edited account is handed back to the service, whose later device answers are built
        // from it.
        m_fixture.service().addAccount(*account);
    }

    Q_INVOKABLE QVariant tool(const QString &slug) const
    {
        const auto found = m_model.tool(slug);
        // An unknown slug gives an invalid QVariant, which QML sees as undefined.
        return found ? QVariant(AppModel::toolForViews(*found)) : QVariant();
    }

    Q_INVOKABLE QString storedBannerHidden() const
    {
        // Reads the stored setting rather than the model, which shows that the choice was written
        // down.
        return m_fixture.defaults().value(QStringLiteral("updateBannerHidden")).toString();
    }

    Q_INVOKABLE void useFrench(bool french) { m_language.use(french); }

    Q_INVOKABLE QString screenshotPath(const QString &name) const
    {
        QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_DIR));
        return QDir(QStringLiteral(LUMARO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    }

private:
    AppModel &m_model;
    ServiceFixture &m_fixture;
    Desktop &m_desktop;
    InterfaceLanguage m_language;
};

// Member order matters here: construction runs from top to bottom and destruction in reverse.
// beforeSession uses m_desktop, so the desktop is declared before m_app, and m_host comes last
// because it refers to both.
class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_app({ .screenshotFolder = QStringLiteral(LUMARO_SCREENSHOT_DIR),
                  .beforeSession =
                      [this](ServiceFixture &) {
                          Workspace::setShared(&m_desktop);
                          ExternalOpener::setShared(&m_desktop);
                      } })
        , m_lumaroApp(m_app.model(), m_app.fixture().defaults())
        , m_host(m_app.model(), m_app.fixture(), m_desktop)
    {
        LumaroApp::setShared(&m_lumaroApp);
        // The constructor body runs once all members exist, so m_tray can be handed over although
        // it is declared after m_lumaroApp.
        m_lumaroApp.setTray(&m_tray);
        FileOpener::setShared(&m_fileOpener);
    }

    ~Setup() override
    {
        // A destructor's body runs before its members are destroyed, so no hook is left pointing
        // at a dead object.
        m_lumaroApp.setTray(nullptr);
        LumaroApp::setShared(nullptr);
        Workspace::setShared(nullptr);
        ExternalOpener::setShared(nullptr);
        FileOpener::setShared(nullptr);
    }

public slots:
    // Quick Test finds this slot by its name, so a rename would still compile but leave the three
    // context properties unset.
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_app.install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), &m_host);
        engine->rootContext()->setContextProperty(QStringLiteral("testDesktop"), &m_desktop);
        engine->rootContext()->setContextProperty(QStringLiteral("testTray"), &m_tray);
    }

private:
    Desktop m_desktop;
    FileOpener m_fileOpener { [this](const QUrl &file) {
                                 m_desktop.record(QStringLiteral("open:") + file.toLocalFile());
                             },
                              [this](const QUrl &file) {
                                  m_desktop.record(QStringLiteral("reveal:") + file.toLocalFile());
                              } };
    ViewTestApp m_app;
    LumaroApp m_lumaroApp;
    RecordingTray m_tray;
    ModelHost m_host;
};

int main(int argc, char *argv[])
{
    // Comes first so that the application object already starts in the isolated environment.
    TestEnv::isolate("accountviews");
    // Setup needs an application object before Quick Test would create one;
    // quick_test_main_with_setup uses the one it finds.
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "accountviews", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "accountviewstest.moc"
