/*
 * Drives an AppModel through its public calls and checks it against stored defaults, recorded
 * signals and a local service that logs requests. Before each test the defaults are cleared and
 * the session, runner, updater and model are built anew; building them again within a test stands
 * for a relaunch, since the defaults and secrets outlive the objects. Time, activation and beeps
 * are replaced by members the tests read or advance. Sync tests sign in first, clear the request
 * log, and then wait on it, because pushes happen asynchronously.
 */
#include "appmodel.h"

#include "api.h"
#include "awaitcoro.h"
#include "config.h"
#include "deckmodel.h"
#include "devservice.h"
#include "idlealarm.h"
#include "runner.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "systemlocale.h"
#include "testenv.h"
#include "updater.h"
#include "userdefaults.h"
#include "workspace.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Registered with the service in initTestCase and put in the keychain by signIn; the two must
// match for the service to know the account.
const QString knownToken = QStringLiteral("model-token");

// Where a sign-in sends the user: the authorize page, kept for the test to play the browser.
class BrowserWorkspace final : public Workspace {
public:
    QList<QUrl> opened;
    void openURL(const QUrl &url) override { opened.append(url); }
    void activateApp() override { }
};

// The defaults entry listing the slugs whose values still have to reach the service. Tests take
// its absence as the sign that everything was delivered.
const QString unsentKey = QStringLiteral("toolPrefsUnsent");

// Each tool gets the same two options. "quality" is an ordinary value that is stored and sent;
// "password" is there to show that its value is neither stored nor sent.
Tool makeTool(const QString &slug, const QStringList &accept, qint64 maxFiles = 20)
{
    Tool tool { .slug = slug,
                .name = slug,
                .nameFr = slug,
                .family = QStringLiteral("pdf"),
                .mode = QStringLiteral("local"),
                .accept = accept,
                .minFiles = 1,
                .maxFiles = maxFiles };
    tool.options = { ToolOption { .key = QStringLiteral("quality"), .type = QStringLiteral("select") },
                     ToolOption { .key = QStringLiteral("password"), .type = QStringLiteral("password") } };
    return tool;
}

const Tool pdfTool = makeTool(QStringLiteral("compress-pdf"), { QStringLiteral(".pdf") });
const Tool imageTool = makeTool(QStringLiteral("compress-image"), { QStringLiteral(".jpg"), QStringLiteral(".png") });

QUrl file(const QString &name)
{
    // Builds only a URL and creates nothing on disk, so the deck tests run on files that need not
    // exist.
    return QUrl::fromLocalFile(QStringLiteral("/home/ann/") + name);
}

QList<QUrl> files(const QString &names)
{
    // Names are separated by spaces, so a name cannot contain one. Order and repeats are kept,
    // which the duplicate tests rely on, and an empty text gives an empty list.
    QList<QUrl> urls;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        urls.append(file(name));
    return urls;
}

QString names(const QList<QUrl> &urls)
{
    // The reverse of files(), for comparing in one readable text. Folders are dropped, so two
    // files of the same name in different folders would look equal here.
    QStringList result;
    for (const QUrl &url : urls)
        result.append(url.fileName());
    return result.join(QLatin1Char(' '));
}

QString slugs(const QVariant &tools)
{
    // Takes the tools in the form the views get them, a list of maps. A map without a slug still
    // adds an empty entry, so it shows up as an extra space in the comparison.
    QStringList result;
    for (const QVariant &tool : tools.toList())
        result.append(tool.toMap().value(QStringLiteral("slug")).toString());
    return result.join(QLatin1Char(' '));
}

QString slugs(const QList<Tool> &tools)
{
    QStringList result;
    for (const Tool &tool : tools)
        result.append(tool.slug);
    return result.join(QLatin1Char(' '));
}

// Every deck query as the views read it, in one comparable text.
QString viewAnswers(const QObject &model)
{
    // Goes through property() rather than the C++ getters, so the names and value types the views
    // depend on are tested as well. The order and separators must stay the same as in
    // freshAnswers, since the two texts are compared whole.
    QStringList groups;
    for (const QVariant &group : model.property("deckGroups").toList()) {
        const QVariantMap map = group.toMap();
        groups.append(names(map.value(QStringLiteral("files")).value<QList<QUrl>>()) + QStringLiteral(": ")
                      + slugs(map.value(QStringLiteral("tools"))));
    }
    return QStringList { slugs(model.property("deckTools")),
                         model.property("deckIsMixed").toBool() ? QStringLiteral("mixed") : QStringLiteral("plain"),
                         slugs(model.property("picks")),
                         slugs(model.property("topSuggestions")),
                         groups.join(QStringLiteral(" | ")),
                         slugs(model.property("recentToolsForDeck")) }
        .join(QStringLiteral(" / "));
}

// The same answers worked out afresh from the sources.
QString freshAnswers(const QList<Tool> &catalogue, const QList<QUrl> &staged, const QStringList &recent)
{
    // Builds its own query from the three sources, so whatever the model has kept from an earlier
    // state cannot influence the expected text.
    const Suggestions::Query query(catalogue, staged, recent);
    QStringList groups;
    for (const Suggestions::DeckGroup &group : query.deckGroups())
        groups.append(names(group.files) + QStringLiteral(": ") + slugs(group.tools));
    return QStringList { slugs(query.deckTools()),
                         query.deckIsMixed() ? QStringLiteral("mixed") : QStringLiteral("plain"),
                         slugs(query.picks()),
                         slugs(query.topSuggestions()),
                         groups.join(QStringLiteral(" | ")),
                         slugs(query.recentToolsForDeck()) }
        .join(QStringLiteral(" / "));
}

}

// The application's state without a window: defaults, notification rule, recent
// tools, the deck, option values and their sync with the stand-in service.
class AppModelTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture;
    QNetworkAccessManager m_network;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    // Constructed on the session, runner and updater above, so it has to be released before them.
    std::unique_ptr<AppModel> m_model;
    // The time the model sees. Tests move it forward by hand, so the deck's 1.5 s window is tested
    // without sleeping.
    std::chrono::steady_clock::time_point m_now { std::chrono::hours(1) };
    int m_activations = 0;
    int m_beeps = 0;
    BrowserWorkspace m_browser;

    UserDefaults &defaults() { return m_fixture.defaults(); }

    void makeModel()
    {
        // The old objects go first, the model ahead of those it was built on, so that no old and
        // new model work on the same defaults at once. Defaults and secrets are left alone, which
        // lets a test call this to play a relaunch.
        m_model.reset();
        m_runner.reset();
        m_session.reset();
        m_updater.reset();
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(defaults());
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, defaults());
        // Reads m_now at each call, so a test only has to advance the member.
        m_model->setClock([this] { return m_now; });
        m_model->activate = [this] {
            ++m_activations;
        };
        m_model->beep = [this] {
            ++m_beeps;
        };
        // Gives every test a small known catalogue without a request; a test that needs another
        // one sets it afterwards.
        m_model->setTools({ imageTool, pdfTool });
    }

    void signIn()
    {
        // The token is stored before the session is built, so the new session finds it. Waiting
        // for the account record as well as the state lets callers start counting requests from a
        // settled session.
        Keychain::set(knownToken, QStringLiteral("token"));
        makeModel();
        QTRY_COMPARE(m_session->state(), Session::State::signedIn);
        QTRY_VERIFY(m_session->me().has_value());
    }

    // The option values the service holds for the account of `token`, by key.
    QJsonObject serverPrefs(const QString &token)
    {
        // Asks the service itself, so a test sees what was really kept there and not what the
        // model believes. An unfinished request gives an empty object, as does an account without
        // values.
        QNetworkRequest request(m_fixture.service().baseUrl().resolved(QUrl(QStringLiteral("/api/app/prefs"))));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }))
            return {};
        return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("prefs")).toObject();
    }

    // The option values that the PUTs received so far carried for a tool, in order.
    QStringList pushedQualities(const QString &slug)
    {
        QStringList qualities;
        // Reads the service's log, so a PUT that was answered with an error counts too. A value of
        // 65 refused once and then accepted therefore gives "65", "65". GET requests, such as
        // those of serverPrefs, are left out.
        for (const DevService::Request &request : m_fixture.service().requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (request.method == "PUT" && body.value(QStringLiteral("key")).toString() == "tool:" + slug)
                qualities.append(body.value(QStringLiteral("value")).toObject().value("quality").toString());
        }
        return qualities;
    }

private slots:
    void initTestCase()
    {
        // The service has to run before the account is added, because the sample account is given
        // its base URL. The network and the workspace are shared by the whole process, so setting
        // them once serves every test.
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        API::setNetwork(&m_network);
        Workspace::setShared(&m_browser);
        m_fixture.service().addAccount(
            DevService::Account::sample(knownToken, QStringLiteral("user-1"), m_fixture.service().baseUrl()));
    }

    void init()
    {
        // The defaults outlive a model, so what an earlier test stored would otherwise be read by
        // the next one.
        for (const QString &key : { QStringLiteral("toolPrefs"), QStringLiteral("recentTools"),
                                    QStringLiteral("guideDone"), QStringLiteral("recentRuns"), unsentKey })
            defaults().remove(key);
        // A new, empty secret store keeps a token from an earlier signIn out of this test. It has
        // to be in place before makeModel builds the session.
        m_secrets = std::make_unique<MemorySecretStore>();
        SecretStore::setShared(m_secrets.get());
        m_activations = m_beeps = 0;
        makeModel();
    }

    void cleanup()
    {
        // A scripted answer that no request used up would otherwise be given to a request of the
        // next test.
        m_fixture.service().clearScriptedAnswers();
        m_model.reset();
        m_runner.reset();
        m_session.reset();
    }

    void readsDefaults_data()
    {
        // The first three columns are what is stored before the model is built, an invalid value
        // meaning the key stays absent. The last three are what the model must then report.
        QTest::addColumn<QVariant>("toolPrefs");
        QTest::addColumn<QVariant>("recentTools");
        QTest::addColumn<QVariant>("guideDone");
        QTest::addColumn<QStringList>("prefSlugs");
        QTest::addColumn<int>("recentCount");
        QTest::addColumn<bool>("guide");

        // Longer than the 12 entries kept once a job starts, so the expected count of 20 shows
        // that reading alone does not shorten the list.
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty.append(QStringLiteral("tool-%1").arg(i));
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QVariant() << QStringList() << 0 << false;
        // One damaged tool entry costs only that tool its values.
        QTest::newRow("one bad entry") << QVariant(QStringLiteral(R"({"a":{"q":"1"},"b":{"q":2},"c":{"q":"3"}})"))
                                       << QVariant(twenty) << QVariant(true) << QStringList { "a", "c" } << 20 << true;
        // One entry of the wrong type discards the whole recent list: "a" is valid, yet the count
        // is 0. Option values stored as an array instead of an object give no values at all.
        QTest::newRow("recent list with a number")
            << QVariant(QStringLiteral("[]")) << QVariant(QVariantList { QStringLiteral("a"), 3 }) << QVariant(false)
            << QStringList() << 0 << false;
    }

    void readsDefaults()
    {
        QFETCH(QVariant, toolPrefs);
        QFETCH(QVariant, recentTools);
        QFETCH(QVariant, guideDone);
        // init() has already built a model from empty defaults, so the row's values are written
        // first and makeModel is called again to have them read.
        if (toolPrefs.isValid())
            defaults().setValue(QStringLiteral("toolPrefs"), toolPrefs);
        if (recentTools.isValid())
            defaults().setValue(QStringLiteral("recentTools"), recentTools);
        if (guideDone.isValid())
            defaults().setValue(QStringLiteral("guideDone"), guideDone);
        makeModel();
        QTEST(QStringList(m_model->toolPrefs().keys()), "prefSlugs");
        QTEST(int(m_model->recentSlugs().size()), "recentCount");
        QTEST(m_model->guideDone(), "guide");
    }

    void equalAssignmentsAreSilentButKeepSideEffects()
    {
        // What was sent from the bar belongs to the deck it was sent for. The setup comes before
        // the spies, so their counts start at zero.
        m_model->setStaged(files("a.pdf b.pdf"));
        m_model->setBarSent({ { QStringLiteral("compress-pdf"), 1 } });
        QSignalSpy staged(m_model.get(), &AppModel::stagedChanged);
        QSignalSpy sent(m_model.get(), &AppModel::barSentChanged);

        // An equal deck neither notifies nor drops the sent entry.
        m_model->setStaged(files("a.pdf b.pdf"));
        QCOMPARE(staged.count(), 0);
        QCOMPARE(m_model->barSent().size(), 1);

        // The same files in another order are another deck.
        m_model->setStaged(files("b.pdf a.pdf"));
        QCOMPARE(staged.count(), 1);
        QVERIFY(m_model->barSent().isEmpty());
        QCOMPARE(sent.count(), 1);

        // The same tool again changes nothing; a record with the same slug notifies
        // but keeps what was sent.
        m_model->setSelected(pdfTool);
        m_model->setBarSent({ { QStringLiteral("compress-pdf"), 2 } });
        QSignalSpy selected(m_model.get(), &AppModel::selectedChanged);
        m_model->setSelected(pdfTool);
        QCOMPARE(selected.count(), 0);
        // Only the name differs. The signal thus follows the whole record, while keeping or
        // clearing barSent follows the slug.
        Tool renamed = pdfTool;
        renamed.name = QStringLiteral("Squeeze PDF");
        m_model->setSelected(renamed);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(m_model->barSent().size(), 1);
        // Having no selection counts as a change of slug, so the sent entries go.
        m_model->setSelected(std::nullopt);
        QVERIFY(m_model->barSent().isEmpty());

        // An equal value is still written where the stored form lives.
        m_model->setGuideDone(true);
        // Changed behind the model's back: the model still holds true while the store says false.
        // The next assignment is equal for the model, so no signal comes, but the store must read
        // true again.
        defaults().setValue(QStringLiteral("guideDone"), false);
        QSignalSpy guide(m_model.get(), &AppModel::guideDoneChanged);
        m_model->setGuideDone(true);
        QCOMPARE(guide.count(), 0);
        QCOMPARE(defaults().value(QStringLiteral("guideDone")).toBool(), true);
    }

    void startedJobsBecomeRecentTools()
    {
        QStringList twenty;
        for (int i = 0; i < 20; ++i)
            twenty.append(QStringLiteral("tool-%1").arg(i));
        // Twenty stored slugs are loaded as they are. Starting tool-5, which is already among
        // them, moves it to the front without leaving a second copy and cuts the list to 12; the
        // shortened list is written back at once.
        defaults().setValue(QStringLiteral("recentTools"), twenty);
        makeModel();
        QCOMPARE(m_model->recentSlugs().size(), 20);

        // Calls the runner's callback directly, so no real job has to run. Starting a job also
        // marks the guide as done.
        m_runner->onStart(makeTool(QStringLiteral("tool-5"), {}));
        QCOMPARE(m_model->recentSlugs().size(), 12);
        QCOMPARE(m_model->recentSlugs().first(), QStringLiteral("tool-5"));
        QCOMPARE(m_model->recentSlugs().count(QStringLiteral("tool-5")), 1);
        QCOMPARE(defaults().value(QStringLiteral("recentTools")).toStringList(), m_model->recentSlugs());
        QVERIFY(m_model->guideDone());
        QCOMPARE(defaults().value(QStringLiteral("guideDone")).toBool(), true);

        // A job that starts once the model is gone touches nothing.
        m_model.reset();
        // Removed only after the model is gone, so if the key came back it could only be the work
        // of the callback below.
        defaults().remove(QStringLiteral("guideDone"));
        m_runner->onStart(pdfTool);
        QVERIFY(!defaults().contains(QStringLiteral("guideDone")));
    }

    void updateRequiredReachesTheUpdater()
    {
        // The same demand arriving twice must notify once; the updater simply stays in the
        // required state.
        QSignalSpy spy(m_updater.get(), &Updater::requiredChanged);
        m_runner->onUpdateRequired();
        m_runner->onUpdateRequired();
        QVERIFY(m_updater->required());
        QCOMPARE(spy.count(), 1);
    }

    void deckGathersThenReplaces()
    {
        // The first arrival brings the application forward once and selects a tool fitting the
        // file.
        m_model->addFiles(files("a.pdf"));
        QCOMPARE(m_activations, 1);
        QCOMPARE(m_model->selected()->slug, QStringLiteral("compress-pdf"));

        // Within 1.5 s of the last arrival files join the deck, each once.
        m_now += 1s;
        // A search is set beforehand to show that arriving files clear it.
        m_model->setSearch(QStringLiteral("x"));
        m_model->addFiles(files("b.pdf a.pdf b.pdf"));
        QCOMPARE(names(m_model->staged()), QStringLiteral("a.pdf b.pdf"));
        QCOMPARE(m_model->search(), QString());

        // The arrivals are at 0 s, 1 s and 2.4 s. The third is more than 1.5 s after the first but
        // 1.4 s after the second, so it joins only because every arrival starts the window again.
        m_now += 1400ms;
        m_model->addFiles(files("c.pdf"));
        QCOMPARE(names(m_model->staged()), QStringLiteral("a.pdf b.pdf c.pdf"));

        // Results take the place of the deck, while the files they were made from stay available
        // as the previous deck.
        m_model->replaceDeck(files("result.pdf"));
        QVERIFY(m_model->hasPreviousDeck());
        // Two seconds later a new deck replaces it and forgets the originals.
        m_now += 2s;
        // The selection follows the new deck: a JPG is not accepted by the PDF tool, so the image
        // tool takes over.
        m_model->addFiles(files("d.jpg d.jpg"));
        QCOMPARE(names(m_model->staged()), QStringLiteral("d.jpg"));
        QVERIFY(!m_model->hasPreviousDeck());
        QCOMPARE(m_model->selected()->slug, QStringLiteral("compress-image"));
    }

    void foldersAloneChangeNothing()
    {
        // One folder exists and is recognised on disk; the other is marked as a folder by the
        // slash at its end. With no file left, the deck stays empty and the application is not
        // brought forward.
        QTemporaryDir dir;
        m_model->addFiles({ QUrl::fromLocalFile(dir.path()), QUrl(QStringLiteral("file:///home/ann/folder/")) });
        QVERIFY(m_model->staged().isEmpty());
        QCOMPARE(m_activations, 0);
    }

    // A link's path is checked as the file it will name: ".." after a link to a folder
    // leads elsewhere than the same text with the ".." taken out.
    void linkFilesNameWhatWasChecked_data()
    {
        // Both columns are relative to a temporary folder; an empty "kept" means the link must
        // yield no file.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kept");

        QTest::newRow("plain file") << "real/a.pdf"
                                    << "real/a.pdf";
        // On disk the path leads to real/a.pdf, which exists. Cleaned as text it becomes a.pdf in
        // the root, where there is nothing, so nothing may be returned.
        QTest::newRow("dot-dot after a link, nothing there once cleaned") << "link/../a.pdf"
                                                                          << "";
        // On disk this is the file real/b.pdf, but the cleaned text names b.pdf in the root, which
        // is a folder.
        QTest::newRow("dot-dot after a link, a folder once cleaned") << "link/../b.pdf"
                                                                     << "";
        // Without a symbolic link both readings name the same file, so it is kept under its
        // cleaned path.
        QTest::newRow("dot-dot through a real folder") << "real/sub/../a.pdf"
                                                       << "real/a.pdf";
    }

    void linkFilesNameWhatWasChecked()
    {
        QFETCH(QString, path);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        const QDir root(dir.path());
        QVERIFY(root.mkpath(QStringLiteral("real/sub")));
        // A folder with a file's name, made on purpose for the row whose cleaned path must land on
        // it.
        QVERIFY(root.mkpath(QStringLiteral("b.pdf")));
        for (const QString &name : { QStringLiteral("real/a.pdf"), QStringLiteral("real/b.pdf") }) {
            QFile file(root.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // "link/.." is "real" on disk, but the folder itself once the text is cleaned.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("real/sub")), root.filePath(QStringLiteral("link"))));

        QUrl url(QStringLiteral("lumaro://open"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("path"), root.filePath(path));
        url.setQuery(query);

        // The result is compared as a list of URLs, so the row for real/sub/../a.pdf also requires
        // the returned path to be free of the "..".
        const QList<QUrl> expected
            = kept.isEmpty() ? QList<QUrl>() : QList<QUrl> { QUrl::fromLocalFile(root.filePath(kept)) };
        QCOMPARE(AppModel::linkFiles(url), expected);
    }

    void openToolTakesFilesItAccepts()
    {
        // With a tool page open, files the tool accepts go to that page: it stays open, deck()
        // gives its files, and the application is not activated.
        m_model->setPath({ pdfTool });
        m_model->addFiles(files("a.pdf b.pdf"));
        QCOMPARE(names(m_model->deck()), QStringLiteral("a.pdf b.pdf"));
        QCOMPARE(m_model->path().size(), 1);
        QCOMPARE(m_activations, 0);

        // In a mixed addition the accepted file is still taken; the refused image costs one beep
        // and nothing else.
        m_model->addToDeck(files("c.pdf photo.jpg"));
        QCOMPARE(m_beeps, 1);
        QCOMPARE(names(m_model->deck()), QStringLiteral("a.pdf b.pdf c.pdf"));

        // The second number is the place the file has afterwards: moving 0 to 2 turns a, b, c into
        // b, c, a.
        m_model->moveInDeck(0, 2);
        QCOMPARE(names(m_model->deck()), QStringLiteral("b.pdf c.pdf a.pdf"));
        // Moving a file onto its own place changes nothing, and neither does a target past the
        // end: with three files the last valid position is 2.
        m_model->moveInDeck(1, 1);
        m_model->moveInDeck(0, 3);
        QCOMPARE(names(m_model->deck()), QStringLiteral("b.pdf c.pdf a.pdf"));

        // A PDF and an image: the page closes and both become the deck.
        m_model->addFiles(files("x.pdf y.jpg"));
        QVERIFY(m_model->path().isEmpty());
        QCOMPARE(names(m_model->deck()), QStringLiteral("x.pdf y.jpg"));
    }

    void fillInputsOnce()
    {
        // The tool receives only the files it accepts, so the JPG in the middle is passed over and
        // the order of the others is kept.
        m_model->addFiles(files("a.pdf b.jpg c.pdf"));
        m_model->fillInputsFromDeck(pdfTool);
        QCOMPARE(names(m_runner->inputs().value(pdfTool.slug)), QStringLiteral("a.pdf c.pdf"));
        // The deck changes, but the tool already has inputs, and the second call must not
        // overwrite them.
        m_model->setStaged(files("z.pdf"));
        m_model->fillInputsFromDeck(pdfTool);
        QCOMPARE(names(m_runner->inputs().value(pdfTool.slug)), QStringLiteral("a.pdf c.pdf"));
    }

    void removeAndOriginals()
    {
        m_model->addFiles(files("a.pdf b.pdf c.pdf"));
        m_model->removeFromDeck(file("b.pdf"));
        QVERIFY(m_model->selected().has_value());
        // An empty result list is ignored: the deck stays, and no previous deck is recorded that
        // one could go back to.
        m_model->replaceDeck({});
        QVERIFY(!m_model->hasPreviousDeck());
        m_model->replaceDeck(files("small.pdf"));
        // Going back restores the deck as it was before the results, without b.pdf, which had been
        // removed earlier. A second call finds nothing to restore and leaves the deck as it is.
        m_model->backToOriginals();
        QCOMPARE(names(m_model->staged()), QStringLiteral("a.pdf c.pdf"));
        m_model->backToOriginals();
        QCOMPARE(names(m_model->staged()), QStringLiteral("a.pdf c.pdf"));
        // The selection lasts as long as the deck has a file and is dropped with the last one.
        m_model->removeFromDeck(file("a.pdf"));
        m_model->removeFromDeck(file("c.pdf"));
        QVERIFY(!m_model->selected().has_value());
    }

    // The views read the queries several times per change; they are worked out once per
    // change of a source and the answers are those of the new sources.
    void deckQueriesFollowTheirSources_data()
    {
        // Each row names the model call the test makes. A new row needs its own branch there,
        // because an unknown name falls through to addRecent.
        QTest::addColumn<QString>("change");
        QTest::newRow("files added") << "addFiles";
        QTest::newRow("files added beside a tool page's deck") << "addToDeck";
        QTest::newRow("one file removed") << "removeFromDeck";
        QTest::newRow("deck reordered") << "moveInDeck";
        QTest::newRow("deck replaced by results") << "replaceDeck";
        QTest::newRow("catalogue reloaded") << "setTools";
        QTest::newRow("tool used") << "addRecent";
    }

    void deckQueriesFollowTheirSources()
    {
        QFETCH(QString, change);
        const Tool merge = makeTool(QStringLiteral("merge-pdf"), { QStringLiteral(".pdf") });
        const Tool summary = makeTool(QStringLiteral("summarize-pdf"), { QStringLiteral(".pdf") });
        m_model->setTools({ imageTool, merge, pdfTool });
        m_model->addFiles(files("a.pdf b.pdf"));
        // Read once before counting, so the answers of the starting state are already worked out
        // and the count taken below rises only through the change.
        viewAnswers(*m_model);
        QSignalSpy changed(m_model.get(), &AppModel::deckQueriesChanged);
        const quint64 before = m_model->deckQueryRuns();

        if (change == QLatin1String("addFiles")) {
            // Stays inside the gathering window, so the image joins the two PDFs and the deck
            // becomes mixed instead of being replaced.
            m_now += 1s;
            m_model->addFiles(files("c.jpg"));
        } else if (change == QLatin1String("addToDeck")) {
            m_model->addToDeck(files("c.pdf"));
        } else if (change == QLatin1String("removeFromDeck")) {
            m_model->removeFromDeck(file("b.pdf"));
        } else if (change == QLatin1String("moveInDeck")) {
            m_model->moveInDeck(1, 0);
        } else if (change == QLatin1String("replaceDeck")) {
            m_model->replaceDeck(files("small.jpg"));
        } else if (change == QLatin1String("setTools")) {
            // Only the added tool differs from the catalogue set above, so it alone accounts for
            // any new answer.
            m_model->setTools({ imageTool, merge, summary, pdfTool });
        } else {
            m_model->addRecent(merge);
        }
        QVERIFY(changed.count() > 0);
        const QString answers = viewAnswers(*m_model);
        QCOMPARE(answers, freshAnswers(m_model->tools(), m_model->staged(), m_model->recentSlugs()));
        // The model's own choice reads the same answers.
        QCOMPARE(slugs(m_model->picks()), slugs(m_model->property("picks")));

        // However often they are read, the answers of one state are worked out once.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(viewAnswers(*m_model), answers);
        // By now all six queries have been read five times over and picks twice more, yet the
        // count is up by one. More would mean that reading repeats the work; the same number would
        // mean that old answers were given out.
        QCOMPARE(m_model->deckQueryRuns(), before + 1);
    }

    void deckQueriesStayWhenNothingTheyReadChanged()
    {
        // A PDF and an image make the deck mixed, and a recent tool gives that query something to
        // answer, so the text compared later covers more than empty lists.
        m_model->addFiles(files("a.pdf photo.jpg"));
        m_model->addRecent(pdfTool);
        const QString answers = viewAnswers(*m_model);
        const quint64 runs = m_model->deckQueryRuns();
        QSignalSpy changed(m_model.get(), &AppModel::deckQueriesChanged);

        // Page state, equal assignments and a tool page's own files leave them alone.
        m_model->setSearch(QStringLiteral("comp"));
        m_model->setGroup(QStringLiteral("images"));
        m_model->setProfileOpen(true);
        m_model->setStaged(m_model->staged());
        m_model->setTools(m_model->tools());
        m_model->setRecentSlugs(m_model->recentSlugs());
        m_model->setSelected(imageTool);
        m_model->setPath({ pdfTool });
        m_model->fillInputsFromDeck(pdfTool);
        // The PDF tool's page is open here, so z.pdf joins that page's files and not the staged
        // ones the queries read. Closing the page afterwards must not bring it into the deck
        // either.
        m_model->addToDeck(files("z.pdf"));
        m_model->setPath({});

        QCOMPARE(changed.count(), 0);
        QCOMPARE(viewAnswers(*m_model), answers);
        QCOMPARE(m_model->deckIsMixed(), true);
        // Checked after the answers were read again, so the reading itself is shown not to have
        // started a new run.
        QCOMPARE(m_model->deckQueryRuns(), runs);
    }

    // A list with repeats can reach the deck in several ways; the deck holds each file
    // once (its first place), so the cards the sidebar shows and the positions a drag
    // names are the same list, and a drag moves the file under the pointer.
    void deckHoldsEachFileOnce_data()
    {
        // "given" holds the repeats and "deck" the expected order, in which a file keeps the place
        // of its first appearance. "way" chooses the branch of the test; a name without a branch
        // ends in backToOriginals.
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("deck");
        QTest::newRow("results replace the deck") << "replaceDeck"
                                                  << "a.pdf b.pdf a.pdf c.pdf"
                                                  << "a.pdf b.pdf c.pdf";
        QTest::newRow("a view writes the staged files") << "setStaged"
                                                        << "a.pdf b.pdf b.pdf a.pdf c.pdf"
                                                        << "a.pdf b.pdf c.pdf";
        QTest::newRow("files from outside") << "addFiles"
                                            << "c.pdf a.pdf c.pdf b.pdf"
                                            << "c.pdf a.pdf b.pdf";
        // Here first.pdf is already in the deck, so a repeat of an existing file is dropped as
        // well as repeats within the added list.
        QTest::newRow("files added to a deck") << "addToDeck"
                                               << "a.pdf first.pdf b.pdf a.pdf c.pdf"
                                               << "first.pdf a.pdf b.pdf c.pdf";
        QTest::newRow("files added to a tool page") << "toolPage"
                                                    << "a.pdf b.pdf a.pdf c.pdf b.pdf"
                                                    << "a.pdf b.pdf c.pdf";
        QTest::newRow("originals back") << "backToOriginals"
                                        << "a.pdf b.pdf a.pdf c.pdf"
                                        << "a.pdf b.pdf c.pdf";
    }

    void deckHoldsEachFileOnce()
    {
        QFETCH(QString, way);
        QFETCH(QString, given);
        DeckModel cards;
        // Checks the rules of Qt's item models on every change of the cards and reports a breach
        // as a test failure.
        QAbstractItemModelTester tester(&cards, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Mirrors the deck on each deckChanged, so the cards are only right if the model notifies.
        // With cards as the context object the connection ends when cards goes out of scope,
        // before the model is released.
        connect(m_model.get(), &AppModel::deckChanged, &cards, [&] { cards.setUrls(m_model->deck()); });

        if (way == QLatin1String("replaceDeck")) {
            m_model->replaceDeck(files(given));
        } else if (way == QLatin1String("setStaged")) {
            m_model->setStaged(files(given));
        } else if (way == QLatin1String("addFiles")) {
            m_model->addFiles(files(given));
        } else if (way == QLatin1String("addToDeck")) {
            // Staged first, so that addToDeck has an existing deck to extend.
            m_model->addFiles(files("first.pdf"));
            m_model->addToDeck(files(given));
        } else if (way == QLatin1String("toolPage")) {
            m_model->setPath({ pdfTool });
            m_model->addToDeck(files(given));
        } else {
            m_model->addFiles(files("first.pdf"));
            // The list with repeats becomes the deck, is set aside when the result replaces it,
            // and comes back last. What returns must be free of repeats too.
            m_model->replaceDeck(files(given));
            m_model->replaceDeck(files("result.pdf"));
            m_model->backToOriginals();
        }
        QTEST(names(m_model->deck()), "deck");
        QCOMPARE(cards.urls(), m_model->deck());

        // Dragging the last card to the top moves that card's file there.
        const int last = cards.rowCount() - 1;
        // The file is read from the card, as a drag would do it, and the move is made by position.
        // Had the two lists different lengths, the position would name another file.
        const QUrl dragged = cards.data(cards.index(last), DeckModel::UrlRole).toUrl();
        m_model->moveInDeck(last, 0);
        QCOMPARE(m_model->deck().first(), dragged);
        QCOMPARE(cards.urls(), m_model->deck());
    }

    void prefsStayLocalWhenSignedOut()
    {
        m_fixture.service().clearRequests();
        QSignalSpy spy(m_model.get(), &AppModel::toolPrefsChanged);
        // The password is dropped, which leaves quality 80. The second call is then equal to what
        // is stored, and the third has only a key the tool does not know, so the three calls
        // notify once.
        m_model->setPrefs(pdfTool,
                          { { QStringLiteral("quality"), QStringLiteral("80") },
                            { QStringLiteral("password"), QStringLiteral("secret") } });
        m_model->setPrefs(pdfTool, { { QStringLiteral("quality"), QStringLiteral("80") } });
        m_model->setPrefs(pdfTool, { { QStringLiteral("unknown"), QStringLiteral("1") } });
        QCOMPARE(spy.count(), 1);
        QCOMPARE(m_model->prefs(pdfTool), (AppModel::Values { { QStringLiteral("quality"), QStringLiteral("80") } }));
        const QString stored = defaults().value(QStringLiteral("toolPrefs")).toString();
        QVERIFY(!stored.contains(QStringLiteral("secret")));
        QVERIFY(stored.contains(QStringLiteral("80")));
        // Signed out, a pull must return without asking the service. The short wait gives a stray
        // request time to arrive before the log is checked.
        TestCoro::await(m_model->pullPrefs());
        QTest::qWait(50);
        QVERIFY(m_fixture.service().requests().isEmpty());
    }

    void prefsSyncWithTheService()
    {
        signIn();
        // Signing in makes requests of its own; they are cleared so that the push is the only one
        // counted.
        m_fixture.service().clearRequests();
        m_model->setPrefs(pdfTool,
                          { { QStringLiteral("quality"), QStringLiteral("60") },
                            { QStringLiteral("password"), QStringLiteral("secret") } });
        QTRY_COMPARE(m_fixture.service().requests().size(), 1);
        const DevService::Request put = m_fixture.service().requests().first();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.path, QStringLiteral("/api/app/prefs"));
        QCOMPARE(put.header("Authorization"), "Bearer " + knownToken.toUtf8());
        QCOMPARE(put.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(put.body).object();
        QCOMPARE(body.value(QStringLiteral("key")).toString(), QStringLiteral("tool:compress-pdf"));
        // Compared as a whole object, so a password or any other extra key in the body would fail
        // the test.
        QCOMPARE(body.value(QStringLiteral("value")).toObject(),
                 (QJsonObject { { QStringLiteral("quality"), QStringLiteral("60") } }));

        // A second computer of the same account: its own value for the PDF tool wins,
        // the image tool's comes from the service.
        m_fixture.service().clearRequests();
        QNetworkRequest request(m_fixture.service().baseUrl().resolved(QUrl(QStringLiteral("/api/app/prefs"))));
        request.setRawHeader("Authorization", "Bearer " + knownToken.toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Sent straight to the service, bypassing the model, and with a password in the value. The
        // pull must therefore filter what it receives, not rely on what clients send.
        std::unique_ptr<QNetworkReply> reply(m_network.put(
            request, QByteArray(R"({"key":"tool:compress-image","value":{"quality":"40","password":"pw"}})")));
        QTRY_VERIFY(reply->isFinished());

        // The service holds 60 for the PDF tool from the push above, so reading 90 after the pull
        // shows that the local value won. The image tool has no local value and takes the
        // service's 40.
        m_model->setToolPrefs({ { pdfTool.slug, { { QStringLiteral("quality"), QStringLiteral("90") } } } });
        TestCoro::await(m_model->pullPrefs());
        QCOMPARE(m_model->prefs(pdfTool).value(QStringLiteral("quality")), QStringLiteral("90"));
        QCOMPARE(m_model->prefs(imageTool), (AppModel::Values { { QStringLiteral("quality"), QStringLiteral("40") } }));
        // The pulled value is also written to the defaults, without its password, so it is there
        // at the next launch.
        QVERIFY(defaults().value(QStringLiteral("toolPrefs")).toString().contains(QStringLiteral("compress-image")));
        QVERIFY(!defaults().value(QStringLiteral("toolPrefs")).toString().contains(QStringLiteral("pw")));
    }

    // A push the service did not take is remembered across a relaunch and sent after
    // the next successful pull.
    void failedPushIsSentAfterThePull()
    {
        signIn();
        m_fixture.service().clearRequests();
        // Applies to PUT only, so pulls still get through, and to a single request: the later push
        // is accepted without the script being cleared.
        m_fixture.service().scriptAnswer(QStringLiteral("/api/app/prefs"),
                                         DevService::Answer::error(503, QStringLiteral("server")), "PUT");
        m_model->setPrefs(pdfTool, { { QStringLiteral("quality"), QStringLiteral("65") } });
        // The refused push is in the log, while the service's own values, checked next, do not
        // contain it.
        QTRY_COMPARE(pushedQualities(pdfTool.slug), QStringList { "65" });
        QVERIFY(serverPrefs(knownToken).value(QStringLiteral("tool:compress-pdf")).toObject().value("quality")
                != QStringLiteral("65"));

        // The next launch: its pull brings nothing new, and the value goes out again.
        signIn();
        TestCoro::await(m_model->pullPrefs());
        QTRY_COMPARE(pushedQualities(pdfTool.slug), (QStringList { "65", "65" }));
        // The whole key goes once no slug is left. It is removed after the answer arrives, hence
        // the waiting check.
        QTRY_VERIFY(!defaults().contains(unsentKey));
        QCOMPARE(serverPrefs(knownToken).value(QStringLiteral("tool:compress-pdf")).toObject(),
                 (QJsonObject { { QStringLiteral("quality"), QStringLiteral("65") } }));

        // Once taken, a value is not sent again.
        m_fixture.service().clearRequests();
        TestCoro::await(m_model->pullPrefs());
        // Nothing is expected, so there is no event to wait for; the pause leaves room for a wrong
        // push to show up.
        QTest::qWait(50);
        QCOMPARE(pushedQualities(pdfTool.slug), QStringList());
    }

    // Values stored signed out reach the account once the user signs in.
    void signedOutValuesAreSentOnSignIn()
    {
        m_fixture.service().clearRequests();
        m_model->setPrefs(pdfTool, { { QStringLiteral("quality"), QStringLiteral("70") } });
        m_model->setPrefs(imageTool, { { QStringLiteral("quality"), QStringLiteral("30") } });
        // Every changed tool is noted once, in the order of the changes, and stays noted until the
        // service has taken its value.
        QCOMPARE(defaults().value(unsentKey).toStringList(), (QStringList { pdfTool.slug, imageTool.slug }));

        m_browser.opened.clear();
        // This goes through the browser instead of signIn() of this class, because that one
        // rebuilds the model. Here the same running model must notice the sign-in and send its
        // values.
        m_session->signIn();
        QCOMPARE(m_browser.opened.size(), 1);
        // Plays the user's consent on the page that was opened and gives back the callback
        // address, which is handed to the session as the system would do.
        const std::optional<QString> callback = m_fixture.allowSignIn(m_browser.opened.constFirst());
        QVERIFY(callback);
        TestCoro::await(m_session->handleCallback(*callback));
        QCOMPARE(m_session->state(), Session::State::signedIn);
        // The session got its token through the sign-in, so the service is asked with that one and
        // not with knownToken.
        const QString token = m_session->bearer().value_or(QString());

        // The test starts no pull itself; both pushes follow from signing in.
        QTRY_COMPARE(pushedQualities(pdfTool.slug), QStringList { "70" });
        QTRY_COMPARE(pushedQualities(imageTool.slug), QStringList { "30" });
        QTRY_VERIFY(!defaults().contains(unsentKey));
        const QJsonObject stored = serverPrefs(token);
        QCOMPARE(stored.value(QStringLiteral("tool:compress-pdf")).toObject().value("quality").toString(), "70");
        QCOMPARE(stored.value(QStringLiteral("tool:compress-image")).toObject().value("quality").toString(), "30");
    }

    // Two quick changes of one tool: the second push waits for the first answer, so the
    // service gets them in order and keeps the later one.
    void quickChangesReachTheServiceInOrder()
    {
        signIn();
        m_fixture.service().clearRequests();
        std::function<void(DevService::Answer)> answerFirst;
        DevService::Answer slow;
        // Keeps the service's reply function instead of answering, so the first PUT stays open
        // until the test calls answerFirst.
        slow.later = [&answerFirst](std::function<void(DevService::Answer)> send) {
            answerFirst = std::move(send);
        };
        m_fixture.service().scriptAnswer(QStringLiteral("/api/app/prefs"), slow, "PUT");

        m_model->setPrefs(pdfTool, { { QStringLiteral("quality"), QStringLiteral("60") } });
        m_model->setPrefs(pdfTool, { { QStringLiteral("quality"), QStringLiteral("70") } });
        // Set once the first PUT has reached the service. The pause after it gives the second push
        // the chance to arrive too early, and the log must still show only 60.
        QTRY_VERIFY(answerFirst);
        QTest::qWait(100);
        QCOMPARE(pushedQualities(pdfTool.slug), QStringList { "60" });

        // Accepting the first push releases the second, which carries 70 and is answered normally
        // because the script was for one request.
        answerFirst(DevService::Answer::empty(204));
        QTRY_COMPARE(pushedQualities(pdfTool.slug), (QStringList { "60", "70" }));
        // The tool must not count as delivered after the first answer while 70 is still on its
        // way; the key goes when both are through.
        QTRY_VERIFY(!defaults().contains(unsentKey));
        QCOMPARE(serverPrefs(knownToken).value(QStringLiteral("tool:compress-pdf")).toObject(),
                 (QJsonObject { { QStringLiteral("quality"), QStringLiteral("70") } }));
    }

    void loadToolsThenPrefs()
    {
        signIn();
        // Emptied so that a catalogue found afterwards can only have come from the service.
        m_model->setTools({});
        m_fixture.service().clearRequests();
        TestCoro::await(m_model->loadTools());
        TestCoro::await(m_model->pullPrefs());
        QVERIFY(!m_model->tools().isEmpty());
        QVERIFY(!m_model->loadError());
        const QList<DevService::Request> sent = m_fixture.service().requests();
        // Exactly two requests, in the order of the calls: loading the tools does not fetch the
        // option values by itself.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path, QStringLiteral("/api/app/tools"));
        QCOMPARE(sent.at(0).header("Authorization"), "Bearer " + knownToken.toUtf8());
        QCOMPARE(sent.at(1).path, QStringLiteral("/api/app/prefs"));
        // The catalogue comes sorted by title and its messages reach the runner.
        QList<Tool> sorted = m_model->tools();
        // Compares each title with the one before it, hence the start at 1. Case is ignored, and
        // equal titles are allowed.
        for (qsizetype i = 1; i < sorted.size(); ++i)
            QVERIFY2(sorted.at(i - 1).title().compare(sorted.at(i).title(), Qt::CaseInsensitive) <= 0,
                     qPrintable(sorted.at(i).title()));
        QVERIFY(!m_runner->serverMessages().isEmpty());
        // Stored runs can be restored once the tools are known. Without a recentRuns entry there
        // is nothing to restore, so either condition is enough.
        QVERIFY(m_runner->restored() || !defaults().contains(QStringLiteral("recentRuns")));
    }

    void failedLoadKeepsTheCatalogue()
    {
        const QList<Tool> before = m_model->tools();
        // Answers one request with an error; the second load below gets the real catalogue without
        // the script being cleared.
        m_fixture.service().scriptAnswer(
            QStringLiteral("/api/app/tools"),
            DevService::Answer::error(500, QStringLiteral("boom"), QStringLiteral("Down for a moment.")));
        TestCoro::await(m_model->loadTools());
        // The message for the user is what loadError holds, not the error code, and the tools
        // already loaded stay usable. The next successful load clears the error.
        QCOMPARE(m_model->loadError().value_or(QString()), QStringLiteral("Down for a moment."));
        QCOMPARE(m_model->tools(), before);
        TestCoro::await(m_model->loadTools());
        QVERIFY(!m_model->loadError());
    }
};

LUMARO_TEST_MAIN(AppModelTest)
#include "appmodeltest.moc"
