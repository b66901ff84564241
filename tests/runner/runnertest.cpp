/*
 * Drives a Runner through its public calls and checks how it splits files into inputs and waiting
 * files, how job states may change, and where a job is said to run. A new Runner is built for each
 * test on one shared store of defaults, and a model tester listens to it throughout. Jobs are
 * started through the real start call, so they either try an unreachable local service or run on a
 * fake engine that the test installs. The account comes from a member that the runner reads
 * through a callback, so a test can change it at any moment. Fakes are local to their test and
 * have to be detached from the runner before they go out of scope.
 */
#include "runner.h"
#include "api.h"
#include "fakes.h"
#include "filekinds.h"
#include "testconfig.h"
#include "testenv.h"
#include "texts.h"
#include "userdefaults.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// The slug doubles as the name, and the accept pattern takes any file, so the family and maxFiles
// are what tests vary. Whether such a tool really goes to a server still depends on the engine and
// native code set on the runner.
Tool makeTool(const QString &slug, const QString &family, qint64 maxFiles)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.family = family;
    tool.mode = QStringLiteral("server");
    tool.accept = { QStringLiteral("*") };
    tool.maxFiles = maxFiles;
    return tool;
}

// The URLs differ by index and follow it, so expected lists can be cut out with mid():
// files(40).mid(20) is /data/f20.jpg to /data/f39.jpg. Nothing is created on disk.
QList<QUrl> files(int count, const QString &prefix = QStringLiteral("f"))
{
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.append(QUrl::fromLocalFile(QStringLiteral("/data/%1%2.jpg").arg(prefix).arg(i)));
    return urls;
}

// Passing std::nullopt gives a signed-in account without batch limits of its own, which is a
// different case from being signed out, where there is no Me at all.
Me account(std::optional<BatchLimits> batch)
{
    Me me;
    me.user.id = QStringLiteral("u");
    me.user.plan = QStringLiteral("pro");
    me.limits.maxMb = 100;
    me.limits.batch = batch;
    return me;
}
}

// Inputs, per-run limits, waiting files and the job list's state changes.
class RunnerTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    // Members are initialised in declaration order, so the variable is set after m_temp exists and
    // before m_dir is created. Moving this line below m_dir would put that folder in the ordinary
    // temporary directory.
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    QTemporaryDir m_dir;
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Runner> m_runner;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    std::optional<Me> m_me;

    // A job in the list without running anything: the runner's own start with a tool
    // that the server path would take, on a service that is not there.
    QUuid addJob(const QString &slug = QStringLiteral("x"))
    {
        // New jobs go to the front of the list, so the first one is the job just started. It has
        // no inputs, no options and no token. With a fake that lists the slug installed, the same
        // call runs the job there instead.
        m_runner->start(makeTool(slug, QStringLiteral("image"), 5), {}, {}, std::nullopt);
        return m_runner->jobs().constFirst().id;
    }

private:
    QNetworkAccessManager m_network;

private Q_SLOTS:
    void initTestCase()
    {
        // Jobs started here try a service that is not there and fail on their own.
        m_defaults = std::make_unique<UserDefaults>(
            m_dir.filePath(QStringLiteral("d.json")),
            QStringList { QStringLiteral("app"), QStringLiteral("-LMBaseURL"), QStringLiteral("http://127.0.0.1:9") });
        // The address of the object is handed over here and init() builds runners on the same
        // object, so both see one store. It is a member and lasts through the whole test run.
        UserDefaults::setShared(m_defaults.get());
        TestEnv::useConfig(AppConfig({}, QUrl(QStringLiteral("https://service.example"))));
        API::setNetwork(&m_network);
    }

    void init()
    {
        // Runs stored by an earlier test go before the new runner is built, so tests that look at
        // recentRuns see what their own jobs wrote.
        m_defaults->remove(QStringLiteral("recentRuns"));
        m_runner = std::make_unique<Runner>(*m_defaults);
        // Pauses in the runner end at once. The outer lambda is a plain function returning the
        // task of the inner one, which is the actual coroutine and finishes without suspending.
        m_runner->setSleeper([](std::chrono::nanoseconds) -> QCoro::Task<> {
            return []() -> QCoro::Task<> {
                co_return;
            }();
        });
        // The tester checks the model whenever it signals a change, and an inconsistent row count
        // or index fails the running test. This covers insertions and removals that no test
        // compares directly.
        m_tester = std::make_unique<QAbstractItemModelTester>(m_runner.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_me.reset();
        // The callback returns the member's value at the time of the call, so a test may set m_me
        // after the runner was built. An empty value means signed out.
        m_runner->me = [this] {
            return m_me;
        };
    }

    void cleanup()
    {
        // Runs are stopped while the runner is still whole. The tester goes next because it
        // watches the runner's model, and the runner goes last.
        m_runner->quit();
        m_tester.reset();
        m_runner.reset();
    }

    void limits_data()
    {
        // The expected limit is the smaller of the tool's maxFiles and the cap for its family, but
        // at least 1. Signed-out video gives min(20, 3) = 3, and an account without a batch gives
        // min(900, 500) = 500 for images.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qint64>("maxFiles");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("signed out, images") << "none"
                                            << "image" << qint64(20) << qint64(20);
        QTest::newRow("signed out, video") << "none"
                                           << "video" << qint64(20) << qint64(3);
        // The family "word" has no cap of its own and counts as pdf, so 50 files become 10.
        QTest::newRow("signed out, word is pdf") << "none"
                                                 << "word" << qint64(50) << qint64(10);
        QTest::newRow("signed out, other") << "none"
                                           << "archive" << qint64(50) << qint64(10);
        QTest::newRow("no batch") << "nobatch"
                                  << "image" << qint64(900) << qint64(500);
        // The account's own number replaces the cap of 500 instead of being held below it:
        // min(900, 700) = 700.
        QTest::newRow("own batch above 500") << "batch"
                                             << "image" << qint64(900) << qint64(700);
        // A limit of 0 would let no file in, so the result is raised to 1.
        QTest::newRow("maxFiles 0") << "none"
                                    << "image" << qint64(0) << qint64(1);
    }

    void limits()
    {
        QFETCH(QString, account);
        QFETCH(QString, family);
        QFETCH(qint64, maxFiles);
        QFETCH(qint64, limit);
        // The local string hides the helper of the same name, hence the leading "::". For "none"
        // m_me stays empty, as init() left it. The other families get 1, so reading the wrong
        // field of the batch would show at once.
        if (account == QLatin1String("nobatch"))
            m_me = ::account(std::nullopt);
        else if (account == QLatin1String("batch"))
            m_me = ::account(BatchLimits { .image = 700, .pdf = 1, .audio = 1, .video = 1, .other = 1 });
        QCOMPARE(m_runner->perRunLimit(makeTool(QStringLiteral("t"), family, maxFiles)), limit);
    }

    void inputsAndWaiting()
    {
        // The numbers follow one queue. Of 40 files, f0 to f19 become inputs and f20 to f39 wait.
        // After f0 is removed, a refill moves f20 to the end of the inputs, and f21 to f39 remain
        // for the next batch.
        const Tool tool = makeTool(QStringLiteral("compress-image"), QStringLiteral("image"), 20);
        QSignalSpy inputs(m_runner.get(), &Runner::inputsChanged);
        QSignalSpy waiting(m_runner.get(), &Runner::waitingChanged);
        QList<QUrl> forty = files(40);
        forty.append(forty.at(3)); // the same file twice is taken once
        m_runner->addInputs(forty, tool);
        QCOMPARE(m_runner->inputs().value(tool.slug), files(20));
        QCOMPARE(m_runner->waiting().value(tool.slug), files(40).mid(20));
        // One call with many files gives one signal for each list, not one per file, even though a
        // duplicate was among them.
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(m_runner->limitNotice(tool), std::optional<QString>(batchNotice(tool, 20, 20)));

        // Adding a waiting file again changes nothing.
        m_runner->addInputs({ files(40).at(30) }, tool);
        // f30 is in the waiting list at this point, so duplicates are looked for there as well as
        // among the inputs.
        QCOMPARE(m_runner->waiting().value(tool.slug).size(), 20);
        QCOMPARE(inputs.size(), 1);

        // Removing makes one place free, and refill() fills just that place from the front of the
        // waiting list.
        m_runner->remove(files(40).at(0), tool.slug);
        m_runner->refill(tool);
        QCOMPARE(m_runner->inputs().value(tool.slug).constLast(), files(40).at(20));
        QCOMPARE(m_runner->inputs().value(tool.slug).size(), 20);

        // The next batch replaces the current inputs and does not add to them. The 19 files left
        // fit under the limit of 20, so nothing waits and the notice disappears.
        m_runner->takeNextBatch(tool);
        QCOMPARE(m_runner->inputs().value(tool.slug), files(40).mid(21, 19));
        QVERIFY(m_runner->waiting().value(tool.slug).isEmpty());
        QCOMPARE(m_runner->limitNotice(tool), std::nullopt);
        // With nothing waiting, the inputs are emptied, but the slug stays as a key with an empty
        // list.
        m_runner->takeNextBatch(tool);
        QVERIFY(m_runner->inputs().value(tool.slug).isEmpty());
        QVERIFY(m_runner->inputs().contains(tool.slug));
    }

    void takeNextBatchSplits()
    {
        // Signed-out video allows 3 files at a time, so 10 files give 3 inputs and 7 waiting. The
        // next batch is f3 to f5, and f6 to f9 keep waiting in order.
        const Tool tool = makeTool(QStringLiteral("v"), QStringLiteral("video"), 20);
        m_runner->addInputs(files(10), tool);
        QCOMPARE(m_runner->waiting().value(tool.slug).size(), 7);
        m_runner->takeNextBatch(tool);
        QCOMPARE(m_runner->inputs().value(tool.slug), files(10).mid(3, 3));
        QCOMPARE(m_runner->waiting().value(tool.slug), files(10).mid(6));
    }

    void stateChanges()
    {
        const QUuid id = addJob();
        QCOMPARE(m_runner->jobs().constFirst().state, Runner::State::uploading(0));
        // The spy is attached after the job was added, so it counts the three changes below.
        // Nothing here returns to the event loop, so the run's own network answer cannot add a
        // fourth.
        QSignalSpy changed(m_runner.get(), &QAbstractItemModel::dataChanged);
        m_runner->markWorking(id);
        m_runner->setProgress(id, Runner::State::working(0.25));
        QCOMPARE(m_runner->job(id)->state, Runner::State::working(0.25));
        // Sending a job on to the server starts its progress again: the 0.25 reached locally is
        // dropped for an upload at 0.
        m_runner->markOnServer(id);
        QCOMPARE(m_runner->job(id)->state, Runner::State::uploading(0));
        QVERIFY(m_runner->job(id)->onServer);
        QCOMPARE(changed.size(), 3);
        QCOMPARE(m_runner->data(m_runner->index(0), Runner::StateRole).toString(), QStringLiteral("uploading"));

        // Unknown ids change nothing.
        m_runner->markWorking(QUuid::createUuid());
        QCOMPARE(changed.size(), 3);
    }

    // Upload reports count only while the run uploads: one that comes while the run is
    // elsewhere (here on this machine, though the job was set back to uploading) is stale.
    void uploadReportOutsideTheUploadIsDropped()
    {
        // The fake lists the slug that addJob() uses, so the job runs here rather than on the
        // service. It takes an hour, which keeps the run alive until quit() cancels it.
        FakeNative native;
        native.listed = { QStringLiteral("x") };
        native.takes = std::chrono::hours(1);
        native.stopsOnCancel = true;
        m_runner->setNative(&native);
        const QUuid id = addJob();
        QCOMPARE(m_runner->job(id)->state, Runner::State::working(0));
        m_runner->markOnServer(id);
        m_runner->reportProgress(id, 0.5);
        // The event loop gets a moment, so a report delivered late would have changed the state
        // before the check.
        QTest::qWait(20);
        QCOMPARE(m_runner->job(id)->state, Runner::State::uploading(0));
        // The run ends before the engine it runs on goes.
        m_runner->quit();
        QCOMPARE(native.active, 0);
        // The fake is a local variable, while the runner lives until cleanup().
        m_runner->setNative(nullptr);
    }

    // Quitting stops every run still alive, also one whose job already shows an end,
    // and does not wait for runs that will not end on their own.
    void quitStopsEveryLiveRun()
    {
        FakeNative native;
        native.listed = { QStringLiteral("x") };
        native.takes = std::chrono::hours(1);
        native.stopsOnCancel = true;
        m_runner->setNative(&native);
        const QUuid running = addJob();
        const QUuid ended = addJob();
        // Both runs have to be under way in the fake first, or the count of 0 after quitting would
        // prove nothing.
        QTRY_COMPARE(native.active, 2);
        // This changes what the job shows and leaves its run going, which is the case quit() has
        // to notice.
        m_runner->update(ended, [](Runner::Job &job) { job.state = Runner::State::done({}); });
        QElapsedTimer waited;
        waited.start();
        // Runs that stop on cancel should let quit() return early, so the test asks for less than
        // 2 seconds although 5 are granted.
        m_runner->quit(std::chrono::seconds(5));
        QCOMPARE(native.active, 0);
        QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
        // The fake records ids in upper case without braces, so the QUuid is brought to that form
        // before the lookup.
        QVERIFY(native.cancelledIds.contains(running.toString(QUuid::WithoutBraces).toUpper()));
        QVERIFY(native.cancelledIds.contains(ended.toString(QUuid::WithoutBraces).toUpper()));
        QCOMPARE(m_runner->job(ended)->state, Runner::State::done({}));
        m_runner->setNative(nullptr);
    }

    void cancelIsFinal()
    {
        const QUuid id = addJob();
        // Cancelling ends the job at once as a failure with its own text and stores it among the
        // recent runs. The slug is looked for in the stored JSON.
        m_runner->cancel(id);
        const Runner::State cancelled = Runner::State::failed(Texts::tr("Cancelled."));
        QCOMPARE(m_runner->job(id)->state, cancelled);
        const QByteArray saved = m_defaults->value(QStringLiteral("recentRuns")).toByteArray();
        QVERIFY(saved.contains("\"slug\":\"x\""));
        // These stand for reports that arrive late from a run still winding down. Progress,
        // completion, a move to the server, a direct update and an error all have to leave the
        // cancelled state alone.
        m_runner->setProgress(id, Runner::State::working(0.5));
        m_runner->markProgressDone(id);
        m_runner->markOnServer(id);
        m_runner->update(id, [](Runner::Job &job) { job.state = Runner::State::done({}); });
        m_runner->fail(id, APIError::offline());
        QCOMPARE(m_runner->job(id)->state, cancelled);
        QVERIFY(!m_runner->job(id)->onServer);
        // The estimate is not the run's: it may still arrive.
        m_runner->setEstimate(id, 1234);
        QCOMPARE(m_runner->job(id)->estimate, std::optional<qint64>(1234));
    }

    void cancelOfAFinishedJob()
    {
        const QUuid id = addJob();
        m_runner->update(id, [](Runner::Job &job) { job.state = Runner::State::done({}); });
        // Whatever finishing the job stored is removed first, so the missing key at the end shows
        // that cancel() wrote nothing.
        m_defaults->remove(QStringLiteral("recentRuns"));
        m_runner->cancel(id);
        QCOMPARE(m_runner->job(id)->state, Runner::State::done({}));
        QVERIFY(!m_runner->cancelled().contains(id));
        QVERIFY(!m_defaults->contains(QStringLiteral("recentRuns")));
    }

    void clearFinishedKeepsRunning()
    {
        const QUuid a = addJob(QStringLiteral("a"));
        const QUuid b = addJob(QStringLiteral("b"));
        const QUuid c = addJob(QStringLiteral("c"));
        // By now b has failed and a is about to be cancelled, while c is still uploading. Clearing
        // takes both ended jobs, and the stored list becomes an empty JSON array, since c has no
        // end to record.
        m_runner->update(b, [](Runner::Job &job) { job.state = Runner::State::failed(QString()); });
        m_runner->cancel(a);
        m_runner->clearFinished();
        QCOMPARE(m_runner->jobs().size(), 1);
        QCOMPARE(m_runner->jobs().constFirst().id, c);
        QCOMPARE(m_runner->jobsForTool(QStringLiteral("c")).size(), 1);
        QCOMPARE(m_defaults->value(QStringLiteral("recentRuns")).toByteArray(), QByteArray("[]"));
    }

    // Where the views say a job runs, from its tool and where it was sent.
    void runsOnServer_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("editor");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("withTargets");
        QTest::addColumn<bool>("onServer");

        // A job already sent counts as on the server whatever its tool. Otherwise an editor job,
        // or a slug listed by the engine or the native code, runs here, and anything else runs on
        // the server.
        QTest::newRow("server tool") << "server-tool" << false << false << true << true;
        QTest::newRow("engine's tool") << "engine-tool" << false << false << true << false;
        QTest::newRow("native tool") << "native-tool" << false << false << true << false;
        QTest::newRow("tool both run") << "both-tool" << false << false << true << false;
        QTest::newRow("editor") << "server-tool" << true << false << true << false;
        QTest::newRow("engine's tool sent on to the server") << "engine-tool" << false << true << true << true;
        QTest::newRow("editor sent to the server") << "server-tool" << true << true << true << true;
        // Without an engine or native code nobody claims the slug, so the same tool that ran here
        // above now counts as a server job.
        QTest::newRow("no engine nor native code yet") << "engine-tool" << false << false << false << true;
    }

    void runsOnServer()
    {
        QFETCH(QString, slug);
        QFETCH(bool, editor);
        QFETCH(bool, sent);
        QFETCH(bool, withTargets);
        QFETCH(bool, onServer);

        FakeEngine engine;
        engine.listed = { QStringLiteral("engine-tool"), QStringLiteral("both-tool") };
        FakeNative native;
        native.listed = { QStringLiteral("native-tool"), QStringLiteral("both-tool") };
        if (withTargets) {
            m_runner->setEngine(&engine);
            m_runner->setNative(&native);
        }
        // The job is built by hand and never enters the list, because the answer depends on the
        // job passed in and on the targets set on the runner.
        Runner::Job job;
        job.tool = makeTool(slug, QStringLiteral("image"), 5);
        job.tool.editor = editor;
        job.onServer = sent;
        QCOMPARE(m_runner->runsOnServer(job), onServer);
        m_runner->setEngine(nullptr);
        m_runner->setNative(nullptr);
    }

    void onStartAndTitle()
    {
        QStringList started;
        // The callback receives the tool of the started job, and the list must hold it exactly
        // once. The title given to start() is then checked both on the job and through the model
        // role.
        m_runner->onStart = [&started](const Tool &tool) {
            started.append(tool.slug);
        };
        m_runner->start(makeTool(QStringLiteral("s"), QStringLiteral("image"), 5), {}, {}, std::nullopt,
                        QStringLiteral("My run"));
        QCOMPARE(started, QStringList { QStringLiteral("s") });
        QCOMPARE(m_runner->jobs().constFirst().title, std::optional<QString>(QStringLiteral("My run")));
        QCOMPARE(m_runner->data(m_runner->index(0), Runner::TitleRole).toString(), QStringLiteral("My run"));
    }
};

LUMARO_TEST_MAIN(RunnerTest)
#include "runnertest.moc"
