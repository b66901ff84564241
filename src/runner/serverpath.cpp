// The server path of a run: the plan's limit, the upload, the poll with its growing
// wait, the downloads and the placement of what came back.
#include "runner.h"

#include "run.h"

#include "api.h"
#include "fileerror.h"
#include "files.h"
#include "jobs.h"
#include "jsonread.h"
#include "texts.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

// Temporary result files of a server run that were not moved into place; whatever is
// left of them when the run ends (failed, cancelled or done) is removed.
class DownloadedFiles {
public:
    ~DownloadedFiles()
    {
        for (const auto &[url, name] : files)
            QFile::remove(url.toLocalFile());
    }
    QList<std::pair<QUrl, QString>> files;
};

}

void Runner::checkPlanLimit(const QList<QUrl> &inputs) const
{
    const std::optional<Me> account = me ? me() : std::nullopt;
    if (!account || account->limits.maxMb <= 0)
        return;
    // The plan says how large each file may be, in mebibytes; a batch may weigh more.
    constexpr qint64 mebibyte = 1024 * 1024;
    if (account->limits.maxMb > std::numeric_limits<qint64>::max() / mebibyte)
        return;
    const qint64 limit = account->limits.maxMb * mebibyte;
    for (const QUrl &input : inputs) {
        if (fileSize(input) > limit)
            throw APIError::tooBig(account->limits.maxMb);
    }
}

QCoro::Task<> Runner::runOnServer(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values,
                                  std::optional<QString> token)
{
    QPointer<Runner> self(this);
    const QPointer<Run> run(m_runs.value(id));
    if (!run || run->isCancelled())
        co_return;
    checkPlanLimit(inputs);
    const std::function<void(double)> progress = [self, id](double fraction) {
        if (self)
            self->reportProgress(id, fraction);
    };
    const QPointer<TransferAbort> transfers(run->transfers());
    run->setPhase(Run::Phase::uploading);
    JobView view = co_await API::submitJob(tool.slug, inputs, values, progress, token, transfers);
    if (!self || !run || run->isCancelled())
        co_return;
    run->setPhase(Run::Phase::polling);
    const QString serverId = view.id;
    update(id, [serverId](Job &job) { job.serverId = serverId; });

    using namespace std::chrono_literals;
    std::chrono::nanoseconds delay = 700ms;
    while (view.status == QLatin1String("queued") || view.status == QLatin1String("running")) {
        if (isCancelled(id))
            co_return;
        const double progress = view.progress.value_or(0) / 100.0;
        setProgress(id, State::working(progress));
        co_await m_sleeper(delay);
        if (!self || isCancelled(id))
            co_return;
        const std::chrono::nanoseconds next = std::min<std::chrono::nanoseconds>(delay + delay / 2, 3s);
        const std::optional<QString> segment = API::pathSegment(view.id);
        if (!segment)
            throw APIError::server(Texts::tr("The service sent an id that Lumaro can't use."));
        const ServiceRequest poll = API::request(QStringLiteral("/api/app/jobs/") + *segment, "GET", token);
        const QByteArray body = co_await API::send(poll, transfers);
        if (!self || isCancelled(id))
            co_return;
        view = decodeJson<JobView>(body);
        delay = next;
    }
    if (view.status != QLatin1String("done"))
        throw APIError::failed(message(view.error));

    markProgressDone(id);
    run->setPhase(Run::Phase::downloading);
    DownloadedFiles downloaded;
    // Results wait in a folder of the run's own, never in the shared temporary folder
    // itself, where someone else could open one while it is copied into place.
    const QString folder = run->resultFolder();
    if (folder.isEmpty())
        throw FileError::cannotWrite(QDir::temp().filePath(QStringLiteral("lm-result-")));
    for (const JobFile &file : view.files) {
        const QUrl temporary = co_await API::downloadResult(file, token, transfers, folder);
        downloaded.files.append({ temporary, file.name });
        if (!self || !run || run->isCancelled())
            co_return;
    }
    QList<QUrl> temporaries;
    for (const auto &[url, name] : downloaded.files)
        temporaries.append(url);
    const Placement::Kept kept = keepSmaller(tool, inputs, temporaries);
    const std::optional<QUrl> near = inputs.isEmpty() ? std::nullopt : std::optional<QUrl>(inputs.constFirst());
    QList<std::pair<QUrl, QString>> outputs;
    for (const auto &[url, name] : downloaded.files) {
        if (kept.outputs.contains(url))
            outputs.append({ url, name });
    }
    const std::optional<QList<QUrl>> placed = co_await placeAll(run, outputs, near);
    if (!self || !placed)
        co_return;
    finishDone(id, *placed, kept);
}
