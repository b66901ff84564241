#include "appmodel.h"
#include "awaitcoro.h"
#include "devservice.h"
#include "filedialog.h"
#include "fileopener.h"
#include "runbarfakes.h"
#include "runner.h"
#include "servicefixture.h"
#include "session.h"
#include "steppedengine.h"
#include "systemlocale.h"
#include "tabletranslator.h"
#include "testenv.h"
#include "viewtestapp.h"
#include "workspace.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ToolPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_HomePlugin)

namespace {

ToolOption option(const QString &key, const QString &type, const QString &label)
{
    ToolOption made;
    made.key = key;
    made.type = type;
    made.label = label;
    return made;
}

// A tool that runs on this machine through the test's engine, with presets and an
// option of every kind the form draws.
Tool localTool()
{
    Tool tool;
    tool.slug = QStringLiteral("squeeze-pdf");
    tool.name = QStringLiteral("Squeeze PDF");
    tool.nameFr = QStringLiteral("Serrer un PDF");
    tool.desc = QStringLiteral("Makes PDFs smaller.");
    tool.descFr = QStringLiteral("Rend les PDF plus légers.");
    tool.family = QStringLiteral("pdf");
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral(".pdf") };
    tool.minFiles = 1;
    tool.maxFiles = 20;
    ToolOption level = option(QStringLiteral("level"), QStringLiteral("select"), QStringLiteral("Level"));
    level.choices = QStringList { QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high") };
    level.defaultValue = JSONValue::fromString(QStringLiteral("medium"));
    ToolOption paper = option(QStringLiteral("paper"), QStringLiteral("select"), QStringLiteral("Paper"));
    paper.choices = QStringList { QStringLiteral("a3"), QStringLiteral("a4"), QStringLiteral("a5"),
                                  QStringLiteral("letter"), QStringLiteral("legal") };
    paper.defaultValue = JSONValue::fromString(QStringLiteral("a4"));
    ToolOption grey = option(QStringLiteral("grey"), QStringLiteral("checkbox"), QStringLiteral("Greyscale"));
    ToolOption quality = option(QStringLiteral("quality"), QStringLiteral("range"), QStringLiteral("Quality"));
    quality.min = 10;
    quality.max = 100;
    quality.step = 5;
    quality.unit = QStringLiteral("%");
    quality.defaultValue = JSONValue::fromNumber(80);
    ToolOption dpi = option(QStringLiteral("dpi"), QStringLiteral("number"), QStringLiteral("DPI"));
    dpi.defaultValue = JSONValue::fromNumber(150);
    dpi.unit = QStringLiteral("px");
    ToolOption tint = option(QStringLiteral("tint"), QStringLiteral("color"), QStringLiteral("Tint"));
    tint.defaultValue = JSONValue::fromString(QStringLiteral("#3366ff"));
    ToolOption note = option(QStringLiteral("note"), QStringLiteral("textarea"), QStringLiteral("Note"));
    ToolOption secret = option(QStringLiteral("secret"), QStringLiteral("password"), QStringLiteral("Password"));
    tool.options = { level, paper, grey, quality, dpi, tint, note, secret };
    ToolPresets presets;
    presets.key = QStringLiteral("preset");
    presets.defaultValue = QStringLiteral("small");
    ToolPresets::Item small;
    small.id = QStringLiteral("small");
    small.label = QStringLiteral("Small");
    ToolPresets::Item tiny;
    tiny.id = QStringLiteral("tiny");
    tiny.label = QStringLiteral("Tiny");
    presets.items = { small, tiny };
    ToolPresets::Item custom;
    custom.id = QStringLiteral("custom");
    custom.label = QStringLiteral("Custom");
    presets.custom = custom;
    tool.presets = presets;
    return tool;
}

// A tool that makes a new file from its settings alone.
Tool blankTool()
{
    Tool tool;
    tool.slug = QStringLiteral("blank-pdf");
    tool.name = tool.nameFr = QStringLiteral("Blank PDF");
    tool.family = QStringLiteral("pdf");
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral(".pdf") };
    tool.minFiles = 0;
    tool.maxFiles = 1;
    return tool;
}

// An AI tool that takes no files: its page opens with the editor card.
Tool writerTool()
{
    Tool tool;
    tool.slug = QStringLiteral("write-letter");
    tool.name = tool.nameFr = QStringLiteral("Write a Letter");
    tool.family = QStringLiteral("pdf");
    tool.mode = QStringLiteral("ai");
    tool.minFiles = 0;
    tool.maxFiles = 1;
    return tool;
}

}

// The add button's file dialog, answered in the user's place: what it was asked for,
// and the files the test picked.
class PickingChooser
    : public QObject
    , public FileChooser {
    Q_OBJECT
    Q_PROPERTY(QVariantMap asked MEMBER m_asked NOTIFY askedChanged)

public:
    QList<QUrl> picks;

    QList<QUrl> choose(const Request &request) override
    {
        m_asked = { { QStringLiteral("multiple"), request.multiple },
                    { QStringLiteral("filters"), FileChooser::nameFilters(request.accept) } };
        emit askedChanged();
        return std::exchange(picks, {});
    }
    Q_INVOKABLE void pick(const QList<QUrl> &files) { picks = files; }
    void forget()
    {
        picks.clear();
        m_asked.clear();
        emit askedChanged();
    }

signals:
    void askedChanged();

private:
    QVariantMap m_asked;
};

// The real application model and runner on the stand-in's catalogue and a local tool
// run by the test's engine, with what QML cannot do: the engine's steps, the files
// the opener was asked to open, and the language.
class ToolHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList opened MEMBER m_opened NOTIFY openedChanged)
    Q_PROPERTY(QStringList revealed MEMBER m_revealed NOTIFY openedChanged)
    // How many times the file manager was asked to show files, one selection each.
    Q_PROPERTY(int selections MEMBER m_selections NOTIFY openedChanged)
    Q_PROPERTY(QStringList editors MEMBER m_editors NOTIFY openedChanged)
    Q_PROPERTY(int browserPages READ browserPages NOTIFY openedChanged)

public:
    ToolHost(AppModel &model, ServiceFixture &fixture, SteppedEngine &engine, BrowserWorkspace &browser,
             PickingChooser &chooser)
        : m_model(model)
        , m_fixture(fixture)
        , m_engine(engine)
        , m_browser(browser)
        , m_chooser(chooser)
        , m_catalogue(model.tools() + QList<Tool> { localTool(), blankTool(), writerTool() })
        , m_opener([this](const QUrl &file) { record(m_opened, file); },
                   [this](const QUrl &file) {
                       ++m_selections;
                       record(m_revealed, file);
                   },
                   [this](const QList<QUrl> &files) {
                       ++m_selections;
                       for (const QUrl &file : files)
                           record(m_revealed, file);
                   })
    {
        m_model.setTools(m_catalogue);
        FileOpener::setShared(&m_opener);
        m_engine.listed = { localTool().slug };
        m_model.localSlugs = [this] {
            return m_engine.listed;
        };
        setOutputNames({ QStringLiteral("report-small.pdf") });
        m_model.openEditor = [this](const Tool &tool, const QList<QUrl> &files) {
            m_editors.append(tool.slug + QLatin1Char(':') + QString::number(files.size()));
            emit openedChanged();
        };
    }

    ~ToolHost() override
    {
        FileOpener::setShared(nullptr);
        useFrench(false);
    }

    // Nothing chosen, no files, no runs and nothing stored for the local tool.
    Q_INVOKABLE void reset()
    {
        m_model.session().cancelSignIn();
        m_model.session().forget();
        m_model.updater().setRequired(false);
        // Every run ends here, also one whose job a test has already ended, before the
        // engine forgets what was cancelled.
        m_model.runner().quit();
        m_model.runner().clearFinished();
        m_model.setPath({});
        m_model.clearDeck();
        m_model.setSection(AppModel::Section::home);
        m_model.runner().setInputs(localTool().slug, {});
        m_model.runner().setWaiting(localTool().slug, {});
        m_model.setPrefs(localTool(), {});
        m_engine.cancelled.clear();
        m_engine.damaged.clear();
        m_engine.listed = { localTool().slug };
        setOutputNames({ QStringLiteral("report-small.pdf") });
        m_browser.opened.clear();
        m_chooser.forget();
        m_opened.clear();
        m_revealed.clear();
        m_selections = 0;
        m_editors.clear();
        emit openedChanged();
    }

    Q_INVOKABLE QString localSlug() const { return localTool().slug; }

    // The tool's page with these files as its inputs.
    Q_INVOKABLE void openTool(const QString &slug, const QList<QUrl> &files)
    {
        const std::optional<Tool> tool = m_model.tool(slug);
        if (!tool)
            return;
        m_model.runner().addInputs(files, *tool);
        m_model.setPath({ *tool });
    }

    Q_INVOKABLE QStringList deckNames() const
    {
        QStringList names;
        for (const QUrl &file : m_model.deck())
            names.append(file.fileName());
        return names;
    }

    Q_INVOKABLE void clearDeck() { m_model.clearDeck(); }
    Q_INVOKABLE void showRecent()
    {
        m_model.setPath({});
        m_model.setSection(AppModel::Section::recent);
    }

    Q_INVOKABLE bool engineRunning() const { return bool(m_engine.progress); }
    Q_INVOKABLE void report(double fraction)
    {
        if (m_engine.progress)
            m_engine.progress(fraction);
    }
    Q_INVOKABLE void finish() { m_engine.finish = true; }
    // The files the local tool's next runs make, 1000 bytes each.
    Q_INVOKABLE void setOutputNames(const QStringList &names)
    {
        m_engine.outputs.clear();
        for (const QString &name : names)
            m_engine.outputs.append({ name, 1000 });
    }
    Q_INVOKABLE void fail() { m_engine.fail = true; }
    // A catalogue tool run by the test's engine, and the files that engine cannot read.
    Q_INVOKABLE void runHere(const QString &slug) { m_engine.listed.insert(slug); }
    Q_INVOKABLE void setDamaged(const QStringList &names) { m_engine.damaged = names; }
    // A file of exactly `bytes` bytes, in a folder of its own.
    Q_INVOKABLE QUrl makeSizedFile(const QString &name, qint64 bytes)
    {
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes))
            qWarning("cannot write %s", qPrintable(file.fileName()));
        return QUrl::fromLocalFile(file.fileName());
    }

    // The last tool of the path and what the runner holds for a tool.
    Q_INVOKABLE QString pathSlug() const
    {
        return m_model.path().isEmpty() ? QString() : m_model.path().constLast().slug;
    }
    Q_INVOKABLE QStringList inputNames(const QString &slug) const
    {
        return names(m_model.runner().inputs().value(slug));
    }
    Q_INVOKABLE int waitingCount(const QString &slug) const
    {
        return int(m_model.runner().waiting().value(slug).size());
    }

    // Plays the browser: allows the sign-in that the page opened.
    Q_INVOKABLE bool completeSignIn()
    {
        return ViewTestApp::completeSignIn(m_fixture, m_model.session(), m_browser.opened);
    }
    int browserPages() const { return int(m_browser.opened.size()); }
    Q_INVOKABLE void setUpdateRequired(bool required) { m_model.updater().setRequired(required); }

    // Quits and launches again: a new runner and model over the same stored settings,
    // which the views made from now on use. Returns how many runs came back.
    Q_INVOKABLE int relaunch()
    {
        m_relaunched.reset();
        m_relaunchedRunner = std::make_unique<Runner>(m_fixture.defaults());
        m_relaunchedRunner->setEngine(&m_engine);
        m_relaunched = std::make_unique<AppModel>(m_model.session(), *m_relaunchedRunner, m_model.updater(),
                                                  m_fixture.defaults());
        m_relaunched->setTools(m_catalogue);
        AppModel *model = m_relaunched.get();
        m_relaunchedRunner->restore([model](const QString &slug) { return model->tool(slug); });
        AppModel::setShared(model);
        return int(m_relaunchedRunner->jobs().size());
    }
    // Back to the model the other tests use.
    Q_INVOKABLE void endRelaunch()
    {
        AppModel::setShared(&m_model);
        m_relaunched.reset();
        m_relaunchedRunner.reset();
    }

    Q_INVOKABLE QString stored(const QString &key) const { return m_model.prefs(localTool()).value(key); }
    Q_INVOKABLE int jobCount() const { return int(m_model.runner().jobs().size()); }

    Q_INVOKABLE void useFrench(bool french)
    {
        m_locale.reset();
        m_locale.emplace(QStringList { french ? QStringLiteral("fr-FR") : QStringLiteral("en-US") },
                         french ? QStringLiteral("FR") : QStringLiteral("US"));
        if (!m_table.use(french ? QStringLiteral("fr") : QStringLiteral("en")))
            qWarning("a translation table is missing");
        // The catalogue's titles follow the language once the tools are set again.
        m_model.setTools({});
        m_model.setTools(m_catalogue);
    }

signals:
    void openedChanged();

private:
    static QStringList names(const QList<QUrl> &files)
    {
        QStringList list;
        for (const QUrl &file : files)
            list.append(file.fileName());
        return list;
    }

    void record(QStringList &list, const QUrl &file)
    {
        list.append(file.fileName());
        emit openedChanged();
    }

    AppModel &m_model;
    ServiceFixture &m_fixture;
    SteppedEngine &m_engine;
    BrowserWorkspace &m_browser;
    PickingChooser &m_chooser;
    const QList<Tool> m_catalogue;
    FileOpener m_opener;
    std::optional<SystemLocale::Override> m_locale;
    TableTranslator m_table;
    QStringList m_opened;
    QStringList m_revealed;
    int m_selections = 0;
    QStringList m_editors;
    QTemporaryDir m_files;
    std::unique_ptr<Runner> m_relaunchedRunner;
    std::unique_ptr<AppModel> m_relaunched;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_app({ .screenshotFolder = QStringLiteral(LUMARO_SCREENSHOT_DIR),
                  .beforeSession = [this](ServiceFixture &) { Workspace::setShared(&m_browser); },
                  .configureRunner =
                      [this](Runner &runner) {
                          runner.setEngine(&m_engine);
                      } })
        , m_host(m_app.model(), m_app.fixture(), m_engine, m_browser, m_chooser)
    {
        FileChooser::setShared(&m_chooser);
        m_host.useFrench(false);
    }

    ~Setup() override
    {
        FileChooser::setShared(nullptr);
        Workspace::setShared(nullptr);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_app.install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), &m_host);
        engine->rootContext()->setContextProperty(QStringLiteral("testChooser"), &m_chooser);
    }

private:
    BrowserWorkspace m_browser;
    PickingChooser m_chooser;
    SteppedEngine m_engine;
    ViewTestApp m_app;
    ToolHost m_host;
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("toolview");
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "toolview", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "toolviewtest.moc"
