#pragma once

#include "apierror.h"
#include "attention.h"
#include "runtargets.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QUuid>

#include <QCoroTimer>

#include <chrono>
#include <optional>
#include <variant>

// Stand-ins for the app's window, local web engine and native video code.

class RecordingAttention : public Attention {
public:
    bool active = false;
    int requests = 0;
    QStringList badges;

    bool isApplicationActive() const override { return active; }
    void requestAttention() override { ++requests; }
    void setBadge(const QString &label) override { badges.append(label); }
};

// What a fake run does: write these outputs into a folder of its own, or throw.
struct FakeOutcome {
    QList<QPair<QString, QByteArray>> outputs;
    std::variant<std::monostate, APIError, NativeFailure, RunCancelled, InputFailure> failure;
};

inline QList<QUrl> writeOutputs(const FakeOutcome &outcome, QStringList *folders)
{
    const QString folder
        = QDir::temp().filePath(QStringLiteral("lm-out-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    QDir().mkpath(folder);
    folders->append(folder);
    QList<QUrl> urls;
    for (const auto &[name, bytes] : outcome.outputs) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        urls.append(QUrl::fromLocalFile(file.fileName()));
    }
    return urls;
}

inline void throwFailure(const FakeOutcome &outcome)
{
    if (const auto *error = std::get_if<APIError>(&outcome.failure))
        throw *error;
    if (const auto *failure = std::get_if<InputFailure>(&outcome.failure))
        throw *failure;
    if (const auto *failure = std::get_if<NativeFailure>(&outcome.failure))
        throw *failure;
    if (std::holds_alternative<RunCancelled>(outcome.failure))
        throw RunCancelled();
}

class FakeEngine : public EngineTarget {
public:
    QSet<QString> listed;
    std::chrono::milliseconds readyAfter { 0 };
    // An engine that comes up only when told, or gives up: until then callers wait.
    bool holdReady = false;
    bool gaveUp = false;
    int waiting = 0; // callers suspended in waitReady right now
    FakeOutcome outcome;
    // What the first runs do, one each, before the others do `outcome`.
    QList<FakeOutcome> firstOutcomes;
    // Called as each run starts, with its job id.
    std::function<void(const QString &)> onRun;
    QList<double> progressToReport;
    QStringList runIds;
    QList<std::optional<QString>> tokens;
    QStringList cancelledIds;
    QStringList folders;

    QCoro::Task<> waitReady() override
    {
        ++waiting;
        if (readyAfter.count() > 0)
            co_await QCoro::sleepFor(readyAfter);
        while (holdReady && !gaveUp)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        --waiting;
    }
    QSet<QString> tools() const override { return listed; }
    QCoro::Task<QList<QUrl>> run(Tool, QList<QUrl>, OptionValues, QString jobId, std::optional<QString> token,
                                 std::function<void(double)> progress) override
    {
        runIds.append(jobId);
        tokens.append(token);
        const FakeOutcome now = firstOutcomes.isEmpty() ? outcome : firstOutcomes.takeFirst();
        if (onRun)
            onRun(jobId);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        for (const double p : progressToReport)
            progress(p);
        throwFailure(now);
        co_return writeOutputs(now, &folders);
    }
    void cancel(QString jobId) override { cancelledIds.append(jobId); }
};

class FakeNative : public NativeTarget {
public:
    QSet<QString> listed;
    std::chrono::milliseconds takes { 5 };
    FakeOutcome outcome;
    int runs = 0;
    int active = 0; // runs under way
    // Whether a cancel ends a run; otherwise it runs to its end, as a native run does.
    bool stopsOnCancel = false;
    QStringList cancelledIds;
    QStringList folders;

    QSet<QString> slugs() const override { return listed; }
    QCoro::Task<QList<QUrl>> run(QString, QList<QUrl>, OptionValues, QString jobId,
                                 std::function<void(double)> progress) override
    {
        ++runs;
        ++active;
        // In steps, so that a cancel can end a long run.
        const auto stopped = [this, jobId] {
            return stopsOnCancel && cancelledIds.contains(jobId);
        };
        QElapsedTimer slept;
        slept.start();
        while (std::chrono::milliseconds(slept.elapsed()) < takes && !stopped())
            co_await QCoro::sleepFor(std::min<std::chrono::nanoseconds>(takes, std::chrono::milliseconds(10)));
        --active;
        if (stopped())
            throw RunCancelled();
        progress(0.5);
        throwFailure(outcome);
        co_return writeOutputs(outcome, &folders);
    }
    void cancel(QString jobId) override { cancelledIds.append(jobId); }
};
