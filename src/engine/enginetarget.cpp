/*
 * Lets the runner drive the web engine through its own target interface. Readiness, the tool set
 * and cancellation go straight to the engine, while a run is awaited here so that two of the
 * engine's exceptions can be rethrown as the runner's types. connectEngine separately installs the
 * callbacks that link the engine, the runner's messages and the reporter.
 */
#include "enginetarget.h"

#include "engine.h"
#include "enginefailure.h"
#include "fileerror.h"
#include "reporter.h"
#include "runner.h"

EngineRunTarget::EngineRunTarget(Engine &engine)
    : m_engine(engine)
{
}

QCoro::Task<> EngineRunTarget::waitReady()
{
    co_await m_engine.waitReady();
}

QSet<QString> EngineRunTarget::tools() const
{
    return m_engine.tools();
}

QCoro::Task<QList<QUrl>> EngineRunTarget::run(Tool tool, QList<QUrl> inputs, OptionValues values, QString jobId,
                                              std::optional<QString> token, std::function<void(double)> progress)
{
    QList<QUrl> outputs;
    try {
        QCoro::Task<QList<QUrl>> running = m_engine.run(tool, inputs, values, jobId, token, progress);
        // Awaited inside the try because the task's exception surfaces here; types not caught
        // below pass through unchanged.
        outputs = co_await std::move(running);
    } catch (const EngineCancelled &) {
        throw RunCancelled();
    } catch (const EngineFileError &error) {
        throw FileError(error.errorDescription());
    }
    co_return outputs;
}

void EngineRunTarget::cancel(QString jobId)
{
    m_engine.cancel(jobId);
}

void connectEngine(Engine &engine, const Runner &runner, Reporter &reporter)
{
    engine.setMessageFor([&runner](const QString &code) { return runner.message(code); });
    engine.setReportFailure([&reporter](const EngineFailureReport &failure) {
        reporter.report(failure.slug, failure.code, failure.message, failure.step, failure.inputs);
    });
    reporter.setEngineVersion([&engine] { return engine.version(); });
}
