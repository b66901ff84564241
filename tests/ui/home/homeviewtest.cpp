#include "appmodel.h"
#include "awaitcoro.h"
#include "devservice.h"
#include "idlealarm.h"
#include "interfacelanguage.h"
#include "runner.h"
#include "testenv.h"
#include "viewtestapp.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include <chrono>

Q_IMPORT_QML_PLUGIN(Lumaro_AppPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_WindowPlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_HomePlugin)
Q_IMPORT_QML_PLUGIN(Lumaro_AccountPlugin)

// The real application model on the stand-in service's catalogue, with what the home
// page's tests cannot do from QML: a fresh launch, a failed catalogue load, a run that
// is still going, a second model on the same defaults, and the editor's hand-over.
class HomeHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString editorSlug MEMBER m_editorSlug NOTIFY editorOpened)
    Q_PROPERTY(QList<QUrl> editorFiles MEMBER m_editorFiles NOTIFY editorOpened)
    Q_PROPERTY(int editorCalls MEMBER m_editorCalls NOTIFY editorOpened)

public:
    HomeHost(AppModel &model, ServiceFixture &fixture)
        : m_model(model)
        , m_fixture(fixture)
        , m_catalogue(model.tools())
    {
        m_model.setClock([this] { return m_now; });
        m_model.openEditor = [this](const Tool &tool, const QList<QUrl> &files) {
            m_editorSlug = tool.slug;
            m_editorFiles = files;
            ++m_editorCalls;
            emit editorOpened();
        };
    }

    // Back to a launch with the catalogue loaded and nothing chosen; files that arrive
    // next start a new deck.
    Q_INVOKABLE void reset()
    {
        m_now += std::chrono::hours(1);
        m_fixture.service().clearScriptedAnswers();
        if (m_model.tools() != m_catalogue)
            m_model.setTools(m_catalogue);
        m_model.setPath({});
        m_model.clearDeck();
        m_model.setSection(AppModel::Section::home);
        m_model.setSearch(QString());
        m_model.setGroup(QStringLiteral("all"));
        m_model.setSelected(std::nullopt);
        m_model.setBarJob(std::nullopt);
        m_model.setShowAllTools(false);
        m_model.setRecentSlugs({});
        m_model.setGuideDone(false);
        m_model.setProfileOpen(false);
        m_editorSlug.clear();
        m_editorFiles.clear();
        m_editorCalls = 0;
        emit editorOpened();
    }

    // The catalogue with twelve more image tools, so that the Images group is long
    // enough to be shortened.
    Q_INVOKABLE void addImageTools()
    {
        QList<Tool> tools = m_catalogue;
        for (int i = 1; i <= 12; ++i) {
            Tool made;
            made.slug = QStringLiteral("image-tool-%1").arg(i, 2, 10, QLatin1Char('0'));
            made.name = made.nameFr = QStringLiteral("Image tool %1").arg(i);
            made.family = QStringLiteral("image");
            made.mode = QStringLiteral("server");
            made.accept = { QStringLiteral(".jpg") };
            made.minFiles = 1;
            made.maxFiles = 20;
            tools.append(made);
        }
        m_model.setTools(tools);
    }

    Q_INVOKABLE void setRecent(const QStringList &slugs) { m_model.setRecentSlugs(slugs); }

    // The tool's runner inputs: what its page starts with.
    Q_INVOKABLE QList<QUrl> inputs(const QString &slug) const { return m_model.runner().inputs().value(slug); }

    // The catalogue is gone and the next load is answered with a server error.
    Q_INVOKABLE void failLoad()
    {
        m_model.setTools({});
        m_fixture.service().scriptAnswer(
            QStringLiteral("/api/app/tools"),
            DevService::Answer::error(500, QStringLiteral("server"), QStringLiteral("The tools are resting.")));
        TestCoro::await(m_model.loadTools());
    }

    // A run of the tool on the staged files, shown as still working, as the run bar's job.
    Q_INVOKABLE void runningBarJob(const QString &slug)
    {
        const auto tool = m_model.tool(slug);
        if (!tool)
            return;
        m_model.runner().start(*tool, m_model.staged(), {}, std::nullopt);
        const QUuid id = m_model.runner().jobs().constFirst().id;
        if (!QTest::qWaitFor([&] { return m_model.runner().job(id)->state.isFinished(); }, 10000))
            qWarning("the run did not end");
        m_model.runner().update(id, [](Runner::Job &job) { job.state = Runner::State::working(0.5); });
        m_model.setBarJob(id);
        m_job = id;
    }

    Q_INVOKABLE void finishBarJob()
    {
        m_model.runner().update(m_job,
                                [](Runner::Job &job) { job.state = Runner::State::failed(QStringLiteral("x")); });
    }

    // Whether a model made now on the same defaults, as at the next launch, shows the guide.
    Q_INVOKABLE bool guideDoneAtNextLaunch()
    {
        Session session(new IdleAlarm);
        Runner runner(m_fixture.defaults());
        Updater updater;
        AppModel next(session, runner, updater, m_fixture.defaults());
        return next.guideDone();
    }

    Q_INVOKABLE void useFrench(bool french) { m_language.use(french); }

    // What assistive technology reads of an item: its role, name, selected state and
    // action names, and whether its parent in the tree lists it.
    Q_INVOKABLE QVariantMap accessible(QQuickItem *item) const
    {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (!face)
            return {};
        const QAccessibleActionInterface *actions = face->actionInterface();
        const QAccessibleInterface *parent = face->parent();
        return { { QStringLiteral("role"), int(face->role()) },
                 { QStringLiteral("name"), face->text(QAccessible::Name) },
                 { QStringLiteral("selected"), bool(face->state().selected) },
                 { QStringLiteral("actions"), actions ? actions->actionNames() : QStringList() },
                 { QStringLiteral("inTree"), parent && parent->indexOfChild(face) >= 0 } };
    }

    // Runs an action as assistive technology would.
    Q_INVOKABLE void accessibleAction(QQuickItem *item, const QString &name) const
    {
        QAccessibleInterface *face = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (face && face->actionInterface())
            face->actionInterface()->doAction(name);
    }

signals:
    void editorOpened();

private:
    AppModel &m_model;
    ServiceFixture &m_fixture;
    const QList<Tool> m_catalogue;
    std::chrono::steady_clock::time_point m_now { std::chrono::hours(1) };
    InterfaceLanguage m_language;
    QUuid m_job;
    QString m_editorSlug;
    QList<QUrl> m_editorFiles;
    int m_editorCalls = 0;
};

class Setup : public QObject {
    Q_OBJECT

public:
    Setup()
        : m_app({ .screenshotFolder = QStringLiteral(LUMARO_SCREENSHOT_DIR) })
        , m_host(m_app.model(), m_app.fixture())
    {
        m_host.useFrench(false);
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_app.install(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testModel"), &m_host);
    }

private:
    ViewTestApp m_app;
    HomeHost m_host;
};

int main(int argc, char *argv[])
{
    TestEnv::isolate("homeview");
    QGuiApplication app(argc, argv);
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "homeview", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "homeviewtest.moc"
