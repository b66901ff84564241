/*
 * Follows a job through Runner from start to saved files, with the answers of the local service
 * scripted and the engine and native targets replaced by fakes. A test scripts the answers or the
 * fakes' outcomes first, then starts a run and lets the event loop turn until the state is
 * finished, and last compares the state, the files on disk and the requests the service logged.
 * The order matters, since a run may use the scripted values as soon as the loop turns. The
 * runner's waits go through a sleeper that records each delay and returns at once, so polling
 * takes no real time.
 */
#include "awaitcoro.h"
#include "devservice.h"
#include "fakes.h"
#include "runner.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"
#include "texts.h"
#include "uuidtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/stat.h>

using Answer = DevService::Answer;
using namespace std::chrono_literals;

namespace {
const QString token = QStringLiteral("tok-runner");

// Takes any kind of file and also none, so that tests about states alone can start a run with an
// empty list of inputs. The mode is what the routing tests vary.
Tool makeTool(const QString &slug, const QString &mode)
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.nameFr = slug;
    tool.family = QStringLiteral("image");
    tool.mode = mode;
    tool.accept = { QStringLiteral("*") };
    tool.minFiles = 0;
    tool.maxFiles = 20;
    return tool;
}

// A job as the service reports it. Progress is on a scale of 0 to 100, so 40 shows up in the
// runner as 0.4. The id is fixed, which is why polls are scripted under /api/app/jobs/srv-1.
QJsonObject view(const QString &status, std::optional<double> progress = std::nullopt, const QJsonArray &files = {},
                 const QString &error = {})
{
    QJsonObject object { { QStringLiteral("id"), QStringLiteral("srv-1") },
                         { QStringLiteral("tool"), QStringLiteral("t") },
                         { QStringLiteral("status"), status },
                         { QStringLiteral("files"), files } };
    // Progress and error are left out when not given, so that the runner also meets answers
    // without these fields.
    if (progress)
        object.insert(QStringLiteral("progress"), *progress);
    if (!error.isEmpty())
        object.insert(QStringLiteral("error"), error);
    return object;
}

// The default size fits the three-byte bodies "one" and "two". Callers with another body pass its
// length, such as 6 for "server".
QJsonObject resultFile(const QString &name, const QString &path, qint64 size = 3)
{
    return { { QStringLiteral("name"), name },
             { QStringLiteral("type"), QStringLiteral("application/octet-stream") },
             { QStringLiteral("size"), size },
             { QStringLiteral("path"), path } };
}

// Turns a state into short text that lists of states can be compared by. Outputs are given as a
// count only, so tests that care about the paths read them from the state itself.
QString describe(const Runner::State &state)
{
    switch (state.kind) {
    case Runner::State::Case::uploading:
        return QStringLiteral("uploading %1").arg(state.progress);
    case Runner::State::Case::working:
        return QStringLiteral("working %1").arg(state.progress);
    case Runner::State::Case::done:
        return QStringLiteral("done %1").arg(state.outputs.size());
    case Runner::State::Case::failed:
        return QStringLiteral("failed ") + state.message;
    }
    // Each case above returns. This line covers a value outside the enum and gives the function a
    // result on that path too.
    return {};
}
}

// A started run from routing to saved results: the server path against the stand-in,
// the local targets as fakes, fallbacks, cancels and failure handling.
class PipelineTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    // Initialised after m_temp and before m_fixture, in the order of declaration. The runner's
    // temporary files then land where leftovers() looks for them through QDir::temp().
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    ServiceFixture m_fixture;
    // Points into m_fixture once it has started, and isn't owned.
    DevService *m_service = nullptr;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<Runner> m_runner;
    RecordingAttention m_attention;
    // The runner holds the addresses of the two fakes, as it does that of m_attention. They are
    // therefore reset by assignment and never moved to another place.
    FakeEngine m_engine;
    FakeNative m_native;
    // The delays the runner asked for, in seconds and in order, though none of them is waited out.
    QList<double> m_delays;
    // One entry for each change signalled, so the same text can appear several times in a row.
    QStringList m_states;
    // Called at the moment the runner would begin to wait, which lets a test act exactly between
    // two polls.
    std::function<void()> m_onSleep;

    QUrl input(const QString &name, const QByteArray &bytes = "input bytes")
    {
        QFile file(m_folder->filePath(name));
        // A short write is fatal as well: several tests depend on the exact size or content of the
        // input.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write an input");
        return QUrl::fromLocalFile(file.fileName());
    }

    QUuid start(const Tool &tool, const QList<QUrl> &inputs, const std::optional<QString> &withToken)
    {
        m_runner->start(tool, inputs, {}, withToken);
        // The newest job stands first in the list, as twoJobsRunTogether checks. This helper
        // passes no options; a test that needs some calls the runner itself.
        return m_runner->jobs().constFirst().id;
    }

    // The service runs a job at once, and its one result reads "server".
    void scriptServerResult()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"),
                                Answer::json(200,
                                             view(QStringLiteral("done"), 100,
                                                  { resultFile(QStringLiteral("s.txt"), QStringLiteral("/r/1"), 6) })));
        m_service->scriptAnswer(QStringLiteral("/r/1"), Answer { 200, {}, "server", {}, {} });
    }

    // The job must exist, since the result of the lookup is used without a check.
    Runner::State stateOf(const QUuid &id) const { return m_runner->job(id)->state; }

    bool waitFinished(const QUuid &id)
    {
        return QTest::qWaitFor([&] { return stateOf(id).isFinished(); }, 15000);
    }

    QList<DevService::Request> requestsTo(const QString &prefix, const QByteArray &method) const
    {
        QList<DevService::Request> found;
        for (const auto &request : m_service->requests()) {
            // Matches by prefix, so "/api/app/jobs" also covers requests about a single job, and
            // the method has to tell them apart. With a slash at its end, the prefix leaves out
            // the upload itself.
            if (request.path.startsWith(prefix) && request.method == method)
                found.append(request);
        }
        return found;
    }

    QStringList leftovers() const
    {
        // Covers both files and folders with these names: the bodies written for uploads and the
        // places where results wait.
        return QDir::temp().entryList({ QStringLiteral("lm-upload-*"), QStringLiteral("lm-result-*") });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_service = &m_fixture.service();
        QVERIFY(m_service->addAccount(DevService::Account::sample(token, QStringLiteral("u1"), m_service->baseUrl())));
    }

    void init()
    {
        m_service->clearRequests();
        // An answer that one test scripted but never used would otherwise be given to the next
        // test's request for the same path.
        m_service->clearScriptedAnswers();
        m_folder = std::make_unique<QTemporaryDir>();
        // Built before the fakes are reset, which is fine because it takes only addresses and no
        // run has been started.
        m_runner = std::make_unique<Runner>(m_fixture.defaults(), &m_attention);
        m_engine = FakeEngine();
        m_native = FakeNative();
        m_runner->setEngine(&m_engine);
        m_runner->setNative(&m_native);
        m_delays.clear();
        m_states.clear();
        m_onSleep = nullptr;
        // Takes the place of real waiting. It notes the delay, lets the test's hook act, and
        // returns a task that finishes as soon as it is awaited.
        m_runner->setSleeper([this](std::chrono::nanoseconds delay) -> QCoro::Task<> {
            m_delays.append(double(delay.count()) / 1e9);
            if (m_onSleep)
                m_onSleep();
            // The inner coroutine captures nothing on purpose. The lambda object is gone once this
            // statement ends, so a coroutine that resumed later and used a capture would read
            // freed memory.
            return []() -> QCoro::Task<> {
                co_return;
            }();
        });
        // The signal carries the row that changed, so with several jobs the state noted is that of
        // the right one.
        connect(m_runner.get(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &index) {
            m_states.append(describe(m_runner->jobs().at(index.row()).state));
        });
        // Reset last, so that anything noted while the runner was set up would be dropped too.
        m_attention = RecordingAttention();
    }

    void cleanup()
    {
        // The runner has to go here and not with the test object: the fakes are declared after
        // m_runner and would be destroyed before it, while it still held their addresses.
        m_runner.reset();
        // Makes the absence of temporary files a condition of every test in this class, including
        // those that fail or cancel a run.
        QVERIFY2(leftovers().isEmpty(), qPrintable(leftovers().join(QLatin1Char(' '))));
    }

    void doneAtUpload()
    {
        // The answer to the upload already says "done", so the runner must go straight to the
        // downloads without a delay or a poll.
        m_service->scriptAnswer(
            QStringLiteral("/api/app/jobs"),
            Answer::json(200,
                         view(QStringLiteral("done"), 100,
                              { resultFile(QStringLiteral("report.pdf"), QStringLiteral("/r/1")),
                                resultFile(QStringLiteral("a/b:c.pdf"), QStringLiteral("/r/2")) })));
        m_service->scriptAnswer(QStringLiteral("/r/1"), Answer { 200, {}, "one", {}, {} });
        m_service->scriptAnswer(QStringLiteral("/r/2"), Answer { 200, {}, "two", {}, {} });
        const QUrl in = input(QStringLiteral("report.pdf"));
        const QUuid id = start(makeTool(QStringLiteral("pdf-thing"), QStringLiteral("server")), { in }, token);
        QVERIFY(waitFinished(id));
        const Runner::State state = stateOf(id);
        QCOMPARE(describe(state), QStringLiteral("done 2"));
        // The input is itself called report.pdf, so the result gets the next free name and the
        // original isn't overwritten. Its content is compared further down.
        QCOMPARE(state.outputs.at(0).toLocalFile(), m_folder->filePath(QStringLiteral("report 2.pdf")));
        // A name from the server can't choose a folder: the slash and the colon of "a/b:c.pdf"
        // become hyphens, and the file lands beside the input.
        QCOMPARE(state.outputs.at(1).toLocalFile(), m_folder->filePath(QStringLiteral("a-b-c.pdf")));
        QCOMPARE(m_runner->job(id)->serverId, std::optional<QString>(QStringLiteral("srv-1")));
        QVERIFY(m_delays.isEmpty());
        QVERIFY(requestsTo(QStringLiteral("/api/app/jobs/"), "GET").isEmpty());
        const auto downloads = requestsTo(QStringLiteral("/r/"), "GET");
        QCOMPARE(downloads.size(), 2);
        // The requests come in the order in which the answer listed the files, which is also the
        // order of the job's outputs.
        QCOMPARE(downloads.at(0).path, QStringLiteral("/r/1"));
        QCOMPARE(downloads.at(1).path, QStringLiteral("/r/2"));
        // Downloads carry the token just as the upload does.
        for (const auto &download : downloads)
            QCOMPARE(download.header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QFile original(in.toLocalFile());
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), QByteArray("input bytes"));
        // The fake isn't set to active here, so the end of the run asks for attention once.
        // pollsWithGrowingDelays sets it and expects no request.
        QCOMPARE(m_attention.requests, 1);
        QCOMPARE(m_attention.badges, QStringList { QStringLiteral("✓") });
    }

    void pollsWithGrowingDelays()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("queued"))));
        // Answers for one path are used up in the order they were scripted: six times "running",
        // then the "done" below, which makes seven polls.
        for (int i = 0; i < 6; ++i)
            m_service->scriptAnswer(QStringLiteral("/api/app/jobs/srv-1"),
                                    Answer::json(200, view(QStringLiteral("running"), 40)));
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs/srv-1"), Answer::json(200, view(QStringLiteral("done"))));
        m_attention.active = true;
        const QUuid id = start(makeTool(QStringLiteral("ocr"), QStringLiteral("ai")), {}, token);
        QVERIFY(waitFinished(id));
        // There is one delay before each of the seven polls. It starts at 0.7 and grows by half
        // each time: 1.05, 1.575, 2.3625. The next would be 3.54375, which is cut to the limit of
        // 3, and it stays there.
        QCOMPARE(m_delays, (QList<double> { 0.7, 1.05, 1.575, 2.3625, 3, 3, 3 }));
        const auto polls = requestsTo(QStringLiteral("/api/app/jobs/srv-1"), "GET");
        QCOMPARE(polls.size(), 7);
        QCOMPARE(polls.constFirst().header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        // The upload reports its own fractions first; then the server's progress.
        while (!m_states.isEmpty() && m_states.constFirst().startsWith(QLatin1String("uploading")))
            m_states.removeFirst();
        // Removes later repeats anywhere in the list, not just neighbours. What remains is the
        // order in which each state first appeared.
        m_states.removeDuplicates();
        // "queued" has no progress and shows as 0, while 40 of 100 shows as 0.4. The finished
        // server job shows as 1 while its results are fetched, and the run ends with no outputs
        // because the answer lists no files.
        QCOMPARE(m_states,
                 (QStringList { QStringLiteral("working 0"), QStringLiteral("working 0.4"), QStringLiteral("working 1"),
                                QStringLiteral("done 0") }));
        QCOMPARE(m_attention.requests, 0);
    }

    void failedStatus_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("timeout") << QStringLiteral("timeout")
                                 << Texts::tr("This took too long. Try a smaller file, or fewer files at once.");
        // view() leaves the error out when it is empty, so this row also covers a failed job whose
        // answer names no code.
        QTest::newRow("no code") << QString() << Texts::tr("Something went wrong. Try again.");
    }

    void failedStatus()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        // The capital in "Failed" is deliberate: the status has to be recognised whatever its
        // case.
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"),
                                Answer::json(200, view(QStringLiteral("Failed"), std::nullopt, {}, error)));
        const QUuid id = start(makeTool(QStringLiteral("x"), QStringLiteral("server")), {}, token);
        QVERIFY(waitFinished(id));
        QCOMPARE(stateOf(id), Runner::State::failed(message));
    }

    void pollFailures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("signedOutCalls");
        // Only an answer that ends the session calls onSignedOut, and it does so once. The row
        // after it fails the job without touching the sign-in.
        QTest::newRow("401") << Answer::error(401, QStringLiteral("signedOut"))
                             << APIError::signedOut().errorDescription() << 1;
        // The status is 200, so the failure comes from reading the body and not from the HTTP
        // code.
        QTest::newRow("not json") << Answer { 200, {}, "<html>", {}, {} }
                                  << Texts::tr("The service's answer couldn't be read.") << 0;
    }

    void pollFailures()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, message);
        QFETCH(int, signedOutCalls);
        int calls = 0;
        m_runner->onSignedOut = [&calls] {
            ++calls;
        };
        // The upload has to succeed first. Otherwise the failing answer would never be asked for,
        // since it is scripted for the poll.
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("running"))));
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs/srv-1"), answer);
        const QUuid id = start(makeTool(QStringLiteral("x"), QStringLiteral("server")), {}, token);
        QVERIFY(waitFinished(id));
        QCOMPARE(stateOf(id), Runner::State::failed(message));
        QCOMPARE(calls, signedOutCalls);
    }

    void compressResultNotSmaller()
    {
        // The result is smaller than the input, but only by 10 bytes in 1000. A saving of 1 %
        // isn't enough: the result is dropped and the input counts as kept.
        const QByteArray bytes(1000, 'a');
        m_service->scriptAnswer(
            QStringLiteral("/api/app/jobs"),
            Answer::json(200,
                         view(QStringLiteral("done"), 100,
                              { resultFile(QStringLiteral("p.jpg"), QStringLiteral("/r/1"), 990) })));
        m_service->scriptAnswer(QStringLiteral("/r/1"), Answer { 200, {}, QByteArray(990, 'b'), {}, {} });
        const QUuid id = start(makeTool(QStringLiteral("compress-image"), QStringLiteral("server")),
                               { input(QStringLiteral("p.jpg"), bytes) }, token);
        QVERIFY(waitFinished(id));
        // The run is done and not failed, with an empty list of outputs. The count of kept files
        // tells this apart from a run that made nothing.
        QCOMPARE(stateOf(id), Runner::State::done({}));
        QCOMPARE(m_runner->job(id)->kept, 1);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList { QStringLiteral("p.jpg") });
    }

    void cancelWhilePolling()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("running"))));
        const QUuid id = start(makeTool(QStringLiteral("x"), QStringLiteral("server")), {}, token);
        // Can be set after the start because the id is known only then, and the run reaches its
        // first wait only once the event loop turns. The cancel thus lands between the upload and
        // the first poll.
        m_onSleep = [this, id] {
            m_runner->cancel(id);
        };
        QVERIFY(QTest::qWaitFor([this] { return !m_delays.isEmpty(); }, 10000));
        // Leaves time for a poll that was sent in spite of the cancel to reach the service's log,
        // which the check below would then find.
        QTest::qWait(100);
        QCOMPARE(stateOf(id), Runner::State::failed(Texts::tr("Cancelled.")));
        QVERIFY(requestsTo(QStringLiteral("/api/app/jobs/"), "GET").isEmpty());
        QVERIFY(m_runner->cancelled().contains(id));
    }

    // A cancel stops the run's transfers at once: while its body is written, during the
    // upload (the stand-in never gets the whole body, so no server job is made) and
    // during a download.
    void cancelStopsTransfers_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("at once") << "start";
        QTest::newRow("during the upload") << "uploading";
        QTest::newRow("during the download") << "working 1";
    }

    void cancelStopsTransfers()
    {
        QFETCH(QString, when);
        // Large enough that the download can't be over before the cancel takes effect. Resizing an
        // empty file to this length writes no data, so making it is quick.
        constexpr qint64 big = 256 * 1024 * 1024;
        QTemporaryDir served;
        QFile result(served.filePath(QStringLiteral("result.bin")));
        QVERIFY(result.open(QIODevice::WriteOnly) && result.resize(big));
        result.close();
        m_service->scriptAnswer(
            QStringLiteral("/api/app/jobs"),
            Answer::json(200,
                         view(QStringLiteral("done"), 100,
                              { resultFile(QStringLiteral("r.bin"), QStringLiteral("/r/1"), big) })));
        // The body is served from the file named here, which spares the test from holding 256 MB
        // in memory.
        m_service->scriptAnswer(QStringLiteral("/r/1"), Answer { 200, {}, {}, result.fileName(), {} });
        QFile in(m_folder->filePath(QStringLiteral("big.bin")));
        // Within the stand-in's 100 MB, so that only the cancel can stop it.
        QVERIFY(in.open(QIODevice::WriteOnly)
                && in.resize(when == QLatin1String("working 1") ? 1024 : 96 * 1024 * 1024));
        in.close();
        // Declared before the handler, which captures it by reference, because the id exists only
        // after start has returned.
        QUuid id;
        if (when != QLatin1String("start")) {
            connect(m_runner.get(), &QAbstractItemModel::dataChanged, this, [this, &id, when](const QModelIndex &row) {
                const QString shown = describe(m_runner->jobs().at(row.row()).state);
                // "uploading 0" is skipped because it is also shown before any byte has gone out,
                // and the cancel is meant to hit a transfer under way. For the download the
                // trigger is "working 1", the state shown once the server's part is finished.
                if (row.row() == 0 && shown.startsWith(when) && shown != QLatin1String("uploading 0"))
                    m_runner->cancel(id);
            });
        }
        id = start(makeTool(QStringLiteral("x"), QStringLiteral("server")), { QUrl::fromLocalFile(in.fileName()) },
                   token);
        // Cancelled before the event loop has turned again, so the run has had no chance to send
        // anything.
        if (when == QLatin1String("start"))
            m_runner->cancel(id);
        QVERIFY(QTest::qWaitFor([&] { return stateOf(id).isFinished(); }, 20000));
        // Whatever was under way has ended within a moment, leaving nothing behind.
        QVERIFY2(QTest::qWaitFor([this] { return leftovers().isEmpty(); }, 2000),
                 qPrintable(leftovers().join(QLatin1Char(' '))));
        // A transfer that ended late could still try to change the state. The checks below come
        // after that chance has passed.
        QTest::qWait(300);
        QCOMPARE(stateOf(id), Runner::State::failed(Texts::tr("Cancelled.")));
        // The download case is left out because its small upload has to be complete before there
        // is anything to download.
        if (when != QLatin1String("working 1"))
            QVERIFY(requestsTo(QStringLiteral("/api/app/jobs"), "POST").isEmpty());
        QVERIFY(requestsTo(QStringLiteral("/r/"), "GET").isEmpty() || when == QLatin1String("working 1"));
        // No part of the result may lie beside the input, not even under another name.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList { QStringLiteral("big.bin") });
        QVERIFY(leftovers().isEmpty());
    }

    // A cancel that lands while results are being placed: never a "Cancelled." job
    // with results next to the input.
    void cancelDuringPlacement_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("engine") << false;
        QTest::newRow("server") << true;
    }

    void cancelDuringPlacement()
    {
        QFETCH(bool, onServer);
        const QString slug = QStringLiteral("split-pdf");
        QJsonArray files;
        // Twenty results make the placement long enough for the cancel to land in the middle. The
        // engine and the server get the same names and contents, so both rows can share their
        // checks.
        for (int i = 1; i <= 20; ++i) {
            const QString name = QStringLiteral("part %1.pdf").arg(i);
            m_engine.outcome.outputs.append({ name, "page" });
            files.append(resultFile(name, QStringLiteral("/r/%1").arg(i), 4));
            m_service->scriptAnswer(QStringLiteral("/r/%1").arg(i), Answer { 200, {}, "page", {}, {} });
        }
        // Only the engine row lists the tool. In the other row the engine doesn't know it, and the
        // run goes to the server.
        if (!onServer)
            m_engine.listed = { slug };
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"),
                                Answer::json(200, view(QStringLiteral("done"), 100, files)));
        const QUrl in = input(QStringLiteral("book.pdf"));
        // Made after the input is written, so that the input's own creation doesn't set off the
        // cancel. The first change it is meant to report is a placed result.
        QFileSystemWatcher watcher({ m_folder->path() });
        QUuid id;
        connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [this, &id] { m_runner->cancel(id); });
        id = start(makeTool(slug, QStringLiteral("server")), { in }, token);
        QVERIFY(waitFinished(id));
        QTest::qWait(200);
        // The cancel usually lands between two placed files; when the machine is slow to
        // report the first one, the run may have finished first. Either way the job and the
        // folder agree: cancelled with nothing placed, or done with every result.
        const Runner::State state = stateOf(id);
        const QStringList placed = QDir(m_folder->path()).entryList(QDir::Files);
        if (state.kind == Runner::State::Case::done) {
            QCOMPARE(state.outputs.size(), 20);
            // The 20 results and book.pdf itself.
            QCOMPARE(placed.size(), 21);
        } else {
            QCOMPARE(state, Runner::State::failed(Texts::tr("Cancelled.")));
            QCOMPARE(placed, QStringList { QStringLiteral("book.pdf") });
        }
        // The engine's own folder has to be gone in both outcomes, not only when the run was
        // cancelled.
        for (const QString &folder : std::as_const(m_engine.folders))
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    }

    // After the native code hands a video on to the server, the job shows the upload.
    void uploadProgressAfterNativeFallback()
    {
        const QString slug = QStringLiteral("compress-video");
        m_native.listed = { slug };
        m_native.outcome.failure = NativeFailure(QStringLiteral("videoCodec"));
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("done"))));
        QFile in(m_folder->filePath(QStringLiteral("clip.mov")));
        // With 8 MB to send, the upload is long enough to report a fraction between its start and
        // its end.
        QVERIFY(in.open(QIODevice::WriteOnly) && in.resize(8 * 1024 * 1024));
        in.close();
        const QUuid id = start(makeTool(slug, QStringLiteral("server")), { QUrl::fromLocalFile(in.fileName()) }, token);
        QVERIFY(QTest::qWaitFor([&] { return stateOf(id).isFinished(); }, 60000));
        QCOMPARE(describe(stateOf(id)), QStringLiteral("done 0"));
        const qsizetype native = m_states.indexOf(QStringLiteral("working 0.5"));
        // The search below begins at this index, so a missing entry, given as -1, has to stop the
        // test first.
        QVERIFY2(native >= 0, qPrintable(m_states.join(QLatin1String(", "))));
        // Looks only at states after the native attempt and skips "uploading 0". What it must find
        // is a real fraction of the upload that follows the fallback.
        const auto uploadShown = std::find_if(m_states.begin() + native, m_states.end(), [](const QString &state) {
            return state.startsWith(QLatin1String("uploading ")) && state != QLatin1String("uploading 0");
        });
        QVERIFY2(uploadShown != m_states.end(), qPrintable(m_states.join(QLatin1String(", "))));
    }

    // The plan's size is per file: a run whose files are each within it reaches the
    // service and ends done however much they weigh together, and a run with one file
    // over it is refused before anything is sent.
    void planLimitIsPerFile_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<bool>("refused");
        // Three files of about 0.75 MB: more than the plan and its upload's allowance
        // together, each within the plan.
        QTest::newRow("each under, together over") << QList<qint64> { 0, 0, 0 } << false;
        QTest::newRow("the last one over") << QList<qint64> { 0, 1024 * 1024 + 1 } << true;
    }

    void planLimitIsPerFile()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(bool, refused);
        const QString small = QStringLiteral("tok-small-plan");
        DevService::Account account
            = DevService::Account::sample(small, QStringLiteral("u-small"), m_service->baseUrl());
        // The limit of 1 MB is set on both sides: in the account that the service checks, and in
        // the Me that the runner reads before it sends anything.
        QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
        limits.insert(QStringLiteral("maxMb"), 1);
        account.me.insert(QStringLiteral("limits"), limits);
        QVERIFY(m_service->addAccount(account));
        Me me;
        me.limits.maxMb = 1;
        // The lambda holds its own copy of me, so it stays valid after this function's variables
        // are gone.
        m_runner->me = [me] {
            return std::optional<Me>(me);
        };

        QList<QUrl> inputs;
        qint64 total = 0;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QString path = m_folder->filePath(QStringLiteral("photo-%1.png").arg(i));
            // A size of 0 asks for a generated picture. Any other size makes a plain file of that
            // length, which is enough for a run that is refused by size alone.
            if (sizes.at(i) == 0) {
                // Noise does not compress: the picture weighs what its pixels do.
                QImage image(500, 500, QImage::Format_RGB32);
                // Seeded with the index, so the pictures differ from one another but are the same
                // in each run of the test.
                QRandomGenerator noise(quint32(i + 1));
                for (int y = 0; y < image.height(); ++y) {
                    // Format_RGB32 keeps each pixel in 32 bits, so a line can be written as whole
                    // numbers. The top byte is set to 0xff and the noise fills the 24 bits of
                    // colour: 500 x 500 x 3 makes 750,000 bytes of noise in each picture.
                    auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
                    for (int x = 0; x < image.width(); ++x)
                        line[x] = 0xff000000u | (noise.generate() & 0xffffffu);
                }
                QVERIFY(image.save(path, "PNG"));
            } else {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(sizes.at(i)));
            }
            total += QFileInfo(path).size();
            // Guards the premise of the row: a picture over 1 MB would be refused for itself and
            // would say nothing about the sum.
            if (!refused)
                QVERIFY(QFileInfo(path).size() <= 1024 * 1024);
            inputs.append(QUrl::fromLocalFile(path));
        }
        // Three pictures hold about 2,250,000 bytes of noise, more than the 2,097,152 asked for
        // here.
        if (!refused)
            QVERIFY2(total > 2 * 1024 * 1024, qPrintable(QString::number(total)));

        const QUuid id = start(makeTool(QStringLiteral("compress-image"), QStringLiteral("server")), inputs, small);
        QVERIFY(QTest::qWaitFor([&] { return stateOf(id).isFinished(); }, 60000));
        if (refused) {
            // One byte above 1 MB is enough, and in the last file, so that a check of only the
            // first would not do.
            QCOMPARE(stateOf(id), Runner::State::failed(APIError::tooBig(1).errorDescription()));
            QVERIFY(requestsTo(QStringLiteral("/api/app/jobs"), "POST").isEmpty());
            return;
        }
        QVERIFY2(stateOf(id).kind == Runner::State::Case::done, qPrintable(describe(stateOf(id))));
        // The three files travel together in a single job.
        QCOMPARE(requestsTo(QStringLiteral("/api/app/jobs"), "POST").size(), 1);
    }

    // An engine that never comes up holds a run only until it gives up; then the run
    // goes on, and no wait of it is left behind.
    void engineThatGivesUp()
    {
        m_engine.holdReady = true;
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("done"))));
        // A mode that is neither "server" nor "ai" makes the run wait for the engine before it
        // picks a target.
        const QUuid id = start(makeTool(QStringLiteral("local-tool"), QStringLiteral("")), {}, token);
        QTest::qWait(300);
        // One wait is open and nothing has been posted: the run is held back and hasn't quietly
        // gone on to the server.
        QCOMPARE(m_engine.waiting, 1);
        QCOMPARE(describe(stateOf(id)), QStringLiteral("uploading 0"));
        QVERIFY(requestsTo(QStringLiteral("/api/app/jobs"), "POST").isEmpty());
        m_engine.gaveUp = true;
        // The engine lists no tools here, so once the wait ends the run goes to the server and
        // takes the answer scripted above.
        QVERIFY(waitFinished(id));
        QCOMPARE(describe(stateOf(id)), QStringLiteral("done 0"));
        // The wait itself has to be over too. One that stayed behind would still be held by the
        // engine after the run is done.
        QCOMPARE(m_engine.waiting, 0);
    }

    // Quitting cancels the runs while they can still end: nothing is left in the
    // temporary folder.
    void cancelAllEndsEveryRun()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("running"))));
        // Can be set before the start because cancelAll needs no id. It runs when the job is about
        // to wait for its first poll, with the server job already made.
        m_onSleep = [this] {
            m_runner->cancelAll();
        };
        const QUuid polling = start(makeTool(QStringLiteral("x"), QStringLiteral("server")), {}, token);
        QVERIFY(waitFinished(polling));
        QCOMPARE(stateOf(polling), Runner::State::failed(Texts::tr("Cancelled.")));
    }

    void routing_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("nativeLists");
        QTest::addColumn<bool>("engineLists");
        QTest::addColumn<QString>("ranOn");
        // The rows fix the order of choice: native first, then the engine, then the server. The
        // mode doesn't decide the target by itself, since a "server" tool runs on the engine when
        // the engine lists it and a "local" tool goes to the server when nobody does.
        QTest::newRow("ai, native") << QStringLiteral("ai") << true << true << QStringLiteral("native");
        QTest::newRow("server, engine") << QStringLiteral("server") << false << true << QStringLiteral("engine");
        QTest::newRow("server, neither") << QStringLiteral("server") << false << false << QStringLiteral("server");
        QTest::newRow("local, engine") << QStringLiteral("") << false << true << QStringLiteral("engine");
        QTest::newRow("local, neither") << QStringLiteral("local") << false << false << QStringLiteral("server");
    }

    void routing()
    {
        QFETCH(QString, mode);
        QFETCH(bool, nativeLists);
        QFETCH(bool, engineLists);
        QFETCH(QString, ranOn);
        const QString slug = QStringLiteral("tool-x");
        if (nativeLists)
            m_native.listed = { slug };
        if (engineLists)
            m_engine.listed = { slug };
        // Server tools never wait for the engine; the rest wait until it is up.
        m_engine.readyAfter = mode == QLatin1String("server") || mode == QLatin1String("ai") ? 1h : 50ms;
        // Each target writes its own name as the content of its result, so reading the one output
        // tells which of them ran.
        m_native.outcome.outputs = { { QStringLiteral("n.txt"), "native" } };
        m_engine.outcome.outputs = { { QStringLiteral("e.txt"), "engine" } };
        scriptServerResult();
        const QUuid id = start(makeTool(slug, mode), { input(QStringLiteral("in.txt")) }, token);
        // For "server" and "ai" tools the engine is ready only after an hour, so a run that waited
        // for it would miss this limit of 15 seconds.
        QVERIFY(waitFinished(id));
        const Runner::State state = stateOf(id);
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(state.outputs.size(), 1);
        QFile result(state.outputs.constFirst().toLocalFile());
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(result.readAll()), ranOn);
        // The run's temporary folder is gone once its results are placed.
        for (const QString &folder : m_engine.folders + m_native.folders)
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        // The engine knows the run by the job's id in capitals and without braces, the form a
        // later cancel has to use as well.
        if (ranOn == QLatin1String("engine"))
            QCOMPARE(m_engine.runIds, QStringList { id.toString(QUuid::WithoutBraces).toUpper() });
    }

    // A result that cannot be placed fails the job, and the results placed before it
    // are taken back: a failed job lists none, so none may be left where it put them.
    // Results are placed in batches; the failure may come in any of them.
    void failedPlacementTakesBackTheOthers_data()
    {
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("missing");
        QTest::newRow("second of three") << 3 << 1;
        // Counted from 0, so 256 results come before the missing one. These have to be taken back
        // although their batch was already complete.
        QTest::newRow("first of a later batch") << 600 << 256;
        QTest::newRow("last of many") << 600 << 599;
    }

    void failedPlacementTakesBackTheOthers()
    {
        QFETCH(int, outputs);
        QFETCH(int, missing);
        const QString slug = QStringLiteral("tool-x");
        m_engine.listed = { slug };
        // That output never reaches the run's folder, so it cannot be moved.
        for (int i = 0; i < outputs; ++i)
            m_engine.outcome.outputs.append(
                { (i == missing ? QStringLiteral("missing/%1.txt") : QStringLiteral("%1.txt")).arg(i),
                  QByteArray::number(i) });
        const QUrl in = input(QStringLiteral("in.txt"));
        const QUuid id = start(makeTool(slug, QStringLiteral("local")), { in }, token);
        QVERIFY(waitFinished(id));
        QCOMPARE(stateOf(id).kind, Runner::State::Case::failed);
        // Hidden files are listed too, so that a result left under a temporary hidden name would
        // also be noticed.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("in.txt") });
        for (const QString &folder : std::as_const(m_engine.folders))
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
    }

    // Every result of a run of many is placed beside the input under its own name, and
    // the job lists them in the order the run made them.
    void manyResultsArePlacedInOrder()
    {
        const QString slug = QStringLiteral("tool-x");
        m_engine.listed = { slug };
        QStringList expected;
        // 7919 shares no factor with 1000, so the 700 names are all different: 0, 919, 838, 757
        // and so on. Had two been alike, the second would have been given another name and the
        // expected list would be wrong.
        for (int i = 0; i < 700; ++i) {
            // Names that sort otherwise than the run made them.
            const QString name = QStringLiteral("%1.txt").arg((i * 7919) % 1000);
            m_engine.outcome.outputs.append({ name, QByteArray::number(i) });
            expected.append(m_folder->filePath(name));
        }
        const QUrl in = input(QStringLiteral("in.txt"));
        const QUuid id = start(makeTool(slug, QStringLiteral("local")), { in }, token);
        QVERIFY(waitFinished(id));
        const Runner::State state = stateOf(id);
        QCOMPARE(state.kind, Runner::State::Case::done);
        QStringList placed;
        for (const QUrl &output : state.outputs)
            placed.append(output.toLocalFile());
        // Compares the whole list in order, so a job that listed its results sorted by name would
        // fail here.
        QCOMPARE(placed, expected);
        for (int i = 0; i < expected.size(); ++i) {
            QFile file(expected.at(i));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The content is the index of the result, which shows that each name got its own data
            // and not that of another result from the same batch.
            QCOMPARE(file.readAll(), QByteArray::number(i));
        }
        // One more than the results, for the input.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), expected.size() + 1);
    }

    // A run that goes again without the file that failed is a new attempt with an id of
    // its own, so nothing the page still does for the failed attempt reaches it, and a
    // cancel reaches the attempt under way.
    void retryIsANewAttempt_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("runs to its end") << false;
        QTest::newRow("cancelled while it runs again") << true;
    }

    void retryIsANewAttempt()
    {
        QFETCH(bool, cancelled);
        const QString slug = QStringLiteral("rotate-pdf");
        m_engine.listed = { slug };
        // Used for the first run only; later runs take m_engine.outcome. The 0 is the index of the
        // input that failed, here bad.pdf, which tells the runner what to leave out when it goes
        // again.
        m_engine.firstOutcomes = { FakeOutcome {
            {},
            InputFailure(APIError::tool(QStringLiteral("corrupt"), QStringLiteral("bad.pdf: damaged")), 0,
                         QStringLiteral("damaged")) } };
        m_engine.outcome.outputs = { { QStringLiteral("good-rotated.pdf"), "rotated" } };
        QUuid id;
        if (cancelled) {
            m_engine.onRun = [this, &id](const QString &) {
                // The hook is called for each run, and the list already has two ids when the
                // second one begins. The cancel therefore hits the retry and not the first
                // attempt.
                if (m_engine.runIds.size() == 2)
                    m_runner->cancel(id);
            };
        }
        id = start(makeTool(slug, QStringLiteral("local")),
                   { input(QStringLiteral("bad.pdf")), input(QStringLiteral("good.pdf")) }, token);
        QVERIFY(waitFinished(id));
        QCOMPARE(m_engine.runIds.size(), 2);
        // The first attempt uses the job's own id. The second has to bring a new one that is still
        // a valid UUID, as the next two checks require.
        QCOMPARE(m_engine.runIds.at(0), uuidText(id));
        QVERIFY(m_engine.runIds.at(1) != m_engine.runIds.at(0));
        QVERIFY(!QUuid::fromString(m_engine.runIds.at(1)).isNull());
        if (cancelled) {
            // Exactly one cancel, sent with the id of the second attempt, although the caller knew
            // only the id of the job.
            QCOMPARE(m_engine.cancelledIds, QStringList { m_engine.runIds.at(1) });
            QCOMPARE(stateOf(id), Runner::State::failed(Texts::tr("Cancelled.")));
        } else {
            QCOMPARE(describe(stateOf(id)), QStringLiteral("done 1"));
            QVERIFY(m_engine.cancelledIds.isEmpty());
        }
    }

    // A compress run of a damaged and a good file goes again with the good one alone,
    // which the engine then finds as small as it gets: the run is done with that file
    // left as it is and the damaged one failed, not failed for the one it kept.
    void fileKeptAfterAFailedOneIsDone()
    {
        const QString slug = QStringLiteral("compress-pdf");
        m_engine.listed = { slug };
        m_engine.firstOutcomes = { FakeOutcome {
            {},
            InputFailure(APIError::tool(QStringLiteral("corrupt"), QStringLiteral("bad.pdf: damaged")), 0,
                         QStringLiteral("damaged")) } };
        // The outcome of the second run, which has only good.pdf left. Alone, this code would fail
        // a job; here it has to count as a file kept.
        m_engine.outcome.failure = APIError::tool(QStringLiteral("alreadySmall"),
                                                  QStringLiteral("This file is already as small as it gets."));
        const QUrl good = input(QStringLiteral("good.pdf"));
        const QUuid id
            = start(makeTool(slug, QStringLiteral("local")), { input(QStringLiteral("bad.pdf")), good }, token);
        QVERIFY(waitFinished(id));
        QCOMPARE(describe(stateOf(id)), QStringLiteral("done 0"));
        const Runner::Job job = *m_runner->job(id);
        QCOMPARE(job.kept, 1);
        QCOMPARE(job.keptInputs, QList<QUrl> { good });
        // The damaged file stays on record with the short text of the InputFailure and not the
        // longer one with the file's name in front.
        QCOMPARE(job.failedInputs.size(), 1);
        QCOMPARE(job.failedInputs.constFirst().message, QStringLiteral("damaged"));
        QVERIFY(QFile::exists(good.toLocalFile()));
    }

    // The server's results wait in a folder of the run's own that only the user can
    // open, never in the shared temporary folder itself.
    void serverResultsWaitInTheRunsOwnFolder()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"),
                                Answer::json(200,
                                             view(QStringLiteral("done"), 100,
                                                  { resultFile(QStringLiteral("one.txt"), QStringLiteral("/r/1")),
                                                    resultFile(QStringLiteral("two.txt"), QStringLiteral("/r/2")) })));
        m_service->scriptAnswer(QStringLiteral("/r/1"), Answer { 200, {}, "one", {}, {} });
        // Receives the function that answers the held request. It stays empty until the service
        // gets the request for the second file, so it also signals that moment.
        std::function<void(Answer)> send;
        Answer held;
        held.later = [&send](std::function<void(Answer)> answer) {
            send = std::move(answer);
        };
        m_service->scriptAnswer(QStringLiteral("/r/2"), held);
        const QUuid id = start(makeTool(QStringLiteral("txt-thing"), QStringLiteral("server")),
                               { input(QStringLiteral("in.txt")) }, token);
        // If a check below fails and the function returns early, the held request is still
        // answered and the run can come to an end.
        const auto release = qScopeGuard([&send] {
            if (send)
                send(Answer { 200, {}, "two", {}, {} });
        });
        // The first result has arrived while the second is held back.
        QVERIFY(QTest::qWaitFor([&send] { return bool(send); }, 15000));
        // Hidden and system entries are included, so that a second item with this prefix can't
        // escape the count of one.
        const QFileInfoList waiting = QDir::temp().entryInfoList({ QStringLiteral("lm-result-*") },
                                                                 QDir::AllEntries | QDir::Hidden | QDir::System);
        QCOMPARE(waiting.size(), 1);
        QVERIFY2(waiting.constFirst().isDir() && !waiting.constFirst().isSymLink(),
                 qPrintable(waiting.constFirst().fileName()));
        // The word struct is needed because the function stat has the same name and hides the
        // type.
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(waiting.constFirst().absoluteFilePath()).constData(), &info), 0);
        // The mask also covers the set-id and sticky bits, so the mode must be exactly 0700: the
        // owner may do everything, others nothing.
        QCOMPARE(info.st_mode & 07777, mode_t(0700));
        const QFileInfoList results = QDir(waiting.constFirst().absoluteFilePath())
                                          .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // The first result, and the file the second one is written into.
        QCOMPARE(results.size(), 2);
        for (const QFileInfo &result : results) {
            QCOMPARE(::stat(QFile::encodeName(result.absoluteFilePath()).constData(), &info), 0);
            // For the files it is enough that group and others have no rights; the owner's bits
            // aren't checked.
            QCOMPARE(info.st_mode & 077, mode_t(0));
        }
        send(Answer { 200, {}, "two", {}, {} });
        // Cleared so that the guard above doesn't answer the same request a second time.
        send = nullptr;
        QVERIFY(waitFinished(id));
        QCOMPARE(describe(stateOf(id)), QStringLiteral("done 2"));
    }

    void fallbacks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("engineLists");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("outcome");
        // Begins with a space because it is added after the engine's own sentence.
        const QString signIn = QLatin1Char(' ') + Texts::tr("Sign in to run it on our server instead.");
        QTest::newRow("engine crashed, token") << "engine"
                                               << "crashed" << true << true << "server";
        // The server could take the job over, but the engine's crash leads there only with a
        // token. Without one the job fails with the engine's sentence and the hint to sign in.
        QTest::newRow("engine crashed, no token") << "engine"
                                                  << "crashed" << true << false << "failed: engine says" + signIn;
        QTest::newRow("engine generic, token") << "engine"
                                               << "generic" << true << true << "server";
        // A verdict about the file isn't retried elsewhere, even with a token, and no hint is
        // added.
        QTest::newRow("engine alreadySmall, token") << "engine"
                                                    << "alreadySmall" << true << true << "failed: engine says";
        // After a codec failure the engine comes before the server, if it lists the tool.
        QTest::newRow("native codec, engine lists") << "native"
                                                    << "videoCodec" << true << false << "engine";
        // This hand-over needs no token, unlike the one from the engine: the job is posted without
        // an Authorization header.
        QTest::newRow("native codec, no token") << "native"
                                                << "videoCodec" << false << false << "server";
        // Any retry would be possible here, with the engine listed and a token given, yet this
        // code fails the job. It has no sentence of its own, so the message names it.
        QTest::newRow("native noVideo") << "native"
                                        << "noVideo" << true << true
                                        << "failed: "
                + QStringLiteral("It didn't work (noVideo). Try again, or contact support.");
    }

    void fallbacks()
    {
        QFETCH(QString, from);
        QFETCH(QString, code);
        QFETCH(bool, engineLists);
        QFETCH(bool, signedIn);
        QFETCH(QString, outcome);
        SystemLocale::Override english({ QStringLiteral("en") }, std::nullopt);
        const QString slug = QStringLiteral("compress-video");
        if (from == QLatin1String("native")) {
            m_native.listed = { slug };
            // The native failure carries only a code and the runner has to find the sentence. The
            // engine's failure below brings its sentence along.
            m_native.outcome.failure = NativeFailure(code);
        } else {
            m_engine.outcome.failure = APIError::tool(code, QStringLiteral("engine says"));
        }
        if (engineLists)
            m_engine.listed = { slug };
        m_engine.outcome.outputs = { { QStringLiteral("e.txt"), "engine" } };
        scriptServerResult();
        const QUuid id = start(makeTool(slug, QStringLiteral("server")), { input(QStringLiteral("in.mov")) },
                               signedIn ? std::optional<QString>(token) : std::nullopt);
        QVERIFY(waitFinished(id));
        const Runner::State state = stateOf(id);
        if (outcome.startsWith(QLatin1String("failed: "))) {
            // Drops the eight characters of "failed: " and compares the rest as the whole message.
            QCOMPARE(state, Runner::State::failed(outcome.mid(8)));
            QVERIFY(requestsTo(QStringLiteral("/api/app/jobs"), "POST").isEmpty());
            return;
        }
        QCOMPARE(state.kind, Runner::State::Case::done);
        QFile result(state.outputs.constFirst().toLocalFile());
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(result.readAll()), outcome);
        // The flag marks only jobs that moved from the engine to the server. After a hand-over
        // from the native code it stays false, whoever finishes the job.
        QCOMPARE(m_runner->job(id)->onServer, from == QLatin1String("engine") && outcome == QLatin1String("server"));
        if (outcome == QLatin1String("server")) {
            const auto posts = requestsTo(QStringLiteral("/api/app/jobs"), "POST");
            QCOMPARE(posts.size(), 1);
            QCOMPARE(posts.constFirst().hasHeader("Authorization"), signedIn);
        }
        if (from == QLatin1String("engine") && outcome == QLatin1String("server"))
            QVERIFY(m_states.contains(QStringLiteral("uploading 0")));
    }

    // A value the tool's options do not allow fails a run on this computer before the
    // engine or the native code is given it; the service checks the runs sent to it.
    void optionsOutsideTheCatalogue_data()
    {
        QTest::addColumn<QString>("ranOn");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("outcome");
        // The message names the option by its label, "Which pages", and not by its key, "pages".
        const QString refused = QStringLiteral(
            "failed: \u201CWhich pages\u201D has a value this tool can't use. Change it and try again.");
        QTest::newRow("engine, a choice") << "engine"
                                          << "odd"
                                          << "engine";
        QTest::newRow("engine, not a choice") << "engine"
                                              << "unknown" << refused;
        QTest::newRow("native, not a choice") << "native"
                                              << "unknown" << refused;
        // The same value goes to the server unchecked, and the run is done with whatever the
        // server answers.
        QTest::newRow("server, not a choice") << "server"
                                              << "unknown"
                                              << "server";
    }
    void optionsOutsideTheCatalogue()
    {
        QFETCH(QString, ranOn);
        QFETCH(QString, value);
        QFETCH(QString, outcome);
        SystemLocale::Override english({ QStringLiteral("en") }, std::nullopt);
        Tool tool = makeTool(QStringLiteral("rotate-pdf"), QStringLiteral("server"));
        ToolOption pages;
        pages.key = QStringLiteral("pages");
        pages.type = QStringLiteral("select");
        pages.label = QStringLiteral("Which pages");
        pages.choices = QStringList { QStringLiteral("all"), QStringLiteral("odd"), QStringLiteral("even") };
        tool.options = { pages };
        // With neither target listing the tool, the third kind of row goes to the server.
        if (ranOn == QLatin1String("engine"))
            m_engine.listed = { tool.slug };
        if (ranOn == QLatin1String("native"))
            m_native.listed = { tool.slug };
        m_engine.outcome.outputs = { { QStringLiteral("e.txt"), "engine" } };
        m_native.outcome.outputs = { { QStringLiteral("n.txt"), "native" } };
        scriptServerResult();
        m_runner->start(tool, { input(QStringLiteral("in.pdf")) }, { { QStringLiteral("pages"), value } }, token);
        const QUuid id = m_runner->jobs().constFirst().id;
        QVERIFY(waitFinished(id));
        const Runner::State state = stateOf(id);
        if (outcome.startsWith(QLatin1String("failed: "))) {
            QCOMPARE(state, Runner::State::failed(outcome.mid(8)));
            // The refusal comes before either target is called. The job isn't passed to the server
            // instead, although the token would permit it.
            QVERIFY(m_engine.runIds.isEmpty());
            QCOMPARE(m_native.runs, 0);
            QVERIFY(requestsTo(QStringLiteral("/api/app/jobs"), "POST").isEmpty());
            return;
        }
        QCOMPARE(state.kind, Runner::State::Case::done);
        QFile result(state.outputs.constFirst().toLocalFile());
        QVERIFY(result.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(result.readAll()), outcome);
    }

    void engineCancel()
    {
        m_engine.listed = { QStringLiteral("merge-pdf") };
        m_engine.outcome.failure = RunCancelled();
        const QUuid id = start(makeTool(QStringLiteral("merge-pdf"), QStringLiteral("local")), {}, token);
        m_runner->cancel(id);
        // Checked before the event loop turns again: the cancel has to reach the engine within the
        // call itself.
        QCOMPARE(m_engine.cancelledIds, QStringList { id.toString(QUuid::WithoutBraces).toUpper() });
        QTest::qWait(100);
        QCOMPARE(stateOf(id), Runner::State::failed(Texts::tr("Cancelled.")));
    }

    void lateNativeOutcomeIsDropped()
    {
        m_native.listed = { QStringLiteral("mute-video") };
        m_native.outcome.outputs = { { QStringLiteral("m.mp4"), "video" } };
        const QUuid id = start(makeTool(QStringLiteral("mute-video"), QStringLiteral("server")),
                               { input(QStringLiteral("v.mp4")) }, token);
        // The fake doesn't heed the cancel and still delivers its result, so it is the runner that
        // has to drop it.
        m_runner->cancel(id);
        QVERIFY(QTest::qWaitFor(
            [this] {
                // A default path that doesn't exist stands in while no folder is noted yet. It
                // would pass the middle condition by itself, which is why the last one asks for a
                // real entry.
                return m_native.runs == 1
                    && !QFileInfo::exists(m_native.folders.value(0, QStringLiteral("/nonexistent-x")))
                    && !m_native.folders.isEmpty();
            },
            5000));
        QCOMPARE(stateOf(id), Runner::State::failed(Texts::tr("Cancelled.")));
        // The late video was made but must not appear beside the input.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList { QStringLiteral("v.mp4") });
    }

    // The app quits with runs under way: a run that ends afterwards must not reach back
    // into the runner that is gone.
    void runnerGoneBeforeANativeFailure()
    {
        m_native.listed = { QStringLiteral("mute-video") };
        // Keeps the run under way when the runner is destroyed right after the start.
        m_native.takes = 20ms;
        m_native.outcome.failure = NativeFailure(QStringLiteral("noVideo"));
        // A failure needs its sentence looked up, and this table belongs to the runner. The test
        // thus covers a lookup that happens after the runner is gone.
        m_runner->setServerMessages({ { QStringLiteral("other"), QStringLiteral("Other.") } });
        start(makeTool(QStringLiteral("mute-video"), QStringLiteral("server")), { input(QStringLiteral("v.mp4")) },
              token);
        m_runner.reset();
        // Whatever the allocator hands out next may lie where the runner was: scribbled
        // over, a run that still read the runner would fall over here, not by chance.
        std::vector<std::unique_ptr<char[]>> scribbled;
        // Blocks of the runner's own size are the likeliest to be given its old memory, and
        // sixteen of them raise the chance. They are kept in the vector so that the memory stays
        // overwritten until the test ends.
        for (int i = 0; i < 16; ++i) {
            scribbled.push_back(std::make_unique<char[]>(sizeof(Runner)));
            std::memset(scribbled.back().get(), 0xa5, sizeof(Runner));
        }
        QVERIFY(QTest::qWaitFor([this] { return m_native.runs == 1; }, 5000));
        // The run's end comes after the fake has counted it. Without this pause the test could
        // return before the code it is about has run.
        QTest::qWait(100);
    }

    void updateRequiredCallsBack()
    {
        int calls = 0;
        m_runner->onUpdateRequired = [&calls] {
            ++calls;
        };
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::error(426, QStringLiteral("updateRequired")));
        const QUuid id = start(makeTool(QStringLiteral("x"), QStringLiteral("server")), {}, token);
        QVERIFY(waitFinished(id));
        // One call for one refused upload, and the job itself also fails with the matching
        // sentence.
        QCOMPARE(calls, 1);
        QCOMPARE(stateOf(id), Runner::State::failed(APIError::updateRequired().errorDescription()));
    }

    void twoJobsRunTogether()
    {
        // Scripted twice because each answer serves one request and each job makes one upload.
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("done"))));
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, view(QStringLiteral("done"))));
        const QUuid first = start(makeTool(QStringLiteral("a"), QStringLiteral("server")), {}, token);
        const QUuid second = start(makeTool(QStringLiteral("b"), QStringLiteral("server")), {}, token);
        // The newest job comes first. The start helper relies on this when it takes the id of the
        // first job in the list.
        QCOMPARE(m_runner->jobs().at(0).id, second);
        QCOMPARE(m_runner->jobs().at(1).id, first);
        QVERIFY(waitFinished(first));
        QVERIFY(waitFinished(second));
    }
};

LUMARO_TEST_MAIN(PipelineTest)
#include "pipelinetest.moc"
