#include "appmodel.h"
#include "awaitcoro.h"
#include "config.h"
#include "deckmodel.h"
#include "desktopappearance.h"
#include "devservice.h"
#include "fileopener.h"
#include "interfacelanguage.h"
#include "pagecounts.h"
#include "palette.h"
#include "runbarfakes.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "systemlocale.h"
#include "testdrops.h"
#include "testenv.h"
#include "updater.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>
#include <optional>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_HomePlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

namespace {

const QString knownToken = QStringLiteral("runbar-view-token");

}

// What the run bar's view tests need besides QML: photos made at test time, the jobs
// of the runner, the sign-in played in the browser's place, and the interface
// language.
class RunBarHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(int opened READ opened NOTIFY openedChanged)

public:
    RunBarHost(AppModel &model, ServiceFixture &fixture, BrowserWorkspace &browser, QString folder)
        : m_model(model)
        , m_fixture(fixture)
        , m_browser(browser)
        , m_folder(std::move(folder))
        , m_opener([this](const QUrl &) { ++m_opened, emit openedChanged(); }, [](const QUrl &) {})
    {
        FileOpener::setShared(&m_opener);
    }
    ~RunBarHost() override { FileOpener::setShared(nullptr); }

    int opened() const { return m_opened; }

    Q_INVOKABLE void reset()
    {
        m_model.setPath({});
        m_model.clearDeck();
        m_model.setSection(AppModel::Section::home);
        m_model.setSelected(std::nullopt);
        m_model.setBarJob(std::nullopt);
        m_model.setToolPrefs({});
        m_model.setGuideDone(true);
        m_opened = 0;
        // A test that signed out leaves the next one signed in again.
        if (m_model.session().state() != Session::State::signedIn) {
            m_model.session().signIn();
            if (!completeSignIn())
                qWarning("the sign-in did not complete");
        }
    }

    // A photo saved at JPEG quality 100: noise over a gradient, so that the service's
    // compression has something to gain.
    Q_INVOKABLE QUrl makePhoto(const QString &name, int width = 800, int height = 600)
    {
        QDir().mkpath(m_folder);
        QImage photo(width, height, QImage::Format_RGB32);
        QRandomGenerator noise(uint(qHash(name)));
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int grain = int(noise.bounded(40));
                line[x] = qRgb((x * 255 / width + grain) % 256, (y * 255 / height + grain) % 256, (128 + grain) % 256);
            }
        }
        const QString path = QDir(m_folder).filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        photo.save(path, "JPEG", 100);
        return QUrl::fromLocalFile(path);
    }

    Q_INVOKABLE qint64 size(const QUrl &file) const { return QFileInfo(file.toLocalFile()).size(); }
    Q_INVOKABLE QString digest(const QUrl &file) const
    {
        QFile opened(file.toLocalFile());
        if (!opened.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(QCryptographicHash::hash(opened.readAll(), QCryptographicHash::Sha256).toHex());
    }
    Q_INVOKABLE QString imageFormat(const QUrl &file) const
    {
        return QString::fromLatin1(QImageReader::imageFormat(file.toLocalFile()));
    }
    // The files of one folder of the test's photos.
    Q_INVOKABLE QStringList folderEntries(const QString &folder) const
    {
        return QDir(QDir(m_folder).filePath(folder)).entryList(QDir::Files, QDir::Name);
    }

    Q_INVOKABLE int jobCount() const { return int(m_model.runner().jobs().size()); }
    Q_INVOKABLE QString firstJobMessage() const
    {
        return m_model.runner().jobs().isEmpty() ? QString() : m_model.runner().jobs().constFirst().state.message;
    }
    Q_INVOKABLE QString firstJobState() const
    {
        return m_model.runner().jobs().isEmpty() ? QString()
                                                 : m_model.runner().index(0).data(Runner::StateRole).toString();
    }
    Q_INVOKABLE QList<QUrl> firstJobOutputs() const
    {
        return m_model.runner().jobs().isEmpty() ? QList<QUrl>() : m_model.runner().jobs().constFirst().state.outputs;
    }
    // The bar's job as the test wants it shown.
    Q_INVOKABLE void setBarJob(const QString &state, double progress, const QString &message)
    {
        const auto id = m_model.barJob();
        if (!id)
            return;
        m_model.runner().update(*id, [&](Runner::Job &job) {
            if (state == QLatin1String("uploading"))
                job.state = Runner::State::uploading(progress);
            else if (state == QLatin1String("working"))
                job.state = Runner::State::working(progress);
            else if (state == QLatin1String("failed"))
                job.state = Runner::State::failed(message);
            else if (state == QLatin1String("results"))
                job.state = Runner::State::done(job.inputs);
            else
                job.state = Runner::State::done({});
            job.kept = state == QLatin1String("kept") ? job.inputs.size() : 0;
        });
    }
    // A job of the tool on the staged files that the runner has finished, shown by the
    // bar, which the test then sets.
    Q_INVOKABLE void showJob(const QString &slug)
    {
        const auto tool = m_model.tool(slug);
        if (!tool)
            return;
        m_model.runner().start(*tool, m_model.staged(), {}, std::nullopt);
        const QUuid id = m_model.runner().jobs().constFirst().id;
        if (!QTest::qWaitFor([&] { return m_model.runner().job(id)->state.isFinished(); }, 10000))
            qWarning("the run did not end");
        m_model.setBarJob(id);
    }

    Q_INVOKABLE void signOut() { m_model.session().forget(); }
    // Plays the browser: allows the sign-in that the bar opened and hands its callback back.
    Q_INVOKABLE bool completeSignIn()
    {
        if (m_browser.opened.isEmpty())
            return false;
        const std::optional<QString> callback = m_fixture.allowSignIn(m_browser.opened.last());
        if (!callback)
            return false;
        TestCoro::await(m_model.session().handleCallback(*callback));
        return m_model.session().state() == Session::State::signedIn;
    }

    Q_INVOKABLE void useFrench(bool french) { m_language.use(french); }

signals:
    void openedChanged();

private:
    AppModel &m_model;
    ServiceFixture &m_fixture;
    BrowserWorkspace &m_browser;
    QString m_folder;
    FileOpener m_opener;
    int m_opened = 0;
    InterfaceLanguage m_language;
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
        Workspace::setShared(&m_browser);
        m_fixture.service().addAccount(
            DevService::Account::sample(knownToken, QStringLiteral("user-1"), m_fixture.service().baseUrl()));
        Keychain::set(knownToken, QStringLiteral("token"));
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        AppModel::setShared(m_model.get());
        TestCoro::await(m_model->loadTools());
        if (m_model->tools().isEmpty())
            qFatal("the stand-in's catalogue did not load");
        if (!QTest::qWaitFor([this] { return m_session->me().has_value(); }, 10000))
            qFatal("the stand-in's account did not load");
        m_host
            = std::make_unique<RunBarHost>(*m_model, m_fixture, m_browser, m_files.filePath(QStringLiteral("photos")));
        m_host->useFrench(false);
        m_appearance = std::make_unique<DesktopAppearance>(QDBusConnection(QStringLiteral("none")));
        m_color = std::make_unique<Color>(m_appearance.get());
        Color::setShared(m_color.get());
        PageCounts::setShared(&m_counts);
    }

    ~Setup() override
    {
        m_runner->quit();
        AppModel::setShared(nullptr);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        WindowModule::install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testDrops"), &m_drops);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), m_host.get());
    }

private:
    ServiceFixture m_fixture;
    QTemporaryDir m_files;
    MemorySecretStore m_secrets;
    BrowserWorkspace m_browser;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<RunBarHost> m_host;
    std::unique_ptr<DesktopAppearance> m_appearance;
    std::unique_ptr<Color> m_color;
    PageCounts m_counts { nullptr };
    TestDrops m_drops { QStringLiteral(LUMARO_SCREENSHOT_DIR) };
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("runbarview");
    QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_DIR));
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "runbarview", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "runbarviewtest.moc"
