// The engine's real tools on files made here, each beside the native program a user
// would pick instead (qpdf, Ghostscript, ImageMagick, unzip), run in the same run on
// the same file. Each tool runs twice: on a fresh engine page, and on a page left idle
// for 30 s first (the app's pages live for the whole session). Printed: both times, the
// peer's time, the ratios with their goal, and the renderer's peak memory. Run by hand,
// optionally with parts of tools' names or of rows' titles to run only the matching
// rows (and make only their files):
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_engine_tools [merge split ...]
// Rows on real files (large manuals, a jar, a wheel) take them from Debian's packages:
// fetched with `apt-get download` into a cache folder of the benchmark's own the first
// time, and skipped with a message when a package cannot be had. Those rows run the
// tool and its peer three times each and print the medians.
// Rows whose titles end in "through the app" run the tool as the app does: the runner
// routes the job to the engine and places every result beside its input. Each such
// row runs three times on a fresh engine (its start not counted), beside the engine
// alone on the same files and the native program, and prints the medians:
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_engine_tools "through the app"
#include "apierror.h"
#include "appconfig.h"
#include "engine.h"
#include "enginefixtures.h"
#include "enginepage.h"
#include "enginetarget.h"
#include "records.h"
#include "runner.h"
#include "userdefaults.h"
#include "zipfixture.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <QCoroTask>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int idleSeconds = 30;

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// ---- Files made here ----

// A PDF of `pages` pages, each with a line of text and a small picture of its own, so
// that the pages weigh what scanned or illustrated pages do.
void writePdf(const QString &path, int pages, const QString &tag)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    QRandomGenerator grain(pages);
    QImage picture(240, 180, QImage::Format_RGB32);
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            writer.newPage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(int(grain.bounded(256)), int(grain.bounded(256)), (x + y + i) & 255));
        painter.drawText(QPointF(72, 72), u"%1 page %2"_s.arg(tag).arg(i));
        painter.drawImage(QRectF(72, 100, 240, 180), picture);
    }
}

// A photograph-like picture: smooth colour with grain, different for each seed.
QImage photo(QSize size, int seed)
{
    QImage img(size, QImage::Format_RGB32);
    QRandomGenerator grain(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(grain.bounded(24)) - 12;
            line[x] = qRgb(std::clamp(40 + (x + seed * 37) % 700 * 180 / 700 + noise, 0, 255),
                           std::clamp(80 + y * 140 / size.height() + noise, 0, 255),
                           std::clamp(120 + ((x ^ y) & 63) + noise, 0, 255));
        }
    }
    return img;
}

// A PDF of `pages` pages, each filled by a JPEG photograph of 2000 × 1500 of its own,
// as a scan or a photo album is.
void writePhotoPdf(const QString &path, int pages)
{
    // Catalogue and page tree first; each page then takes three objects.
    QList<QByteArray> objects { "<< /Type /Catalog /Pages 2 0 R >>", {} };
    QByteArray kids;
    for (int i = 0; i < pages; ++i) {
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo(QSize(2000, 1500), i + 1).save(&buffer, "JPEG", 92);
        const QByteArray image = QByteArray::number(objects.size() + 1);
        objects.append(EngineFixtures::pdfStream("/Type /XObject /Subtype /Image /Width 2000 /Height 1500 "
                                                 "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                                                 jpeg));
        objects.append(EngineFixtures::pdfStream({}, "q 800 0 0 600 0 0 cm /Im Do Q"));
        const QByteArray content = QByteArray::number(objects.size());
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 600] /Resources << /XObject << /Im " + image
                       + " 0 R >> >> /Contents " + content + " 0 R >>");
        kids += QByteArray::number(objects.size()) + " 0 R ";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    EngineFixtures::writePdf(path, objects);
}

// A 24-megapixel PNG as common tools write them: with gAMA and cHRM chunks that say
// sRGB in their own words.
// A PDF of one page whose one picture says it is 1×1 but whose samples expand to
// 1.5 GiB: about 1.5 MB on disk. zlib is fed the zeros a piece at a time.
void writeInflatingPdf(const QString &path)
{
    QByteArray packed;
    z_stream zs {};
    deflateInit(&zs, 9);
    QByteArray zeros(16 << 20, '\0');
    QByteArray out(1 << 20, Qt::Uninitialized);
    for (int piece = 0; piece < 96; ++piece) {
        zs.next_in = reinterpret_cast<Bytef *>(zeros.data());
        zs.avail_in = uInt(zeros.size());
        const int flush = piece == 95 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out.data());
            zs.avail_out = uInt(out.size());
            deflate(&zs, flush);
            packed.append(out.constData(), out.size() - zs.avail_out);
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    const QByteArray content = "q 400 0 0 300 0 0 cm /Im0 Do Q";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || !file.write(EngineFixtures::pdf(
            { "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 300] /Resources << /XObject << /Im0 4 0 R >> >> "
              "/Contents 5 0 R >>",
              EngineFixtures::pdfStream("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceRGB "
                                        "/BitsPerComponent 8 /Filter /FlateDecode",
                                        packed),
              EngineFixtures::pdfStream({}, content) })))
        qFatal("cannot write a benchmark file");
}

void writePng(const QString &path)
{
    QByteArray chromaticities;
    for (const quint32 value : { 31270u, 32900u, 64000u, 33000u, 30000u, 60000u, 15000u, 6000u })
        chromaticities += EngineFixtures::bigEndian32(value);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(EngineFixtures::pngWith(photo(QSize(6000, 4000), 3),
                                       EngineFixtures::pngChunk("gAMA", EngineFixtures::bigEndian32(45455))
                                           + EngineFixtures::pngChunk("cHRM", chromaticities)));
}

QByteArray littleEndian(quint32 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 255));
    return bytes;
}

QByteArray partName(int entry)
{
    return "part-" + QByteArray::number(entry) + ".txt";
}

// A zip of `entries` files of `entrySize` bytes each, deflated: text-like data that
// compresses about as documents do.
void writeZip(const QString &path, int entries, int entrySize, const std::function<QByteArray(int)> &nameOf = partName)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray directory;
    QRandomGenerator words(11);
    static const char *const vocabulary[]
        = { "report ", "figure ", "the ", "of ", "2024 ", "total ", "page ", "and ", "north ", "sales ", "\n" };
    for (int e = 0; e < entries; ++e) {
        QByteArray data;
        data.reserve(entrySize);
        while (data.size() < entrySize)
            data += vocabulary[words.bounded(int(std::size(vocabulary)))];
        data.truncate(entrySize);
        z_stream stream {};
        deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        QByteArray packed(int(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(data.data());
        stream.avail_in = uInt(data.size());
        stream.next_out = reinterpret_cast<Bytef *>(packed.data());
        stream.avail_out = uInt(packed.size());
        deflate(&stream, Z_FINISH);
        packed.truncate(int(stream.total_out));
        deflateEnd(&stream);
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const QByteArray name = nameOf(e);
        const quint32 offset = quint32(file.pos());
        const QByteArray common = littleEndian(20, 2) + littleEndian(0, 2) + littleEndian(8, 2) + littleEndian(0, 4)
            + littleEndian(crc, 4) + littleEndian(quint32(packed.size()), 4) + littleEndian(quint32(data.size()), 4)
            + littleEndian(quint32(name.size()), 2) + littleEndian(0, 2);
        file.write(littleEndian(0x04034b50, 4) + common + name);
        file.write(packed);
        directory += littleEndian(0x02014b50, 4) + littleEndian(20, 2) + common + littleEndian(0, 2)
            + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(0, 4) + littleEndian(offset, 4) + name;
    }
    const quint32 directoryAt = quint32(file.pos());
    file.write(directory);
    file.write(littleEndian(0x06054b50, 4) + littleEndian(0, 2) + littleEndian(0, 2) + littleEndian(entries, 2)
               + littleEndian(entries, 2) + littleEndian(quint32(directory.size()), 4) + littleEndian(directoryAt, 4)
               + littleEndian(0, 2));
}

// ---- Real files, from Debian's packages ----

// A file of a Debian package: the package, and the file's folder in it and a pattern
// of its name (versions change with the package).
struct PackagedFile {
    QString package;
    QString folder;
    QString pattern;
};

// The benchmark's own cache of real files, kept between runs.
QString realFilesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u"/lumaro-bench-files"_s;
}

bool runQuietly(const QString &program, const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::printf("  %s %s: %s\n", qPrintable(program), qPrintable(arguments.join(u' ')),
                    qPrintable(QString::fromLocal8Bit(process.readAll()).trimmed().section(u'\n', -1)));
        return false;
    }
    return true;
}

// The file from the cache, fetched into it first when it is not there; empty when the
// package could not be fetched or does not hold such a file.
QString packagedFile(const PackagedFile &wanted)
{
    const QDir cache(realFilesFolder());
    const auto cached = [&] {
        const QStringList found = cache.entryList({ wanted.pattern }, QDir::Files, QDir::Name);
        return found.isEmpty() ? QString() : cache.filePath(found.last());
    };
    if (const QString path = cached(); !path.isEmpty())
        return path;
    std::printf("fetching %s with apt-get download into %s...\n", qPrintable(wanted.package), qPrintable(cache.path()));
    std::fflush(stdout);
    QDir().mkpath(cache.path());
    const QString work = cache.filePath(u"fetching-"_s + wanted.package);
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    QString path;
    if (runQuietly(u"apt-get"_s, { u"download"_s, wanted.package }, work)) {
        const QStringList debs = QDir(work).entryList({ wanted.package + u"_*.deb"_s }, QDir::Files);
        if (!debs.isEmpty()
            && runQuietly(u"dpkg-deb"_s, { u"-x"_s, QDir(work).filePath(debs.first()), u"tree"_s }, work)) {
            const QDir folder(QDir(work).filePath(u"tree/"_s + wanted.folder));
            const QStringList found = folder.entryList({ wanted.pattern }, QDir::Files, QDir::Name);
            if (!found.isEmpty() && QFile::copy(folder.filePath(found.last()), cache.filePath(found.last())))
                path = cache.filePath(found.last());
        }
    }
    QDir(work).removeRecursively();
    return path;
}

// ---- The renderer's memory ----

QByteArray readProc(qint64 pid, const char *name)
{
    QFile file(u"/proc/%1/%2"_s.arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A figure of /proc/<pid>/status in kB, 0 when absent.
qint64 statusKb(qint64 pid, const QByteArray &field)
{
    for (const QByteArray &line : readProc(pid, "status").split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The peak memory of an engine's renderers from the moment `reset` is called.
class RendererPeak {
public:
    explicit RendererPeak(const Engine &engine)
    {
        for (const auto &slot : engine.pool())
            if (slot->web && slot->web->renderProcessPid() > 0 && !m_pids.contains(slot->web->renderProcessPid()))
                m_pids.append(slot->web->renderProcessPid());
        for (const qint64 pid : std::as_const(m_pids)) {
            // Sets the peak back to what the process holds now.
            QFile clear(u"/proc/%1/clear_refs"_s.arg(pid));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
            m_idle.append(statusKb(pid, "VmRSS"));
        }
    }

    // The highest peak since, and how far it rose above what that renderer held at the
    // start, in MB.
    std::pair<double, double> peakMb() const
    {
        double peak = 0;
        double rise = 0;
        for (int i = 0; i < m_pids.size(); ++i) {
            const qint64 hwm = statusKb(m_pids[i], "VmHWM");
            peak = std::max(peak, hwm / 1024.0);
            rise = std::max(rise, (hwm - m_idle[i]) / 1024.0);
        }
        return { peak, rise };
    }

private:
    QList<qint64> m_pids;
    QList<qint64> m_idle;
};

// ---- Runs ----

struct ToolRun {
    double seconds = -1;
    qint64 outputBytes = 0;
    int outputs = 0;
    double peakMb = 0;
    double riseMb = 0;
    QString failure;
};

QCoro::Task<> runOnce(Engine *engine, Tool tool, QList<QUrl> inputs, QMap<QString, QString> values,
                      std::shared_ptr<std::optional<QList<QUrl>>> outputs, std::shared_ptr<QString> failure,
                      QEventLoop *loop)
{
    try {
        *outputs = co_await engine->run(tool, inputs, values, QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        std::nullopt, [](double) {});
    } catch (const APIError &error) {
        *failure = error.code() + u": "_s + error.message();
    } catch (...) {
        *failure = u"failed"_s;
    }
    loop->quit();
}

std::unique_ptr<Engine> startEngine()
{
    auto engine = std::make_unique<Engine>(QStringLiteral(ENGINE_BUNDLE_DIR));
    engine->start();
    QEventLoop loop;
    QObject::connect(engine.get(), &Engine::readyChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // Every page of the pool loaded, so that any of them may take the run.
    for (int i = 0; i < 600
         && !std::all_of(engine->pool().begin(), engine->pool().end(), [](const auto &slot) { return slot->loaded; });
         ++i)
        wait(100);
    return engine;
}

ToolRun runTool(Engine &engine, const QString &slug, const QList<QUrl> &inputs, const QMap<QString, QString> &values)
{
    Tool tool;
    tool.slug = slug;
    tool.mode = u"local"_s;
    const RendererPeak memory(engine);
    auto outputs = std::make_shared<std::optional<QList<QUrl>>>();
    auto failure = std::make_shared<QString>();
    QEventLoop loop;
    QElapsedTimer timer;
    timer.start();
    runOnce(&engine, tool, inputs, values, outputs, failure, &loop);
    if (!*outputs && failure->isEmpty())
        loop.exec();
    ToolRun run;
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::tie(run.peakMb, run.riseMb) = memory.peakMb();
    if (*outputs) {
        run.seconds = seconds;
        for (const QUrl &output : **outputs)
            run.outputBytes += QFileInfo(output.toLocalFile()).size();
        if (!(*outputs)->isEmpty())
            QDir(QFileInfo((*outputs)->first().toLocalFile()).path()).removeRecursively();
    } else {
        run.failure = *failure;
    }
    return run;
}

struct Peer {
    double seconds = -1;
    qint64 outputBytes = 0;
};

// Runs `program` with `arguments` in `folder`, which is emptied first; its time and the
// size of what it left there.
Peer runPeer(const QString &program, const QStringList &arguments, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return {};
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(path, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    Peer peer;
    peer.seconds = timer.nsecsElapsed() / 1e9;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        peer.outputBytes += QFileInfo(it.next()).size();
    QDir(folder).removeRecursively();
    return peer;
}

struct Row {
    QString title;
    QString slug;
    QList<QUrl> inputs;
    QMap<QString, QString> values;
    QString peerName;
    std::function<Peer()> peer;
    double goal = 0; // the ratio to the peer's time the tool should stay within; 0 for none
    bool sizeGoal = false; // the output should be no larger than the peer's
    bool memoryGoal = false; // the renderer's rise should stay within 4 × the output
    QString refusal; // the failure code the tool is to end with, when it is to refuse the file
    QList<QUrl> peerInputs; // files the peer reads that the tool does not
    int runs = 1; // runs of the tool on a fresh page, and of the peer, whose medians are printed
};

void print(const Row &row, const ToolRun &fresh, const ToolRun &aged, const Peer &peer)
{
    std::printf("%s\n", qPrintable(row.title));
    auto line = [&](const char *label, const ToolRun &run) {
        if (run.seconds < 0) {
            std::printf("  %-22s failed: %s\n", label, qPrintable(run.failure));
            if (!row.refusal.isEmpty())
                std::printf("  %-22s renderer peak %6.0f MB (%+.0f MB over idle)\n", "", run.peakMb, run.riseMb);
            return;
        }
        std::printf("  %-22s %7.2f s", label, run.seconds);
        if (peer.seconds > 0)
            std::printf("  ratio %5.2f", run.seconds / peer.seconds);
        std::printf("  output %7.2f MB  renderer peak %6.0f MB (%+.0f MB over idle", run.outputBytes / 1e6, run.peakMb,
                    run.riseMb);
        if (row.memoryGoal)
            std::printf("; goal: at most %.0f MB", 4 * run.outputBytes / 1048576.0);
        std::printf(")\n");
    };
    line(row.runs > 1 ? "fresh page (median):" : "fresh page:", fresh);
    line(qPrintable(u"page idle for %1 s:"_s.arg(idleSeconds)), aged);
    if (peer.seconds < 0) {
        std::printf("  %s: not installed or failed\n", qPrintable(row.peerName));
        return;
    }
    std::printf("  %-22s %7.2f s  output %7.2f MB\n",
                qPrintable(row.peerName + (row.runs > 1 ? u" (median):"_s : u":"_s)), peer.seconds,
                peer.outputBytes / 1e6);
    if (row.goal > 0)
        std::printf("  goal: within %.1fx of %s%s\n", row.goal, qPrintable(row.peerName),
                    row.sizeGoal ? ", at the same or a smaller size" : "");
    else
        std::printf("  goal: none set; shown beside %s\n", qPrintable(row.peerName));
}

// ---- Runs through the app ----

// The tools as the service lists them, which the runner checks a run's options against.
QMap<QString, Tool> catalogueTools()
{
    QMap<QString, Tool> tools;
    QFile file(QStringLiteral(LUMARO_CATALOGUE));
    if (!file.open(QIODevice::ReadOnly))
        return tools;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll()).object().value(u"tools"_s).toArray();
    for (const QJsonValue &entry : list) {
        const Tool tool = Tool::fromJson(entry);
        tools.insert(tool.slug, tool);
    }
    return tools;
}

// Copies `inputs` into `folder`, emptied first, under their own names: the app saves
// a run's results beside its first input, and they are counted and removed with it.
QList<QUrl> inputsIn(const QStringList &inputs, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QList<QUrl> copies;
    for (const QString &input : inputs) {
        const QString copy = QDir(folder).filePath(QFileInfo(input).fileName());
        if (!QFile::copy(input, copy))
            qFatal("cannot copy a benchmark file");
        copies.append(QUrl::fromLocalFile(copy));
    }
    return copies;
}

// A run of `tool` on `inputs` through the runner, on `engine` as the app's runner sees
// it, from the start of the job to its end, its results placed: the time and what was
// placed.
ToolRun runThroughApp(Engine &engine, const Tool &tool, const QStringList &inputs, const QMap<QString, QString> &values,
                      const QString &folder, UserDefaults &defaults)
{
    const QList<QUrl> copies = inputsIn(inputs, folder);
    Runner runner(defaults);
    EngineRunTarget target(engine);
    runner.setEngine(&target);
    engine.setMessageFor([&runner](const QString &code) { return runner.message(code); });
    QEventLoop loop;
    QObject::connect(&runner, &QAbstractItemModel::dataChanged, &loop, [&runner, &loop] {
        if (!runner.jobs().isEmpty() && runner.jobs().constFirst().state.isFinished())
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    runner.start(tool, copies, values, std::nullopt);
    if (!runner.jobs().constFirst().state.isFinished())
        loop.exec();
    ToolRun run;
    const Runner::State state = runner.jobs().constFirst().state;
    if (state.kind == Runner::State::Case::done) {
        run.seconds = timer.nsecsElapsed() / 1e9;
        for (const QUrl &output : state.outputs)
            run.outputBytes += QFileInfo(output.toLocalFile()).size();
        run.outputs = int(state.outputs.size());
    } else {
        run.failure = state.message;
    }
    engine.setMessageFor({});
    QDir(folder).removeRecursively();
    return run;
}

// A row run as the app runs it, beside the engine alone and the native program.
struct AppRow {
    QString title;
    QString slug;
    QStringList inputs; // files made here; or, with `packaged`, filled once fetched
    QMap<QString, QString> values;
    QString peerName;
    std::function<Peer(const QStringList &)> peer;
    double goal = 0;
    QList<PackagedFile> packaged;
};

// The median of three of each, by time; a failed run counts as the slowest.
template<typename T> T median(QList<T> runs)
{
    std::sort(runs.begin(), runs.end(), [](const T &a, const T &b) {
        return (a.seconds < 0 ? 1e300 : a.seconds) < (b.seconds < 0 ? 1e300 : b.seconds);
    });
    return runs[runs.size() / 2];
}

bool runAppRow(const AppRow &row, const Tool &tool, const QString &folder, UserDefaults &defaults)
{
    constexpr int runs = 3;
    QList<QUrl> urls;
    for (const QString &input : row.inputs)
        urls.append(QUrl::fromLocalFile(input));
    QList<ToolRun> app;
    QList<ToolRun> alone;
    QList<Peer> peers;
    // Taken in turns, so that a change in the machine's load falls on all three alike.
    for (int i = 0; i < runs; ++i) {
        {
            auto engine = startEngine();
            app.append(runThroughApp(*engine, tool, row.inputs, row.values, folder, defaults));
        }
        {
            auto engine = startEngine();
            alone.append(runTool(*engine, row.slug, urls, row.values));
        }
        peers.append(row.peer(row.inputs));
    }
    const ToolRun throughApp = median(app);
    const ToolRun engineAlone = median(alone);
    const Peer peer = median(peers);
    std::printf("%s\n", qPrintable(row.title));
    const auto line = [&peer](const char *label, const ToolRun &run) {
        if (run.seconds < 0) {
            std::printf("  %-28s failed: %s\n", label, qPrintable(run.failure));
            return;
        }
        std::printf("  %-28s %7.2f s", label, run.seconds);
        if (peer.seconds > 0)
            std::printf("  ratio %5.2f", run.seconds / peer.seconds);
        std::printf("  output %7.2f MB\n", run.outputBytes / 1e6);
    };
    line("through the app (median):", throughApp);
    if (throughApp.seconds > 0)
        std::printf("  %-28s %7d results placed\n", "", throughApp.outputs);
    line("engine alone (median):", engineAlone);
    if (peer.seconds < 0) {
        std::printf("  %s: not installed or failed\n", qPrintable(row.peerName));
    } else {
        std::printf("  %-28s %7.2f s  output %7.2f MB\n", qPrintable(row.peerName + u" (median):"_s), peer.seconds,
                    peer.outputBytes / 1e6);
        std::printf("  goal: through the app within %.1fx of %s: %s\n", row.goal, qPrintable(row.peerName),
                    throughApp.seconds > 0 && throughApp.seconds <= row.goal * peer.seconds ? "met" : "not met");
    }
    std::fflush(stdout);
    return std::all_of(app.begin(), app.end(), [](const ToolRun &run) { return run.seconds > 0; })
        && std::all_of(alone.begin(), alone.end(), [](const ToolRun &run) { return run.seconds > 0; });
}

// A zip of the files under `folder` (the first `entries` of them by path), each stored
// as it is: an archive such as a browser's resources or an installer's, whose entries
// need no expanding.
void writeStoredZip(const QString &path, const QString &folder, int entries)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    files = files.mid(0, entries);
    QList<ZipFixture::Entry> stored;
    for (const QString &name : std::as_const(files)) {
        QFile entry(name);
        if (entry.open(QIODevice::ReadOnly))
            stored.append({ .name = QDir(folder).relativeFilePath(name).toUtf8(), .data = entry.readAll() });
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ZipFixture::archive(stored)) < 0)
        qFatal("cannot write a benchmark file");
}

}

int main(int argc, char *argv[])
{
    Engine::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    const AppConfig config({}, QUrl(u"https://service.example"_s));
    AppConfig::setShared(&config);
    UserDefaults defaults(dir.filePath(u"defaults.json"_s));
    UserDefaults::setShared(&defaults);
    const QString peerDir = dir.filePath(u"peer"_s);
    auto in = [&dir](const QString &name) {
        return dir.filePath(name);
    };
    auto url = [&dir](const QString &name) {
        return QUrl::fromLocalFile(dir.filePath(name));
    };

    QStringList reversed;
    for (int page = 600; page >= 1; --page)
        reversed.append(QString::number(page));

    auto ghostscript = [&](const QString &name) {
        return runPeer(u"gs"_s,
                       { u"-sDEVICE=pdfwrite"_s, u"-dPDFSETTINGS=/ebook"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dQUIET"_s,
                         u"-sOutputFile=out.pdf"_s, in(name) },
                       peerDir);
    };
    const QString magick
        = QStandardPaths::findExecutable(u"convert-im6.q16"_s).isEmpty() ? u"convert"_s : u"convert-im6.q16"_s;
    const QList<Row> rows {
        { u"merge-pdf, two PDFs of 300 pages"_s,
          u"merge-pdf"_s,
          { url(u"a.pdf"_s), url(u"b.pdf"_s) },
          {},
          u"qpdf --empty --pages"_s,
          [&] {
              return runPeer(u"qpdf"_s,
                             { u"--empty"_s, u"--pages"_s, in(u"a.pdf"_s), in(u"b.pdf"_s), u"--"_s, u"out.pdf"_s },
                             peerDir);
          },
          2,
          false,
          true },
        { u"split-pdf, 600 pages into single pages"_s,
          u"split-pdf"_s,
          { url(u"long.pdf"_s) },
          { { u"splitMode"_s, u"each"_s } },
          u"qpdf --split-pages"_s,
          [&] {
              return runPeer(u"qpdf"_s, { u"--split-pages"_s, in(u"long.pdf"_s), u"out-%d.pdf"_s }, peerDir);
          },
          2 },
        { u"organize-pdf, 600 pages in reverse order"_s,
          u"organize-pdf"_s,
          { url(u"long.pdf"_s) },
          { { u"order"_s, reversed.join(u',') } },
          u"qpdf --pages . z-1"_s,
          [&] {
              return runPeer(u"qpdf"_s, { in(u"long.pdf"_s), u"--pages"_s, u"."_s, u"z-1"_s, u"--"_s, u"out.pdf"_s },
                             peerDir);
          },
          2 },
        { u"rotate-pdf, 600 pages"_s,
          u"rotate-pdf"_s,
          { url(u"long.pdf"_s) },
          { { u"angle"_s, u"90"_s } },
          u"qpdf --rotate=+90"_s,
          [&] {
              return runPeer(u"qpdf"_s, { u"--rotate=+90"_s, in(u"long.pdf"_s), u"out.pdf"_s }, peerDir);
          },
          2 },
        { u"compress-pdf (recommended), 50 pages each holding a 2000x1500 JPEG"_s,
          u"compress-pdf"_s,
          { url(u"photos.pdf"_s) },
          {},
          u"Ghostscript pdfwrite /ebook"_s,
          [&] { return ghostscript(u"photos.pdf"_s); },
          2,
          true },
        { u"compress-pdf (recommended), 5 such pages"_s,
          u"compress-pdf"_s,
          { url(u"five.pdf"_s) },
          {},
          u"Ghostscript pdfwrite /ebook"_s,
          [&] { return ghostscript(u"five.pdf"_s); },
          2,
          true },
        { u"compress-pdf, a 1.5 MB PDF whose 1x1 picture inflates to 1.5 GiB (refused)"_s,
          u"compress-pdf"_s,
          { url(u"inflating.pdf"_s) },
          {},
          u"Ghostscript pdfwrite /ebook"_s,
          [&] { return ghostscript(u"inflating.pdf"_s); },
          0,
          false,
          false,
          u"picturesNotCompressible"_s },
        { u"convert-image, 24 MP PNG (gAMA, cHRM) to JPEG at 85"_s,
          u"convert-image"_s,
          { url(u"picture.png"_s) },
          { { u"to"_s, u"jpg"_s }, { u"quality"_s, u"85"_s } },
          u"ImageMagick convert -quality 85"_s,
          [&] {
              return runPeer(magick, { in(u"picture.png"_s), u"-quality"_s, u"85"_s, u"out.jpg"_s }, peerDir);
          },
          1.5 },
        // Debian's ImageMagick may not write PDF: the peer places the same picture,
        // read from a TIFF, deflated as the tool's page holds it.
        { u"png-to-pdf, the same PNG on a page of its size"_s,
          u"png-to-pdf"_s,
          { url(u"picture.png"_s) },
          { { u"pageSize"_s, u"fit"_s } },
          u"tiff2pdf -z, from a TIFF"_s,
          [&] {
              return runPeer(u"tiff2pdf"_s, { u"-z"_s, u"-o"_s, u"out.pdf"_s, in(u"picture.tif"_s) }, peerDir);
          },
          0,
          false,
          false,
          {},
          { url(u"picture.tif"_s) } },
        // Picture data that holds its own checksum's bytes all over, beside the same
        // pixels as Qt writes them: the checksum is found with one inflating of the data.
        { u"png-to-pdf, a 4 MiB PNG whose stored blocks repeat their checksum's bytes"_s,
          u"png-to-pdf"_s,
          { url(u"echoing.png"_s) },
          { { u"pageSize"_s, u"fit"_s } },
          u"png-to-pdf of the same pixels as Qt writes them"_s,
          [&] {
              auto engine = startEngine();
              const ToolRun plain
                  = runTool(*engine, u"png-to-pdf"_s, { url(u"plain.png"_s) }, { { u"pageSize"_s, u"fit"_s } });
              return Peer { plain.seconds, plain.outputBytes };
          },
          1.5,
          false,
          false,
          {},
          { url(u"plain.png"_s) } },
        { u"unzip-files, a 200 MB archive"_s,
          u"unzip-files"_s,
          { url(u"archive.zip"_s) },
          {},
          u"unzip"_s,
          [&] {
              return runPeer(u"unzip"_s, { u"-q"_s, u"-o"_s, in(u"archive.zip"_s) }, peerDir);
          },
          2 },
        { u"unzip-files, 20,000 entries of 64 bytes"_s,
          u"unzip-files"_s,
          { url(u"small.zip"_s) },
          {},
          u"unzip"_s,
          [&] {
              return runPeer(u"unzip"_s, { u"-q"_s, u"-o"_s, in(u"small.zip"_s) }, peerDir);
          },
          5 },
        // Its peer is the same tool on names that differ early: what the names cost
        // when they only come apart once cut to fit.
        { u"unzip-files, 20,000 entries whose names differ only past the longest a name may be"_s,
          u"unzip-files"_s,
          { url(u"colliding.zip"_s) },
          {},
          u"unzip-files, 20,000 entries whose names differ early"_s,
          [&] {
              auto engine = startEngine();
              const ToolRun run = runTool(*engine, u"unzip-files"_s, { url(u"distinct.zip"_s) }, {});
              return run.seconds < 0 ? Peer {} : Peer { run.seconds, run.outputBytes };
          },
          1.2,
          false,
          false,
          {},
          { url(u"distinct.zip"_s) } },
    };
    // Rows on real files: each row's inputs, in order, with the peer's command for them.
    struct RealRow {
        Row row;
        QList<PackagedFile> files;
        std::function<Peer(const QStringList &)> peer;
    };
    const PackagedFile refman { u"r-doc-pdf"_s, u"usr/share/R/doc/manual"_s, u"fullrefman.pdf"_s };
    const PackagedFile pgfmanual { u"texlive-pictures-doc"_s, u"usr/share/doc/texlive-doc/generic/pgf"_s,
                                   u"pgfmanual.pdf"_s };
    const PackagedFile octave { u"octave-doc"_s, u"usr/share/doc/octave"_s, u"octave.pdf"_s };
    const QList<RealRow> realRows {
        { { u"merge-pdf, three real manuals (R's reference, PGF's, Octave's: 4,894 pages, 3,125 bookmarks)"_s,
            u"merge-pdf"_s,
            {},
            {},
            u"qpdf --empty --pages"_s,
            {},
            1.5 },
          { refman, pgfmanual, octave },
          [&](const QStringList &paths) {
              return runPeer(u"qpdf"_s,
                             QStringList { u"--empty"_s, u"--pages"_s } + paths + QStringList { u"--"_s, u"out.pdf"_s },
                             peerDir);
          } },
        { { u"split-pdf, a real manual (R's reference, 2,415 pages) every 500 pages"_s,
            u"split-pdf"_s,
            {},
            { { u"splitMode"_s, u"every"_s }, { u"every"_s, u"500"_s } },
            u"qpdf --split-pages=500"_s,
            {},
            1.5 },
          { refman },
          [&](const QStringList &paths) {
              return runPeer(u"qpdf"_s, { u"--split-pages=500"_s, paths.first(), u"out.pdf"_s }, peerDir);
          } },
        { { u"unzip-files, a real jar (ICU4J, 5,458 entries)"_s, u"unzip-files"_s, {}, {}, u"unzip"_s, {}, 2.5 },
          { { u"libicu4j-java"_s, u"usr/share/java"_s, u"icu4j-[0-9]*.jar"_s } },
          [&](const QStringList &paths) {
              return runPeer(u"unzip"_s, { u"-q"_s, u"-o"_s, paths.first() }, peerDir);
          } },
        { { u"unzip-files, a real wheel (pip, 500 entries)"_s, u"unzip-files"_s, {}, {}, u"unzip"_s, {}, 2.5 },
          { { u"python3-pip-whl"_s, u"usr/share/python-wheels"_s, u"pip-*.whl"_s } },
          [&](const QStringList &paths) {
              return runPeer(u"unzip"_s, { u"-q"_s, u"-o"_s, paths.first() }, peerDir);
          } },
    };
    const auto wanted = [argc, argv](const Row &row) {
        for (int i = 1; i < argc; ++i) {
            if (row.slug.contains(QString::fromLocal8Bit(argv[i]))
                || row.title.contains(QString::fromLocal8Bit(argv[i])))
                return true;
        }
        return argc <= 1;
    };
    const QList<std::pair<QString, std::function<void(const QString &)>>> files {
        { u"a.pdf"_s,
          [](const QString &path) {
              writePdf(path, 300, u"a"_s);
          } },
        { u"b.pdf"_s,
          [](const QString &path) {
              writePdf(path, 300, u"b"_s);
          } },
        { u"long.pdf"_s,
          [](const QString &path) {
              writePdf(path, 600, u"long"_s);
          } },
        { u"photos.pdf"_s,
          [](const QString &path) {
              writePhotoPdf(path, 50);
          } },
        { u"five.pdf"_s,
          [](const QString &path) {
              writePhotoPdf(path, 5);
          } },
        { u"inflating.pdf"_s,
          [](const QString &path) {
              writeInflatingPdf(path);
          } },
        { u"picture.png"_s,
          [](const QString &path) {
              writePng(path);
          } },
        { u"picture.tif"_s,
          [&](const QString &path) {
              QProcess::execute(magick, { in(u"picture.png"_s), u"-compress"_s, u"none"_s, path });
          } },
        { u"echoing.png"_s,
          [](const QString &path) {
              QFile file(path);
              file.open(QIODevice::WriteOnly);
              file.write(EngineFixtures::echoingPng(QSize(2048, 2048), nullptr));
          } },
        { u"plain.png"_s,
          [](const QString &path) {
              QImage picture;
              EngineFixtures::echoingPng(QSize(2048, 2048), &picture);
              picture.save(path, "PNG");
          } },
        { u"archive.zip"_s,
          [](const QString &path) {
              writeZip(path, 20, 10 * 1000 * 1000);
          } },
        { u"small.zip"_s,
          [](const QString &path) {
              writeZip(path, 20000, 64);
          } },
        { u"colliding.zip"_s,
          [](const QString &path) {
              writeZip(path, 20000, 64, [](int entry) { return QByteArray(250, 'n') + partName(entry); });
          } },
        { u"distinct.zip"_s,
          [](const QString &path) {
              writeZip(path, 20000, 64, [](int entry) { return partName(entry) + QByteArray(250, 'n') + ".txt"; });
          } },
    };
    std::printf("making the files...\n");
    std::fflush(stdout);
    for (const auto &[name, make] : files) {
        const bool used = std::any_of(rows.begin(), rows.end(), [&, &name = name](const Row &row) {
            return wanted(row) && (row.inputs.contains(url(name)) || row.peerInputs.contains(url(name)));
        });
        if (used) {
            make(in(name));
            std::printf("input %s: %.1f MB\n", qPrintable(name), QFileInfo(in(name)).size() / 1e6);
        }
    }

    QList<Row> allRows = rows;
    for (const RealRow &real : realRows) {
        if (!wanted(real.row))
            continue;
        Row row = real.row;
        QStringList paths;
        for (const PackagedFile &file : real.files) {
            const QString path = packagedFile(file);
            if (path.isEmpty()) {
                std::printf("%s\n  skipped: the package %s could not be fetched\n", qPrintable(row.title),
                            qPrintable(file.package));
                paths.clear();
                break;
            }
            paths.append(path);
            row.inputs.append(QUrl::fromLocalFile(path));
        }
        if (paths.isEmpty())
            continue;
        row.peer = [peer = real.peer, paths] {
            return peer(paths);
        };
        row.runs = 3;
        allRows.append(row);
    }
    std::fflush(stdout);

    bool allRan = true;
    for (const Row &row : std::as_const(allRows)) {
        if (!wanted(row))
            continue;
        // The idle page's wait overlaps the fresh page's run.
        auto idle = startEngine();
        QElapsedTimer idleFor;
        idleFor.start();
        QList<ToolRun> freshRuns;
        for (int i = 0; i < row.runs; ++i) {
            auto engine = startEngine();
            freshRuns.append(runTool(*engine, row.slug, row.inputs, row.values));
        }
        wait(int(std::max<qint64>(0, idleSeconds * 1000 - idleFor.elapsed())));
        const ToolRun aged = runTool(*idle, row.slug, row.inputs, row.values);
        idle.reset();
        QList<Peer> peers;
        for (int i = 0; i < row.runs; ++i)
            peers.append(row.peer());
        // The middle run by time; a failed run counts as the slowest, so that one
        // failure among three still shows a median.
        const auto slower = [](double a, double b) {
            return (a < 0 ? 1e300 : a) < (b < 0 ? 1e300 : b);
        };
        std::sort(freshRuns.begin(), freshRuns.end(),
                  [&](const ToolRun &a, const ToolRun &b) { return slower(a.seconds, b.seconds); });
        std::sort(peers.begin(), peers.end(),
                  [&](const Peer &a, const Peer &b) { return slower(a.seconds, b.seconds); });
        const ToolRun fresh = freshRuns[freshRuns.size() / 2];
        const Peer peer = peers[peers.size() / 2];
        print(row, fresh, aged, peer);
        std::fflush(stdout);
        const auto ranAsMeant = [&row](const ToolRun &run) {
            return row.refusal.isEmpty() ? run.seconds > 0 : run.failure.startsWith(row.refusal + u':');
        };
        allRan = allRan && std::all_of(freshRuns.begin(), freshRuns.end(), ranAsMeant) && ranAsMeant(aged);
    }

    // The kinds of run that write many files, as the app runs them.
    const auto unzip = [&](const QStringList &paths) {
        return runPeer(u"unzip"_s, { u"-q"_s, u"-o"_s, paths.first() }, peerDir);
    };
    QStringList fifty;
    for (int i = 1; i <= 50; ++i)
        fifty.append(in(u"part-%1.pdf"_s.arg(i, 2, 10, QLatin1Char('0'))));
    const QList<AppRow> appRows {
        { u"unzip-files, 20,000 entries of 64 bytes, through the app"_s,
          u"unzip-files"_s,
          { in(u"small.zip"_s) },
          {},
          u"unzip"_s,
          unzip,
          4 },
        { u"unzip-files, a real jar (ICU4J, 5,458 entries), through the app"_s,
          u"unzip-files"_s,
          {},
          {},
          u"unzip"_s,
          unzip,
          2.5,
          { { u"libicu4j-java"_s, u"usr/share/java"_s, u"icu4j-[0-9]*.jar"_s } } },
        { u"unzip-files, the JDK's source archive (src.zip), through the app"_s,
          u"unzip-files"_s,
          {},
          {},
          u"unzip"_s,
          unzip,
          2.5,
          { { u"openjdk-17-source"_s, u"usr/lib/jvm/openjdk-17/lib"_s, u"src.zip"_s } } },
        { u"unzip-files, a stored-only archive of 5,000 files (C headers of this machine), through the app"_s,
          u"unzip-files"_s,
          { in(u"stored.zip"_s) },
          {},
          u"unzip"_s,
          unzip,
          2.5 },
        { u"split-pdf, each page of a real manual (Octave's, 1,158 pages), through the app"_s,
          u"split-pdf"_s,
          {},
          { { u"splitMode"_s, u"each"_s } },
          u"qpdf --split-pages"_s,
          [&](const QStringList &paths) {
              return runPeer(u"qpdf"_s, { u"--split-pages"_s, paths.first(), u"out-%d.pdf"_s }, peerDir);
          },
          2,
          { octave } },
        { u"merge-pdf, 50 PDFs of 20 pages, through the app"_s,
          u"merge-pdf"_s,
          fifty,
          {},
          u"qpdf --empty --pages"_s,
          [&](const QStringList &paths) {
              return runPeer(u"qpdf"_s,
                             QStringList { u"--empty"_s, u"--pages"_s } + paths + QStringList { u"--"_s, u"out.pdf"_s },
                             peerDir);
          },
          2 },
    };
    const auto wantedApp = [argc, argv](const AppRow &row) {
        for (int i = 1; i < argc; ++i) {
            if (row.slug.contains(QString::fromLocal8Bit(argv[i]))
                || row.title.contains(QString::fromLocal8Bit(argv[i])))
                return true;
        }
        return argc <= 1;
    };
    const QMap<QString, Tool> tools = catalogueTools();
    for (AppRow row : appRows) {
        if (!wantedApp(row))
            continue;
        if (!tools.contains(row.slug)) {
            std::printf("%s\n  skipped: the catalogue at %s has no %s\n", qPrintable(row.title), LUMARO_CATALOGUE,
                        qPrintable(row.slug));
            continue;
        }
        bool fetched = true;
        for (const PackagedFile &file : std::as_const(row.packaged)) {
            const QString path = packagedFile(file);
            if (path.isEmpty()) {
                std::printf("%s\n  skipped: the package %s could not be fetched\n", qPrintable(row.title),
                            qPrintable(file.package));
                fetched = false;
                break;
            }
            row.inputs.append(path);
        }
        if (!fetched)
            continue;
        for (const QString &input : std::as_const(row.inputs)) {
            if (QFileInfo::exists(input))
                continue;
            const QString name = QFileInfo(input).fileName();
            if (name == u"small.zip"_s)
                writeZip(input, 20000, 64);
            else if (name == u"stored.zip"_s)
                writeStoredZip(input, u"/usr/include"_s, 5000);
            else
                writePdf(input, 20, name);
        }
        if (row.slug == u"unzip-files"_s)
            std::printf("input %s: %.1f MB\n", qPrintable(QFileInfo(row.inputs.first()).fileName()),
                        QFileInfo(row.inputs.first()).size() / 1e6);
        std::fflush(stdout);
        allRan = runAppRow(row, tools.value(row.slug), dir.filePath(u"app"_s), defaults) && allRan;
    }
    return allRan ? 0 : 1;
}
