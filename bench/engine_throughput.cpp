// Per-job overhead of the engine (an echo tool on a small file), the throughput of
// reading and writing 100 MB through it, and of writing alone 100 MB made in the
// page, whole and streamed in pieces, each beside a plain file copy of the same data
// in the same run; and the real engine's unzip of a 200 MB archive, its time and the
// peak memory of its web pages, beside the unzip program. Run by hand:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_engine_throughput
#include "appconfig.h"
#include "engine.h"
#include "userdefaults.h"
#include "zipfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <QCoroTask>

#include <cstdio>
#include <optional>

namespace {

QCoro::Task<> runOnce(Engine *engine, Tool tool, QList<QUrl> inputs, QMap<QString, QString> values, bool *ok,
                      QList<QUrl> *outputs, QEventLoop *loop)
{
    try {
        *outputs = co_await engine->run(tool, inputs, values, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        std::nullopt, [](double) {});
        *ok = true;
    } catch (...) {
        *ok = false;
    }
    loop->quit();
}

// Runs the fixture's tool `slug`; the seconds it took, or -1 when it failed.
double timeRun(Engine &engine, const QString &slug, const QList<QUrl> &inputs, const QMap<QString, QString> &values)
{
    Tool tool;
    tool.slug = slug;
    QEventLoop loop;
    bool ok = false;
    QList<QUrl> outputs;
    QElapsedTimer timer;
    timer.start();
    runOnce(&engine, tool, inputs, values, &ok, &outputs, &loop);
    if (outputs.isEmpty() && ok == false)
        loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!outputs.isEmpty())
        QDir(QFileInfo(outputs.first().toLocalFile()).path()).removeRecursively();
    return ok ? seconds : -1;
}

double echo(Engine &engine, const QUrl &input)
{
    return timeRun(engine, QStringLiteral("echo"), { input }, {});
}

double copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    QElapsedTimer timer;
    timer.start();
    if (!QFile::copy(from, to))
        return -1;
    // The copy is only done once it is on its way to the disk, as the engine's is.
    QFile written(to);
    written.open(QIODevice::ReadWrite);
    written.flush();
    return timer.nsecsElapsed() / 1e9;
}

QString makeFile(const QTemporaryDir &dir, const QString &name, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// A size field ("VmRSS", "VmHWM") of a process's status text, in bytes; 0 when absent.
qint64 statusBytes(const QString &status, QLatin1String field)
{
    const auto at = status.indexOf(field + QLatin1Char(':'));
    return at < 0 ? 0 : status.mid(at + field.size() + 1).section(QLatin1Char('k'), 0, 0).trimmed().toLongLong() * 1024;
}

// The resident memory of the web engine's processes under this one (its renderers), in
// bytes.
qint64 pagesMemory()
{
    qint64 total = 0;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromLatin1(status.readAll());
        if (!text.contains(QLatin1String("QtWebEngineProc")))
            continue;
        // Every web engine process of this run is a child or a grandchild of it.
        QString parent = pid;
        bool ours = false;
        for (int depth = 0; depth < 3 && !ours; ++depth) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(parent));
            if (!stat.open(QIODevice::ReadOnly))
                break;
            const QByteArray line = stat.readAll();
            parent = QString::fromLatin1(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1));
            ours = parent == self;
        }
        if (!ours)
            continue;
        total += statusBytes(text, QLatin1String("VmRSS"));
    }
    return total;
}

// A 200 MB archive of twenty entries, half text-like and half random, deflated.
QString makeArchive(const QTemporaryDir &dir)
{
    QList<ZipFixture::Entry> entries;
    QRandomGenerator random(11);
    for (int i = 0; i < 20; ++i) {
        QByteArray bytes(10 * 1000 * 1000, Qt::Uninitialized);
        if (i % 2)
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
        else
            for (qsizetype at = 0; at < bytes.size(); ++at)
                bytes[at] = char('a' + (random.bounded(26) % (1 + at % 7)));
        entries.append({ "entry-" + QByteArray::number(i) + ".bin", bytes, 8 });
    }
    const QString path = dir.filePath(QStringLiteral("big.zip"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(ZipFixture::archive(entries));
    return path;
}

}

int main(int argc, char *argv[])
{
    Engine::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const AppConfig config({}, QUrl(QStringLiteral("https://service.example")));
    AppConfig::setShared(&config);
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setShared(&defaults);

    Engine engine(QStringLiteral(ENGINE_FIXTURE_DIR));
    engine.start();
    {
        QEventLoop loop;
        QObject::connect(&engine, &Engine::readyChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!engine.tools().contains(QStringLiteral("echo"))) {
        std::fprintf(stderr, "the fixture engine did not come up\n");
        return 1;
    }

    const QString small = makeFile(dir, QStringLiteral("small.txt"), 1024);
    const int jobs = 40;
    echo(engine, QUrl::fromLocalFile(small)); // warm-up
    double engineTotal = 0;
    double copyTotal = 0;
    for (int i = 0; i < jobs; ++i) {
        engineTotal += echo(engine, QUrl::fromLocalFile(small));
        copyTotal += copy(small, dir.filePath(QStringLiteral("small-copy.txt")));
    }
    std::printf("per-job overhead (echo, 1 KiB, %d jobs): %.1f ms per job; file copy: %.3f ms (goal: under 50 ms)\n",
                jobs, engineTotal / jobs * 1000, copyTotal / jobs * 1000);

    const qsizetype size = 100 * 1000 * 1000;
    const QString big = makeFile(dir, QStringLiteral("big.bin"), size);
    const double copySeconds = copy(big, dir.filePath(QStringLiteral("big-copy.bin")));
    const double engineSeconds = echo(engine, QUrl::fromLocalFile(big));
    const double mb = size / 1e6;
    std::printf("100 MB read and written by the engine: %.2f s, %.0f MB/s; file copy: %.2f s, %.0f MB/s; "
                "engine/copy = %.2f (goal: at least 0.25)\n",
                engineSeconds, mb / engineSeconds, copySeconds, mb / copySeconds, copySeconds / engineSeconds);

    const double fillSeconds
        = timeRun(engine, QStringLiteral("fill"), {}, { { QStringLiteral("size"), QString::number(size) } });
    std::printf("100 MB made in the page and written by the engine: %.2f s, %.0f MB/s; file copy: %.2f s, %.0f MB/s; "
                "engine/copy = %.2f (goal: at least 0.25)\n",
                fillSeconds, mb / fillSeconds, copySeconds, mb / copySeconds, copySeconds / fillSeconds);

    // A streaming writer's output comes in pieces that the app joins once it ends.
    bool streamedOk = true;
    for (const qint64 piece : { qint64(64) << 20, qint64(16) << 20 }) {
        const double seconds = timeRun(
            engine, QStringLiteral("fill"), {},
            { { QStringLiteral("size"), QString::number(size) }, { QStringLiteral("piece"), QString::number(piece) } });
        streamedOk = streamedOk && seconds > 0;
        std::printf("100 MB made in the page and streamed in %lld MiB pieces: %.2f s, %.0f MB/s; "
                    "engine/copy = %.2f (goal: at least 0.25)\n",
                    static_cast<long long>(piece >> 20), seconds, mb / seconds, copySeconds / seconds);
    }

    // Bytes the page holds go to the app over the job's socket.
    const double sentSeconds = timeRun(
        engine, QStringLiteral("fill"), {},
        { { QStringLiteral("size"), QString::number(size) }, { QStringLiteral("socket"), QStringLiteral("true") } });
    std::printf("100 MB made in the page and sent over the loopback: %.2f s, %.0f MB/s; "
                "engine/copy = %.2f (goal: at least 0.25)\n",
                sentSeconds, mb / sentSeconds, copySeconds / sentSeconds);

    // The real engine's unzip, beside the unzip program on the same archive.
    const QString archive = makeArchive(dir);
    const double archiveMb = QFileInfo(archive).size() / 1e6;
    QElapsedTimer unzipTimer;
    unzipTimer.start();
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"),
                { QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"),
                  dir.filePath(QStringLiteral("unzipped")) });
    // Its peak memory, read from the process while it runs.
    qint64 unzipPeak = 0;
    const QString unzipStatus = QStringLiteral("/proc/%1/status").arg(unzip.processId());
    while (!unzip.waitForFinished(5)) {
        QFile status(unzipStatus);
        if (!status.open(QIODevice::ReadOnly))
            continue;
        unzipPeak = std::max(unzipPeak, statusBytes(QString::fromLatin1(status.readAll()), QLatin1String("VmHWM")));
    }
    const bool unzipOk = unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0;
    const double unzipSeconds = unzipTimer.nsecsElapsed() / 1e9;
    const double unzipPeakMb = unzipPeak / 1e6;

    Engine real(QStringLiteral(ENGINE_BUNDLE_DIR));
    real.setProcessorCount(4);
    real.start();
    {
        QEventLoop loop;
        QObject::connect(&real, &Engine::readyChanged, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const qint64 idle = pagesMemory();
    qint64 peak = idle;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak] { peak = std::max(peak, pagesMemory()); });
    sampler.start(50);
    const double engineUnzip = timeRun(real, QStringLiteral("unzip-files"), { QUrl::fromLocalFile(archive) }, {});
    sampler.stop();
    std::printf("unzip of a %.0f MB archive (200 MB unpacked) by the engine: %.2f s, its pages' memory %.0f MB at "
                "rest and %.0f MB at most; the unzip program: %.2f s, %.0f MB at most; "
                "unzip/engine = %.2f (goal: at least 0.25)\n",
                archiveMb, engineUnzip, idle / 1e6, peak / 1e6, unzipSeconds, unzipPeakMb, unzipSeconds / engineUnzip);
    return engineSeconds > 0 && fillSeconds > 0 && streamedOk && sentSeconds > 0 && unzipOk && engineUnzip > 0 ? 0 : 1;
}
