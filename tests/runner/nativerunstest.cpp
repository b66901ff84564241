/*
 * Drives a Runner with the real native video target, on clips generated for each test, next to a
 * local service that plays the server. A test makes a clip, starts a tool on it, lets the event
 * loop run until the job's state is finished, and then looks at that state, the files beside the
 * input, the jobs posted to the service and the lm-native-* folders in the temporary directory.
 * The service and its catalogue of tools are set up once and shared, while the runner, the input
 * folder and the request log start afresh for each test.
 */
#include "api.h"
#include "awaitcoro.h"
#include "fakes.h"
#include "mediafixtures.h"
#include "nativevideotarget.h"
#include "runner.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"
#include "texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {
// Has to be the token that initTestCase registers with the service. Runs started with it are
// signed in, so a job that stays off the server does so for another reason than a missing account.
const QString token = QStringLiteral("tok-native");

// Passes runs through to the real target and notes how each ended.
class EndingTarget : public NativeTarget {
public:
    explicit EndingTarget(NativeTarget &inner)
        : m_inner(inner)
    {
    }
    // Gains an entry when a run returns or is cancelled. A run that ends with another exception
    // adds nothing, so a wait for an entry would then time out.
    QStringList endings;

    QSet<QString> slugs() const override { return m_inner.slugs(); }
    QCoro::Task<QList<QUrl>> run(QString slug, QList<QUrl> inputs, OptionValues values, QString jobId,
                                 std::function<void(double)> progress) override
    {
        try {
            QCoro::Task<QList<QUrl>> task = m_inner.run(slug, inputs, values, jobId, progress);
            QList<QUrl> outputs = co_await std::move(task);
            endings.append(QStringLiteral("outputs"));
            co_return outputs;
        } catch (const RunCancelled &) {
            endings.append(QStringLiteral("cancelled"));
            // The runner must still see the cancel. Without the rethrow the coroutine would also
            // run off its end without a result.
            throw;
        }
    }
    // Works because run hands the job id on unchanged, so the inner target knows the run by the
    // same id.
    void cancel(QString jobId) override { m_inner.cancel(jobId); }

private:
    // Not owned: the wrapped target has to outlive this object and the runs started through it.
    NativeTarget &m_inner;
};
}

// The native video tools behind the runner: where their results go, how their codec
// failure sends a job to the stand-in, and how a cancel stops an encode.
class NativeRunsTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    // A member only for its side effect. Members are initialised in the order of their
    // declaration, so this runs once m_temp has a path and before the fixture and the native
    // target below are constructed. Moved further down, it could come too late for a path they
    // read on construction.
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    ServiceFixture m_fixture;
    ToolList m_tools;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lent to each runner by address. It is declared before m_runner, so it is destroyed after it.
    NativeVideoTarget m_native;
    std::unique_ptr<Runner> m_runner;

    // An unknown slug ends the whole process, since qFatal doesn't return. That is also why no
    // value is returned after the loop.
    Tool tool(const QString &slug) const
    {
        for (const Tool &tool : m_tools.tools) {
            if (tool.slug == slug)
                return tool;
        }
        qFatal("no such tool");
    }

    QUuid start(const QString &slug, const QString &input, const OptionValues &values,
                const std::optional<QString> &withToken)
    {
        m_runner->start(tool(slug), { QUrl::fromLocalFile(input) }, values, withToken);
        // A new job goes to the front of the list, so its id has to be read here, before another
        // start puts a different job there.
        return m_runner->jobs().constFirst().id;
    }

    Runner::State finish(const QUuid &id)
    {
        // The wait runs the event loop, which the coroutines and transfers need in order to
        // advance. After a minute without an end, the caller gets a failed state with a text of
        // its own, so that its comparison fails readably instead of hanging.
        if (!QTest::qWaitFor([&] { return m_runner->job(id)->state.isFinished(); }, 60000))
            return Runner::State::failed(QStringLiteral("(did not finish)"));
        return m_runner->job(id)->state;
    }

    QString clip(const QString &name, const Fixtures::ClipSpec &spec = Fixtures::ClipSpec())
    {
        const QString path = m_dir->filePath(name);
        Fixtures::makeClip(path, spec);
        return path;
    }

    // Expected to hold one folder while an encode runs and none after it ends, whether in success,
    // failure or cancel. It looks in m_temp because TMPDIR points there.
    QStringList nativeFolders() const
    {
        return QDir(m_temp.path()).entryList({ QStringLiteral("lm-native-*") }, QDir::Dirs);
    }

    qsizetype jobPosts()
    {
        qsizetype count = 0;
        // Counts uploads only: the exact path leaves out requests about a single job, and the
        // method leaves out reads. The count starts at zero in each test because init clears the
        // log.
        for (const DevService::Request &request : m_fixture.service().requests())
            count += request.method == "POST" && request.path == QLatin1String("/api/app/jobs");
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        QVERIFY(m_fixture.service().addAccount(
            DevService::Account::sample(token, QStringLiteral("u1"), m_fixture.service().baseUrl())));
        // Lasts until the end of this function, so it has to be in place before the catalogue is
        // fetched on the next line. The tests compare with English sentences.
        SystemLocale::Override english({ QStringLiteral("en") }, std::nullopt);
        m_tools = TestCoro::await(API::tools());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_runner = std::make_unique<Runner>(m_fixture.defaults());
        m_runner->setNative(&m_native);
        // A catalogue may come without error sentences. The runner then gets an empty table and
        // falls back to the built-in texts.
        m_runner->setServerMessages(m_tools.errors.value_or(QMap<QString, QString>()));
        m_fixture.service().clearRequests();
    }

    void cleanup() { m_runner.reset(); }

    void runsOnThisMachine()
    {
        const QString input = clip(QStringLiteral("holiday.mov"));
        QStringList states;
        // The test starts a single job, so the first one in the list is the one that changed.
        connect(m_runner.get(), &QAbstractItemModel::dataChanged, this,
                [&] { states.append(QString::number(int(m_runner->jobs().constFirst().state.kind))); });
        // Signed in, so that only the routing keeps the job off the server.
        const QUuid id = start(QStringLiteral("mute-video"), input, {}, token);
        const Runner::State state = finish(id);
        QCOMPARE(state.kind, Runner::State::Case::done);
        // The result goes beside the input, under the input's base name with a suffix and the new
        // type: holiday.mov gives holiday-muted.mp4.
        QCOMPARE(state.outputs,
                 QList<QUrl> { QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("holiday-muted.mp4"))) });
        const Fixtures::Probe probe = Fixtures::probe(state.outputs.constFirst().toLocalFile());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.audioStreams, 0);
        // Allows a difference of one frame at 30 frames per second, with 1e-6 for rounding: a clip
        // of 3 seconds may measure from about 2.967 to 3.033.
        QVERIFY2(std::abs(probe.videoDuration - 3.0) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QVERIFY(states.contains(QString::number(int(Runner::State::Case::working))));
        QVERIFY(!m_runner->job(id)->onServer);
        QCOMPARE(jobPosts(), 0);
        QCOMPARE(nativeFolders(), QStringList());
    }

    void nativeFailureMessages_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<OptionValues>("values");
        QTest::addColumn<QString>("message");
        // The test's clip lasts 2 seconds, so a start at 7 lies beyond its end.
        QTest::newRow("range") << "trim-video" << OptionValues { { QStringLiteral("startSec"), QStringLiteral("7") } }
                               << "The start must be inside the file and before the end.";
        QTest::newRow("already small") << "compress-video"
                                       << OptionValues { { QStringLiteral("vquality"), QStringLiteral("high") },
                                                         { QStringLiteral("maxHeight"), QStringLiteral("0") } }
                                       << "This file is already as small as it gets.";
    }

    void nativeFailureMessages()
    {
        QFETCH(QString, slug);
        QFETCH(OptionValues, values);
        QFETCH(QString, message);
        // A clip already far below the bit rate that a high-quality encode asks for.
        Fixtures::ClipSpec spec;
        spec.videoBitRate = 30000;
        spec.audio = false;
        spec.seconds = 2;
        const QString input = clip(QStringLiteral("small.mp4"), spec);
        // Started with a token, so that the server would be open to the job. Only the kind of
        // failure keeps it from being handed on, which gives the count of 0 posts below its
        // meaning.
        const Runner::State state = finish(start(slug, input, values, token));
        // The code's message, from the catalogue or built in; the job does not go on to
        // the server.
        QCOMPARE(state, Runner::State::failed(message));
        QCOMPARE(jobPosts(), 0);
        // The input alone is left: a failed run puts no partial result beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("small.mp4") });
        QCOMPARE(nativeFolders(), QStringList());
    }

    void codecFailureGoesToTheServer()
    {
        // No frame of this picture decodes: the native code refuses it with "videoCodec".
        Fixtures::ClipSpec spec;
        spec.garbageVideo = true;
        spec.seconds = 1;
        const QString input = clip(QStringLiteral("broken.mov"), spec);
        const QUuid id = start(QStringLiteral("compress-video"), input, {}, token);
        const Runner::State state = finish(id);
        // The stand-in really ran the job with the same encoders, which cannot read the
        // file either; its answer is what the job shows.
        QCOMPARE(jobPosts(), 1);
        // The service's error code is turned into the catalogue's sentence, which requires a
        // catalogue with an error table.
        QCOMPARE(state, Runner::State::failed(m_tools.errors->value(QStringLiteral("unsupported"))));
        // The flag stays false although the service got the job, as the count of 1 shows: a
        // hand-over from the native code doesn't set it.
        QVERIFY(!m_runner->job(id)->onServer);
        QCOMPARE(nativeFolders(), QStringList());
    }

    void codecFallbackCompletesOnTheServer()
    {
        // A codec that this machine cannot handle stands in for the native side here;
        // the stand-in then makes the real result.
        FakeNative refusing;
        // Lists the same tools as the real target, so that the runner still picks the native side
        // first and meets the refusal there.
        refusing.listed = m_native.slugs();
        refusing.outcome.failure = NativeFailure(QStringLiteral("videoCodec"));
        m_runner->setNative(&refusing);
        const QString input = clip(QStringLiteral("trip.mov"));
        const QUuid id = start(
            QStringLiteral("trim-video"), input,
            { { QStringLiteral("startSec"), QStringLiteral("1") }, { QStringLiteral("endSec"), QStringLiteral("2") } },
            token);
        const Runner::State state = finish(id);
        // One attempt only: the codec failure leads to the server and not to a second native run.
        QCOMPARE(refusing.runs, 1);
        QCOMPARE(jobPosts(), 1);
        QCOMPARE(state.kind, Runner::State::Case::done);
        QCOMPARE(state.outputs,
                 QList<QUrl> { QUrl::fromLocalFile(m_dir->filePath(QStringLiteral("trip-trimmed.mp4"))) });
        const Fixtures::Probe probe = Fixtures::probe(state.outputs.constFirst().toLocalFile());
        QCOMPARE(probe.videoCodec, QStringLiteral("h264"));
        QCOMPARE(probe.audioStreams, 1);
        // From second 1 to second 2 is 1 second, again give or take a frame.
        QVERIFY2(std::abs(probe.videoDuration - 1.0) <= 1.0 / 30 + 1e-6,
                 qPrintable(QString::number(probe.videoDuration)));
        QVERIFY(m_runner->job(id)->serverId.has_value());
    }

    void cancelMidEncode()
    {
        // Large and long enough that the encode is still under way when the first progress
        // arrives. A small clip could be finished before the cancel reaches it.
        Fixtures::ClipSpec big;
        big.width = 1280;
        big.height = 720;
        big.seconds = 4;
        big.audio = false;
        const QString input = clip(QStringLiteral("big.mp4"), big);
        EndingTarget target(m_native);
        m_runner->setNative(&target);
        const QUuid id = start(QStringLiteral("compress-video"), input,
                               { { QStringLiteral("vquality"), QStringLiteral("high") },
                                 { QStringLiteral("maxHeight"), QStringLiteral("0") } },
                               token);
        // A reported fraction shows that the encode loop is running.
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Fetched again on each pass, because the state changes while the event loop runs
                // between passes.
                const Runner::State state = m_runner->job(id)->state;
                return state.kind == Runner::State::Case::working && state.progress > 0;
            },
            30000));
        // Shows that the folder exists during the encode. Without this, the empty list after the
        // cancel would prove nothing.
        QCOMPARE(nativeFolders().size(), 1);
        m_runner->cancel(id);
        // The encode stops instead of running to its end, and takes its temporary folder
        // with it.
        QVERIFY(QTest::qWaitFor([&] { return !target.endings.isEmpty(); }, 30000));
        QCOMPARE(target.endings, QStringList { QStringLiteral("cancelled") });
        QCOMPARE(nativeFolders(), QStringList());
        // Gives a late outcome of the encode time to arrive, so that the next check would notice
        // if it replaced the cancelled state.
        QTest::qWait(100);
        QCOMPARE(m_runner->job(id)->state, Runner::State::failed(Texts::tr("Cancelled.")));
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("big.mp4") });
        // A cancel is not treated like a codec failure: the job isn't handed to the server, though
        // the token would allow it.
        QCOMPARE(jobPosts(), 0);
    }
};

LUMARO_GUI_TEST_MAIN(NativeRunsTest)
#include "nativerunstest.moc"
