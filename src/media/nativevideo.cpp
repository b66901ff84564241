#include "nativevideo.h"

#include "apierror.h"
#include "avwrap.h"
#include "texts.h"
#include "videotools.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent>

#include <QCoroFuture>

#include <atomic>
#include <memory>
#include <variant>

#include <sys/stat.h>

namespace {

using Flag = std::shared_ptr<std::atomic<bool>>;

// The cancel flags of the runs that are working, by run id. Touched on the main
// thread only; the workers read their own flag.
QHash<QString, Flag> &activeRuns()
{
    static QHash<QString, Flag> runs;
    return runs;
}

// What a worker hands back: the output path or the failure, carried to the main thread
// as a value so that nothing is thrown across the thread pool.
struct Outcome {
    QString output;
    std::exception_ptr error;
};

Outcome work(QString slug, QString input, QString folder, QMap<QString, QString> values, bool sizeCheck, Flag cancelled,
             std::shared_ptr<std::atomic<double>> fraction)
{
    Media::Control control;
    control.cancelled = [cancelled] {
        return cancelled->load();
    };
    control.progress = [fraction](double f) {
        fraction->store(f);
    };
    try {
        const QString output = Media::runVideoTool(slug, input, folder, values, sizeCheck, control);
        QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return Outcome { output, nullptr };
    } catch (...) {
        return Outcome { QString(), std::current_exception() };
    }
}

// The error a caller of NativeVideo::run sees for what a worker threw.
[[noreturn]] void rethrowForCaller(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Media::Failure &failure) {
        throw APIError::tool(failure.code(), failure.code());
    } catch (const Media::Cancelled &) {
        throw NativeVideo::Cancelled();
    } catch (const Media::AvError &error) {
        // Without the libraries nothing is read, and the file is not to blame.
        if (error.code() == AVERROR(ENOSYS))
            throw APIError::failed(Texts::tr("This file could not be opened as a video."));
        // The libraries could not read the file as any video they know: a fault of the
        // file, which no other place to run it would read either.
        throw APIError::tool(QStringLiteral("corrupt"), QStringLiteral("corrupt"));
    }
}

// Leaves the active list when the run ends, however it ends.
struct Registration {
    QString id;
    Flag flag;
    Registration(QString runId, Flag f)
        : id(std::move(runId))
        , flag(std::move(f))
    {
        if (!id.isEmpty())
            activeRuns().insert(id, flag);
    }
    ~Registration()
    {
        if (!id.isEmpty() && activeRuns().value(id) == flag)
            activeRuns().remove(id);
    }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;
};

}

QSet<QString> NativeVideo::slugs()
{
    return Media::videoToolSlugs();
}

bool NativeVideo::available()
{
    return Av::available();
}

double NativeVideo::runFraction(double fraction, int index, int count)
{
    if (count <= 0)
        return 0;
    const double clamped = fraction <= 0 ? 0 : (fraction > 1 ? 1 : fraction);
    return (index + clamped) / count;
}

void NativeVideo::cancel(const QString &runId)
{
    if (const Flag flag = activeRuns().value(runId))
        flag->store(true);
}

QCoro::Task<QList<QUrl>> NativeVideo::run(QString slug, QList<QUrl> inputs, QMap<QString, QString> values,
                                          std::function<void(double)> progress, QString runId)
{
    const QString folder
        = QDir(QDir::tempPath())
              .filePath(QStringLiteral("lm-native-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Made anew and for this user only, as the engine's run folders are: the shared
    // temporary folder is open to everyone, and the results are the user's files.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        throw APIError::failed(Texts::tr("The temporary folder for the results could not be made."));
    if (inputs.isEmpty()) {
        // Nobody would ever remove a folder that holds no output.
        QDir(folder).removeRecursively();
        co_return QList<QUrl>();
    }

    const Flag cancelled = std::make_shared<std::atomic<bool>>(false);
    const Registration registration(runId, cancelled);
    const int count = int(inputs.size());
    // The compress tool's own size rule holds for a single file only; with more, the
    // runner's rule decides later.
    const bool sizeCheck = count == 1;
    QList<QUrl> outputs;
    for (int i = 0; i < count; ++i) {
        const auto fraction = std::make_shared<std::atomic<double>>(0);
        auto last = std::make_shared<double>(-1);
        const auto sample = [fraction, last, progress, i, count] {
            const double f = fraction->load();
            if (f == *last || !progress)
                return;
            *last = f;
            progress(runFraction(f, i, count));
        };
        QTimer watcher;
        watcher.setInterval(300);
        QObject::connect(&watcher, &QTimer::timeout, sample);
        watcher.start();

        const Outcome outcome = co_await QtConcurrent::run(work, slug, inputs.at(i).toLocalFile(), folder, values,
                                                           sizeCheck, cancelled, fraction);
        watcher.stop();
        if (!outcome.error)
            sample();
        if (outcome.error || cancelled->load()) {
            QDir(folder).removeRecursively();
            if (outcome.error)
                rethrowForCaller(outcome.error);
            throw Cancelled();
        }
        outputs.append(QUrl::fromLocalFile(outcome.output));
    }
    co_return outputs;
}
