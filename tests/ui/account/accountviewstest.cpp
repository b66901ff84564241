#include "alarm.h"
#include "api.h"
#include "appconfig.h"
#include "appmodel.h"
#include "awaitcoro.h"
#include "deckmodel.h"
#include "desktopappearance.h"
#include "externalopener.h"
#include "fileopener.h"
#include "lumaroapp.h"
#include "pagecounts.h"
#include "palette.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "systemlocale.h"
#include "testdrops.h"
#include "testenv.h"
#include "updater.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <chrono>
#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

namespace {

class IdleAlarm final : public Alarm {
public:
    void arm(std::chrono::milliseconds) override { }
};

}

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
    ModelHost(AppModel &model, ServiceFixture &fixture, Desktop &desktop)
        : m_model(model)
        , m_fixture(fixture)
        , m_desktop(desktop)
    {
    }

    ~ModelHost() override { useFrench(false); }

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
        TestCoro::await(
            m_model.session().handleCallback(QStringLiteral("lumaro://auth?code=stale&state=AAAAAAAAAAAAAAAAAAAAAA")));
    }

    Q_INVOKABLE void setDownloadURL(const QString &url) { m_model.updater().setDownloadURL(QUrl(url)); }

    // A whole browser sign-in on the stand-in service, "Allow" pressed in the user's place.
    Q_INVOKABLE bool signIn()
    {
        Session &session = m_model.session();
        if (session.state() == Session::State::signedIn)
            return true;
        session.signIn();
        const std::optional<QString> callback = m_fixture.allowSignIn(m_desktop.lastPage());
        if (!callback)
            return false;
        TestCoro::await(session.handleCallback(*callback));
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
        return m_fixture.service().addFolder(m_model.session().bearer().value_or(QString()), name).value_or(QString());
    }

    Q_INVOKABLE void store(const QString &name, int size = 5)
    {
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
        m_fixture.service().addAccount(*account);
    }

    Q_INVOKABLE QVariant tool(const QString &slug) const
    {
        const auto found = m_model.tool(slug);
        return found ? QVariant(AppModel::toolForViews(*found)) : QVariant();
    }

    Q_INVOKABLE QString storedBannerHidden() const
    {
        return m_fixture.defaults().value(QStringLiteral("updateBannerHidden")).toString();
    }

    Q_INVOKABLE void useFrench(bool french)
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator.get());
            m_translator.reset();
        }
        m_locale.reset();
        if (!french)
            return;
        m_locale.emplace(QStringList { QStringLiteral("fr-FR") }, QStringLiteral("FR"));
        m_translator = std::make_unique<QTranslator>();
        if (m_translator->load(QStringLiteral(":/i18n/lumaro_fr.qm")))
            QCoreApplication::installTranslator(m_translator.get());
        else
            qWarning("the French table is missing");
    }

    Q_INVOKABLE QString screenshotPath(const QString &name) const
    {
        QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_DIR));
        return QDir(QStringLiteral(LUMARO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
    }

private:
    AppModel &m_model;
    ServiceFixture &m_fixture;
    Desktop &m_desktop;
    std::optional<SystemLocale::Override> m_locale;
    std::unique_ptr<QTranslator> m_translator;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
    {
        QString error;
        if (!m_fixture.start(&error))
            qFatal("the stand-in service did not start: %s", qPrintable(error));
        SecretStore::setShared(&m_secrets);
        Workspace::setShared(&m_desktop);
        ExternalOpener::setShared(&m_desktop);
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        AppModel::setShared(m_model.get());
        TestCoro::await(m_model->loadTools());
        m_app = std::make_unique<LumaroApp>(*m_model, m_fixture.defaults());
        LumaroApp::setShared(m_app.get());
        m_app->setTray(&m_tray);
        m_host = std::make_unique<ModelHost>(*m_model, m_fixture, m_desktop);
        FileOpener::setShared(&m_fileOpener);
        m_appearance = std::make_unique<DesktopAppearance>(QDBusConnection(QStringLiteral("none")));
        m_color = std::make_unique<Color>(m_appearance.get());
        Color::setShared(m_color.get());
        PageCounts::setShared(&m_counts);
    }

    ~Setup() override
    {
        m_app->setTray(nullptr);
        LumaroApp::setShared(nullptr);
        AppModel::setShared(nullptr);
        Workspace::setShared(nullptr);
        ExternalOpener::setShared(nullptr);
        FileOpener::setShared(nullptr);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        WindowModule::install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), m_host.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testDesktop"), &m_desktop);
        engine->rootContext()->setContextProperty(QStringLiteral("testDrops"), &m_drops);
        engine->rootContext()->setContextProperty(QStringLiteral("testTray"), &m_tray);
    }

private:
    ServiceFixture m_fixture;
    MemorySecretStore m_secrets;
    Desktop m_desktop;
    FileOpener m_fileOpener { [this](const QUrl &file) {
                                 m_desktop.record(QStringLiteral("open:") + file.toLocalFile());
                             },
                              [this](const QUrl &file) {
                                  m_desktop.record(QStringLiteral("reveal:") + file.toLocalFile());
                              } };
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<LumaroApp> m_app;
    RecordingTray m_tray;
    std::unique_ptr<ModelHost> m_host;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<Color> m_color;
    PageCounts m_counts { nullptr };
    TestDrops m_drops { QStringLiteral(LUMARO_SCREENSHOT_DIR) };
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("accountviews");
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "accountviews", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "accountviewstest.moc"
