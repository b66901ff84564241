// The run pipeline: a started job from routing to its end state on the native video
// code or the local web engine, the fallbacks between them, result placement and
// failure handling. The server path is in serverpath.cpp.
#include "runner.h"

#include "failuremessages.h"
#include "optioncheck.h"
#include "run.h"

#include "api.h"
#include "fileerror.h"
#include "jsonread.h"
#include "scopedaccess.h"
#include "tasks.h"
#include "texts.h"
#include "uuidtext.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent>

#include <QCoroFuture>

namespace {

// Both local engines deliver a run's outputs in one temporary folder of that run.
void removeOutputFolder(const QList<QUrl> &rawOutputs)
{
    if (rawOutputs.isEmpty())
        return;
    const QString folder = QFileInfo(rawOutputs.constFirst().toLocalFile()).absolutePath();
    if (!folder.isEmpty() && folder != QDir::rootPath() && folder != QDir::tempPath())
        QDir(folder).removeRecursively();
}

// Results are placed this many at a time off the interface thread: a cancel is heard
// between two batches, and a run of thousands of small results does not pay a trip to
// another thread and back for each.
constexpr qsizetype placedTogether = 256;

// Exceptions do not cross QtConcurrent unless they are QExceptions: a failure comes
// back in the batch.
QCoro::Task<Placement::Batch> placeInBackground(QList<std::pair<QUrl, QString>> files, std::optional<QUrl> near)
{
    co_return co_await QtConcurrent::run(Placement::placeFiles, files, near);
}

}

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
    QPointer<Run> run(new Run(id, this));
    m_runs.insert(id, run.data());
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
    if (!self)
        co_return;
    m_runs.remove(id);
    delete run.data();
    if (failure)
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

bool Runner::runsOnServer(const Job &job) const
{
    if (job.onServer)
        return true;
    if (job.tool.editor.value_or(false) || engineLists(job.tool.slug))
        return false;
    return !(m_native && m_native->slugs().contains(job.tool.slug));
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
    // No limit of the runner's own: the engine's wait ends when it is ready or when it
    // gives up on its pages, and routing then goes on with what it lists by then.
    if (m_engine)
        co_await m_engine->waitReady();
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
    const bool local = (m_native && m_native->slugs().contains(tool.slug)) || engineLists(tool.slug);
    if (local) {
        if (const std::optional<QString> key = OptionCheck::firstInvalid(tool, values)) {
            QString shown = *key;
            for (const ToolOption &option : tool.options) {
                if (option.key == *key && option.label && !option.label->isEmpty())
                    shown = *option.label;
            }
            throw APIError::tool(QStringLiteral("badOptions"), FailureMessages::invalidOption(shown));
        }
    }

    if (m_native && m_native->slugs().contains(tool.slug)) {
        if (Run *run = m_runs.value(id))
            run->setPhase(Run::Phase::local);
        markWorking(id);
        QList<QUrl> outputs;
        std::optional<QString> failedCode;
        // Arguments of a co_await are named first: GCC 12 may destroy a temporary
        // that is built inside the awaited expression twice.
        const QString jobId = uuidText(id);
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
    if (Run *run = m_runs.value(id))
        run->setPhase(Run::Phase::local);
    markWorking(id);
    const bool eachOnItsOwn = !joinsFiles(tool);
    QList<QUrl> outputs;
    QList<FileFailure> failedInputs;
    std::optional<APIError> fallback;
    // The engine says a lone file is as small as it gets; a batch keeps such a file
    // instead. A batch that went on without its failed files may be down to one.
    bool keptTheRest = false;
    const std::function<void(double)> progress = workingProgress(id);
    for (;;) {
        std::optional<InputFailure> aboutOne;
        const Run *run = m_runs.value(id);
        const QString jobId = run ? run->attempt() : uuidText(id);
        try {
            outputs = co_await m_engine->run(tool, inputs, values, jobId, token, progress);
        } catch (const InputFailure &failure) {
            aboutOne = failure;
        } catch (const APIError &error) {
            if (error.kind() == APIError::Kind::tool && error.code() == QLatin1String("alreadySmall")
                && !failedInputs.isEmpty() && inputs.size() == 1)
                keptTheRest = true;
            else if (error.kind() != APIError::Kind::tool || !serverFallbackCodes().contains(error.code()))
                throw;
            else
                fallback = error;
        }
        if (!self)
            co_return;
        if (!aboutOne)
            break;
        if (serverFallbackCodes().contains(aboutOne->code())) {
            fallback = *aboutOne;
            break;
        }
        if (!eachOnItsOwn || inputs.size() < 2) {
            if (failedInputs.isEmpty())
                throw APIError(*aboutOne);
            // Nothing worked: the job says why for every file.
            QStringList messages;
            for (const FileFailure &failed : std::as_const(failedInputs))
                messages.append(
                    Texts::tr("%1: %2").arg(QFileInfo(failed.input.toLocalFile()).fileName(), failed.message));
            messages.append(aboutOne->message());
            throw APIError::tool(aboutOne->code(), messages.join(QLatin1Char('\n')));
        }
        // The page stops at the file it could not do, and what it made of the others
        // is gone with its run: the rest run again without that file.
        failedInputs.append({ inputs.at(aboutOne->input()), aboutOne->sentence() });
        inputs.removeAt(aboutOne->input());
        update(id, [&failedInputs](Job &job) { job.failedInputs = failedInputs; });
        if (isCancelled(id))
            co_return;
        if (Run *again = m_runs.value(id))
            again->newAttempt();
        markWorking(id);
    }
    if (keptTheRest) {
        if (!isCancelled(id))
            finishDone(id, {}, Placement::Kept { {}, 1, inputs });
        co_return;
    }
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

QCoro::Task<Placement::Placed> Runner::placeOffThread(QUrl file, QString name, std::optional<QUrl> near)
{
    // Named before the co_await: GCC 12 cannot build a list inside the awaited expression.
    const QList<std::pair<QUrl, QString>> files { { file, name } };
    const Placement::Batch batch = co_await placeInBackground(files, near);
    if (batch.error)
        throw *batch.error;
    co_return batch.placed.constFirst();
}

QCoro::Task<std::optional<QList<QUrl>>> Runner::placeAll(QPointer<Run> run, QList<std::pair<QUrl, QString>> outputs,
                                                         std::optional<QUrl> near)
{
    if (!run)
        co_return std::nullopt;
    run->setPhase(Run::Phase::placing);
    for (qsizetype from = 0; from < outputs.size(); from += placedTogether) {
        if (!run || run->isCancelled())
            break;
        const QList<std::pair<QUrl, QString>> files = outputs.mid(from, placedTogether);
        const Placement::Batch batch = co_await placeInBackground(files, near);
        if (!run) {
            // The runner went away meanwhile; what it placed stays where the user can see it.
            if (batch.error)
                throw *batch.error;
            co_return std::nullopt;
        }
        for (const Placement::Placed &placed : batch.placed)
            run->addPlaced(placed);
        if (batch.error) {
            // A failed job lists no results: those it had placed are taken back rather
            // than left among the user's files where nothing shows them.
            run->removePlaced();
            throw *batch.error;
        }
    }
    if (run->isCancelled()) {
        // A cancelled run leaves no result behind, also one it had already placed.
        run->removePlaced();
        co_return std::nullopt;
    }
    co_return run->placed();
}

QCoro::Task<> Runner::complete(QUuid id, Tool tool, QList<QUrl> inputs, QList<QUrl> rawOutputs)
{
    QPointer<Runner> self(this);
    const QPointer<Run> run(m_runs.value(id));
    if (!run || run->isCancelled()) {
        removeOutputFolder(rawOutputs);
        co_return;
    }
    const Placement::Kept kept = keepSmaller(tool, inputs, rawOutputs);
    const std::optional<QUrl> near = inputs.isEmpty() ? std::nullopt : std::optional<QUrl>(inputs.constFirst());
    QList<std::pair<QUrl, QString>> outputs;
    for (const QUrl &output : kept.outputs)
        outputs.append({ output, QFileInfo(output.toLocalFile()).fileName() });
    std::optional<QList<QUrl>> placed;
    try {
        placed = co_await placeAll(run, outputs, near);
    } catch (...) {
        removeOutputFolder(rawOutputs);
        throw;
    }
    removeOutputFolder(rawOutputs);
    if (!self || !placed)
        co_return;
    finishDone(id, *placed, kept);
}
