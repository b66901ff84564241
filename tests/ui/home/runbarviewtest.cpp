#include "appmodel.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
#include "fileopener.h"
#include "interfacelanguage.h"
#include "runbarfakes.h"
#include "runner.h"
#include "testenv.h"
#include "viewtestapp.h"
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
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <memory>
#include <optional>

// The plugins are linked statically, and these macros reference their symbols so that the linker
// keeps them. Without them the QML imports of the modules would fail at run time.
Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_HomePlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

namespace {

// The fixture's account and the keychain entry must hold this same value, or the session would
// start with a token the service does not know.
const QString knownToken = QStringLiteral("runbar-view-token");

// The local engine for the tools a test lists, as this machine runs them: a file whose
// name is among `damaged` cannot be read and fails the run at once with its own
// sentence; every other file comes out at a quarter of its size.
class QuarterEngine final : public EngineTarget {
public:
    // Both lists are filled by RunBarHost while the tests run and emptied by its reset(), so they
    // hold for one test only.
    QSet<QString> listed;
    QStringList damaged;

    QCoro::Task<> waitReady() override { co_return; }
    QSet<QString> tools() const override { return listed; }
    QCoro::Task<QList<QUrl>> run(Tool, QList<QUrl> inputs, OptionValues, QString jobId, std::optional<QString>,
                                 std::function<void(double)>) override
    {
        // All names are checked before anything is written, so a damaged third file leaves no
        // outputs for the first two. The exception carries the index of the first match, and the
        // awaiting caller receives it.
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            if (damaged.contains(inputs.at(i).fileName()))
                throw InputFailure(APIError::tool(QStringLiteral("damaged"), QStringLiteral("It broke.")), i,
                                   QStringLiteral("This file looks damaged and couldn't be read."));
        }
        // The job id keeps the outputs of different runs apart, even when they work on files of
        // the same name.
        const QString folder = QDir::temp().filePath(QStringLiteral("lm-quarter-") + jobId);
        QDir().mkpath(folder);
        QList<QUrl> outputs;
        for (const QUrl &input : inputs) {
            QFile output(QDir(folder).filePath(input.fileName()));
            // Only the size matters here, not the content: an input of 1003 bytes gives a file of
            // 250, since the division drops the remainder.
            if (output.open(QIODevice::WriteOnly))
                output.resize(QFileInfo(input.toLocalFile()).size() / 4);
            outputs.append(QUrl::fromLocalFile(output.fileName()));
        }
        co_return outputs;
    }
    // run() never suspends, so no work is left in flight that could be cancelled.
    void cancel(QString) override { }
};

}

// What the run bar's view tests need besides QML: photos made at test time, the jobs
// of the runner, the sign-in played in the browser's place, and the interface
// language.
class RunBarHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(int opened READ opened NOTIFY openedChanged)

public:
    RunBarHost(AppModel &model, ServiceFixture &fixture, BrowserWorkspace &browser, QuarterEngine &engine,
               QString folder)
        : m_model(model)
        , m_engine(engine)
        , m_fixture(fixture)
        , m_browser(browser)
        , m_folder(std::move(folder))
        , m_opener([this](const QUrl &) { ++m_opened, emit openedChanged(); }, [](const QUrl &) {})
    {
        // Opening a file through the shared opener now only raises the counter, and no desktop
        // application starts. The destructor takes the opener back because it is a member of this
        // object.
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
        m_engine.listed.clear();
        m_engine.damaged.clear();
        // A test that signed out leaves the next one signed in again.
        if (m_model.session().state() != Session::State::signedIn) {
            // signIn() has to come first: completeSignIn() answers the page that it makes the
            // browser open.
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
        // Seeding from the name makes the noise repeatable: the same name and size draw the same
        // pixels again within a run.
        QRandomGenerator noise(uint(qHash(name)));
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int grain = int(noise.bounded(40));
                // One grain of 0 to 39 shifts all three channels. At x = 799 of 800 the red ramp
                // is 254, so a grain of 39 makes 293, which wraps to 37.
                line[x] = qRgb((x * 255 / width + grain) % 256, (y * 255 / height + grain) % 256, (128 + grain) % 256);
            }
        }
        const QString path = QDir(m_folder).filePath(name);
        // The name may contain a subfolder, such as one that folderEntries() lists later.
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
        // An unreadable file gives an empty string, while an empty file still gives 64 hex digits,
        // so a test can tell them apart.
        return QString::fromLatin1(QCryptographicHash::hash(opened.readAll(), QCryptographicHash::Sha256).toHex());
    }
    Q_INVOKABLE QString imageFormat(const QUrl &file) const
    {
        // The format is read from the file's content, so a misleading suffix does not change the
        // answer.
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
        // Without a job in the bar the call does nothing.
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
            // "kept" takes the last branch above: with three inputs the job is done with no
            // outputs and a kept count of 3. Every other state sets the count back to 0, so
            // nothing lingers from an earlier call.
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
        // The wait keeps the event loop turning for up to ten seconds. The real run has to end
        // first, or its own progress could overwrite the state a test sets afterwards.
        if (!QTest::qWaitFor([&] { return m_model.runner().job(id)->state.isFinished(); }, 10000))
            qWarning("the run did not end");
        m_model.setBarJob(id);
    }

    Q_INVOKABLE void signOut() { m_model.session().forget(); }
    // Plays the browser: allows the sign-in that the bar opened and hands its callback back.
    Q_INVOKABLE bool completeSignIn()
    {
        return ViewTestApp::completeSignIn(m_fixture, m_model.session(), m_browser.opened);
    }

    // reset() leaves the language alone, so a test that switches to French has to switch back.
    Q_INVOKABLE void useFrench(bool french) { m_language.use(french); }

    // A file of exactly `bytes` bytes among the photos' folder.
    Q_INVOKABLE QUrl makeSizedFile(const QString &name, qint64 bytes)
    {
        QDir().mkpath(m_folder);
        QFile file(QDir(m_folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            qWarning("cannot write %s", qPrintable(file.fileName()));
        return QUrl::fromLocalFile(file.fileName());
    }
    // A tool the local engine runs, and the files it cannot read.
    Q_INVOKABLE void runHere(const QString &slug) { m_engine.listed.insert(slug); }
    Q_INVOKABLE void setDamaged(const QStringList &names) { m_engine.damaged = names; }

signals:
    void openedChanged();

private:
    AppModel &m_model;
    QuarterEngine &m_engine;
    ServiceFixture &m_fixture;
    BrowserWorkspace &m_browser;
    QString m_folder;
    FileOpener m_opener;
    int m_opened = 0;
    InterfaceLanguage m_language;
};

// Quick Test calls qmlEngineAvailable() by name through the meta-object, so it has to stay an
// invokable slot with this signature.
class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_app({ .screenshotFolder = QStringLiteral(LUMARO_SCREENSHOT_DIR),
                  .beforeSession =
                      [this](ServiceFixture &fixture) {
                          Workspace::setShared(&m_browser);
                          fixture.service().addAccount(DevService::Account::sample(knownToken, QStringLiteral("user-1"),
                                                                                   fixture.service().baseUrl()));
                          Keychain::set(knownToken, QStringLiteral("token"));
                      },
                  .configureRunner = [this](Runner &runner) { runner.setEngine(&m_engine); },
                  .signedIn = true })
        , m_host(m_app.model(), m_app.fixture(), m_browser, m_engine, m_files.filePath(QStringLiteral("photos")))
    {
        // Starts the tests in the same language whatever the machine's locale.
        m_host.useFrench(false);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_app.install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), &m_host);
    }

private:
    // The order of these members matters. The callbacks given to m_app use m_browser and m_engine,
    // and m_host holds references to all three, so it is built last and destroyed first. The
    // temporary folder outlives them all.
    QTemporaryDir m_files;
    BrowserWorkspace m_browser;
    QuarterEngine m_engine;
    ViewTestApp m_app;
    RunBarHost m_host;
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("runbarview");
    QDir().mkpath(QStringLiteral(LUMARO_SCREENSHOT_DIR));
    // The application object has to exist before Setup builds its objects, and being declared
    // first it also outlives them.
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "runbarview", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "runbarviewtest.moc"
