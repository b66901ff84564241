/*
 * Drives the shell object graph headlessly: each test builds it with make(), feeds it command-line
 * style arguments, an activation or a menu command, then reads the outcome from the model, the
 * runner, the recording doubles and the request log of a local service. The graph is rebuilt per
 * test, whereas the service, its defaults, the temporary directory and the doubles last for the
 * whole run, so init() and cleanup() reset most of what they hold. Defaults are not among that,
 * which is why tests that write or depend on them remove the keys themselves.
 */
#include "appshell.h"

#include "api.h"
#include "appmodel.h"
#include "attention.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
#include "idlealarm.h"
#include "lumaroapp.h"
#include "runner.h"
#include "runtargets.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "testenv.h"
#include "updater.h"
#include "userdefaults.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Shared by both sides of the sign-in: initTestCase() registers an account under this token with
// the service, and make(true) stores it in the keychain before the session starts. The two must
// match for the session to get its account.
const QString knownToken = QStringLiteral("shell-token");

// Reports the application as inactive at all times and keeps each badge label in call order, so a
// test can tell one clearing call from several.
class RecordingAttention final : public Attention {
public:
    QStringList badges;
    bool isApplicationActive() const override { return false; }
    void requestAttention() override { }
    void setBadge(const QString &label) override { badges.append(label); }
};

// Collects the addresses the code wants opened instead of handing them to the desktop; activation
// requests are dropped.
class RecordingWorkspace final : public Workspace {
public:
    QList<QUrl> opened;
    void openURL(const QUrl &url) override { opened.append(url); }
    void activateApp() override { }
};

// The engine as far as the shell cares: which tools it has and what it was asked to run.
class RecordingEngine final : public EngineTarget {
public:
    struct Run {
        QString slug;
        QList<QUrl> inputs;
        OptionValues values;
    };
    // Read in two places, by tools() here and by the model's localSlugs callback in make(), so
    // changing this set changes what both regard as runnable on this machine.
    QSet<QString> slugs;
    QList<Run> runs;

    // Finishes at once, so a job is never held back by an engine that is still starting.
    QCoro::Task<> waitReady() override { co_return; }
    QSet<QString> tools() const override { return slugs; }
    QCoro::Task<QList<QUrl>> run(Tool tool, QList<QUrl> inputs, OptionValues values, QString, std::optional<QString>,
                                 std::function<void(double)>) override
    {
        // Logs the request and ends the job immediately with an empty result list. The progress
        // callback is never called, so tests can check what was asked for but not progress or
        // output files.
        runs.append({ tool.slug, inputs, values });
        co_return QList<QUrl>();
    }
    void cancel(QString) override { }
};

// Uses the slug for both display names, so a tool is recognisable by one string wherever it turns
// up. The defaults give a local tool taking 1 to 20 files; barJobs() overrides the maximum and the
// mode to reach its limits and the signed-out case.
Tool makeTool(const QString &slug, const QStringList &accept, qint64 maxFiles = 20, const QString &mode = "local")
{
    return Tool { .slug = slug,
                  .name = slug,
                  .nameFr = slug,
                  .family = QStringLiteral("pdf"),
                  .mode = mode,
                  .accept = accept,
                  .minFiles = 1,
                  .maxFiles = maxFiles };
}

}

// The shell without a window: start-up and activation against the stand-in, every way
// files and addresses come in, the Services, bar jobs and the menu commands.
class AppShellTest : public QObject {
    Q_OBJECT

private:
    // Declaration order matters here: members are destroyed in reverse, so the app goes before the
    // shell, the shell before the model, and the model before the updater, runner and session it
    // refers to. The doubles and the fixture outlive them all.
    ServiceFixture m_fixture;
    QTemporaryDir m_dir;
    std::unique_ptr<MemorySecretStore> m_secrets;
    RecordingWorkspace m_workspace;
    RecordingEngine m_engine;
    RecordingAttention m_attention;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    std::unique_ptr<AppShell> m_shell;
    std::unique_ptr<LumaroApp> m_app;
    // Counts calls of the model's showWindow callback, which stands in for a real window.
    int m_windowShown = 0;
    // The files a link asked to add, and the answer the user gives.
    QList<QList<QUrl>> m_asked;
    bool m_accept = true;

    // Creates a one-byte file, or a directory when the name ends in a slash, and returns its path
    // without that slash. An existing file is left as it is, since rows share the directory.
    // Parent directories are not made for a file: "sub/" has to be created before "sub/c.pdf".
    QString file(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (name.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path);
        } else {
            QFile out(path);
            if (!out.exists() && out.open(QIODevice::WriteOnly))
                out.write("x");
        }
        return QDir::cleanPath(path);
    }

    // Builds a fresh graph, optionally signed in, and may be called with an old one still alive.
    // Settings a test wants read at start-up must be in the defaults beforehand, and scripted
    // answers for requests made during sign-in must be in place too.
    void make(bool signedIn)
    {
        // Users are released before what they use: the app and shell hold the model, the model
        // holds the session and runner by reference. Resetting the session first would leave the
        // others with dangling references while they are being destroyed.
        m_app.reset();
        m_shell.reset();
        m_model.reset();
        m_runner.reset();
        m_session.reset();
        m_secrets = std::make_unique<MemorySecretStore>();
        SecretStore::setShared(m_secrets.get());
        // The token has to be stored after the new secret store is installed and before the
        // session is constructed, because the session picks up a stored sign-in by itself.
        if (signedIn)
            Keychain::set(knownToken, QStringLiteral("token"));
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults(), &m_attention);
        m_runner->setEngine(&m_engine);
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        m_model->showWindow = [this] {
            ++m_windowShown;
        };
        m_model->localSlugs = [this] {
            return m_engine.slugs;
        };
        // Plays the confirmation box. The files are noted whether or not they are accepted;
        // declining simply means the callback is never invoked, so nothing reaches the deck.
        m_model->confirmLinkFiles
            = [this](const QList<QUrl> &files, std::function<void(const QList<QUrl> &)> accepted) {
                  m_asked.append(files);
                  if (m_accept)
                      accepted(files);
              };
        m_shell = std::make_unique<AppShell>(*m_model, &m_attention);
        m_app = std::make_unique<LumaroApp>(*m_model, m_fixture.defaults());
        // Sign-in completes asynchronously, so this waits until the account is loaded. On a
        // timeout the macro records the failure and returns from make() only; the calling test
        // carries on to its next line.
        if (signedIn)
            QTRY_VERIFY(m_session->me().has_value());
    }

    // The open tool page's slug, else the section's name.
    QString pageShown() const
    {
        // An open tool wins over the section. With neither set the answer is "home", so a test
        // cannot tell an unset section from the home section through this helper.
        if (const std::optional<Tool> open = m_model->openTool())
            return open->slug;
        return QString::fromLatin1(QMetaEnum::fromType<AppModel::Section>().valueToKey(
            int(m_model->section().value_or(AppModel::Section::home))));
    }

    QStringList deckNames() const
    {
        QStringList names;
        for (const QUrl &url : m_model->deck())
            names.append(url.fileName());
        return names;
    }

    // Keeps just the two start-up calls, in arrival order and with repeats. Other traffic, such as
    // the account request, is left out so that it cannot upset comparisons of order and count.
    QStringList requestedPaths()
    {
        QStringList paths;
        for (const DevService::Request &request : m_fixture.service().requests()) {
            if (request.path == QLatin1String("/api/app/tools") || request.path == QLatin1String("/api/app/prefs"))
                paths.append(request.path);
        }
        return paths;
    }

    // Hands the model a catalogue directly, without a service call. Requests opened afterwards are
    // carried out at once instead of waiting for startUp(). The accepted types matter to the
    // expectations: no tool here takes both .pdf and .jpg, and a lone .jpg has one way to become a
    // PDF.
    void setCatalogue()
    {
        m_model->setTools({ makeTool("compress-pdf", { ".pdf" }), makeTool("compress-image", { ".jpg", ".png" }),
                            makeTool("merge-pdf", { ".pdf" }), makeTool("jpg-to-pdf", { ".jpg" }) });
    }

private slots:
    // Runs once. The service has to be up before the account is added, since the sample account is
    // built from its base address. The error text is passed to QVERIFY2 so that a failed start
    // says why.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_fixture.service().addAccount(
            DevService::Account::sample(knownToken, QStringLiteral("user-1"), m_fixture.service().baseUrl()));
        Workspace::setShared(&m_workspace);
    }

    // Qt Test calls this before every data row, not just every test function, so no row sees the
    // runs, questions, badges or opened addresses of the one before. The engine's tools are
    // restored as well, because barJobs() replaces them.
    void init()
    {
        m_engine.slugs = { "compress-pdf", "compress-image", "merge-pdf", "jpg-to-pdf" };
        m_engine.runs.clear();
        m_asked.clear();
        m_accept = true;
        m_windowShown = 0;
        m_attention.badges.clear();
        m_workspace.opened.clear();
    }

    // Also runs after a failed or early-returning test. Scripted answers are dropped so that an
    // error meant for one row cannot reach the next, then the graph is taken down in the same
    // order as in make().
    void cleanup()
    {
        m_fixture.service().clearScriptedAnswers();
        m_app.reset();
        m_shell.reset();
        m_model.reset();
        m_runner.reset();
        m_session.reset();
    }

    void startUpLoadsToolsThenPrefs_data()
    {
        QTest::addColumn<bool>("toolsFail");
        QTest::newRow("tools load") << false;
        QTest::newRow("tools call fails") << true;
    }

    // Start-up must ask for tools first and prefs second, and a failed tools call must not stop
    // the prefs call. On failure the catalogue stays empty and a load error is set; on success it
    // is the other way round, hence both comparisons with the same flag.
    void startUpLoadsToolsThenPrefs()
    {
        QFETCH(bool, toolsFail);
        make(true);
        if (toolsFail)
            m_fixture.service().scriptAnswer(QStringLiteral("/api/app/tools"),
                                             DevService::Answer::error(500, QStringLiteral("server")));
        // Signing in has already produced traffic of its own, so the log is emptied before
        // start-up is measured.
        m_fixture.service().clearRequests();
        int seams = 0;
        m_shell->beforeLoad = [&seams] {
            ++seams;
        };
        TestCoro::await(m_shell->startUp());
        QCOMPARE(seams, 1);
        QCOMPARE(requestedPaths(), (QStringList { "/api/app/tools", "/api/app/prefs" }));
        QCOMPARE(m_model->tools().isEmpty(), toolsFail);
        QCOMPARE(m_model->loadError().has_value(), toolsFail);

        // A new main window runs it all again.
        TestCoro::await(m_shell->startUp());
        // The log was not cleared in between, so the total is two requests from the first start-up
        // plus two from the second.
        QCOMPARE(seams, 2);
        QCOMPARE(requestedPaths().size(), 4);
    }

    // Expects exactly one badge call with an empty label, checked before any waiting, so the
    // clearing has to happen inside activated() itself and not after a reply.
    void activationClearsTheBadgeThenRefreshes()
    {
        make(true);
        m_fixture.service().clearRequests();
        m_shell->activated();
        QCOMPARE(m_attention.badges, QStringList { QString() });
        QTRY_VERIFY(requestedPaths().contains(QStringLiteral("/api/app/prefs")));
        // Walks the log up to the first account or prefs request, whichever comes first. The flag
        // turns true only if the account request leads; a prefs request in front ends the loop
        // with it still false.
        bool refreshedFirst = false;
        for (const DevService::Request &request : m_fixture.service().requests()) {
            if (request.path == QLatin1String("/api/app/me")) {
                refreshedFirst = true;
                break;
            }
            if (request.path == QLatin1String("/api/app/prefs"))
                break;
        }
        QVERIFY(refreshedFirst);
    }

    // What a launch or a hand-over asks for before the first catalogue load has ended
    // waits for it, and is then carried out in order, whether the load worked or not.
    void requestsWaitForTheFirstCatalogue_data()
    {
        QTest::addColumn<QList<QStringList>>("requests");
        QTest::addColumn<bool>("toolsFail");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("deck");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("jobs");

        const QStringList link { "lumaro://tool/compress-pdf" };
        const QStringList pdfs { "a.pdf", "b.pdf" };
        const QStringList compress { "--service=compress", "--", "a.pdf", "b.pdf" };
        QTest::newRow("a tool link") << QList<QStringList> { link } << false << "compress-pdf" << QStringList() << false
                                     << 0;
        // The tool is unknown then: the link is consumed without effect.
        QTest::newRow("a tool link, no catalogue")
            << QList<QStringList> { link } << true << "home" << QStringList() << false << 0;
        // Loose files land on the home deck in both outcomes, but the selection is made only when
        // there is a catalogue: "selected" is true in this row and false in the next.
        QTest::newRow("files") << QList<QStringList> { pdfs } << false << "home" << QStringList { "a.pdf", "b.pdf" }
                               << true << 0;
        QTest::newRow("files, no catalogue")
            << QList<QStringList> { pdfs } << true << "home" << QStringList { "a.pdf", "b.pdf" } << false << 0;
        // Here the deck is that of the open tool page and holds the job's inputs. Without a
        // catalogue the same request falls back to putting the files on the home deck, with no job
        // started.
        QTest::newRow("a Service") << QList<QStringList> { compress } << false << "compress-pdf"
                                   << QStringList { "a.pdf", "b.pdf" } << false << 1;
        QTest::newRow("a Service, no catalogue")
            << QList<QStringList> { compress } << true << "home" << QStringList { "a.pdf", "b.pdf" } << false << 0;
        // A later launch hands its files over while the first still waits: the files
        // reach the page the first one opens.
        QTest::newRow("a link, then a hand-over") << QList<QStringList> { link, QStringList { "b.pdf" } } << false
                                                  << "compress-pdf" << QStringList { "b.pdf" } << false << 0;
    }

    void requestsWaitForTheFirstCatalogue()
    {
        QFETCH(QList<QStringList>, requests);
        QFETCH(bool, toolsFail);
        // Runs of earlier rows would come back with the catalogue.
        m_fixture.defaults().remove(QStringLiteral("recentRuns"));
        make(false);
        file(QStringLiteral("a.pdf"));
        file(QStringLiteral("b.pdf"));
        if (toolsFail)
            m_fixture.service().scriptAnswer(QStringLiteral("/api/app/tools"),
                                             DevService::Answer::error(500, QStringLiteral("server")));
        for (QStringList arguments : requests) {
            for (QString &argument : arguments) {
                if (argument.startsWith(QLatin1String("lumaro:")))
                    argument.replace(0, 6, appURLScheme());
            }
            m_shell->open(arguments, m_dir.path());
        }
        // Nothing may have happened yet: no page, no files, no job. Without these checks the test
        // would also pass if requests were carried out early.
        QVERIFY(!m_model->openTool());
        QVERIFY(m_model->deck().isEmpty());
        QCOMPARE(m_runner->jobs().size(), 0);

        TestCoro::await(m_shell->startUp());
        QCOMPARE(m_model->tools().isEmpty(), toolsFail);

        QTEST(pageShown(), "page");
        QTEST(deckNames(), "deck");
        QTEST(m_model->selected().has_value(), "selected");
        QTEST(int(m_runner->jobs().size()), "jobs");

        // Once the catalogue is there, a request is carried out at once.
        m_shell->open({ appURLScheme() + QStringLiteral("://recent") }, m_dir.path());
        QCOMPARE(m_model->section(), AppModel::Section::recent);
    }

    // Values that the service has not taken yet go out when the application becomes active.
    void activationSendsUnsentValues()
    {
        // Seeded before make() so that the new model finds a stored value together with the mark
        // that it has not been sent.
        m_fixture.defaults().setValue(QStringLiteral("toolPrefs"), R"({"compress-pdf":{"quality":"55"}})");
        m_fixture.defaults().setValue(QStringLiteral("toolPrefsUnsent"), QStringList { "compress-pdf" });
        m_fixture.service().scriptAnswer(QStringLiteral("/api/app/prefs"),
                                         DevService::Answer::error(500, QStringLiteral("server")), "GET");
        // The stored sign-in is read in the background and sends the values too: that
        // send fails, so only the activation can take them to the service.
        m_fixture.service().scriptAnswer(QStringLiteral("/api/app/prefs"),
                                         DevService::Answer::error(500, QStringLiteral("server")), "PUT");
        make(true);
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        const auto putSeen = [this] {
            const QList<DevService::Request> requests = m_fixture.service().requests();
            return std::any_of(requests.begin(), requests.end(),
                               [](const DevService::Request &request) { return request.method == "PUT"; });
        };
        QTRY_VERIFY(putSeen());
        // Seeing the PUT in the log does not mean its error answer has been handled. The short
        // wait gives the client time to react, so that the next check shows the mark surviving a
        // failed send.
        QTest::qWait(50);
        QVERIFY(m_fixture.defaults().contains(QStringLiteral("toolPrefsUnsent")));
        m_fixture.service().clearScriptedAnswers();
        // Clearing removed both scripted errors. Only the GET error is put back, so the prefs
        // cannot be loaded while the PUT now gets the service's normal answer.
        m_fixture.service().scriptAnswer(QStringLiteral("/api/app/prefs"),
                                         DevService::Answer::error(500, QStringLiteral("server")), "GET");
        m_fixture.service().clearRequests();
        m_shell->activated();
        QTRY_VERIFY(!m_fixture.defaults().contains(QStringLiteral("toolPrefsUnsent")));
        QList<QByteArray> bodies;
        for (const DevService::Request &request : m_fixture.service().requests()) {
            if (request.method == "PUT")
                bodies.append(request.body);
        }
        // One unsent tool gives exactly one PUT. The key is the slug with "tool:" in front, and
        // the value is that tool's options as an object, with "55" still a string.
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(bodies.first()).object(),
                 (QJsonObject { { "key", "tool:compress-pdf" }, { "value", QJsonObject { { "quality", "55" } } } }));
        m_fixture.defaults().remove(QStringLiteral("toolPrefs"));
    }

    void waysIn_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accept");
        // What followed: the open page's slug (or the section), the deck, the asked files.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("deck");
        // Counts confirmation boxes, not files: the "open" row adds two files with one question.
        // It is 0 when no file in the link is acceptable, and for files given as plain arguments,
        // which are added without asking.
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("toSession");

        const QString pdf = QStringLiteral("FILE:a.pdf");
        // The tool takes .pdf only, so b.png is dropped and a.pdf alone is asked about and added.
        // Declining, two rows on, still opens the tool page but leaves its deck empty.
        QTest::newRow("tool by path") << QStringList { "lumaro://tool/merge-pdf?path=FILE:a.pdf&path=FILE:b.png" }
                                      << true << "merge-pdf" << QStringList { "a.pdf" } << 1 << false;
        QTest::newRow("tool by slug") << QStringList { "lumaro://tool?slug=merge-pdf&path=FILE:a.pdf" } << true
                                      << "merge-pdf" << QStringList { "a.pdf" } << 1 << false;
        QTest::newRow("declined") << QStringList { "lumaro://tool/merge-pdf?path=FILE:a.pdf" } << false << "merge-pdf"
                                  << QStringList() << 1 << false;
        QTest::newRow("unknown slug") << QStringList { "lumaro://tool?slug=nothing&path=FILE:a.pdf" } << true << "home"
                                      << QStringList() << 0 << false;
        QTest::newRow("files") << QStringList { "lumaro://files" } << true << "files" << QStringList() << 0 << false;
        QTest::newRow("recent") << QStringList { "lumaro://recent" } << true << "recent" << QStringList() << 0 << false;
        QTest::newRow("open") << QStringList { "lumaro://open?path=FILE:a.pdf&path=FILE:c.jpg" } << true << "home"
                              << QStringList { "a.pdf", "c.jpg" } << 1 << false;
        QTest::newRow("open declined") << QStringList { "lumaro://open?path=FILE:a.pdf" } << false << "home"
                                       << QStringList() << 1 << false;
        // Five kinds of path a link may not bring in: a directory, a file that does not exist, a
        // relative name, an empty value and a relative name with "..". All are dropped, so there
        // is nothing to ask about. The same relative "a.pdf" is accepted further down as a plain
        // argument.
        QTest::newRow("path items refused") << QStringList { "lumaro://open?path=FILE:folder/&path=FILE:missing.pdf"
                                                             "&path=a.pdf&path=&path=../a.pdf" }
                                            << true << "home" << QStringList() << 0 << false;
        QTest::newRow("refused by the tool") << QStringList { "lumaro://tool/merge-pdf?path=FILE:c.jpg" } << true
                                             << "merge-pdf" << QStringList() << 0 << false;
        QTest::newRow("auth") << QStringList { "lumaro://auth?code=1&state=2" } << true << "home" << QStringList() << 0
                              << true;
        // QUrl lower-cases scheme and host when parsing, so this row and the next differ from the
        // valid link only in the argument's raw text.
        QTest::newRow("wrong-case scheme")
            << QStringList { "Lumaro://files" } << true << "home" << QStringList() << 0 << false;
        QTest::newRow("wrong-case host") << QStringList { "lumaro://FILES" } << true << "home" << QStringList() << 0
                                         << false;
        // The second address has the path of the sign-in callback but another host. The rows below
        // show that the path counts only on the service's own site, with or without the "/fr"
        // prefix.
        QTest::newRow("other scheme") << QStringList { "mailto:a@b.c", "https://example.com/app/authorized?code=1" }
                                      << true << "home" << QStringList() << 0 << false;
        QTest::newRow("site link") << QStringList { "SITE/app/authorized?code=1&state=2" } << true << "home"
                                   << QStringList() << 0 << true;
        QTest::newRow("French site link")
            << QStringList { "SITE/fr/app/authorized?code=1&state=2" } << true << "home" << QStringList() << 0 << true;
        QTest::newRow("files as arguments") << QStringList { "a.pdf", "FILE:c.jpg" } << true << "home"
                                            << QStringList { "a.pdf", "c.jpg" } << 0 << false;
        // What the box shows and what is added is the file a symbolic link leads to.
        QTest::newRow("a symbolic link is its target") << QStringList { "lumaro://open?path=FILE:link.pdf" } << true
                                                       << "home" << QStringList { "a.pdf" } << 1 << false;
        QTest::newRow("a link named like a PDF to a JPEG")
            << QStringList { "lumaro://tool/merge-pdf?path=FILE:photo.pdf" } << true << "merge-pdf" << QStringList()
            << 0 << false;
        Q_UNUSED(pdf);
    }

    void waysIn()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accept);
        make(false);
        setCatalogue();
        m_accept = accept;
        file(QStringLiteral("a.pdf"));
        file(QStringLiteral("b.png"));
        file(QStringLiteral("c.jpg"));
        file(QStringLiteral("folder/"));
        // Both links are named like PDFs, but photo.pdf leads to a JPEG, so a check of the link's
        // own name would accept it. From the second row on the links already exist and link()
        // merely returns false.
        QFile::link(m_dir.filePath(QStringLiteral("a.pdf")), m_dir.filePath(QStringLiteral("link.pdf")));
        QFile::link(m_dir.filePath(QStringLiteral("c.jpg")), m_dir.filePath(QStringLiteral("photo.pdf")));
        const QString site = m_fixture.service().baseUrl().toString();
        for (QString &argument : arguments) {
            argument.replace(QLatin1String("FILE:"), m_dir.path() + QLatin1Char('/'));
            argument.replace(QLatin1String("SITE"), site);
            // The capitalised form keeps its spelling, so the wrong-case row still reaches the
            // shell in the wrong case after the replacement.
            if (argument.startsWith(QLatin1String("lumaro:")) || argument.startsWith(QLatin1String("Lumaro:")))
                argument.replace(0, 6, argument.at(0).isUpper() ? QStringLiteral("Lumaro") : appURLScheme());
        }
        QSignalSpy pending(m_session.get(), &Session::lastErrorChanged);

        // The catalogue is already set, so page, deck and questions are compared straight
        // afterwards without waiting. Only the sign-in callback is given time, further down.
        m_shell->open(arguments, m_dir.path());

        QTEST(pageShown(), "page");
        QTEST(deckNames(), "deck");
        QTEST(int(m_asked.size()), "asked");
        for (const QList<QUrl> &asked : std::as_const(m_asked)) {
            for (const QUrl &shown : asked)
                QCOMPARE(QFileInfo(shown.toLocalFile()).canonicalFilePath(), shown.toLocalFile());
        }
        // A callback that the session took and could not match leaves its error.
        QFETCH(bool, toSession);
        if (toSession)
            QTRY_VERIFY(m_session->lastError().has_value());
        else
            QVERIFY(!m_session->lastError().has_value());
    }

    void services_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("items");
        // The slug of the tool that has to run, or empty when no job may start.
        QTest::addColumn<QString>("ran");
        QTest::addColumn<QStringList>("deck");

        QTest::newRow("compress three PDFs, one relative")
            << "compress" << QStringList { "ABS:a.pdf", "b.pdf", "sub/c.pdf" } << "compress-pdf" << QStringList();
        // compress-pdf takes the PDF and compress-image the JPEG, but no single tool takes both,
        // so no job is started and the files wait on the home deck for the user to choose.
        QTest::newRow("mixed kinds go to the deck")
            << "compress" << QStringList { "ABS:a.pdf", "ABS:c.jpg" } << "" << QStringList { "a.pdf", "c.jpg" };
        QTest::newRow("a folder alone does nothing") << "topdf" << QStringList { "ABS:folder" } << "" << QStringList();
        QTest::newRow("to PDF") << "topdf" << QStringList { "ABS:c.jpg" } << "jpg-to-pdf" << QStringList();
        QTest::newRow("open") << "open" << QStringList { "ABS:a.pdf", "ABS:folder" } << "" << QStringList { "a.pdf" };
    }

    void services()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, items);
        QFETCH(QString, ran);
        make(false);
        setCatalogue();
        // The directory "sub/" comes before the file inside it because file() does not create
        // parents.
        for (const char *name : { "a.pdf", "b.pdf", "sub/", "sub/c.pdf", "c.jpg" })
            file(QString::fromLatin1(name));
        file(QStringLiteral("folder/"));
        QStringList arguments { QStringLiteral("--service=") + kind, QStringLiteral("--") };
        // "ABS:a.pdf" loses its 4-character mark and becomes a full path in the temporary
        // directory. Unmarked items stay relative, to be resolved against the directory passed to
        // open().
        for (const QString &item : items)
            arguments.append(item.startsWith(QLatin1String("ABS:")) ? m_dir.filePath(item.mid(4)) : item);

        m_shell->open(arguments, m_dir.path());

        if (ran.isEmpty()) {
            QCOMPARE(m_runner->jobs().size(), 0);
        } else {
            QCOMPARE(m_model->openTool()->slug, ran);
            QCOMPARE(m_runner->jobs().size(), 1);
            QCOMPARE(m_runner->jobs().first().inputs.size(), items.size());
            // The job is in the runner's list at once, but the engine receives it later, hence the
            // wait. The run must carry every item and no option values.
            QTRY_COMPARE(m_engine.runs.size(), 1);
            QCOMPARE(m_engine.runs.first().slug, ran);
            QVERIFY(m_engine.runs.first().values.isEmpty());
            QCOMPARE(m_engine.runs.first().inputs.size(), items.size());
            // The third item was given as "sub/c.pdf", so this shows that a relative name was
            // resolved against the launch directory and that the order was kept.
            if (items.size() == 3)
                QCOMPARE(m_engine.runs.first().inputs.at(2), QUrl::fromLocalFile(m_dir.filePath("sub/c.pdf")));
        }
        // Reads staged() rather than deck(): with a tool page open, deck() shows that page's
        // files, while the rows here state what is left on the home page.
        QStringList deck;
        for (const QUrl &url : m_model->staged())
            deck.append(url.fileName());
        QTEST(deck, "deck");
    }

    void bareLaunchReopensTheWindow()
    {
        make(false);
        // An option and its value are neither files nor links, even though the value looks like an
        // address. With nothing else to do, the launch just shows the window, once.
        m_shell->open({ QStringLiteral("-LMBaseURL"), QStringLiteral("http://127.0.0.1:1") }, m_dir.path());
        QCOMPARE(m_windowShown, 1);
    }

    void barJobs()
    {
        make(false);
        Tool images = makeTool("jpg-to-png", { ".jpg" }, 30);
        Tool server = makeTool("ocr-pdf", { ".jpg" }, 30, "server");
        Tool editor = makeTool("edit-image", { ".jpg" }, 30, "server");
        editor.editor = true;
        m_model->setTools({ images, server, editor });
        QList<QUrl> staged;
        for (int i = 0; i < 40; ++i)
            staged.append(QUrl::fromLocalFile(QStringLiteral("/home/ann/%1.jpg").arg(i)));
        // 41 files in all, with the one PDF near the front on purpose. The filter has to run
        // before the cut: with a limit of 20, cutting first would leave 19 JPEGs and the job would
        // fall short of the limit checked below.
        staged.insert(3, QUrl::fromLocalFile(QStringLiteral("/home/ann/skip.pdf")));
        m_model->setStaged(staged);
        const ConvertTarget target { "png", "PNG", "jpg-to-png", OptionValues {} };
        // The cut is the smaller of the account's limit and the tool's own.
        const qint64 limit = m_runner->perRunLimit(images);
        // Guards the test itself: if the limit reached 40, nothing would be cut and the size
        // checks would prove nothing.
        QVERIFY(limit < 40);
        m_engine.slugs = { "jpg-to-png" };

        m_model->startBarJob(target, images);
        QCOMPARE(m_model->barSent(), (QMap<QString, qint64> { { "jpg-to-png", limit } }));
        QCOMPARE(m_runner->jobs().size(), 1);
        const Runner::Job job = m_runner->jobs().first();
        QCOMPARE(job.inputs.size(), limit);
        QVERIFY(!job.inputs.contains(QUrl::fromLocalFile(QStringLiteral("/home/ann/skip.pdf"))));
        QCOMPARE(m_model->barJob(), job.id);
        // The title comes from the target, "PNG", and not from the tool, whose name is
        // "jpg-to-png".
        QCOMPARE(m_model->jobTitles().value(job.id), QStringLiteral("To PNG"));

        // Signed out, a tool of the service opens its page instead.
        m_model->startBarJob(target, server);
        QCOMPARE(m_runner->jobs().size(), 1);
        QCOMPARE(m_model->openTool()->slug, QStringLiteral("ocr-pdf"));
        // Opening a page sends nothing, so the count from the first job must still be there.
        QCOMPARE(m_model->barSent().value("jpg-to-png"), limit);

        // An editor starts even signed out.
        m_model->setPath({});
        m_model->startBarJob(target, editor);
        QCOMPARE(m_runner->jobs().size(), 2);
        // The record is replaced, not added to: the earlier entry is gone. Its key is the slug of
        // the tool passed in, although the target still names "jpg-to-png".
        QCOMPARE(m_model->barSent(), (QMap<QString, qint64> { { "edit-image", m_runner->perRunLimit(editor) } }));
    }

    void menuCommands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("toolOpen");
        // Serves twice: as the state isEnabled() has to report and as the result trigger() has to
        // return.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("section");
        // Only values that begin with a slash are compared, as the end of the path of the address
        // opened in the browser.
        QTest::addColumn<QString>("opened");

        QTest::newRow("All Tools") << "allTools" << true << true << "home"
                                   << "";
        QTest::newRow("Recent") << "recent" << true << true << "recent"
                                << "";
        QTest::newRow("My Files") << "myFiles" << true << true << "files"
                                  << "";
        QTest::newRow("Account") << "account" << true << true << "account"
                                 << "";
        QTest::newRow("Back to the Originals, none") << "backToOriginals" << false << false << "home"
                                                     << "";
        // A file is staged on the home page in every row, yet the command is disabled here: it
        // acts on the deck of the open tool, which is empty. With no tool open, the next row has
        // it enabled.
        QTest::newRow("Clear Files, tool without inputs") << "clearDeck" << true << false << "home"
                                                          << "merge-pdf";
        QTest::newRow("Clear Files, staged") << "clearDeck" << false << true << "home"
                                             << "";
        QTest::newRow("Help") << "help" << false << true << "home"
                              << "/support";
        QTest::newRow("Contact") << "contactSupport" << false << true << "home"
                                 << "/contact";
        QTest::newRow("unknown") << "print" << false << false << "home"
                                 << "";
    }

    void menuCommands()
    {
        QFETCH(QString, name);
        QFETCH(bool, toolOpen);
        QFETCH(QString, opened);
        make(false);
        setCatalogue();
        m_model->setStaged({ QUrl::fromLocalFile(QStringLiteral("/home/ann/a.jpg")) });
        // A search text is set so that the "All Tools" row can show that the command clears it as
        // well as going home.
        m_model->setSearch(QStringLiteral("merge"));
        if (toolOpen)
            m_model->setPath({ *m_model->tool(QStringLiteral("merge-pdf")) });

        QTEST(m_app->isEnabled(name), "enabled");
        QCOMPARE(m_app->enabledCommands().contains(name), m_app->isEnabled(name));
        const bool ran = m_app->trigger(name);
        QTEST(ran, "enabled");
        // A command that refuses must leave the page as it was; the remaining checks apply only to
        // commands that ran.
        if (!ran) {
            QCOMPARE(m_model->openTool().has_value(), toolOpen);
            return;
        }
        const QString section = QString::fromLatin1(QMetaEnum::fromType<AppModel::Section>().valueToKey(
            int(m_model->section().value_or(AppModel::Section::home))));
        QTEST(section, "section");
        if (opened.startsWith(QLatin1Char('/'))) {
            QCOMPARE(m_workspace.opened.size(), 1);
            // Only the end of the path is compared, which leaves room for a base or language part
            // in front of it.
            QVERIFY(m_workspace.opened.first().path().endsWith(opened));
        } else if (name != QLatin1String("clearDeck")) {
            QVERIFY(!m_model->openTool());
        }
        if (name == QLatin1String("allTools"))
            QCOMPARE(m_model->search(), QString());
        if (name == QLatin1String("clearDeck"))
            QVERIFY(m_model->deck().isEmpty());
    }

    void pagesAreNotRewritten()
    {
        make(false);
        // The model starts at home, so "All Tools" has nowhere to go. It must still count as
        // having run, but without announcing a section change.
        QSignalSpy section(m_model.get(), &AppModel::sectionChanged);
        QVERIFY(m_app->trigger(QStringLiteral("allTools")));
        QCOMPARE(section.size(), 0);
        QVERIFY(m_app->trigger(QStringLiteral("findTool")));
        // Created after the first "findTool", so it sees only the second one. That one must
        // neither signal nor hide the palette: the command shows it and does not toggle it.
        QSignalSpy palette(m_model.get(), &AppModel::paletteShownChanged);
        QVERIFY(m_app->trigger(QStringLiteral("findTool")));
        QCOMPARE(palette.size(), 0);
        QVERIFY(m_model->paletteShown());
    }

    void menusFollowTheTable()
    {
        make(false);
        // Flattens the menus in display order. Comparing whole lists catches a command that is
        // missing, duplicated, in the wrong place or present in a menu but not in the table.
        QStringList names;
        for (const QVariant &menu : m_app->menus()) {
            for (const QVariant &command : menu.toMap().value("commands").toList())
                names.append(command.toMap().value("name").toString());
        }
        QStringList table;
        for (const MenuCommand &command : LumaroApp::commands())
            table.append(QLatin1String(command.name));
        QCOMPARE(names, table);
        QCOMPARE(m_app->menus().size(), 4);
    }
};

// The moc output has to be included after this, at the end, because the Q_OBJECT class is defined
// in a .cpp and moc's code needs to see its full definition.
LUMARO_TEST_MAIN(AppShellTest)
#include "appshelltest.moc"
