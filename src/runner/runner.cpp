#include "runner.h"

#include "api.h"
#include "attention.h"
#include "failuremessages.h"
#include "fileerror.h"
#include "filekinds.h"
#include "jobs.h"
#include "jsonread.h"
#include "scopedaccess.h"
#include "tasks.h"
#include "texts.h"
#include "userdefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroSignal>
#include <QCoroTimer>

Q_LOGGING_CATEGORY(lcRunner, "lumaro.runner", QtWarningMsg)

namespace {

constexpr qsizetype maxRecentRuns = 40;
const QString recentRunsKey = QStringLiteral("recentRuns");

QString stateName(Runner::State::Case kind)
{
    switch (kind) {
    case Runner::State::Case::uploading:
        return QStringLiteral("uploading");
    case Runner::State::Case::working:
        return QStringLiteral("working");
    case Runner::State::Case::done:
        return QStringLiteral("done");
    case Runner::State::Case::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString idText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QVariantList urlList(const QList<QUrl> &urls)
{
    QVariantList list;
    for (const QUrl &url : urls)
        list.append(url);
    return list;
}

// Both local engines deliver a run's outputs in one temporary folder of that run.
void removeOutputFolder(const QList<QUrl> &rawOutputs)
{
    if (rawOutputs.isEmpty())
        return;
    const QString folder = QFileInfo(rawOutputs.constFirst().toLocalFile()).absolutePath();
    if (!folder.isEmpty() && folder != QDir::rootPath() && folder != QDir::tempPath())
        QDir(folder).removeRecursively();
}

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

// Exceptions do not cross QtConcurrent unless they are QExceptions.
struct PlaceOutcome {
    QUrl url;
    std::optional<FileError> error;
};

PlaceOutcome placeCaught(QUrl file, QString name, std::optional<QUrl> near)
{
    try {
        return { Placement::place(file, name, near), std::nullopt };
    } catch (const FileError &error) {
        return { {}, error };
    }
}

QCoro::Task<> defaultSleep(std::chrono::nanoseconds delay)
{
    co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
}

// Settles once: when the engine is ready or when the wait limit has passed.
class ReadyLatch : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    void settle()
    {
        if (settled)
            return;
        settled = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

QCoro::Task<> settleWhenReady(EngineTarget *engine, QPointer<ReadyLatch> latch)
{
    co_await engine->waitReady();
    if (latch)
        latch->settle();
}

}

Runner::Runner(UserDefaults &defaults, Attention *attention, QObject *parent)
    : QAbstractListModel(parent)
    , m_defaults(defaults)
    , m_attention(attention)
    , m_sleeper(defaultSleep)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    me = [] {
        return std::optional<Me>();
    };
}

Runner::~Runner() = default;

// ---- list model

int Runner::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QVariant Runner::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Job &job = m_jobs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return job.title.value_or(job.tool.title());
    case IdRole:
        return job.id;
    case SlugRole:
        return job.tool.slug;
    case StateRole:
        return stateName(job.state.kind);
    case ProgressRole:
        return job.state.progress;
    case OutputsRole:
        return urlList(job.state.outputs);
    case MessageRole:
        return job.state.message;
    case OnServerRole:
        return job.onServer;
    case KeptRole:
        return job.kept;
    case EstimateRole:
        return job.estimate ? QVariant(*job.estimate) : QVariant();
    case StartedRole:
        return job.started;
    case InputsRole:
        return urlList(job.inputs);
    default:
        return {};
    }
}

QHash<int, QByteArray> Runner::roleNames() const
{
    return { { IdRole, "jobId" },          { SlugRole, "slug" },         { TitleRole, "title" },
             { StateRole, "state" },       { ProgressRole, "progress" }, { OutputsRole, "outputs" },
             { MessageRole, "message" },   { OnServerRole, "onServer" }, { KeptRole, "kept" },
             { EstimateRole, "estimate" }, { StartedRole, "started" },   { InputsRole, "inputs" } };
}

std::optional<Runner::Job> Runner::job(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_jobs.at(index);
}

QList<Runner::Job> Runner::jobsForTool(const QString &slug) const
{
    QList<Job> result;
    for (const Job &job : m_jobs) {
        if (job.tool.slug == slug)
            result.append(job);
    }
    return result;
}

qsizetype Runner::indexOf(const QUuid &id) const
{
    for (qsizetype i = 0; i < m_jobs.size(); ++i) {
        if (m_jobs.at(i).id == id)
            return i;
    }
    return -1;
}

// ---- inputs and limits

BatchLimits Runner::batchLimits() const
{
    const std::optional<Me> account = me ? me() : std::nullopt;
    if (account && account->limits.batch)
        return *account->limits.batch;
    if (!account)
        return { .image = 30, .pdf = 10, .audio = 3, .video = 3, .other = 10 };
    return { .image = 500, .pdf = 500, .audio = 500, .video = 500, .other = 500 };
}

qint64 Runner::perRunLimit(const Tool &tool) const
{
    return std::max<qint64>(1, std::min(batchLimits().limit(tool), tool.maxFiles));
}

void Runner::setInputsFor(const QString &slug, QList<QUrl> inputs, QList<QUrl> waiting)
{
    const bool inputsDiffer = !m_inputs.contains(slug) || m_inputs.value(slug) != inputs;
    const bool waitingDiffers = !m_waiting.contains(slug) || m_waiting.value(slug) != waiting;
    m_inputs.insert(slug, std::move(inputs));
    m_waiting.insert(slug, std::move(waiting));
    if (inputsDiffer)
        Q_EMIT inputsChanged();
    if (waitingDiffers)
        Q_EMIT waitingChanged();
}

void Runner::setInputs(const QString &slug, const QList<QUrl> &inputs)
{
    setInputsFor(slug, inputs, m_waiting.value(slug));
}

void Runner::setWaiting(const QString &slug, const QList<QUrl> &waiting)
{
    setInputsFor(slug, m_inputs.value(slug), waiting);
}

void Runner::addInputs(const QList<QUrl> &urls, const Tool &tool)
{
    QList<QUrl> inputs = m_inputs.value(tool.slug);
    QList<QUrl> waiting = m_waiting.value(tool.slug);
    // A deck can hold thousands of files: look them up in a set, not the lists.
    QSet<QUrl> held(inputs.begin(), inputs.end());
    held.unite(QSet<QUrl>(waiting.begin(), waiting.end()));
    const qint64 limit = perRunLimit(tool);
    for (const QUrl &url : urls) {
        if (held.contains(url))
            continue;
        held.insert(url);
        if (inputs.size() < limit)
            inputs.append(url);
        else
            waiting.append(url);
    }
    setInputsFor(tool.slug, std::move(inputs), std::move(waiting));
}

void Runner::remove(const QUrl &url, const QString &slug)
{
    if (m_inputs.contains(slug) && m_inputs[slug].removeAll(url) > 0)
        Q_EMIT inputsChanged();
    if (m_waiting.contains(slug) && m_waiting[slug].removeAll(url) > 0)
        Q_EMIT waitingChanged();
}

void Runner::refill(const Tool &tool)
{
    QList<QUrl> inputs = m_inputs.value(tool.slug);
    QList<QUrl> waiting = m_waiting.value(tool.slug);
    bool moved = false;
    const qint64 limit = perRunLimit(tool);
    while (inputs.size() < limit && !waiting.isEmpty()) {
        inputs.append(waiting.takeFirst());
        moved = true;
    }
    if (moved) {
        m_inputs.insert(tool.slug, inputs);
        m_waiting.insert(tool.slug, waiting);
        Q_EMIT inputsChanged();
        Q_EMIT waitingChanged();
    }
}

void Runner::takeNextBatch(const Tool &tool)
{
    const QList<QUrl> waiting = m_waiting.value(tool.slug);
    const qint64 n = perRunLimit(tool);
    setInputsFor(tool.slug, waiting.mid(0, n), waiting.mid(n));
}

std::optional<QString> Runner::limitNotice(const Tool &tool) const
{
    const QList<QUrl> waiting = m_waiting.value(tool.slug);
    if (waiting.isEmpty())
        return std::nullopt;
    return batchNotice(tool, perRunLimit(tool), waiting.size());
}

// ---- state changes

void Runner::change(const QUuid &id, const std::function<void(Job &)> &apply, bool evenCancelled)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || (!evenCancelled && isCancelled(id)))
        return;
    Job &job = m_jobs[index];
    const bool wasFinished = job.state.isFinished();
    apply(job);
    const bool finished = job.state.isFinished();
    const QModelIndex row = this->index(int(index));
    Q_EMIT dataChanged(row, row);
    if (!wasFinished && finished)
        persist();
}

void Runner::setEstimate(const QUuid &id, std::optional<qint64> estimate)
{
    change(
        id, [estimate](Job &job) { job.estimate = estimate; }, true);
}

void Runner::cancel(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || m_jobs.at(index).state.isFinished())
        return;
    // The id goes into the set first, so that the run's own changes stop here.
    m_cancelled.insert(id);
    if (m_engine)
        m_engine->cancel(idText(id));
    if (m_native)
        m_native->cancel(idText(id));
    change(
        id, [](Job &job) { job.state = State::failed(Texts::tr("Cancelled.")); }, true);
}

void Runner::markWorking(const QUuid &id)
{
    change(id, [](Job &job) { job.state = State::working(0); });
}

void Runner::markProgressDone(const QUuid &id)
{
    change(id, [](Job &job) { job.state = State::working(1); });
}

void Runner::setProgress(const QUuid &id, const State &state)
{
    change(id, [state](Job &job) { job.state = state; });
}

void Runner::markOnServer(const QUuid &id)
{
    change(id, [](Job &job) {
        job.state = State::uploading(0);
        job.onServer = true;
    });
}

void Runner::fail(const QUuid &id, const APIError &error)
{
    const QString text = error.errorDescription();
    change(id, [text](Job &job) { job.state = State::failed(text); });
}

void Runner::failWithError(const QUuid &id, const QString &description)
{
    change(id, [description](Job &job) { job.state = State::failed(description); });
}

void Runner::markCancelled(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    if (index < 0 || (isCancelled(id) && m_jobs.at(index).state.isFinished()))
        return;
    change(
        id, [](Job &job) { job.state = State::failed(Texts::tr("Cancelled.")); }, true);
}

void Runner::update(const QUuid &id, const std::function<void(Job &)> &apply)
{
    change(id, apply);
}

void Runner::clearFinished()
{
    for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs.at(i).state.isFinished()) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_jobs.removeAt(i);
            endRemoveRows();
        }
    }
    persist();
}

void Runner::reportProgress(const QUuid &id, double fraction)
{
    // A report that arrives after the job moved on (the answer came first) is stale.
    QMetaObject::invokeMethod(
        this,
        [this, id, fraction] {
            const std::optional<Job> current = job(id);
            if (current && current->state.kind == State::Case::uploading)
                setProgress(id, State::uploading(fraction));
        },
        Qt::QueuedConnection);
}

const QSet<QString> &Runner::serverFallbackCodes()
{
    static const QSet<QString> codes { QStringLiteral("browser"), QStringLiteral("crashed"),
                                       QStringLiteral("engine"),  QStringLiteral("videoCodec"),
                                       QStringLiteral("audio"),   QStringLiteral("generic") };
    return codes;
}

QString Runner::message(const std::optional<QString> &code) const
{
    return FailureMessages::message(code, m_serverMessages);
}

void Runner::signalFinished()
{
    if (!m_attention || m_attention->isApplicationActive())
        return;
    m_attention->requestAttention();
    m_attention->setBadge(QStringLiteral("✓"));
}

// ---- recent runs

void Runner::persist()
{
    QList<QByteArray> records;
    for (const Job &job : m_jobs) {
        if (!job.state.isFinished())
            continue;
        if (records.size() == maxRecentRuns)
            break;
        RecentRuns::Record record;
        record.slug = job.tool.slug;
        for (const QUrl &input : job.inputs)
            record.inputs.append(RecentRuns::homeRelative(input));
        if (job.state.kind == State::Case::done) {
            for (const QUrl &output : job.state.outputs)
                record.outputs.append(RecentRuns::homeRelative(output));
        } else {
            record.error = job.state.message;
        }
        record.started = RecentRuns::secondsSince2001(job.started);
        record.kept = job.kept;
        record.title = job.title;
        records.append(RecentRuns::encodeRecord(record));
    }
    if (!m_restored) {
        // The earlier runs have not come back yet; they stay saved behind these.
        if (!m_earlierRecords) {
            const QVariant stored = m_defaults.value(recentRunsKey);
            m_earlierRecords = RecentRuns::decode(stored.toByteArray()).value_or(QList<RecentRuns::Record>());
        }
        for (const RecentRuns::Record &record : *m_earlierRecords) {
            if (records.size() == maxRecentRuns)
                break;
            records.append(RecentRuns::encodeRecord(record));
        }
    }
    m_defaults.setValue(recentRunsKey, RecentRuns::encode(records));
}

void Runner::restore(const ToolLookup &toolWithSlug)
{
    if (m_restored)
        return;
    QList<RecentRuns::Record> records;
    if (m_earlierRecords) {
        records = *m_earlierRecords;
    } else {
        const QVariant stored = m_defaults.value(recentRunsKey);
        if (!stored.isValid())
            return;
        const auto decoded = RecentRuns::decode(stored.toByteArray());
        if (!decoded)
            return;
        records = *decoded;
    }
    m_restored = true;
    m_earlierRecords.reset();

    QList<Job> restored;
    for (const RecentRuns::Record &record : records) {
        const std::optional<Tool> tool = toolWithSlug ? toolWithSlug(record.slug) : std::nullopt;
        if (!tool)
            continue;
        Job job;
        job.id = QUuid::createUuid();
        job.tool = *tool;
        for (const QString &input : record.inputs)
            job.inputs.append(RecentRuns::fromHomeRelative(input));
        job.started = RecentRuns::dateFromSeconds2001(record.started);
        job.kept = record.kept;
        job.title = record.title;
        if (record.error) {
            job.state = State::failed(*record.error);
        } else {
            QList<QUrl> outputs;
            for (const QString &output : record.outputs) {
                const QUrl url = RecentRuns::fromHomeRelative(output);
                if (QFileInfo::exists(url.toLocalFile()))
                    outputs.append(url);
            }
            job.state = State::done(outputs);
        }
        restored.append(job);
    }
    if (restored.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_jobs.size()), int(m_jobs.size() + restored.size() - 1));
    m_jobs.append(restored);
    endInsertRows();
}

// ---- the run pipeline

void Runner::start(const Tool &tool, const QList<QUrl> &inputs, const OptionValues &values,
                   const std::optional<QString> &token, const std::optional<QString> &title)
{
    const OptionValues merged = tool.applyPreset(values);
    Job job;
    job.id = QUuid::createUuid();
    job.tool = tool;
    job.inputs = inputs;
    job.started = m_clock();
    job.state = State::uploading(0);
    job.title = title;
    beginInsertRows(QModelIndex(), 0, 0);
    m_jobs.prepend(job);
    endInsertRows();
    if (onStart)
        onStart(tool);
    Tasks::start(runJob(job.id, tool, inputs, merged, token), "run a job");
}

QCoro::Task<> Runner::runJob(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values, std::optional<QString> token)
{
    QPointer<Runner> self(this);
    QList<bool> access;
    for (const QUrl &input : inputs)
        access.append(ScopedAccess::start(input));

    std::exception_ptr failure;
    try {
        co_await route(id, tool, inputs, values, token);
    } catch (...) {
        failure = std::current_exception();
    }
    for (qsizetype i = 0; i < std::min(inputs.size(), access.size()); ++i) {
        if (access.at(i))
            ScopedAccess::stop(inputs.at(i));
    }
    if (self && failure)
        handleFailure(id, failure);
}

void Runner::handleFailure(const QUuid &id, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        qCDebug(lcRunner) << "job" << id << "failed:" << int(e.kind()) << e.code();
        if (isCancelled(id))
            return;
        if (e.kind() == APIError::Kind::signedOut && onSignedOut)
            onSignedOut();
        if (e.kind() == APIError::Kind::updateRequired && onUpdateRequired)
            onUpdateRequired();
        fail(id, e);
    } catch (const RunCancelled &) {
        markCancelled(id);
    } catch (const FileError &e) {
        failWithError(id, e.description());
    } catch (const DecodeError &e) {
        qCDebug(lcRunner) << "job" << id << "answer did not read:" << e.message();
        failWithError(id, Texts::tr("The service's answer couldn't be read."));
    } catch (const std::exception &e) {
        failWithError(id, QString::fromUtf8(e.what()));
    } catch (...) {
        failWithError(id, Texts::tr("Something went wrong. Try again."));
    }
}

bool Runner::engineLists(const QString &slug) const
{
    return m_engine && m_engine->tools().contains(slug);
}

std::function<void(double)> Runner::workingProgress(const QUuid &id)
{
    QPointer<Runner> self(this);
    return [self, id](double fraction) {
        if (self)
            self->setProgress(id, State::working(fraction));
    };
}

QCoro::Task<> Runner::waitForEngine()
{
    if (!m_engine)
        co_return;
    // The engine's readiness is awaited for a bounded time; after it, routing goes on
    // with the tools the engine lists by then.
    auto latch = std::make_unique<ReadyLatch>();
    Tasks::start(settleWhenReady(m_engine, QPointer<ReadyLatch>(latch.get())), "wait for the engine");
    if (latch->settled)
        co_return;
    QTimer::singleShot(m_engineWaitLimit, latch.get(), &ReadyLatch::settle);
    co_await qCoro(latch.get(), &ReadyLatch::done);
}

QCoro::Task<> Runner::route(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values, std::optional<QString> token)
{
    QPointer<Runner> self(this);
    if (tool.mode != QLatin1String("server") && tool.mode != QLatin1String("ai")) {
        co_await waitForEngine();
        if (!self)
            co_return;
    }
    if (isCancelled(id))
        co_return;

    if (m_native && m_native->slugs().contains(tool.slug)) {
        markWorking(id);
        QList<QUrl> outputs;
        std::optional<QString> failedCode;
        // Arguments of a co_await are named first: GCC 12 may destroy a temporary
        // that is built inside the awaited expression twice.
        const QString jobId = idText(id);
        const std::function<void(double)> progress = workingProgress(id);
        try {
            outputs = co_await m_native->run(tool.slug, inputs, values, jobId, progress);
        } catch (const NativeFailure &failure) {
            failedCode = failure.code();
        }
        // The runner may be gone by now; its messages with it.
        if (!self)
            co_return;
        const bool codecFallback = failedCode == QLatin1String("videoCodec");
        if (failedCode && !codecFallback)
            throw APIError::tool(*failedCode, message(*failedCode));
        if (!codecFallback) {
            co_await complete(id, tool, inputs, outputs);
            co_return;
        }
        if (isCancelled(id))
            co_return;
        if (engineLists(tool.slug))
            co_await runOnEngine(id, tool, inputs, values, token);
        else
            co_await runOnServer(id, tool, inputs, values, token);
        co_return;
    }
    if (engineLists(tool.slug)) {
        co_await runOnEngine(id, tool, inputs, values, token);
        co_return;
    }
    co_await runOnServer(id, tool, inputs, values, token);
}

QCoro::Task<> Runner::runOnEngine(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values,
                                  std::optional<QString> token)
{
    QPointer<Runner> self(this);
    markWorking(id);
    QList<QUrl> outputs;
    std::optional<APIError> fallback;
    const QString jobId = idText(id);
    const std::function<void(double)> progress = workingProgress(id);
    try {
        outputs = co_await m_engine->run(tool, inputs, values, jobId, token, progress);
    } catch (const APIError &error) {
        if (error.kind() != APIError::Kind::tool || !serverFallbackCodes().contains(error.code()))
            throw;
        fallback = error;
    }
    if (!self)
        co_return;
    if (!fallback) {
        co_await complete(id, tool, inputs, outputs);
        co_return;
    }
    if (!token)
        throw APIError::tool(fallback->code(),
                             fallback->message() + QLatin1Char(' ')
                                 + Texts::tr("Sign in to run it on our server instead."));
    if (isCancelled(id))
        co_return;
    markOnServer(id);
    co_await runOnServer(id, tool, inputs, values, token);
}

QCoro::Task<QUrl> Runner::placeOffThread(QUrl file, QString name, std::optional<QUrl> near)
{
    const PlaceOutcome outcome = co_await QtConcurrent::run(placeCaught, file, name, near);
    if (outcome.error)
        throw *outcome.error;
    co_return outcome.url;
}

QCoro::Task<> Runner::complete(QUuid id, Tool tool, QList<QUrl> inputs, QList<QUrl> rawOutputs)
{
    QPointer<Runner> self(this);
    if (isCancelled(id)) {
        removeOutputFolder(rawOutputs);
        co_return;
    }
    const Placement::Kept kept = keepSmaller(tool, inputs, rawOutputs);
    const std::optional<QUrl> near = inputs.isEmpty() ? std::nullopt : std::optional<QUrl>(inputs.constFirst());
    QList<QUrl> placed;
    for (const QUrl &output : kept.outputs) {
        QUrl url;
        try {
            const QString name = QFileInfo(output.toLocalFile()).fileName();
            url = co_await placeOffThread(output, name, near);
        } catch (...) {
            removeOutputFolder(rawOutputs);
            throw;
        }
        if (!self)
            co_return;
        placed.append(url);
    }
    removeOutputFolder(rawOutputs);
    if (isCancelled(id))
        co_return;
    update(id, [placed, kept](Job &job) {
        job.state = State::done(placed);
        job.kept = kept.kept;
    });
    signalFinished();
}

QCoro::Task<> Runner::runOnServer(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values,
                                  std::optional<QString> token)
{
    QPointer<Runner> self(this);
    const std::function<void(double)> progress = [self, id](double fraction) {
        if (self)
            self->reportProgress(id, fraction);
    };
    JobView view = co_await API::submitJob(tool.slug, inputs, values, progress, token);
    if (!self || isCancelled(id))
        co_return;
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
        const QByteArray body = co_await API::send(poll);
        if (!self || isCancelled(id))
            co_return;
        view = decodeJson<JobView>(body);
        delay = next;
    }
    if (view.status != QLatin1String("done"))
        throw APIError::failed(message(view.error));

    markProgressDone(id);
    DownloadedFiles downloaded;
    for (const JobFile &file : view.files) {
        const QUrl temporary = co_await API::downloadResult(file, token);
        downloaded.files.append({ temporary, file.name });
        if (!self || isCancelled(id))
            co_return;
    }
    QList<QUrl> temporaries;
    for (const auto &[url, name] : downloaded.files)
        temporaries.append(url);
    const Placement::Kept kept = keepSmaller(tool, inputs, temporaries);
    const std::optional<QUrl> near = inputs.isEmpty() ? std::nullopt : std::optional<QUrl>(inputs.constFirst());
    QList<QUrl> placed;
    for (const auto &[url, name] : downloaded.files) {
        if (!kept.outputs.contains(url))
            continue;
        const QUrl at = co_await placeOffThread(url, name, near);
        placed.append(at);
        if (!self)
            co_return;
    }
    if (isCancelled(id))
        co_return;
    update(id, [placed, kept](Job &job) {
        job.state = State::done(placed);
        job.kept = kept.kept;
    });
    signalFinished();
}

#include "runner.moc"
