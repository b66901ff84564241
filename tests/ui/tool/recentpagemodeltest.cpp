/*
 * Tests the page of recent tools and runs on top of a real session, runner and app model, with a
 * local engine that the test steps by hand. Before each test init() clears the stored history and
 * launch() builds the models anew; start() then begins a run, which stays under way until the test
 * finishes or cancels it. The page reads what the runner and the app model hold, so the tests act
 * on those two and look at the page. The fixture, the engine and the tool list live as long as the
 * test object.
 */
#include "recentpagemodel.h"
#include "idlealarm.h"

#include "runner.h"

#include "appmodel.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "session.h"
#include "steppedengine.h"
#include "testenv.h"
#include "updater.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

// The mode is "server", but the engine lists these slugs as local, so their runs reach the stepped
// engine. Both names equal the slug and read the same in either language.
Tool makeTool(const QString &slug)
{
    Tool tool;
    tool.slug = slug;
    tool.name = tool.nameFr = slug;
    tool.family = QStringLiteral("pdf");
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral(".pdf") };
    tool.minFiles = 1;
    tool.maxFiles = 20;
    return tool;
}

}

class RecentPageModelTest : public QObject {
    Q_OBJECT

    ServiceFixture m_fixture;
    QTemporaryDir m_dir;
    MemorySecretStore m_secrets;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<AppModel> m_model;
    SteppedEngine m_engine;
    QList<Tool> m_tools;

    // Stands for a start of the app: called a second time within a test it acts as a restart,
    // since the settings store is kept while the objects are replaced.
    void launch()
    {
        // The app model was built with references to the session, runner and updater, so it has to
        // go before any of them is replaced.
        m_model.reset();
        m_runner.reset();
        m_session = std::make_unique<Session>(new IdleAlarm);
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_runner->setEngine(&m_engine);
        m_updater = std::make_unique<Updater>();
        m_model = std::make_unique<AppModel>(*m_session, *m_runner, *m_updater, m_fixture.defaults());
        // The set is read at each call, so a later change to the engine's list is seen without
        // setting this again.
        m_model->localSlugs = [this] {
            return m_engine.listed;
        };
        m_model->setTools(m_tools);
    }

    // The slug must be in the catalogue, as the lookup is dereferenced unchecked. The new run's id
    // is read from the front of the list because the runner puts the newest first.
    QUuid start(const QString &slug)
    {
        QFile file(m_dir.filePath(slug + QStringLiteral(".pdf")));
        if (!file.open(QIODevice::WriteOnly) || !file.resize(100))
            qFatal("cannot write the fixture");
        m_runner->start(*m_model->tool(slug), { QUrl::fromLocalFile(file.fileName()) }, {}, std::nullopt);
        return m_runner->jobs().constFirst().id;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        SecretStore::setShared(&m_secrets);
        // Nine tools are more than the six the page shows, which the "nine" row below needs.
        for (int i = 0; i < 9; ++i)
            m_tools.append(makeTool(QStringLiteral("tool-%1").arg(i)));
        for (const Tool &tool : m_tools)
            m_engine.listed.insert(tool.slug);
    }

    void init()
    {
        // Cleared before launch(), so that the new models can't pick up runs or tools left by the
        // test before.
        m_fixture.defaults().remove(QStringLiteral("recentRuns"));
        m_fixture.defaults().remove(QStringLiteral("recentTools"));
        launch();
    }

    void cleanup()
    {
        m_runner->cancelAll();
        // The engine looks for a cancel every 5 ms. Spinning the event loop for 20 ms lets a
        // cancelled run notice it and end before the next test.
        QTest::qWait(20);
    }

    void emptyShowsSixRecentTools_data()
    {
        QTest::addColumn<int>("recent");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("nine") << 9 << 6;
    }

    void emptyShowsSixRecentTools()
    {
        QFETCH(int, recent);
        QFETCH(int, shown);
        QStringList slugs;
        for (int i = 0; i < recent; ++i)
            slugs.append(m_tools.at(i).slug);
        m_model->setRecentSlugs(slugs);
        RecentPageModel page(*m_model);
        QVERIFY(page.empty());
        QCOMPARE(page.recentTools().size(), shown);
        // The list is cut at its end, so the first recent tool stays first. With nothing shown
        // there is no first entry to read.
        if (shown > 0)
            QCOMPARE(page.recentTools().constFirst().toMap().value("slug").toString(), slugs.constFirst());
    }

    // Clear History shows only with a finished run and leaves the runs under way.
    void clearHistoryKeepsRunsUnderWay()
    {
        RecentPageModel page(*m_model);
        QAbstractItemModelTester tester(page.jobs(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QUuid running = start(QStringLiteral("tool-1"));
        // The engine sets its progress function once it has taken the run, so this waits until the
        // run is really under way.
        QTRY_VERIFY(m_engine.progress);
        QVERIFY(!page.empty());
        QVERIFY(!page.canClear());
        m_runner->cancel(running);
        // A cancelled run counts as finished history right away, with no wait for the engine.
        QVERIFY(page.canClear());
        const QUuid other = start(QStringLiteral("tool-2"));
        QCOMPARE(page.jobs()->ids(), (QList<QUuid> { other, running }));
        page.clearHistory();
        QCOMPARE(page.jobs()->ids(), QList<QUuid> { other });
        QVERIFY(!page.canClear());
    }

    // Finished runs come back after a restart, once the catalogue is there.
    void runsListedAfterARestart()
    {
        // Cancelling at once leaves a finished run in the history, and it is listed as "failed"
        // after the restart.
        m_runner->cancel(start(QStringLiteral("tool-3")));
        launch();
        // Stored runs name their tool by slug, so the catalogue set in launch() must be there
        // before they are restored.
        m_runner->restore([this](const QString &slug) { return m_model->tool(slug); });
        RecentPageModel page(*m_model);
        QCOMPARE(page.jobs()->count(), 1);
        QCOMPARE(page.jobs()->data(page.jobs()->index(0), Runner::SlugRole).toString(), QStringLiteral("tool-3"));
        QCOMPARE(page.jobs()->data(page.jobs()->index(0), Runner::StateRole).toString(), QStringLiteral("failed"));
        QVERIFY(!page.empty());
        QVERIFY(page.canClear());
    }

    void startTimes_data()
    {
        QTest::addColumn<QDateTime>("started");
        QTest::addColumn<QString>("text");
        // The clock is fixed at 18:00 on this row's day. A run of the same day shows its time
        // alone, and an earlier one its date as well.
        QTest::newRow("today") << QDateTime(QDate(2026, 12, 17), QTime(9, 5)) << "9:05 AM";
        QTest::newRow("yesterday") << QDateTime(QDate(2026, 12, 16), QTime(21, 30)) << "16 Dec 2026, 9:30 PM";
    }

    void startTimes()
    {
        QFETCH(QDateTime, started);
        QFETCH(QString, text);
        RecentPageModel page(*m_model);
        page.setClock([] { return QDateTime(QDate(2026, 12, 17), QTime(18, 0)); });
        // Some locale data puts a narrow no-break space before AM and PM. It is replaced by a
        // plain one so that the text matches with either.
        QCOMPARE(page.startTime(started).replace(QChar(0x202F), QLatin1Char(' ')), text);
    }

    void openToolFromACard()
    {
        RecentPageModel page(*m_model);
        page.openTool(QStringLiteral("tool-4"));
        QCOMPARE(m_model->path().size(), 1);
        QCOMPARE(m_model->path().constFirst().slug, QStringLiteral("tool-4"));
        // An unknown slug leaves the path as it was, rather than clearing it or adding an empty
        // page.
        page.openTool(QStringLiteral("no-such-tool"));
        QCOMPARE(m_model->path().constFirst().slug, QStringLiteral("tool-4"));
    }
};

LUMARO_TEST_MAIN_ON(QGuiApplication, RecentPageModelTest)
#include "recentpagemodeltest.moc"
