/*
 * Runs the engine against a small fixture page and checks what comes back: output files, kinds of
 * error, failure reports and what is left on disk. A test names a fixture tool by its slug and
 * passes it to runTool, which waits for the run's coroutine and folds its result or exception into
 * an Outcome; a test that has to go on while a run is under way starts it through collect and
 * polls a shared Outcome. DownloadWatch listens on the engine's web profile, records the downloads
 * and lets a test pause or stop them, so the engine has to be started first. Many tests share one
 * engine and its pool, while those that kill or replace pages make their own. The job id ties the
 * parts together, because it names both the run's folder and the run's downloads.
 */
#include "enginetestapp.h"

#include "apierror.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "config.h"
#include "engineio.h"
#include "enginepage.h"
#include "tasks.h"
#include "testconfig.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

using Values = QMap<QString, QString>;

namespace {

// The web engine removes a cancelled download's part file on a thread of its own; on a
// loaded machine that comes seconds after the run has ended.
constexpr int kTidyMs = 30000;

ToolOption option(const QString &key, const QString &type)
{
    ToolOption o;
    o.key = key;
    o.type = type;
    return o;
}

// The options decide how a run's values are typed on their way to the page: a value whose key has
// a "number" option arrives as a number, one without an option as text. A test that passes numbers
// to the fixture therefore has to list them here.
Tool fixtureTool(const QString &slug, const QList<ToolOption> &options = {})
{
    Tool tool;
    tool.slug = slug;
    tool.name = slug;
    tool.mode = u"local"_s;
    tool.options = options;
    return tool;
}

// A fresh id for each run keeps the tests apart on the shared engine. The id becomes part of the
// run's folder name, and a run whose folder already exists fails, as aRunFolderThatExistsIsNotUsed
// checks.
QString newJobId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// A file that cannot be opened reads as empty, just like a file of no bytes. A test that expects
// an empty output has to check separately that the file exists.
QByteArray readAll(const QUrl &url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// How one run ended. At most one of apiError, cancelled and fileError is set, one for each
// exception type caught; with none of them set the run succeeded, even if outputs is empty. Only
// collect sets done, since runTool returns after the end anyway.
struct Outcome {
    QList<QUrl> outputs;
    std::optional<APIError> apiError;
    bool cancelled = false;
    std::optional<QString> fileError;
    bool done = false;
};

// The downloads the engine's pages asked for, each with the state it last had.
struct SeenDownload {
    QString name;
    QUrl url;
    QWebEngineDownloadRequest::DownloadState state = QWebEngineDownloadRequest::DownloadRequested;
};

// Keeps a record of the matching downloads for as long as it lives. Its connections use the watch
// as their context object, so they end with it, also when a failed check leaves the test early; on
// the shared engine a watch therefore does not reach into the next test.
class DownloadWatch : public QObject {
public:
    // Watches the downloads named `name` (the name up to the output index when it ends
    // in "."). Connected after the engine's own handler, so it sees each request once
    // the engine has taken or refused it; `onRequest` may act on it then.
    DownloadWatch(Engine &engine, const QString &name, std::function<void(QWebEngineDownloadRequest *)> onRequest = {})
    {
        // The profile is made by the engine's start; a watch made earlier would see nothing.
        if (!engine.profile())
            qFatal("start the engine before watching its downloads");
        connect(engine.profile(), &QWebEngineProfile::downloadRequested, this,
                [this, name, onRequest](QWebEngineDownloadRequest *download) {
                    const QString seenName = download->suggestedFileName();
                    // A trailing dot makes the name a prefix: "ID." matches "ID.0" and "ID.0.2".
                    // Without the dot the whole name has to match, so "ID.0+3" picks out just that
                    // one bundle.
                    if (name.endsWith(u'.') ? !seenName.startsWith(name) : seenName != name)
                        return;
                    // The record is shared between the list and the lambda below. The lambda can
                    // go on writing to it while the list grows, and a test can still read the last
                    // state once the request object is gone.
                    auto seen = std::make_shared<SeenDownload>();
                    seen->name = download->suggestedFileName();
                    seen->url = download->url();
                    // The engine's handler has already run, so a refused download may have changed
                    // state before the connection below exists, and no signal would tell of that.
                    // Reading the state here catches it.
                    seen->state = download->state();
                    seen_.append(seen);
                    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
                            [seen](QWebEngineDownloadRequest::DownloadState state) { seen->state = state; });
                    // Called last, once the record is listed and its state connected, so that
                    // whatever the callback does to the download shows up in the record.
                    if (onRequest)
                        onRequest(download);
                });
    }
    QList<std::shared_ptr<SeenDownload>> seen_;
};

// The bytes the fixture's "stream" tool makes from `seed`.
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The + 1 keeps seed 0 from starting at zero, where the shifts and XORs below would give zero
    // for ever. Seed 0 starts at x = 1, which becomes 8193, stays 8193 and becomes 270369, so the
    // first byte is 270369 & 255 = 33. The page has to do the same 32-bit steps for the bytes to
    // match.
    auto x = quint32(quint64(seed) * 2654435761u + 1);
    for (auto &byte : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = char(x & 255);
    }
    return bytes;
}

QStringList folderEntries(const QString &folder)
{
    // Hidden and system entries count too, so a leftover part file under a dot name is not
    // overlooked. A folder that does not exist gives an empty list, the same as an empty folder.
    // The order by name lets tests compare whole lists.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// How a test stops a download of a run: the run cancelled while the download is held
// under way or once the engine has taken it whole, or the download failing as the web
// engine fails one.
enum class Stop { cancel, cancelWhenWhole, fail };

// Stops `download` of run `id` as `stop` says and sets `stopped` then. `holdMs`: how
// long the interface thread is held before cancelling a whole download, so that the
// work the engine started on it off that thread ends first.
void stopDownload(Engine *engine, const QString &id, QWebEngineDownloadRequest *download, Stop stop,
                  std::shared_ptr<bool> stopped, int holdMs = 0)
{
    // This case returns before the pause further down: the download has to run to its end, because
    // its completion is what triggers the cancel.
    if (stop == Stop::cancelWhenWhole) {
        // Connected after the engine's own handler: the engine has just taken it whole.
        QObject::connect(download, &QWebEngineDownloadRequest::stateChanged, engine,
                         [engine, id, stopped, holdMs](QWebEngineDownloadRequest::DownloadState state) {
                             if (state == QWebEngineDownloadRequest::DownloadCompleted) {
                                 // Sleeping here blocks the event loop, so whatever a worker
                                 // thread posts meanwhile is handled only after the cancel below.
                                 // With the default of 0 the cancel follows at once.
                                 QThread::msleep(holdMs);
                                 *stopped = true;
                                 engine->cancel(id);
                             }
                         });
        return;
    }
    // Held where it is, so that it is still under way when it is stopped.
    download->pause();
    // The stop waits for the event loop, so that it does not happen inside the signal that
    // announced the download. The request may be deleted in between, hence the QPointer; stopped
    // is set in either case, which tells the test that its stop was reached.
    QTimer::singleShot(0, engine, [engine, id, stop, stopped, download = QPointer(download)] {
        *stopped = true;
        if (stop == Stop::cancel)
            engine->cancel(id);
        else if (download)
            download->cancel();
    });
}

// Both parameters are taken by value, so the coroutine frame keeps the run and the outcome alive
// after the test has gone on. An exception of another type than the three below would leave the
// coroutine with done still false, and a test polling it would time out.
QCoro::Task<> collect(QCoro::Task<QList<QUrl>> run, std::shared_ptr<Outcome> outcome)
{
    try {
        outcome->outputs = co_await run;
    } catch (const APIError &error) {
        outcome->apiError = error;
    } catch (const EngineCancelled &) {
        outcome->cancelled = true;
    } catch (const EngineFileError &error) {
        outcome->fileError = error.errorDescription();
    }
    // Set last, so that a test that sees done can read the other fields in their final state.
    outcome->done = true;
}

}

// The fixture for the tests, with helpers in front of the slots. QtTest runs a slot once per row
// of its "_data" partner, and all rows share the members here, so what one run leaves in the
// shared engine is what the next one meets.
class EngineTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_inputs;
    // Filled by the engines that makeEngine sets up, the shared one and a test's own alike. It is
    // emptied before each test and row, so counts such as "one report" refer to the current row.
    QList<EngineFailureReport> m_reports;
    // Owned here, while UserDefaults::setShared gets a plain pointer to it. Declared before the
    // shared engine, it is also destroyed after it.
    std::unique_ptr<UserDefaults> m_defaults;
    // One running pool for many tests. A test that uses it has to let its runs end, since a slot
    // still busy would be lacking in the tests after it.
    std::unique_ptr<Engine> m_shared;
    QStringList m_runFolders;

    // Returns an engine that is set up but not started, so a test can still change its timings or
    // attach spies. The default of 4 processors gives a pool of two slots. The report callback
    // holds a pointer to this object, so the engine must not outlive it.
    std::unique_ptr<Engine> makeEngine(const QString &folder = QStringLiteral(ENGINE_FIXTURE_DIR), int processors = 4)
    {
        auto engine = std::make_unique<Engine>(folder);
        engine->setProcessorCount(processors);
        // The made-up messages show which text the engine looked up: "message for noVideo" proves
        // that it asked with noVideo, and "no code" that it asked with a null string.
        engine->setMessageFor(
            [](const QString &code) { return code.isNull() ? u"no code"_s : u"message for "_s + code; });
        engine->setReportFailure([this](const EngineFailureReport &report) { m_reports.append(report); });
        return engine;
    }

    // Writing the same name again replaces the earlier content. Trouble ends the program through
    // qFatal, because QVERIFY returns without a value and so cannot be used in a function that
    // returns one. The file is closed on return, so the engine reads it whole.
    QUrl makeInput(const QString &name, const QByteArray &content)
    {
        const QString path = m_inputs.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a test input");
        return QUrl::fromLocalFile(path);
    }

    // Runs a tool to its end while the event loop goes on, and turns the three expected exceptions
    // into fields, so that a test can check a failure like any other value. Several tests pass an
    // engine without calling start() on it, so the run itself has to bring the pool up.
    Outcome runTool(Engine &engine, const Tool &tool, const QList<QUrl> &inputs, const QMap<QString, QString> &values,
                    const QString &jobId = newJobId(), std::optional<QString> token = std::nullopt,
                    std::function<void(double)> progress = {})
    {
        Outcome outcome;
        // Noted before the run begins, so that cleanupTestCase removes the folder however the run
        // ends and even if a failed check skips the test's own removal.
        m_runFolders.append(outDir(jobId));
        try {
            outcome.outputs = TestCoro::await(
                engine.run(
                    tool, inputs, values, jobId, std::move(token), progress ? progress : [](double) {}),
                60000);
        } catch (const APIError &error) {
            outcome.apiError = error;
        } catch (const EngineCancelled &) {
            outcome.cancelled = true;
        } catch (const EngineFileError &error) {
            outcome.fileError = error.errorDescription();
        }
        return outcome;
    }

    // A copy of the fixture page that a test may change.
    QString copyFixture(const QString &name)
    {
        const QString folder = m_inputs.filePath(name);
        QDir().mkpath(folder);
        // Takes just the files directly in the fixture folder; subfolders are not copied.
        for (const QString &file : QDir(QStringLiteral(ENGINE_FIXTURE_DIR)).entryList(QDir::Files)) {
            // QFile::copy does not overwrite, so a copy from an earlier call with the same name
            // has to go first.
            QFile::remove(folder + u'/' + file);
            if (!QFile::copy(QStringLiteral(ENGINE_FIXTURE_DIR "/") + file, folder + u'/' + file))
                qFatal("cannot copy the fixture page");
            // A copy takes over the permissions of its source. If the fixture is checked out
            // read-only, a test could not append to or rewrite its copy without this.
            QFile::setPermissions(folder + u'/' + file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        return folder;
    }

    // Rebuilds the path that the engine gives a run's folder, so the two have to change together.
    // If they drift apart, the checks that a folder does not exist would pass without looking at
    // the right place.
    static QString outDir(const QString &jobId) { return QDir::tempPath() + u"/lm-out-"_s + jobId; }

private Q_SLOTS:
    void initTestCase()
    {
        // The configuration comes before the first engine, since a job carries the service's base
        // address to the page and thePageGetsTheJob compares the two.
        TestEnv::useConfig(AppConfig({}, QUrl(u"https://service.example"_s)));
        // The settings live in a file in the temporary folder, so the tests neither read nor
        // change those of the user who runs them.
        m_defaults = std::make_unique<UserDefaults>(m_inputs.filePath(u"defaults.json"_s));
        UserDefaults::setShared(m_defaults.get());
        // One engine for the table-driven tests, so that each row does not wait for
        // a new pool.
        m_shared = makeEngine();
    }

    void cleanupTestCase()
    {
        // The engine goes first, so that none of its work still uses the run folders that are
        // removed next.
        m_shared.reset();
        for (const QString &folder : std::as_const(m_runFolders))
            QDir(folder).removeRecursively();
    }

    void init() { m_reports.clear(); }

    void poolSize_data()
    {
        QTest::addColumn<int>("processors");
        QTest::addColumn<int>("count");
        // The rows sit on both sides of each step. They fit a quarter of the processors, rounded
        // down and held between 2 and 4: 4 gives 1, raised to 2; 11 gives 2; 12 gives 3; 15 still
        // 3; 16 gives 4; and 64 gives 16, lowered to 4.
        QTest::newRow("4") << 4 << 2;
        QTest::newRow("7") << 7 << 2;
        QTest::newRow("8") << 8 << 2;
        QTest::newRow("11") << 11 << 2;
        QTest::newRow("12") << 12 << 3;
        QTest::newRow("15") << 15 << 3;
        QTest::newRow("16") << 16 << 4;
        QTest::newRow("64") << 64 << 4;
    }
    void poolSize()
    {
        QFETCH(int, processors);
        QFETCH(int, count);
        QCOMPARE(Engine::poolSize(processors), count);
    }

    void startMakesThePoolOnce()
    {
        // Twelve processors give three slots, where the default of these tests gives two, so the
        // count checked below has to come from setProcessorCount.
        auto engine = makeEngine(QStringLiteral(ENGINE_FIXTURE_DIR), 12);
        engine->start();
        QCOMPARE(engine->pool().size(), 3);
        const auto first = engine->pool();
        engine->start();
        // Compares the slots themselves, not their number: a second start that built three new
        // ones would fail here.
        QCOMPARE(engine->pool(), first);
    }

    void withoutFolderNothingRuns()
    {
        auto engine = makeEngine(m_inputs.filePath(u"no-such-folder"_s));
        engine->start();
        QVERIFY(engine->pool().isEmpty());
        // The wait has to end although the engine does not become ready. Otherwise a run on an
        // engine without its folder would hang instead of failing with a message.
        TestCoro::await(engine->waitReady(), 1000);
        QVERIFY(!engine->ready());
        const Outcome outcome = runTool(*engine, fixtureTool(u"echo"_s), {}, {});
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->kind(), APIError::Kind::failed);
        QCOMPARE(outcome.apiError->message(), u"This tool can't run on this computer."_s);
    }

    void readyWithTheToolList()
    {
        auto engine = makeEngine();
        // Both spies are attached before the start, so that no early signal is missed.
        QSignalSpy readySpy(engine.get(), &Engine::readyChanged);
        QSignalSpy toolsSpy(engine.get(), &Engine::toolsChanged);
        engine->start();
        // The pages have had no event loop yet in which to load, so an engine that is ready at
        // this point would not have waited for them.
        QVERIFY(!engine->ready());
        TestCoro::await(engine->waitReady());
        QVERIFY(engine->ready());
        QCOMPARE(readySpy.count(), 1);
        QCOMPARE(toolsSpy.count(), 1);
        QVERIFY(engine->tools().contains(u"echo"_s));
        QVERIFY(engine->tools().contains(u"hang"_s));
        QVERIFY(!engine->tools().contains(u"merge-pdf"_s));
        QCOMPARE(engine->version(), u"fixture-1"_s);
        // Every slot comes up, not only the one that answered first.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(engine->pool().cbegin(), engine->pool().cend(),
                                             [](const auto &slot) { return slot->loaded && !slot->busy; }),
                                 20000);
        // Counted again now that the other slot has loaded too: a page that comes up later must
        // not announce the tool list a second time.
        QCOMPARE(toolsSpy.count(), 1);
    }

    void pageThatNeverAnswersStillMakesTheEngineReady()
    {
        QTemporaryDir silent;
        QFile page(silent.filePath(u"index.html"_s));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!DOCTYPE html><html><body>never ready</body></html>");
        // Closed before the engine starts, because the written text may sit in the buffer until
        // then.
        page.close();
        auto engine = makeEngine(silent.path());
        // Replaces the usual wait by 1.5 s. The clock below starts only after start(), so the test
        // asks for 1000 ms rather than the full 1500.
        engine->setReadyTimeout(1500);
        engine->start();
        QElapsedTimer timer;
        timer.start();
        TestCoro::await(engine->waitReady(), 10000);
        QVERIFY(engine->ready());
        QVERIFY(timer.elapsed() >= 1000);
        QVERIFY(engine->tools().isEmpty());
        // Ready with an empty tool list, the engine has to turn the run down with a message
        // instead of waiting on for a page that does not answer.
        const Outcome outcome = runTool(*engine, fixtureTool(u"echo"_s), {}, {});
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->message(), u"This tool can't run on this computer."_s);
    }

    void progress_data()
    {
        QTest::addColumn<Values>("values");
        QTest::addColumn<double>("expected");
        using V = QMap<QString, QString>;
        // The expected value is (file + frac) / files: (1 + 0.5) / 4 = 0.375. A count below 1 or
        // an absent one divides by 1, and a file that is no number counts as 0. Results above 1,
        // such as 1.5 and 2.5 below, are passed on without being cut to 1.
        QTest::newRow("file 1 of 4, half")
            << V { { u"file"_s, u"1"_s }, { u"files"_s, u"4"_s }, { u"frac"_s, u"0.5"_s } } << 0.375;
        QTest::newRow("files 0 divides by 1")
            << V { { u"file"_s, u"0"_s }, { u"files"_s, u"0"_s }, { u"frac"_s, u"0.25"_s } } << 0.25;
        QTest::newRow("negative files") << V { { u"file"_s, u"1"_s }, { u"files"_s, u"-3"_s }, { u"frac"_s, u"0.5"_s } }
                                        << 1.5;
        QTest::newRow("absent files") << V { { u"file"_s, u"2"_s }, { u"frac"_s, u"0.5"_s } } << 2.5;
        QTest::newRow("file not a number")
            << V { { u"file"_s, u"x"_s }, { u"files"_s, u"2"_s }, { u"frac"_s, u"1"_s } } << 0.5;
        QTest::newRow("nothing") << V {} << 0.0;
    }
    void progress()
    {
        QFETCH(Values, values);
        QFETCH(double, expected);
        auto &engine = m_shared;
        const Tool tool = fixtureTool(
            u"progress"_s,
            { option(u"file"_s, u"number"_s), option(u"files"_s, u"number"_s), option(u"frac"_s, u"number"_s) });
        QList<double> reported;
        const Outcome outcome = runTool(*engine, tool, {}, values, newJobId(), std::nullopt,
                                        [&reported](double fraction) { reported.append(fraction); });
        QVERIFY(!outcome.apiError && !outcome.cancelled);
        // Exactly one call: the engine adds no report of its own at the start or the end of a run.
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.first(), expected);
    }

    void echoReadsInputsAndWritesOutputs()
    {
        auto engine = makeEngine();
        // An odd size of 3145745 bytes leaves a remainder for any block size that is a power of
        // two, and random content shows up swapped or repeated blocks that a regular pattern could
        // hide.
        QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (auto &byte : big)
            byte = char(QRandomGenerator::global()->bounded(256));
        const QUrl first = makeInput(u"big.bin"_s, big);
        const QUrl second = makeInput(u"small.txt"_s, "hello");
        const QUrl empty = makeInput(u"empty.dat"_s, QByteArray());
        const QString id = newJobId();
        const Outcome outcome = runTool(*engine, fixtureTool(u"echo"_s), { first, second, empty }, {}, id);
        QVERIFY(!outcome.apiError && !outcome.cancelled && !outcome.fileError);
        QCOMPARE(outcome.outputs.size(), 3);
        QCOMPARE(outcome.outputs[0], QUrl::fromLocalFile(outDir(id) + u"/big.bin"_s));
        QCOMPARE(readAll(outcome.outputs[0]), big);
        QCOMPARE(readAll(outcome.outputs[1]), QByteArray("hello"));
        // Existence is asked for on its own, since QFileInfo gives size 0 for a file that does not
        // exist as well.
        QVERIFY(QFileInfo::exists(outcome.outputs[2].toLocalFile()));
        QCOMPARE(QFileInfo(outcome.outputs[2].toLocalFile()).size(), 0);
        // Nothing else is left in the run's folder: no parts, no numbered copies.
        QCOMPARE(folderEntries(outDir(id)), (QStringList { u"big.bin"_s, u"empty.dat"_s, u"small.txt"_s }));
        // The run's folder is this user's alone.
        QCOMPARE(QFileInfo(outDir(id)).permissions()
                     & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther | QFile::ExeGroup
                        | QFile::ExeOther),
                 QFile::Permissions());
        QVERIFY(QDir(outDir(id)).removeRecursively());
        // The job is gone from the handler once the run ended.
        QVERIFY(!engine->io()->outputsComplete(id, 0));
    }

    // The pages are never on screen, and the browser clamps the timers of a page it
    // sees as hidden to about one wake-up a second. Unthrottled, chained zero-delay
    // timers fire hundreds of times a second.
    void hiddenPagesRunTheirTimersAtFullSpeed()
    {
        auto &engine = m_shared;
        const Outcome outcome = runTool(*engine, fixtureTool(u"timers"_s, { option(u"ms"_s, u"number"_s) }), {},
                                        { { u"ms"_s, u"1000"_s } });
        QVERIFY(!outcome.apiError && !outcome.cancelled && !outcome.fileError);
        QCOMPARE(outcome.outputs.size(), 1);
        bool ok = false;
        const int fired = readAll(outcome.outputs[0]).toInt(&ok);
        // toInt gives 0 for text that is no number. This check tells such an output apart from a
        // page whose timers did not fire.
        QVERIFY(ok);
        QVERIFY2(fired >= 50, qPrintable(u"%1 timers fired in a second"_s.arg(fired)));
    }

    void aRangeOfAnInput()
    {
        auto engine = makeEngine();
        const QUrl input = makeInput(u"digits.txt"_s, "0123456789");
        // Both ends of the range belong to it, as in HTTP: "2-5" of "0123456789" is the four bytes
        // "2345".
        const Outcome outcome = runTool(*engine, fixtureTool(u"range"_s), { input }, { { u"range"_s, u"2-5"_s } });
        QVERIFY(outcome.outputs.size() == 1);
        QCOMPARE(readAll(outcome.outputs[0]), QByteArray("2345"));
        QDir(QFileInfo(outcome.outputs[0].toLocalFile()).path()).removeRecursively();
    }

    void inputsOutsideTheJobAreNotServed_data()
    {
        QTest::addColumn<QString>("index");
        QTest::newRow("past the end") << u"1"_s;
        QTest::newRow("negative") << u"-1"_s;
        QTest::newRow("a letter") << u"x"_s;
    }
    void inputsOutsideTheJobAreNotServed()
    {
        QFETCH(QString, index);
        auto &engine = m_shared;
        // With a single input the one valid index is 0, so the row with "1" tests the first index
        // past the end.
        const QUrl input = makeInput(u"one.txt"_s, "one");
        const QString id = newJobId();
        const Outcome outcome = runTool(*engine, fixtureTool(u"read"_s), { input }, { { u"index"_s, index } }, id);
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"readFailed"_s);
        // A failed run takes its folder with it, so nothing half done stays in the temporary
        // folder.
        QVERIFY(!QFileInfo::exists(outDir(id)));
    }

    // A kernel attribute file claims a whole page but holds a few bytes: it ends in
    // the middle of what its size promised, as a file cut short while it is read.
    // The page must see a failed read, not a short input that looks complete.
    void anInputThatEndsEarlyFailsItsRead()
    {
        const QString path = u"/sys/devices/system/cpu/online"_s;
        QFile probe(path);
        // Skips where the path does not exist as well, since open then fails first. The size is
        // asked before reading, so the comparison sets what the file claims against what it gives.
        if (!probe.open(QIODevice::ReadOnly) || probe.size() <= probe.readAll().size())
            QSKIP("no file here that ends before its size");
        probe.close();
        auto &engine = m_shared;
        const QString id = newJobId();
        const Outcome outcome
            = runTool(*engine, fixtureTool(u"read"_s), { QUrl::fromLocalFile(path) }, { { u"index"_s, u"0"_s } }, id);
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"readFailed"_s);
        QVERIFY(!QFileInfo::exists(outDir(id)));
    }

    void outputNames_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QStringList>("expected");
        // The names go to the page as the text of a JSON array, where null stands for an output
        // without a name. A slash becomes "-", which keeps the file in the run's folder, and an
        // unnamed output is called after its position counted from 1, so the second is "result-2".
        QTest::newRow("slash and unnamed") << u"[\"a/b.pdf\", null]"_s << QStringList { u"a-b.pdf"_s, u"result-2"_s };
        QTest::newRow("same name twice") << u"[\"same.txt\", \"same.txt\", \"same.txt\"]"_s
                                         << QStringList { u"same.txt"_s, u"same 2.txt"_s, u"same 3.txt"_s };
        // A name that is empty or means a folder counts as no name at all, and the position is
        // used instead.
        QTest::newRow("dots and empty") << u"[\"\", \".\", \"..\"]"_s
                                        << QStringList { u"result-1"_s, u"result-2"_s, u"result-3"_s };
        // Three rules at once: the backslash becomes "-", the two control characters are dropped,
        // and the leading dot gets a "_" in front. So "..", backslash, "up", U+0001, line feed,
        // ".txt" ends as "_..-up.txt".
        QTest::newRow("backslash and control characters")
            << u"[\"..\\\\up\\u0001\\n.txt\"]"_s << QStringList { u"_..-up.txt"_s };
        // Names that would read as something else, or hide the file.
        QTest::newRow("NUL inside") << u"[\"nul\\u0000byte.txt\"]"_s << QStringList { u"nulbyte.txt"_s };
        // U+202E turns the direction of the text after it, so this name would be shown as
        // "invoicehs.pdf" while being a shell script. With the character dropped, the real
        // extension shows.
        QTest::newRow("right-to-left override")
            << u"[\"invoice\\u202efdp.sh\"]"_s << QStringList { u"invoicefdp.sh"_s };
        // The "_" keeps the file visible in a folder listing; the name itself stays whole.
        QTest::newRow("dot file") << u"[\".bash_profile\"]"_s << QStringList { u"_.bash_profile"_s };
        // 200 combining marks on one letter: longer than the room, cut among its marks.
        QTest::newRow("one character longer than the folder takes")
            << u"[\"a%1.sh\"]"_s.arg(QString(200, QChar(0x0301)))
            << QStringList { u"a"_s + QString(121, QChar(0x0301)) + u".sh"_s };
        // The number for the second file has to be put in without treating the name as a format:
        // with QString::arg, the "%1" in the name would itself be replaced.
        QTest::newRow("a name holding a placeholder twice")
            << u"[\"scan %1.txt\", \"scan %1.txt\"]"_s << QStringList { u"scan %1.txt"_s, u"scan %1 2.txt"_s };
        // Outputs are named in order, and those not yet named still lie in the folder under their
        // index. When output 0 asks for "1", output 1 still has that name, so output 0 becomes "1
        // 2" instead of taking the other's file.
        QTest::newRow("a number that is another output's") << u"[\"1\", \"x\"]"_s << QStringList { u"1 2"_s, u"x"_s };
        // The outputs still under their numbers are only those after it.
        QTest::newRow("the number of an output before it") << u"[\"x\", \"0\"]"_s << QStringList { u"x"_s, u"0"_s };
        // Output 1 asks for the name it already has. That is no clash, so no number is added.
        QTest::newRow("its own number") << u"[\"x\", \"1\"]"_s << QStringList { u"x"_s, u"1"_s };
        // Two outputs lie under "0" and "1", so "2" is free.
        QTest::newRow("a number past the last output") << u"[\"2\", \"x\"]"_s << QStringList { u"2"_s, u"x"_s };
        // The clash is one of file names, not of values: "01" and "+1" both read as the number 1
        // but are other names than "1".
        QTest::newRow("another output's number written otherwise")
            << u"[\"01\", \"+1\", \"x\"]"_s << QStringList { u"01"_s, u"+1"_s, u"x"_s };
        // The third output finds both "same.txt" and "same 2.txt" taken and moves on to 3, and the
        // fourth goes on from there to 4.
        QTest::newRow("a numbered name another output took")
            << u"[\"same.txt\", \"same 2.txt\", \"same.txt\", \"same.txt\"]"_s
            << QStringList { u"same.txt"_s, u"same 2.txt"_s, u"same 3.txt"_s, u"same 4.txt"_s };
        QTest::newRow("no outputs") << u"[]"_s << QStringList {};
        // Longer than a folder takes: cut to fit with its extension kept, not left as "0".
        QTest::newRow("a name too long for the folder")
            << u"[\"%1.pdf\", \"%1.pdf\"]"_s.arg(QString(300, u'n'))
            << QStringList { QString(243, u'n') + u".pdf"_s, QString(243, u'n') + u" 2.pdf"_s };
        // The limit counts bytes of UTF-8, not characters: 81 characters of three bytes make 243
        // bytes, as much as the 243 one-byte letters above. The letter with 121 marks of two bytes
        // comes to 1 + 242 = 243 too. The extension, and a number where one is needed, are added
        // after the cut.
        QTest::newRow("a long name of wide characters") << u"[\"%1.txt\"]"_s.arg(QString(120, QChar(0x6587)))
                                                        << QStringList { QString(81, QChar(0x6587)) + u".txt"_s };
        // More outputs at once than the web engine lets one frame download in a second.
        QStringList burst;
        for (int i = 1; i <= 25; ++i)
            burst.append(u"result-%1"_s.arg(i));
        // Twenty-four times "null, " and a last null make 25 unnamed outputs, which get the names
        // result-1 to result-25.
        QTest::newRow("many at once") << u"[%1null]"_s.arg(u"null, "_s.repeated(24)) << burst;
    }
    void outputNames()
    {
        QFETCH(QString, names);
        QFETCH(QStringList, expected);
        auto &engine = m_shared;
        const QString id = newJobId();
        const Outcome outcome = runTool(*engine, fixtureTool(u"named"_s), {}, { { u"names"_s, names } }, id);
        QVERIFY(!outcome.apiError && !outcome.fileError);
        QStringList got;
        for (const QUrl &url : outcome.outputs) {
            // The folder has to be exactly the run's own, so a name that led into a subfolder or
            // out of the folder would fail here.
            QCOMPARE(QFileInfo(url.toLocalFile()).path(), outDir(id));
            QVERIFY2(QFileInfo::exists(url.toLocalFile()), qPrintable(url.toLocalFile()));
            got.append(QFileInfo(url.toLocalFile()).fileName());
        }
        QCOMPARE(got, expected);
        // The page writes "output 0", "output 1" and so on, so the contents show that renaming did
        // not swap two outputs.
        for (int i = 0; i < outcome.outputs.size(); ++i)
            QCOMPARE(readAll(outcome.outputs[i]), u"output %1"_s.arg(i).toUtf8());
        QDir(outDir(id)).removeRecursively();
    }

    // Many outputs of one name are each named in a look or two, not by trying every
    // number before theirs: 20,000 of them would hold the interface for minutes.
    void manyOutputsOfOneName()
    {
        // freeOutputName is called without an engine. The lambda stands in for the folder and
        // counts how often it is asked, and next carries the following number for a name from one
        // call to the next, which is why the same map is passed each time.
        constexpr int count = 3000;
        QSet<QString> taken;
        QHash<QString, int> next;
        qint64 looks = 0;
        const auto occupied = [&](const QString &name) {
            ++looks;
            return taken.contains(name);
        };
        for (int i = 0; i < count; ++i)
            taken.insert(Engine::freeOutputName(u"same.txt"_s, next, occupied));
        QCOMPARE(taken.size(), count);
        QVERIFY(taken.contains(u"same.txt"_s));
        QVERIFY(taken.contains(u"same %1.txt"_s.arg(count)));
        // Three looks for each name are allowed, 9000 in all. Starting again from the first number
        // each time would need 1 + 2 + ... + 3000, about 4.5 million.
        QVERIFY2(looks <= 3 * count, qPrintable(QString::number(looks)));
    }

    void jobOptions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonValue>("expected");
        // A "range" or "number" value becomes a JSON number if its text is one and stays text if
        // not, and " 4" with its leading space stays text as well. A checkbox is true for exactly
        // "true", so "TRUE" gives false. Other types, and keys without an option, pass as text.
        QTest::newRow("range number") << u"range"_s << u"12.5"_s << QJsonValue(12.5);
        QTest::newRow("number") << u"number"_s << u"-3"_s << QJsonValue(-3);
        QTest::newRow("range text") << u"range"_s << u"abc"_s << QJsonValue(u"abc"_s);
        QTest::newRow("number with a space") << u"number"_s << u" 4"_s << QJsonValue(u" 4"_s);
        QTest::newRow("checkbox true") << u"checkbox"_s << u"true"_s << QJsonValue(true);
        QTest::newRow("checkbox TRUE") << u"checkbox"_s << u"TRUE"_s << QJsonValue(false);
        QTest::newRow("select") << u"select"_s << u"12"_s << QJsonValue(u"12"_s);
        // The null type tells the test below to leave the key out of the options altogether.
        QTest::newRow("not an option") << QString() << u"7"_s << QJsonValue(u"7"_s);
    }
    void jobOptions()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QJsonValue, expected);
        // An option that gets no value. The size check at the end shows that the job holds the
        // given values and not an entry for every option.
        QList<ToolOption> options { option(u"other"_s, u"number"_s) };
        if (!type.isNull()) {
            options.append(option(u"key"_s, type));
            // The first option with the key decides.
            options.append(option(u"key"_s, u"checkbox"_s));
        }
        const QJsonObject o = Engine::jobOptions({ { u"key"_s, text } }, options);
        QCOMPARE(o.value(u"key"_s), expected);
        QCOMPARE(o.size(), 1);
    }

    void thePageGetsTheJob_data()
    {
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("signed in") << std::optional<QString>(u"secret-token"_s) << QJsonValue(u"secret-token"_s);
        QTest::newRow("signed out") << std::optional<QString>() << QJsonValue(QJsonValue::Null);
    }
    void thePageGetsTheJob()
    {
        QFETCH(std::optional<QString>, token);
        QFETCH(QJsonValue, expected);
        auto &engine = m_shared;
        const Tool tool = fixtureTool(u"job"_s, { option(u"size"_s, u"range"_s), option(u"flag"_s, u"checkbox"_s) });
        const QList<QUrl> inputs { makeInput(u"a.pdf"_s, "x"), makeInput(u"noext"_s, "y") };
        // Each input's last change, to the millisecond, for a tool that dates what it
        // makes by its inputs (an archive's entries).
        const QList<QDateTime> changed { QDateTime(QDate(2019, 6, 15), QTime(10, 20, 30, 250), Qt::UTC),
                                         QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59), Qt::UTC) };
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            // Opened for reading and writing, because setFileTime needs an open file and opening
            // it for writing alone would empty it.
            QFile input(inputs[i].toLocalFile());
            QVERIFY(input.open(QIODevice::ReadWrite)
                    && input.setFileTime(changed[i], QFileDevice::FileModificationTime));
        }
        const Outcome outcome = runTool(
            *engine, tool, inputs, { { u"size"_s, u"12.5"_s }, { u"flag"_s, u"true"_s }, { u"preset"_s, u"fast"_s } },
            newJobId(), token);
        QCOMPARE(outcome.outputs.size(), 1);
        const QJsonObject seen = QJsonDocument::fromJson(readAll(outcome.outputs[0])).object();
        // The first two values have options and arrive typed, as 12.5 and true. "preset" has none
        // among the tool's options and still reaches the page, as text.
        QCOMPARE(seen[u"o"_s].toObject(),
                 (QJsonObject { { u"size"_s, 12.5 }, { u"flag"_s, true }, { u"preset"_s, u"fast"_s } }));
        // Times are milliseconds since 1970 in UTC: 10:20:30.250 on 15 June 2019 gives
        // 1560594030250, whose last three digits are the 250 ms. A file without an extension gets
        // the general type application/octet-stream.
        QCOMPARE(seen[u"files"_s].toArray(),
                 (QJsonArray { QJsonObject { { u"name"_s, u"a.pdf"_s },
                                             { u"type"_s, u"application/pdf"_s },
                                             { u"path"_s, inputs[0].toLocalFile() },
                                             { u"mtime"_s, 1560594030250.0 } },
                               QJsonObject { { u"name"_s, u"noext"_s },
                                             { u"type"_s, u"application/octet-stream"_s },
                                             { u"path"_s, inputs[1].toLocalFile() },
                                             { u"mtime"_s, 1583020799000.0 } } }));
        QCOMPARE(seen[u"auth"_s][u"base"_s].toString(), baseURL().toString());
        QCOMPARE(seen[u"auth"_s][u"token"_s].toVariant(), expected.toVariant());
        QDir(QFileInfo(outcome.outputs[0].toLocalFile()).path()).removeRecursively();
    }

    void rejections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asError");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("failureText");
        // "text" is what the page rejects with, "asError" whether it is wrapped in an Error,
        // "code" what the run's error has to carry and "failureText" the text that the message and
        // the report are made from. An empty code means that the run has to end as cancelled.
        QTest::newRow("a code as an Error") << u"noVideo"_s << true << u"noVideo"_s << u"noVideo"_s;
        // Spaces and slashes keep a text from being a code, so the error says "generic" while the
        // message is still looked up with the whole text.
        QTest::newRow("a path") << u"no /home/ann/a.pdf"_s << true << u"generic"_s << u"no /home/ann/a.pdf"_s;
        QTest::newRow("a code with spaces") << u" tooBig "_s << false << u"tooBig"_s << u"tooBig"_s;
        // "Error: " is taken out wherever it stands, not just at the start, so "TypeError: x is
        // null" turns into "Typex is null".
        QTest::newRow("a script error") << u"TypeError: x is null"_s << false << u"generic"_s << u"Typex is null"_s;
        // A code also has to have a suitable length: one letter is too short and 31 letters are
        // too long, although both consist of letters alone.
        QTest::newRow("one letter") << u"x"_s << false << u"generic"_s << u"x"_s;
        QTest::newRow("31 letters") << QString(31, u'a') << false << u"generic"_s << QString(31, u'a');
        // These three texts mean that the run was stopped, not that it failed, so they have to end
        // as a cancel and leave no report.
        QTest::newRow("cancelled") << u"cancelled"_s << false << QString() << QString();
        QTest::newRow("cancelled as an Error") << u"cancelled"_s << true << QString() << QString();
        QTest::newRow("navigation") << u"the page navigated away"_s << false << QString() << QString();
    }
    void rejections()
    {
        QFETCH(QString, text);
        QFETCH(bool, asError);
        QFETCH(QString, code);
        QFETCH(QString, failureText);
        auto &engine = m_shared;
        const Tool tool = fixtureTool(u"reject"_s, { option(u"error"_s, u"checkbox"_s) });
        const QList<QUrl> inputs { makeInput(u"in.mov"_s, "x") };
        const QString id = newJobId();
        const Outcome outcome = runTool(*engine, tool, inputs,
                                        { { u"text"_s, text }, { u"error"_s, asError ? u"true"_s : u"false"_s } }, id);
        // Checked before the branch, because a failed run and a cancelled one both have to remove
        // their folder.
        QVERIFY(!QFileInfo::exists(outDir(id)));
        if (code.isEmpty()) {
            QVERIFY(outcome.cancelled);
            QVERIFY(m_reports.isEmpty());
            return;
        }
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->kind(), APIError::Kind::tool);
        QCOMPARE(outcome.apiError->code(), code);
        // The message is the one for the whole text, not for "generic".
        QCOMPARE(outcome.apiError->message(), u"message for "_s + failureText);
        QCOMPARE(m_reports.size(), 1);
        QCOMPARE(m_reports[0].slug, std::optional<QString>(u"reject"_s));
        // What leaves the machine names no folder of the user's.
        QCOMPARE(m_reports[0].code, std::optional<QString>(Engine::reportText(failureText)));
        QCOMPARE(m_reports[0].message, Engine::reportText(failureText));
        QVERIFY(!m_reports[0].message.contains(u"/home"_s));
        QCOMPARE(m_reports[0].step, u"engine"_s);
        QCOMPARE(m_reports[0].inputs, inputs);
        // The slot is free again.
        QVERIFY(runTool(*engine, fixtureTool(u"named"_s), {}, { { u"names"_s, u"[]"_s } }).outputs.isEmpty());
    }

    // A failure about one input ("code@index") names that input to the user and
    // keeps it out of the report.
    void aFailureNamesItsInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // The number after "@" counts from 0, so "corrupt@1" belongs to the second input, whose
        // file name is put before the message.
        QTest::newRow("the second input") << u"corrupt@1"_s << u"corrupt"_s << u"b secret.pdf: message for corrupt"_s;
        QTest::newRow("the first input") << u"encrypted@0"_s << u"encrypted"_s << u"a.pdf: message for encrypted"_s;
        // With two inputs the indexes are 0 and 1. Index 2 fits none, so the text is not split
        // and, taken whole, is no code either.
        QTest::newRow("no such input") << u"corrupt@2"_s << u"generic"_s << u"message for corrupt@2"_s;
        QTest::newRow("not an index") << u"corrupt@x"_s << u"generic"_s << u"message for corrupt@x"_s;
    }
    void aFailureNamesItsInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, message);
        auto &engine = m_shared;
        const Tool tool = fixtureTool(u"reject"_s, { option(u"error"_s, u"checkbox"_s) });
        const QList<QUrl> inputs { makeInput(u"a.pdf"_s, "x"), makeInput(u"b secret.pdf"_s, "y") };
        const Outcome outcome = runTool(*engine, tool, inputs, { { u"text"_s, text }, { u"error"_s, u"true"_s } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), code);
        QCOMPARE(outcome.apiError->message(), message);
        QCOMPARE(m_reports.size(), 1);
        // The user's message names the file, but the report must not, as file names can be
        // private.
        QVERIFY(!m_reports[0].message.contains(u"secret"_s));
        QVERIFY(!m_reports[0].code->contains(u"secret"_s));
        if (code != u"generic"_s)
            QCOMPARE(m_reports[0].code, std::optional<QString>(code));
    }

    void reportText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << u"noVideo"_s << u"noVideo"_s;
        QTest::newRow("a path") << u"cannot read /home/ann/Private/tax 2024.pdf now"_s
                                << u"cannot read tax 2024.pdf now"_s;
        QTest::newRow("a home path") << u"at ~/Documents/a.pdf"_s << u"at a.pdf"_s;
        // The query goes, with everything after the question mark up to the next space, so a token
        // in it is not reported. The engine's own address stays whole, since it says nothing about
        // the user's folders.
        QTest::newRow("an address with a query")
            << u"failed lmengine://app/app.js?token=abc:12"_s << u"failed lmengine://app/app.js"_s;
        // A file address is cut like a path: the folders and the query go, the file's name and the
        // text after it stay.
        QTest::newRow("a file address") << u"file:///home/ann/x.pdf?q=1 gone"_s << u"x.pdf gone"_s;
        // A slash between two numbers starts no path, so the text is left alone.
        QTest::newRow("a fraction stays") << u"page 1/2 of 3"_s << u"page 1/2 of 3"_s;
    }
    void reportText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Engine::reportText(text), expected);
    }

    void resultsThatAreNotAListOfObjects_data()
    {
        QTest::addColumn<QString>("value");
        // A valid result is a list of objects. The rows cover what is no list at all and a list
        // whose item is no object.
        QTest::newRow("object") << u"{}"_s;
        QTest::newRow("number") << u"5"_s;
        QTest::newRow("list of numbers") << u"[1]"_s;
        QTest::newRow("null") << u"null"_s;
    }
    void resultsThatAreNotAListOfObjects()
    {
        QFETCH(QString, value);
        auto &engine = m_shared;
        const Outcome outcome = runTool(*engine, fixtureTool(u"value"_s), {}, { { u"value"_s, value } });
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->kind(), APIError::Kind::failed);
        // makeEngine's message function gives this text for a null code, so the engine has to ask
        // for a message without naming one.
        QCOMPARE(outcome.apiError->message(), u"no code"_s);
        QVERIFY(m_reports.isEmpty());
    }

    void anOutputSavedTwiceKeepsTheLaterOne()
    {
        auto &engine = m_shared;
        QByteArray big(5 * 1024 * 1024 + 3, Qt::Uninitialized);
        for (auto &byte : big)
            byte = char(QRandomGenerator::global()->bounded(256));
        const QString id = newJobId();
        const Outcome outcome
            = runTool(*engine, fixtureTool(u"replace"_s), { makeInput(u"replacement.bin"_s, big) }, {}, id);
        QVERIFY(!outcome.apiError && !outcome.fileError && !outcome.cancelled);
        QCOMPARE(outcome.outputs, QList<QUrl> { QUrl::fromLocalFile(outDir(id) + u"/replaced.bin"_s) });
        QCOMPARE(readAll(outcome.outputs[0]), big);
        // One file under its final name: the first save left neither a part nor a numbered copy
        // beside it.
        QCOMPARE(folderEntries(outDir(id)), QStringList { u"replaced.bin"_s });
        QDir(outDir(id)).removeRecursively();
    }

    // The run ended cancelled, or failed to write, and left nothing behind, neither in
    // its folder nor where downloads wait.
    void verifyLeftNothing(const Engine &engine, const Outcome &outcome, const QString &id, bool cancelled)
    {
        // QtTest calls only slots without parameters, so this helper is not run as a test although
        // it stands among them. A failed check in it returns from the helper alone, and the caller
        // has to ask whether the test has failed.
        if (cancelled) {
            QVERIFY(outcome.cancelled);
        } else {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->code(), u"writeFailed"_s);
        }
        QVERIFY(outcome.outputs.isEmpty());
        QVERIFY2(!QFileInfo::exists(outDir(id)), qPrintable(folderEntries(outDir(id)).join(u',')));
        QTRY_COMPARE_WITH_TIMEOUT(folderEntries(engine.io()->stagingPath()), QStringList(), kTidyMs);
    }

    // An output written as it streams comes in pieces, each answered before the next.
    // It arrives whole and in order, a second stream of the same output replaces the
    // first, and no piece is left where downloads wait.
    void aStreamedOutputArrivesWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("pieces");
        // "pieces" is the number of full pieces, size / piece rounded down: 300026 / 100003 is 3
        // with 17 bytes left for the end. 4 * 65536 divides evenly, so the end is empty, and 1000
        // bytes do not fill one piece of 4096, so the end carries everything.
        QTest::newRow("pieces and a rest") << 3 * 100003 + 17 << 100003 << 1 << 3;
        QTest::newRow("pieces and an empty end") << 4 * 65536 << 65536 << 1 << 4;
        QTest::newRow("too small for a piece") << 1000 << 4096 << 1 << 0;
        QTest::newRow("streamed twice") << 5 * 70001 + 3 << 70001 << 2 << 5;
    }
    void aStreamedOutputArrivesWhole()
    {
        QFETCH(int, size);
        QFETCH(int, piece);
        QFETCH(int, times);
        QFETCH(int, pieces);
        auto &engine = m_shared;
        // Started by hand, because the watch needs the profile that the start makes.
        engine->start();
        const QString id = newJobId();
        DownloadWatch watch(*engine, id + u"."_s);
        const Outcome outcome = runTool(*engine, fixtureTool(u"stream"_s), {},
                                        { { u"size"_s, QString::number(size) },
                                          { u"piece"_s, QString::number(piece) },
                                          { u"times"_s, QString::number(times) } },
                                        id);
        QVERIFY2(!outcome.apiError, outcome.apiError ? qPrintable(outcome.apiError->code()) : "");
        QVERIFY(!outcome.fileError && !outcome.cancelled);
        QCOMPARE(outcome.outputs, QList<QUrl> { QUrl::fromLocalFile(outDir(id) + u"/streamed.bin"_s) });
        const QByteArray got = readAll(outcome.outputs[0]);
        QCOMPARE(got.size(), size);
        // The page uses a new seed for each stream, counted from 0. After two streams the file has
        // to hold seed 1, the bytes of the second.
        QVERIFY(got == pattern(size, times - 1));
        QCOMPARE(folderEntries(outDir(id)), QStringList { u"streamed.bin"_s });
        // Each stream sends its pieces and then one download for the end, so five pieces streamed
        // twice make 2 * (5 + 1) = 12.
        QCOMPARE(watch.seen_.size(), times * (pieces + 1));
        // A piece is named after the job, the output and its own number, as in "ID.0.2". The end
        // that closes the output is plain "ID.0".
        for (int n = 0; n < pieces; ++n)
            QCOMPARE(watch.seen_[n]->name, id + u".0."_s + QString::number(n));
        QCOMPARE(watch.seen_[pieces]->name, id + u".0"_s);
        for (const auto &seen : std::as_const(watch.seen_))
            QCOMPARE(seen->state, QWebEngineDownloadRequest::DownloadCompleted);
        QTRY_COMPARE_WITH_TIMEOUT(folderEntries(engine->io()->stagingPath()), QStringList(), kTidyMs);
        QDir(outDir(id)).removeRecursively();
    }

    // A streamed output stopped part way: the run cancelled while a piece or the end
    // is under way, between two pieces or while the pieces are being joined, or a
    // piece or the end failing as the web engine fails a download. Nothing is left,
    // neither in the run's folder nor where downloads wait.
    void aStreamStoppedPartWayLeavesNothing_data()
    {
        QTest::addColumn<QString>("stopAt");
        QTest::addColumn<bool>("cancelRun");
        QTest::addColumn<bool>("whenWhole");
        // The tool sends 4 * 100003 + 5 bytes, so the downloads are ".0.0" to ".0.3" and then ".0"
        // for the end. "whenWhole" waits until the named one has completed: after a piece that
        // falls between two pieces, after the end it falls into the joining.
        QTest::newRow("cancel during a later piece") << u".0.2"_s << true << false;
        QTest::newRow("cancel between pieces") << u".0.1"_s << true << true;
        QTest::newRow("cancel during the end") << u".0"_s << true << false;
        QTest::newRow("cancel while joining") << u".0"_s << true << true;
        QTest::newRow("the first piece fails") << u".0.0"_s << false << false;
        QTest::newRow("a later piece fails") << u".0.2"_s << false << false;
        QTest::newRow("the end fails") << u".0"_s << false << false;
    }
    void aStreamStoppedPartWayLeavesNothing()
    {
        QFETCH(QString, stopAt);
        QFETCH(bool, cancelRun);
        QFETCH(bool, whenWhole);
        auto &engine = m_shared;
        engine->start();
        const QString id = newJobId();
        auto stopped = std::make_shared<bool>(false);
        // whenWhole is looked at first; the rows that set it cancel the run as well, so it does
        // not hide a failing download.
        const Stop stop = whenWhole ? Stop::cancelWhenWhole : cancelRun ? Stop::cancel : Stop::fail;
        DownloadWatch watch(*engine, id + u"."_s,
                            [&engine, id, stopAt, stop, stopped](QWebEngineDownloadRequest *download) {
                                if (download->suggestedFileName() == id + stopAt)
                                    stopDownload(engine.get(), id, download, stop, stopped);
                            });
        const Outcome outcome
            = runTool(*engine, fixtureTool(u"stream"_s), {},
                      { { u"size"_s, QString::number(4 * 100003 + 5) }, { u"piece"_s, QString::number(100003) } }, id);
        // Without this the test could pass although the download to be stopped was not seen at
        // all.
        QVERIFY(*stopped);
        verifyLeftNothing(*engine, outcome, id, cancelRun);
        // A failed check inside verifyLeftNothing does not end this function, so it is asked for
        // here before going on.
        if (QTest::currentTestFailed())
            return;
        // A piece the page sent after the stop was refused.
        qsizetype at = 0;
        while (at < watch.seen_.size() && watch.seen_[at]->name != id + stopAt)
            ++at;
        QVERIFY(at < watch.seen_.size());
        // The page may already have sent a further piece when the stop came. Each one after it has
        // to end cancelled, or it would write into a run that is over.
        for (qsizetype later = at + 1; later < watch.seen_.size(); ++later)
            QTRY_COMPARE(watch.seen_[later]->state, QWebEngineDownloadRequest::DownloadCancelled);
        m_reports.clear();
    }

    // A stream whose next piece is not the one expected is refused from there on and
    // fails, with the pieces it had removed.
    void aPieceOutOfTurnFailsTheOutput_data()
    {
        QTest::addColumn<int>("skip");
        // With piece 1 left out, ".0.0" is accepted and ".0.2" refused, which makes two downloads.
        // With piece 0 left out, ".0.1" comes first and is refused at once, which makes one. That
        // is the skip + 1 checked below.
        QTest::newRow("the second left out") << 1;
        QTest::newRow("the first left out") << 0;
    }
    void aPieceOutOfTurnFailsTheOutput()
    {
        QFETCH(int, skip);
        auto &engine = m_shared;
        engine->start();
        const QString id = newJobId();
        DownloadWatch watch(*engine, id + u"."_s);
        const Outcome outcome = runTool(*engine, fixtureTool(u"stream"_s), {},
                                        { { u"size"_s, QString::number(4 * 100003) },
                                          { u"piece"_s, QString::number(100003) },
                                          { u"skip"_s, QString::number(skip) } },
                                        id);
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"writeFailed"_s);
        QVERIFY(!QFileInfo::exists(outDir(id)));
        QTRY_COMPARE_WITH_TIMEOUT(folderEntries(engine->io()->stagingPath()), QStringList(), kTidyMs);
        // Nothing may follow the refused piece: the page hears of the refusal and stops sending.
        QCOMPARE(watch.seen_.size(), skip + 1);
        for (int n = 0; n < skip; ++n)
            QTRY_COMPARE(watch.seen_[n]->state, QWebEngineDownloadRequest::DownloadCompleted);
        QCOMPARE(watch.seen_.last()->name, id + u".0."_s + QString::number(skip + 1));
        QTRY_COMPARE(watch.seen_.last()->state, QWebEngineDownloadRequest::DownloadCancelled);
        m_reports.clear();
    }

    // Small outputs saved together arrive as outputs of their own, whole and in
    // order, after those saved on their own, with nothing left where downloads wait.
    void aBundleArrivesAsItsOutputs_data()
    {
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<int>("first");
        QTest::newRow("three outputs") << u"[1000, 70001, 3]"_s << 0;
        QTest::newRow("an empty output among them") << u"[5, 0, 7]"_s << 0;
        // Two outputs are saved alone as 0 and 1, so the bundle starts at index 2 and holds two:
        // its download is called "ID.2+2".
        QTest::newRow("after outputs saved alone") << u"[100, 200]"_s << 2;
        QTest::newRow("one output") << u"[4096]"_s << 0;
    }
    void aBundleArrivesAsItsOutputs()
    {
        QFETCH(QString, sizes);
        QFETCH(int, first);
        auto &engine = m_shared;
        engine->start();
        const QString id = newJobId();
        DownloadWatch watch(*engine, id + u"."_s);
        const Outcome outcome = runTool(*engine, fixtureTool(u"bundle"_s), {},
                                        { { u"sizes"_s, sizes }, { u"first"_s, QString::number(first) } }, id);
        QVERIFY2(!outcome.apiError, outcome.apiError ? qPrintable(outcome.apiError->code()) : "");
        QVERIFY(!outcome.fileError && !outcome.cancelled);
        const QJsonArray bundled = QJsonDocument::fromJson(sizes.toUtf8()).array();
        QCOMPARE(outcome.outputs.size(), first + bundled.size());
        for (int i = 0; i < first; ++i) {
            QCOMPARE(outcome.outputs[i], QUrl::fromLocalFile(outDir(id) + u"/single-%1.bin"_s.arg(i)));
            QCOMPARE(readAll(outcome.outputs[i]), "output " + QByteArray::number(i));
        }
        for (int k = 0; k < bundled.size(); ++k) {
            QCOMPARE(outcome.outputs[first + k], QUrl::fromLocalFile(outDir(id) + u"/bundled-%1.bin"_s.arg(k)));
            // Bundled output k is made from seed k, so a cut at the wrong place or outputs in the
            // wrong order would show in the bytes.
            QVERIFY(readAll(outcome.outputs[first + k]) == pattern(bundled[k].toInt(), k));
        }
        QCOMPARE(folderEntries(outDir(id)).size(), first + bundled.size());
        // The whole bundle travels as one download, however many outputs it holds.
        QCOMPARE(watch.seen_.size(), first + 1);
        QCOMPARE(watch.seen_.last()->name, id + u".%1+%2"_s.arg(first).arg(bundled.size()));
        QTRY_COMPARE_WITH_TIMEOUT(folderEntries(engine->io()->stagingPath()), QStringList(), kTidyMs);
        QDir(outDir(id)).removeRecursively();
    }

    // A bundle that does not hold what its table of sizes says, one stopped while it
    // comes or while it is cut into its outputs, and one the web engine fails: the run
    // fails or is cancelled, and nothing is left, neither in the run's folder nor
    // where downloads wait.
    void aBundleThatFailsLeavesNothing_data()
    {
        QTest::addColumn<int>("lie");
        QTest::addColumn<std::optional<Stop>>("stop");
        // "lie" makes the table of sizes disagree with the bytes sent, by one byte in either
        // direction. These rows stop nothing, so the engine has to notice the difference itself.
        QTest::newRow("a size larger than what came") << 1 << std::optional<Stop>();
        QTest::newRow("a size smaller than what came") << -1 << std::optional<Stop>();
        QTest::newRow("cancel while it comes") << 0 << std::optional(Stop::cancel);
        QTest::newRow("cancel while it is cut") << 0 << std::optional(Stop::cancelWhenWhole);
        QTest::newRow("the download fails") << 0 << std::optional(Stop::fail);
    }
    void aBundleThatFailsLeavesNothing()
    {
        QFETCH(int, lie);
        QFETCH(std::optional<Stop>, stop);
        auto &engine = m_shared;
        engine->start();
        const QString id = newJobId();
        auto stopped = std::make_shared<bool>(false);
        // The name has no trailing dot, so it has to match exactly: output 0 onward, three
        // outputs, as in the list of sizes below.
        DownloadWatch watch(*engine, id + u".0+3"_s, [&engine, id, stop, stopped](QWebEngineDownloadRequest *download) {
            // A cancel once it is whole waits until the cut is surely done, so that it
            // comes between the cut's end and the engine hearing of it.
            if (stop)
                stopDownload(engine.get(), id, download, *stop, stopped, 500);
        });
        const Outcome outcome
            = runTool(*engine, fixtureTool(u"bundle"_s), {},
                      { { u"sizes"_s, u"[3000000, 100, 2000000]"_s }, { u"lie"_s, QString::number(lie) } }, id);
        QCOMPARE(watch.seen_.size(), 1);
        // Shows that the stop really took place in the rows that ask for one, and that none
        // happened in the others.
        QCOMPARE(*stopped, bool(stop));
        verifyLeftNothing(*engine, outcome, id, stop && *stop != Stop::fail);
        if (QTest::currentTestFailed())
            return;
        m_reports.clear();
    }

    // A download is an output only when it is named after a job that the page runs
    // and a whole output index; any other is cancelled, the page is told, and nothing
    // is left behind. (Which addresses count is checked with the handler alone.)
    void refusedDownloads_data()
    {
        QTest::addColumn<QString>("name");
        // The page puts its own job id in place of "{id}", and the test does the same for the
        // watch. In most rows the job is therefore right and the rest of the name is wrong, while
        // the three rows with an unknown job are well formed otherwise.
        QTest::newRow("a letter for the index") << u"{id}.x"_s;
        QTest::newRow("a sign") << u"{id}.-1"_s;
        QTest::newRow("a fraction") << u"{id}.0.5"_s;
        QTest::newRow("no index") << u"{id}"_s;
        QTest::newRow("an unknown job") << u"0A0A0A0A-NO-SUCH-JOB.0"_s;
        // Well formed, but out of turn: no piece 0 came before it, so it is refused for its order
        // and not for its spelling.
        QTest::newRow("a piece before the first") << u"{id}.0.1"_s;
        QTest::newRow("a sign on the piece") << u"{id}.0.-1"_s;
        QTest::newRow("a plus sign on the piece") << u"{id}.0.+0"_s;
        QTest::newRow("letters in the piece") << u"{id}.0.0x"_s;
        QTest::newRow("a piece of an unknown job") << u"0A0A0A0A-NO-SUCH-JOB.0.0"_s;
        QTest::newRow("a bundle of no outputs") << u"{id}.0+0"_s;
        QTest::newRow("a bundle of too many outputs") << u"{id}.0+4097"_s;
        QTest::newRow("a bundle with a sign") << u"{id}.0+-1"_s;
        QTest::newRow("a piece of a bundle") << u"{id}.0.0+1"_s;
        QTest::newRow("a bundle of an unknown job") << u"0A0A0A0A-NO-SUCH-JOB.0+1"_s;
    }
    void refusedDownloads()
    {
        QFETCH(QString, name);
        auto &engine = m_shared;
        const QString id = newJobId();
        DownloadWatch watch(*engine, QString(name).replace(u"{id}"_s, id));
        const Outcome outcome = runTool(*engine, fixtureTool(u"save"_s), {}, { { u"name"_s, name } }, id);
        QCOMPARE(watch.seen_.size(), 1);
        QCOMPARE(watch.seen_[0]->state, QWebEngineDownloadRequest::DownloadCancelled);
        QVERIFY(outcome.apiError);
        // This code comes back through the page, so it shows that the page was told of the refusal
        // and did not take the output as saved.
        QCOMPARE(outcome.apiError->code(), u"refused"_s);
        QVERIFY(!QFileInfo::exists(outDir(id)));
    }

    void onlyThePageThatRunsAJobSavesItsOutputs_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("a whole output") << u".0"_s;
        QTest::newRow("the first piece of one") << u".0.0"_s;
    }
    void onlyThePageThatRunsAJobSavesItsOutputs()
    {
        QFETCH(QString, output);
        auto engine = makeEngine();
        engine->start();
        TestCoro::await(engine->waitReady());
        // Both pages have to be up: one is going to sleep in a job while the other has to be free
        // to name that job's output.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &slot) { return slot->loaded; }),
            20000);
        const QString running = newJobId();
        DownloadWatch watch(*engine, running + output);
        auto sleeper = std::make_shared<Outcome>();
        // Runs beside the test, since runTool would block until the sleeper ends. The shared
        // outcome is polled further down.
        Tasks::start(collect(engine->run(fixtureTool(u"sleep"_s, { option(u"ms"_s, u"number"_s) }), {},
                                         { { u"ms"_s, u"20000"_s } }, running, std::nullopt, [](double) {}),
                             sleeper),
                     "run a fixture job");
        QTRY_VERIFY(std::any_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &s) { return s->busy; }));

        // Another job's page names the running job's output.
        const Outcome other = runTool(*engine, fixtureTool(u"save"_s), {}, { { u"name"_s, running + output } });
        QVERIFY(other.apiError);
        QCOMPARE(other.apiError->code(), u"refused"_s);

        // A page that runs no job at all does the same.
        std::shared_ptr<Engine::Slot> idle;
        // The run above has ended and given its slot back, so the one slot not busy is a page
        // without a job.
        for (const auto &slot : engine->pool())
            if (!slot->busy)
                idle = slot;
        QVERIFY(idle);
        // Calls the page's own save function directly, with no run behind it, so the engine cannot
        // tell the download apart by its name.
        idle->web->runJavaScript(u"window.lm.save(%1, new Blob([\"x\"]))"_s.arg(u"\""_s + running + output + u"\""_s));
        QTRY_COMPARE(watch.seen_.size(), 2);
        for (const auto &seen : std::as_const(watch.seen_)) {
            QCOMPARE(seen->name, running + output);
            QTRY_COMPARE(seen->state, QWebEngineDownloadRequest::DownloadCancelled);
        }
        // Neither attempt put anything into the running job's folder.
        QCOMPARE(folderEntries(outDir(running)), QStringList());
        // Ends the sleeper now instead of after its 20 seconds, before the engine it runs on is
        // destroyed with this test.
        engine->cancel(running);
        QTRY_VERIFY(sleeper->done);
        QVERIFY(sleeper->cancelled);
        QVERIFY(!QFileInfo::exists(outDir(running)));
    }

    void failedWritesFailTheRun_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::newRow("an output never saved") << u"unsaved"_s;
        QTest::newRow("an output still on its way") << u"unfinished"_s;
    }
    void failedWritesFailTheRun()
    {
        QFETCH(QString, slug);
        auto &engine = m_shared;
        const QString id = newJobId();
        // A download that the page started is held, so it cannot end before the page
        // says it is done.
        DownloadWatch watch(*engine, id + u"."_s, [](QWebEngineDownloadRequest *download) { download->pause(); });
        const Outcome outcome
            = runTool(*engine, fixtureTool(slug), {}, { { u"size"_s, QString::number(1 << 20) } }, id);
        // The page reported success here, so the error is the engine's own finding about the file
        // and not a code from the page.
        QVERIFY(outcome.fileError);
        QVERIFY(!QFileInfo::exists(outDir(id)));
    }

    // The download is held, then stopped from outside the page while it is under way,
    // as the web engine does when the disk fails it.
    void aDownloadThatFailsMidWayFailsTheRun_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("pageNotices");
        // If the page checks its save, it rejects with "writeFailed" and the run ends with that
        // code. If it claims success, the engine has to find by itself that the output did not
        // arrive, and the run ends with a file error.
        QTest::newRow("the page checks") << u"fill"_s << true;
        QTest::newRow("the page claims success anyway") << u"unchecked"_s << false;
    }
    void aDownloadThatFailsMidWayFailsTheRun()
    {
        QFETCH(QString, slug);
        QFETCH(bool, pageNotices);
        auto &engine = m_shared;
        const QString id = newJobId();
        DownloadWatch watch(*engine, id + u"."_s, [](QWebEngineDownloadRequest *download) {
            // Held where it is, so that it is still under way when it is stopped.
            download->pause();
            // The download is the timer's context object, so nothing is called if the request is
            // deleted before the timer fires.
            QTimer::singleShot(0, download, [download] { download->cancel(); });
        });
        const Outcome outcome
            = runTool(*engine, fixtureTool(slug), {}, { { u"size"_s, QString::number(1 << 20) } }, id);
        QCOMPARE(watch.seen_.size(), 1);
        QCOMPARE(watch.seen_[0]->state, QWebEngineDownloadRequest::DownloadCancelled);
        if (pageNotices) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->code(), u"writeFailed"_s);
        } else {
            QVERIFY(outcome.fileError);
        }
        QVERIFY(outcome.outputs.isEmpty());
        QVERIFY2(!QFileInfo::exists(outDir(id)), qPrintable(folderEntries(outDir(id)).join(u',')));
        // Nor is any part of it left where downloads wait.
        QVERIFY(!engine->io()->stagingPath().isEmpty());
        // The path was checked for being empty just above, since a QDir made from an empty path
        // means the current folder, and this would then compare the wrong one.
        QTRY_COMPARE_WITH_TIMEOUT(folderEntries(engine->io()->stagingPath()), QStringList(), kTidyMs);
    }

    void cancelDuringADownload_data()
    {
        QTest::addColumn<bool>("unaware");
        QTest::newRow("a page that stops") << false;
        // The failed write reaches the page before the cancel does: still no failure.
        QTest::newRow("a page that fails its write first") << true;
    }
    void cancelDuringADownload()
    {
        QFETCH(bool, unaware);
        auto &engine = m_shared;
        const QString id = newJobId();
        // Started at the cancel and read after the run's end. The 2900 ms allowed below lie under
        // the time after which a page that does not react is replaced, which aHungPageIsReplaced
        // measures as at least 2990 ms.
        auto timer = std::make_shared<QElapsedTimer>();
        DownloadWatch watch(*engine, id + u"."_s, [&engine, id, timer](QWebEngineDownloadRequest *download) {
            download->pause();
            QTimer::singleShot(0, engine.get(), [&engine, id, timer] {
                timer->start();
                engine->cancel(id);
            });
        });
        Values values { { u"size"_s, QString::number(1 << 20) } };
        // Makes the fixture report its failed write although a cancel is on its way. The run still
        // has to count as cancelled, because the user stopped it.
        if (unaware)
            values.insert(u"unaware"_s, u"yes"_s);
        const Outcome outcome = runTool(*engine, fixtureTool(u"fill"_s), {}, values, id);
        QVERIFY2(outcome.cancelled, outcome.apiError ? qPrintable(outcome.apiError->code()) : "");
        QCOMPARE(watch.seen_.size(), 1);
        QCOMPARE(watch.seen_[0]->state, QWebEngineDownloadRequest::DownloadCancelled);
        // The page stopped on its own: its slot was not replaced.
        QVERIFY2(timer->elapsed() < 2900, qPrintable(QString::number(timer->elapsed())));
        QVERIFY(!QFileInfo::exists(outDir(id)));
        QTRY_COMPARE_WITH_TIMEOUT(folderEntries(engine->io()->stagingPath()), QStringList(), kTidyMs);
        QVERIFY(m_reports.isEmpty());
    }

    void aRunFolderThatExistsIsNotUsed()
    {
        auto engine = makeEngine();
        const QString id = newJobId();
        // Made before the run, so the engine meets a folder that is not its own. It has to fail
        // then rather than mix its outputs with what may lie there.
        QVERIFY(QDir().mkpath(outDir(id)));
        const Outcome outcome = runTool(*engine, fixtureTool(u"named"_s), {}, { { u"names"_s, u"[\"a\"]"_s } }, id);
        QVERIFY(outcome.fileError);
        QVERIFY(QDir(outDir(id)).isEmpty());
        QDir(outDir(id)).removeRecursively();
        // The slot was given back.
        QTRY_VERIFY(
            std::none_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &slot) { return slot->busy; }));
    }

    void cancelWhileWaitingForReadiness()
    {
        auto engine = makeEngine();
        const QString id = newJobId();
        // A QCoro task starts running when it is called, not when it is awaited. The run has
        // therefore already begun and waits for the pages when cancel names its id below.
        auto run = engine->run(fixtureTool(u"sleep"_s, { option(u"ms"_s, u"number"_s) }), {},
                               { { u"ms"_s, u"10000"_s } }, id, std::nullopt, [](double) {});
        QVERIFY(!engine->ready());
        engine->cancel(id);
        bool cancelled = false;
        try {
            TestCoro::await(std::move(run));
        } catch (const EngineCancelled &) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        // The engine is ready by the time the run has ended, so the cancel was kept through the
        // wait for the pages and was not lost on the way.
        QVERIFY(engine->ready());
        QVERIFY(
            std::none_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &slot) { return slot->busy; }));
        QVERIFY(!QFileInfo::exists(outDir(id)));
    }

    void cancelWhileWaitingForASlot()
    {
        auto engine = makeEngine(QStringLiteral(ENGINE_FIXTURE_DIR), 4);
        const Tool sleeper = fixtureTool(u"sleep"_s, { option(u"ms"_s, u"number"_s) });
        const QStringList ids { newJobId(), newJobId(), newJobId() };
        QList<std::shared_ptr<Outcome>> outcomes;
        for (const QString &id : ids) {
            outcomes.append(std::make_shared<Outcome>());
            // The third run uses a tool that ends quickly and would leave an output named "ran".
            // If it got a slot in spite of its cancel, the outcome would show it.
            const Tool tool = id == ids[2] ? fixtureTool(u"named"_s) : sleeper;
            Tasks::start(collect(engine->run(tool, {}, { { u"ms"_s, u"20000"_s }, { u"names"_s, u"[\"ran\"]"_s } }, id,
                                             std::nullopt, [](double) {}),
                                 outcomes.last()),
                         "run a fixture job");
        }
        // Both slots are held by the sleepers; the third run waits for one.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &slot) { return slot->busy; }),
            20000);
        // The waiting run is cancelled before the slot it waits for is freed. In the other order
        // the free slot could go to it first.
        engine->cancel(ids[2]);
        engine->cancel(ids[0]);
        QTRY_VERIFY(outcomes[0]->done && outcomes[2]->done);
        QVERIFY(outcomes[0]->cancelled);
        QVERIFY(outcomes[2]->cancelled);
        QVERIFY(outcomes[2]->outputs.isEmpty());
        QVERIFY(!QFileInfo::exists(outDir(ids[2])));
        // The last sleeper is ended too, so that no run is left on the engine when the test
        // destroys it.
        engine->cancel(ids[1]);
        QTRY_VERIFY(outcomes[1]->done);
    }

    void cancelARunningPage()
    {
        auto &engine = m_shared;
        // The pages are up before the run starts, so the half second below is spent in a running
        // job and not in loading.
        TestCoro::await(engine->waitReady());
        const QString id = newJobId();
        // Started at the cancel. The limit of 2900 ms further down stays under the grace that a
        // page gets, so a pass means that the page stopped by itself.
        QElapsedTimer timer;
        QTimer::singleShot(500, engine.get(), [&] {
            timer.start();
            engine->cancel(id);
        });
        const Outcome outcome = runTool(*engine, fixtureTool(u"sleep"_s, { option(u"ms"_s, u"number"_s) }), {},
                                        { { u"ms"_s, u"20000"_s } }, id);
        QVERIFY(outcome.cancelled);
        // Before the grace ends: the page itself stopped, it was not replaced.
        QVERIFY2(timer.elapsed() < 2900, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(m_reports.isEmpty());
    }

    void aHungPageIsReplaced()
    {
        auto engine = makeEngine();
        TestCoro::await(engine->waitReady());
        const QString id = newJobId();
        auto outcome = std::make_shared<Outcome>();
        Tasks::start(collect(engine->run(fixtureTool(u"hang"_s), {}, {}, id, std::nullopt, [](double) {}), outcome),
                     "run a fixture job");
        QTRY_VERIFY(std::any_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &s) { return s->busy; }));
        std::shared_ptr<Engine::Slot> slot;
        for (const auto &candidate : engine->pool())
            if (candidate->busy)
                slot = candidate;
        // A QPointer turns null when its object is destroyed. That lets the test check both that
        // the slot has another page and, later, that the old page was really deleted.
        const QPointer<EnginePage> before = slot->web;
        QElapsedTimer timer;
        timer.start();
        engine->cancel(id);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        // The page cannot answer the cancel, yet the run still ends as cancelled and not as a
        // failure.
        QVERIFY(outcome->cancelled);
        // The page gets its whole grace; a loaded machine may take longer to replace it.
        QVERIFY2(timer.elapsed() >= 2990 && timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(slot->web != before.data());
        QVERIFY(!slot->busy);
        QVERIFY(!QFileInfo::exists(outDir(id)));
        QTRY_VERIFY(before.isNull());
        // The new page comes up and runs jobs.
        QTRY_VERIFY_WITH_TIMEOUT(slot->loaded, 20000);
        const QUrl input = makeInput(u"after-hang.txt"_s, "still here");
        for (int i = 0; i < engine->pool().size(); ++i) {
            const Outcome next = runTool(*engine, fixtureTool(u"echo"_s), { input }, {});
            // value(0) gives an empty address if the run made no output, which reads as no bytes,
            // so the comparison fails instead of reaching past the end of the list.
            QCOMPARE(readAll(next.outputs.value(0)), QByteArray("still here"));
            QDir(QFileInfo(next.outputs[0].toLocalFile()).path()).removeRecursively();
        }
    }

    void aKilledRendererFailsTheJobAndTheSlotComesBack()
    {
        auto engine = makeEngine();
        TestCoro::await(engine->waitReady());
        const QString id = newJobId();
        auto outcome = std::make_shared<Outcome>();
        // The hanging tool does not finish by itself, so the job is certain to be in the page when
        // its process is killed.
        Tasks::start(collect(engine->run(fixtureTool(u"hang"_s), {}, {}, id, std::nullopt, [](double) {}), outcome),
                     "run a fixture job");
        std::shared_ptr<Engine::Slot> slot;
        // The lambda also keeps the busy slot, so the slot that ended the wait is the one whose
        // process is killed.
        QTRY_VERIFY(std::any_of(engine->pool().cbegin(), engine->pool().cend(), [&slot](const auto &s) {
            if (s->busy)
                slot = s;
            return s->busy;
        }));
        const qint64 pid = slot->web->renderProcessPid();
        QVERIFY(pid > 0);
        // SIGKILL cannot be caught, so the renderer goes without a word to the engine, as it does
        // when the system runs out of memory.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY(outcome->apiError);
        QCOMPARE(outcome->apiError->kind(), APIError::Kind::tool);
        QCOMPARE(outcome->apiError->code(), u"crashed"_s);
        QCOMPARE(
            outcome->apiError->message(),
            u"This file needed more memory than this computer could give. Try a smaller file, or fewer files at once."_s);
        // A crash is told to the user but not reported, unlike a failure that the page itself
        // names.
        QVERIFY(m_reports.isEmpty());
        QVERIFY(!QFileInfo::exists(outDir(id)));
        // The same slot object has to come back with a new page, and the process id below shows
        // that it runs in a new process.
        QTRY_VERIFY_WITH_TIMEOUT(slot->loaded && !slot->busy, 20000);
        QVERIFY(slot->web->renderProcessPid() != pid);
        const QUrl input = makeInput(u"after-crash.txt"_s, "back");
        for (int i = 0; i < engine->pool().size(); ++i) {
            const Outcome next = runTool(*engine, fixtureTool(u"echo"_s), { input }, {});
            QCOMPARE(readAll(next.outputs.value(0)), QByteArray("back"));
            QDir(QFileInfo(next.outputs[0].toLocalFile()).path()).removeRecursively();
        }
    }

    // A page that has not set itself up when first asked answers no list: it is asked
    // again, so the session keeps its local tools.
    void anInvalidFirstToolListIsAskedAgain()
    {
        // A copy of its own, since the script is changed below and the other tests load the shared
        // fixture.
        const QString folder = copyFixture(u"flaky-tools"_s);
        QFile script(folder + u"/fixture.js"_s);
        // Added after the fixture's own code, so the real function exists when it is wrapped. The
        // first call answers with a string instead of a list, and later calls go to the real
        // function.
        QVERIFY(script.open(QIODevice::Append));
        script.write("(function () {\n"
                     "  var real = LMEngine.tools, asked = 0;\n"
                     "  LMEngine.tools = function () { return ++asked === 1 ? 'not yet' : real(); };\n"
                     "})();\n");
        script.close();
        auto engine = makeEngine(folder);
        engine->setLoadTimings(60000, 100, 1000);
        engine->start();
        TestCoro::await(engine->waitReady());
        // The engine may be ready before the second answer is in, so the list is waited for
        // separately.
        QTRY_VERIFY_WITH_TIMEOUT(engine->tools().contains(u"echo"_s), 10000);
        const QUrl input = makeInput(u"asked-again.txt"_s, "tools");
        const Outcome outcome = runTool(*engine, fixtureTool(u"echo"_s), { input }, {});
        QCOMPARE(readAll(outcome.outputs.value(0)), QByteArray("tools"));
        QDir(QFileInfo(outcome.outputs.value(0).toLocalFile()).path()).removeRecursively();
    }

    // Pages that crash and then never come back: each load waits longer than the one
    // before, and a run that waits for a page fails instead of waiting for ever.
    void pagesThatNeverComeBackFailWaitingRuns()
    {
        const QString folder = copyFixture(u"gone"_s);
        auto engine = makeEngine(folder);
        engine->start();
        TestCoro::await(engine->waitReady());
        QVERIFY(engine->tools().contains(u"echo"_s));
        // All slots have to be up first; a slot still loading would bring failures of its own into
        // the count below.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(engine->pool().cbegin(), engine->pool().cend(), [](const auto &slot) { return slot->loaded; }),
            20000);
        // Short waits from now on, so that the test sees them all.
        engine->setLoadTimings(400, 100, 400);

        // From now on the page loads but never says it is ready.
        const QByteArray page = readAll(QUrl::fromLocalFile(folder + u"/index.html"_s));
        // The file is closed when the lambda returns, so the next load finds the new page
        // complete.
        const auto writePage = [&](const QByteArray &bytes) {
            QFile file(folder + u"/index.html"_s);
            return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
        };
        QVERIFY(writePage("<!DOCTYPE html><title>broken</title>"));
        // When the first slot's failed loads add up.
        const std::shared_ptr<Engine::Slot> watched = engine->pool().first();
        auto failures = std::make_shared<QList<qint64>>();
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        QTimer poll;
        poll.setInterval(5);
        // Adds one time for each failure since the last look, so the list keeps the length of
        // failedLoads even if two fall between two ticks of the timer.
        const auto look = [watched, failures, clock] {
            while (watched->failedLoads > failures->size())
                failures->append(clock->elapsed());
        };
        connect(&poll, &QTimer::timeout, this, look);
        poll.start();
        // A set, because pages may share a renderer process. Killing the same id twice could fail
        // the second time.
        QSet<qint64> pids;
        for (const auto &slot : engine->pool())
            pids.insert(slot->web->renderProcessPid());
        for (const qint64 pid : std::as_const(pids))
            QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        // The engine has to have noticed the crashes before the run starts, or the run could be
        // given to a page whose process is gone.
        QTRY_VERIFY(std::none_of(engine->pool().cbegin(), engine->pool().cend(),
                                 [](const auto &slot) { return slot->loaded; }));

        const QUrl input = makeInput(u"never.txt"_s, "never");
        QElapsedTimer waited;
        waited.start();
        const Outcome outcome = runTool(*engine, fixtureTool(u"echo"_s), { input }, {});
        poll.stop();
        // The last failure may have come after the timer's last tick, so one more look completes
        // the list.
        look();
        QVERIFY(outcome.apiError);
        QCOMPARE(outcome.apiError->code(), u"engine"_s);
        // The waits and loads add up to 100 + 400 + 200 + 400 + 400 + 400 = 1900 ms, so 15 seconds
        // leave ample room for a slow machine and still show that the run does not wait for ever.
        QVERIFY2(waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(std::all_of(engine->pool().cbegin(), engine->pool().cend(),
                            [](const auto &slot) { return slot->givenUp && !slot->busy; }));
        // The crash, then loads that time out, each after a longer wait: 100 ms, then
        // 200 ms, then 400 ms before a load that gets 400 ms to say it is ready.
        QCOMPARE(failures->size(), Engine::kLoadTries);
        // The second wait of 200 ms and the 400 ms of the load make 600; 20 ms are allowed for the
        // timer's ticks and rounding. The next check does the same with 400 + 400 = 800.
        QVERIFY2(failures->at(2) - failures->at(1) >= 580,
                 qPrintable(QString::number(failures->at(2) - failures->at(1))));
        QVERIFY2(failures->at(3) - failures->at(2) >= 780,
                 qPrintable(QString::number(failures->at(3) - failures->at(2))));

        // Once the page is whole again, the next run brings the pool back.
        QVERIFY(writePage(page));
        // The time for a load is long again, so that a slow machine does not fail the recovery.
        engine->setLoadTimings(60000, 100, 400);
        // Nobody restarts the engine here: the run itself has to make slots that were given up
        // load again.
        const Outcome next = runTool(*engine, fixtureTool(u"echo"_s), { input }, {});
        QVERIFY2(!next.apiError, next.apiError ? qPrintable(next.apiError->code()) : "");
        QCOMPARE(readAll(next.outputs.value(0)), QByteArray("never"));
        QDir(QFileInfo(next.outputs.value(0).toLocalFile()).path()).removeRecursively();
    }

    void thePageStaysOnTheEnginesPages_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("a web page") << u"http://127.0.0.1:9/"_s;
        QTest::newRow("a local file") << u"file:///etc/hostname"_s;
        // The scheme is the engine's own and only the host differs, so a check of the scheme alone
        // would let this one through.
        QTest::newRow("another engine host") << u"lmengine://other/index.html"_s;
    }
    void thePageStaysOnTheEnginesPages()
    {
        QFETCH(QString, url);
        auto &engine = m_shared;
        const Outcome outcome = runTool(*engine, fixtureTool(u"escape"_s), {}, { { u"url"_s, url } });
        QVERIFY2(!outcome.apiError, outcome.apiError ? qPrintable(outcome.apiError->message()) : "");
        QCOMPARE(outcome.outputs.size(), 1);
        // The tool writes down where its page is after it tried to leave. The run succeeding as
        // well shows that the refused step did not disturb the job.
        QVERIFY(readAll(outcome.outputs[0]).startsWith("lmengine://app/"));
        QDir(QFileInfo(outcome.outputs[0].toLocalFile()).path()).removeRecursively();
    }
};

// The test class is defined in this source and not in a header, so its meta-object code has to be
// included below, after the class is complete.
LUMARO_TEST_MAIN_ON(EngineTestApp, EngineTest)
#include "enginetest.moc"
