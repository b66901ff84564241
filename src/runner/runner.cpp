/*
 * Holds the jobs the interface lists and the files chosen for each tool, and takes each job from
 * one state to the next. State changes go through change(), which finds the job by id, ignores a
 * cancelled one unless told otherwise, notifies the views and saves when the job has just
 * finished. Jobs are what is shown, while `m_runs` holds the runs that carry them out; either can
 * outlive the other, so both are looked up by id each time. The jobs stand newest first, an order
 * that saving and restoring rely on.
 */
#include "runner.h"

#include "run.h"

#include "attention.h"
#include "failuremessages.h"
#include "filekinds.h"
#include "texts.h"
#include "uuidtext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QThread>

#include <QCoroTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcRunner, "lumaro.runner", QtWarningMsg)

namespace {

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
    // A kind without a case above gets an empty name.
    return {};
}

QVariantList urlList(const QList<QUrl> &urls)
{
    QVariantList list;
    for (const QUrl &url : urls)
        list.append(url);
    return list;
}

QCoro::Task<> defaultSleep(std::chrono::nanoseconds delay)
{
    // The cast rounds down, so a delay below one millisecond becomes zero.
    co_await QCoro::sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(delay));
}

}

Runner::Runner(UserDefaults &defaults, Attention *attention, QObject *parent)
    : QAbstractListModel(parent)
    , m_attention(attention)
    , m_sleeper(defaultSleep)
    , m_clock([] { return QDateTime::currentDateTime(); })
    , m_recent(defaults)
{
    // Until another function is set, nobody counts as signed in and batchLimits gives the smaller
    // limits.
    me = [] {
        return std::optional<Me>();
    };
}

Runner::~Runner() = default;

// ---- list model

int Runner::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QVariant Runner::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model, rows out of range and child indexes, so the access
    // below stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Job &job = m_jobs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        // A title of the job's own goes before the tool's.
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
        // An invalid variant stands for "no estimate", which a view can tell from an estimate of
        // 0.
        return job.estimate ? QVariant(*job.estimate) : QVariant();
    case StartedRole:
        return job.started;
    case InputsRole:
        return urlList(job.inputs);
    case FailedRole:
        return int(job.failedInputs.size());
    default:
        return {};
    }
}

QHash<int, QByteArray> Runner::roleNames() const
{
    return { { IdRole, "jobId" },          { SlugRole, "slug" },         { TitleRole, "title" },
             { StateRole, "state" },       { ProgressRole, "progress" }, { OutputsRole, "outputs" },
             { MessageRole, "message" },   { OnServerRole, "onServer" }, { KeptRole, "kept" },
             { EstimateRole, "estimate" }, { StartedRole, "started" },   { InputsRole, "inputs" },
             { FailedRole, "failed" } };
}

QList<QUrl> Runner::Job::inputsThatWorked() const
{
    QList<QUrl> worked;
    for (const QUrl &input : inputs) {
        // Compares by URL, so an input listed twice is left out both times when it failed once.
        if (std::none_of(failedInputs.begin(), failedInputs.end(),
                         [&input](const FileFailure &failure) { return failure.input == input; }))
            worked.append(input);
    }
    return worked;
}

std::optional<Runner::Job> Runner::job(const QUuid &id) const
{
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    // The caller gets a copy, which does not follow later changes of the job.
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
    // `me` may be empty, and calling it then would throw. An account's own limits come first; an
    // account without them gets the 500 below.
    const std::optional<Me> account = me ? me() : std::nullopt;
    if (account && account->limits.batch)
        return *account->limits.batch;
    if (!account)
        return { .image = 30, .pdf = 10, .audio = 3, .video = 3, .other = 10 };
    return { .image = 500, .pdf = 500, .audio = 500, .video = 500, .other = 500 };
}

qint64 Runner::perRunLimit(const Tool &tool) const
{
    // The stricter limit counts: 30 from the account and 20 from the tool give 20. At least 1
    // remains even if either is 0, so that takeNextBatch always moves something.
    return std::max<qint64>(1, std::min(batchLimits().limit(tool), tool.maxFiles));
}

void Runner::setInputsFor(const QString &slug, QList<QUrl> inputs, QList<QUrl> waiting)
{
    // value() gives an empty list for an unknown slug, so contains() is asked too: setting an
    // empty list for the first time also counts as a change.
    const bool inputsDiffer = !m_inputs.contains(slug) || m_inputs.value(slug) != inputs;
    const bool waitingDiffers = !m_waiting.contains(slug) || m_waiting.value(slug) != waiting;
    // Both lists are stored before either signal goes out, so a slot that reads the two sees them
    // as they belong together.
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
        // Entered at once, so that a URL given twice in `urls` is also taken only once.
        held.insert(url);
        // With a limit of 3 and two inputs held, the first of four new files becomes an input and
        // the other three wait.
        if (inputs.size() < limit)
            inputs.append(url);
        else
            waiting.append(url);
    }
    setInputsFor(tool.slug, std::move(inputs), std::move(waiting));
}

void Runner::remove(const QUrl &url, const QString &slug)
{
    // contains() goes first because operator[] would create an empty list for an unknown slug.
    // Waiting files do not move up here; refill does that.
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
    // Takes from the front, so the files keep their order: with a limit of 3, one input and five
    // waiting become three and three.
    while (inputs.size() < limit && !waiting.isEmpty()) {
        inputs.append(waiting.takeFirst());
        moved = true;
    }
    if (moved) {
        // The lists above are copies and have to be put back. When nothing moved, no signal is
        // sent.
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
    // Replaces the current inputs: of 25 waiting files and a limit of 10, ten become the inputs
    // and 15 go on waiting. With none waiting, the inputs end up empty.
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
    // The job may have been cleared from the list while its run still reports, so an unknown id is
    // no error.
    if (index < 0 || (!evenCancelled && isCancelled(id)))
        return;
    Job &job = m_jobs[index];
    // Compared with the state afterwards, so that only the step into a finished state saves;
    // progress reports and later edits of a finished job write nothing.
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
    // An estimate is no state, so a cancelled job still takes it.
    change(
        id, [estimate](Job &job) { job.estimate = estimate; }, true);
}

void Runner::cancel(const QUuid &id)
{
    const qsizetype index = indexOf(id);
    // A finished job keeps its result; a late cancel cannot turn it into a failed one.
    if (index < 0 || m_jobs.at(index).state.isFinished())
        return;
    // The id goes into the set first, so that the run's own changes stop here.
    m_cancelled.insert(id);
    // Null when no run is registered for the job; the job is then still marked below.
    Run *run = m_runs.value(id);
    if (run)
        run->cancel();
    // The engine knows the run by its attempt, which changes when the run goes again, while the
    // native code is given the job's id. Without a run the job's id stands in, as it is also the
    // first attempt's.
    if (m_engine)
        m_engine->cancel(run ? run->attempt() : uuidText(id));
    if (m_native)
        m_native->cancel(uuidText(id));
    // The id is in the cancelled set by now, so without `true` this change would be dropped as
    // well.
    change(
        id, [](Job &job) { job.state = State::failed(Texts::tr("Cancelled.")); }, true);
}

void Runner::markWorking(const QUuid &id)
{
    change(id, [](Job &job) { job.state = State::working(0); });
}

void Runner::markProgressDone(const QUuid &id)
{
    // Full progress is still the working state; the job is done only when finishDone has its
    // placed files.
    change(id, [](Job &job) { job.state = State::working(1); });
}

void Runner::setProgress(const QUuid &id, const State &state)
{
    change(id, [state](Job &job) { job.state = state; });
}

void Runner::markOnServer(const QUuid &id)
{
    // Both fields change in one step, so a view never sees the new state with the old flag.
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
    // A job that cancel() has already ended is left alone, which spares the views a second notice.
    // Otherwise the job ends here, even when its id is in the cancelled set.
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
    // Goes from the last row to the first, so that a removal does not shift the rows still to be
    // looked at.
    for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs.at(i).state.isFinished()) {
            beginRemoveRows(QModelIndex(), int(i), int(i));
            m_jobs.removeAt(i);
            endRemoveRows();
        }
    }
    // Overwrites the saved runs with what is left. Earlier runs that have not been restored are
    // kept by the store and survive this.
    persist();
}

void Runner::cancelAll()
{
    // The ids are collected first because cancel() changes jobs and sends signals, whose slots
    // could alter the list during the loop.
    QList<QUuid> running;
    for (const Job &job : std::as_const(m_jobs)) {
        if (!job.state.isFinished())
            running.append(job.id);
    }
    for (const QUuid &id : std::as_const(running))
        cancel(id);
}

void Runner::quit(std::chrono::milliseconds limit)
{
    cancelAll();
    // A run can outlive what its job shows (a job that has ended while its run still
    // tidies up): every run still alive is stopped, whatever its job's state.
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        // cancel() returns early for a finished job, so its id is not in the set yet.
        m_cancelled.insert(it.key());
        it.value()->cancel();
        if (m_engine)
            m_engine->cancel(it.value()->attempt());
        if (m_native)
            m_native->cancel(uuidText(it.key()));
    }
    // The event loop has ended: the runs resume only while events are handled here.
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the last run is gone, or at the limit with runs possibly still alive. The
    // short passes let the time be checked often.
    while (!m_runs.isEmpty() && waited.elapsed() < limit.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Runner::reportProgress(const QUuid &id, double fraction)
{
    // Only while the run is uploading: a report that arrives after the answer is stale,
    // whatever the job showed before the upload began. A report made on this thread is
    // applied at once, so that it cannot fall behind the answer that follows it.
    const auto apply = [this, id, fraction] {
        // Looked up when the report is applied, not when it is made: a queued report may find its
        // run gone or in a later phase, and is then dropped.
        const Run *run = m_runs.value(id);
        if (run && run->phase() == Run::Phase::uploading)
            setProgress(id, State::uploading(fraction));
    };
    // From another thread the change is queued to this object's thread, since the model and its
    // signals belong there.
    if (QThread::currentThread() == thread())
        apply();
    else
        QMetaObject::invokeMethod(this, apply, Qt::QueuedConnection);
}

const QSet<QString> &Runner::serverFallbackCodes()
{
    static const QSet<QString> codes { QStringLiteral("browser"), QStringLiteral("crashed"),
                                       QStringLiteral("engine"),  QStringLiteral("videoCodec"),
                                       QStringLiteral("audio"),   QStringLiteral("generic") };
    return codes;
}

bool Runner::joinsFiles(const Tool &tool)
{
    // Comes before the slug: a tool that takes one file has nothing to join, even with "to-gif" in
    // its slug.
    if (tool.maxFiles < 2)
        return false;
    // Slug parts of the tools whose result is their inputs put together in order.
    static const QStringList words {
        QStringLiteral("merge"),      QStringLiteral("interleave"), QStringLiteral("combine"),
        QStringLiteral("images-to"),  QStringLiteral("to-gif"),     QStringLiteral("slideshow"),
        QStringLiteral("jpg-to-pdf"), QStringLiteral("png-to-pdf"), QStringLiteral("alternate"),
    };
    // A word counts anywhere in the slug, so "merge-pdf" and "pdf-merge" both match; a new tool's
    // slug can match by accident.
    return std::any_of(words.begin(), words.end(), [&](const QString &word) { return tool.slug.contains(word); });
}

QString Runner::message(const std::optional<QString> &code) const
{
    return FailureMessages::message(code, m_serverMessages);
}

void Runner::finishDone(const QUuid &id, const QList<QUrl> &placed, const Placement::Kept &kept)
{
    update(id, [placed, kept](Job &job) {
        // All three are set in one change because change() saves right after it: a count set later
        // would be missing from the saved record.
        job.state = State::done(placed);
        job.kept = kept.kept;
        job.keptInputs = kept.keptInputs;
    });
    signalFinished();
}

void Runner::signalFinished()
{
    // The user is called only when the app is not in front; without an attention object nothing
    // happens.
    if (!m_attention || m_attention->isApplicationActive())
        return;
    m_attention->requestAttention();
    m_attention->setBadge(QStringLiteral("✓"));
}

// ---- recent runs

void Runner::persist()
{
    QList<RecentRuns::Record> records;
    for (const Job &job : std::as_const(m_jobs)) {
        if (!job.state.isFinished())
            continue;
        // Counts finished jobs only. With 45 of them the first 40, the newest, are saved and the
        // others stay in the list until the app ends.
        if (records.size() == RecentRunsStore::maxRecords)
            break;
        RecentRuns::Record record;
        record.slug = job.tool.slug;
        for (const QUrl &input : job.inputs)
            record.inputs.append(RecentRuns::homeRelative(input));
        if (job.state.kind == State::Case::done) {
            for (const QUrl &output : job.state.outputs)
                record.outputs.append(RecentRuns::homeRelative(output));
        } else {
            // A message, even an empty one, is what makes restore() bring the job back as failed,
            // so it is set for every finished job that is not done.
            record.error = job.state.message;
        }
        record.started = RecentRuns::secondsSince2001(job.started);
        record.kept = job.kept;
        record.title = job.title;
        for (const FileFailure &failure : job.failedInputs)
            record.failed.append({ RecentRuns::homeRelative(failure.input), failure.message });
        records.append(record);
    }
    m_recent.save(records);
}

void Runner::restore(const ToolLookup &toolWithSlug)
{
    // This works only once, so restore() must wait until the tools can be looked up; an earlier
    // call would use the runs up with no tool to give them.
    const std::optional<QList<RecentRuns::Record>> records = m_recent.takeEarlier();
    if (!records)
        return;
    QList<Job> restored;
    for (const RecentRuns::Record &record : *records) {
        const std::optional<Tool> tool = toolWithSlug ? toolWithSlug(record.slug) : std::nullopt;
        // A run whose tool is not found is left out of the list, and so also of the next save.
        if (!tool)
            continue;
        Job job;
        // Ids are not saved, so a restored job has a new one at each launch.
        job.id = QUuid::createUuid();
        job.tool = *tool;
        for (const QString &input : record.inputs)
            job.inputs.append(RecentRuns::fromHomeRelative(input));
        job.started = RecentRuns::dateFromSeconds2001(record.started);
        job.kept = record.kept;
        job.title = record.title;
        for (const RecentRuns::Failure &failure : record.failed)
            job.failedInputs.append({ RecentRuns::fromHomeRelative(failure.input), failure.message });
        if (record.error) {
            job.state = State::failed(*record.error);
        } else {
            QList<QUrl> outputs;
            for (const QString &output : record.outputs) {
                const QUrl url = RecentRuns::fromHomeRelative(output);
                // Results deleted or moved since then are left out. The job still comes back as
                // done, possibly without any output.
                if (QFileInfo::exists(url.toLocalFile()))
                    outputs.append(url);
            }
            job.state = State::done(outputs);
        }
        restored.append(job);
    }
    // Without rows the range below would end before it begins, which beginInsertRows does not
    // allow.
    if (restored.isEmpty())
        return;
    // The last row is inclusive: three jobs restored behind two take rows 2 to 4. They go to the
    // end because they are older than this launch's jobs.
    beginInsertRows(QModelIndex(), int(m_jobs.size()), int(m_jobs.size() + restored.size() - 1));
    m_jobs.append(restored);
    endInsertRows();
}
