#pragma once

#include "apierror.h"
#include "placement.h"
#include "recentruns.h"
#include "recentrunsstore.h"
#include "records.h"
#include "runtargets.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

class Attention;
class Run;
class UserDefaults;

Q_DECLARE_LOGGING_CATEGORY(lcRunner)

// What is to be run and what has run: each tool's inputs and waiting files, and the
// list of jobs, newest first. Views observe the jobs through the list model (one row
// per job, a change signal per job and change). One job task carries each run to its
// end on the native video code, the local web engine or the server.
//
// The class is read in parts: runner.cpp holds the list model, the inputs and the
// state changes; pipeline.cpp the run from its start to its end state; serverpath.cpp
// the server path; finished runs are kept by `RecentRunsStore`, each run's own state
// by `Run`.
//
// A cancel is final: once `cancel` has failed a job with "Cancelled.", nothing of its
// run changes it again; its transfers are aborted at once, and the run removes its
// temporary files and any result it had already placed.
class Runner : public QAbstractListModel {
    Q_OBJECT
public:
    struct State {
        enum class Case { uploading, working, done, failed };
        Case kind = Case::uploading;
        double progress = 0; // uploading, working
        QList<QUrl> outputs; // done
        QString message; // failed

        static State uploading(double progress) { return { Case::uploading, progress, {}, {} }; }
        static State working(double progress) { return { Case::working, progress, {}, {} }; }
        static State done(QList<QUrl> outputs) { return { Case::done, 0, std::move(outputs), {} }; }
        static State failed(QString message) { return { Case::failed, 0, {}, std::move(message) }; }

        bool isFinished() const { return kind == Case::done || kind == Case::failed; }
        bool operator==(const State &) const = default;
    };

    struct FileFailure {
        QUrl input;
        QString message;
        bool operator==(const FileFailure &) const = default;
    };

    struct Job {
        QUuid id;
        Tool tool;
        QList<QUrl> inputs;
        QDateTime started;
        State state;
        std::optional<QString> serverId;
        bool onServer = false;
        qint64 kept = 0;
        // Which inputs `kept` counts; known only to the run that kept them (a run
        // restored from the recent runs has the count alone).
        QList<QUrl> keptInputs;
        std::optional<qint64> estimate;
        std::optional<QString> title;
        // Inputs of a tool that does each file on its own that failed while the others
        // went on, each with the sentence saying why.
        QList<FileFailure> failedInputs;

        // The inputs that made a result or were kept: every input but those that failed
        // on their own. What the run achieved is measured on these alone.
        QList<QUrl> inputsThatWorked() const;
    };

    enum Role {
        IdRole = Qt::UserRole + 1,
        SlugRole,
        TitleRole,
        StateRole, // "uploading", "working", "done", "failed"
        ProgressRole,
        OutputsRole,
        MessageRole,
        OnServerRole,
        KeptRole,
        EstimateRole,
        StartedRole,
        InputsRole,
        FailedRole, // how many inputs failed while the others went on
    };

    using Sleeper = std::function<QCoro::Task<>(std::chrono::nanoseconds)>;
    using ToolLookup = std::function<std::optional<Tool>(const QString &slug)>;

    // `attention` may be null: finished runs then signal nothing.
    explicit Runner(UserDefaults &defaults, Attention *attention = nullptr, QObject *parent = nullptr);
    ~Runner() override;

    // Where runs may go besides the server; either may be null.
    void setEngine(EngineTarget *engine) { m_engine = engine; }
    void setNative(NativeTarget *native) { m_native = native; }
    // Test seams: the wait between polls, the time a job starts.
    void setSleeper(Sleeper sleeper) { m_sleeper = std::move(sleeper); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Installed by the app model.
    std::function<void()> onUpdateRequired;
    std::function<void()> onSignedOut;
    std::function<void(const Tool &)> onStart;
    std::function<std::optional<Me>()> me;

    // The list model.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Job> &jobs() const { return m_jobs; }
    std::optional<Job> job(const QUuid &id) const;
    QList<Job> jobsForTool(const QString &slug) const;
    const QSet<QUuid> &cancelled() const { return m_cancelled; }
    // Whether a job runs on the server, as the views tell the user: a job sent there
    // does; an editor tool, a tool the local engine lists or one the native code runs
    // does not. Reads the engine's current list: views follow its changes themselves.
    bool runsOnServer(const Job &job) const;
    bool restored() const { return m_recent.restored(); }

    // Inputs of each tool's next run and the files beyond its per-run limit.
    const QHash<QString, QList<QUrl>> &inputs() const { return m_inputs; }
    const QHash<QString, QList<QUrl>> &waiting() const { return m_waiting; }
    BatchLimits batchLimits() const;
    qint64 perRunLimit(const Tool &tool) const;
    void addInputs(const QList<QUrl> &urls, const Tool &tool);
    // The deck writes a tool's lists directly when it reorders or clears them.
    void setInputs(const QString &slug, const QList<QUrl> &inputs);
    void setWaiting(const QString &slug, const QList<QUrl> &waiting);
    void remove(const QUrl &url, const QString &slug);
    void refill(const Tool &tool);
    void takeNextBatch(const Tool &tool);
    std::optional<QString> limitNotice(const Tool &tool) const;

    // State changes by id; an unknown id changes nothing.
    void setEstimate(const QUuid &id, std::optional<qint64> estimate);
    void cancel(const QUuid &id);
    void markWorking(const QUuid &id);
    void markProgressDone(const QUuid &id);
    void setProgress(const QUuid &id, const State &state);
    void markOnServer(const QUuid &id);
    void fail(const QUuid &id, const APIError &error);
    void failWithError(const QUuid &id, const QString &description);
    void markCancelled(const QUuid &id);
    void update(const QUuid &id, const std::function<void(Job &)> &change);
    void clearFinished();
    // Cancels every job still running.
    void cancelAll();
    // When the app quits: cancels every run and lets the runs end (their transfers are
    // aborted and they remove what they made), waiting for them at most `limit`.
    void quit(std::chrono::milliseconds limit = std::chrono::seconds(3));

    // Starts a run; the new job is jobs().first() when this returns.
    void start(const Tool &tool, const QList<QUrl> &inputs, const OptionValues &values,
               const std::optional<QString> &token, const std::optional<QString> &title = std::nullopt);

    // Failure messages: the tool list's table, then the built-in sentences.
    const QMap<QString, QString> &serverMessages() const { return m_serverMessages; }
    void setServerMessages(const QMap<QString, QString> &messages) { m_serverMessages = messages; }
    QString message(const std::optional<QString> &code) const;

    // Recent runs in the "recentRuns" user default.
    void persist();
    void restore(const ToolLookup &toolWithSlug);

    // Placement::placeFile off the interface thread; throws its FileError.
    static QCoro::Task<Placement::Placed> placeOffThread(QUrl file, QString name, std::optional<QUrl> near);
    static QUrl place(const QUrl &file, const QString &name, const std::optional<QUrl> &near)
    {
        return Placement::place(file, name, near);
    }
    static Placement::Kept keepSmaller(const Tool &tool, const QList<QUrl> &inputs, const QList<QUrl> &outputs)
    {
        return Placement::keepSmaller(tool, inputs, outputs);
    }
    void signalFinished();
    // A run whose results are in place: the job is done, keeping the originals counted.
    void finishDone(const QUuid &id, const QList<QUrl> &placed, const Placement::Kept &kept);

    // The upload's progress, from any thread.
    void reportProgress(const QUuid &id, double fraction);

    // Failure codes of the local engine that send a run on to the server.
    static const QSet<QString> &serverFallbackCodes();
    // Whether a tool joins its files into one result, in their order (a merge, a
    // slideshow), where a file that fails fails the run; any other tool does each file
    // on its own, and its run goes on without a file that failed. Every runner and view
    // asks this one rule.
    static bool joinsFiles(const Tool &tool);

Q_SIGNALS:
    void inputsChanged();
    void waitingChanged();

private:
    QCoro::Task<> runJob(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values, std::optional<QString> token);
    QCoro::Task<> route(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values, std::optional<QString> token);
    QCoro::Task<> runOnEngine(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values,
                              std::optional<QString> token);
    QCoro::Task<> runOnServer(QUuid id, Tool tool, QList<QUrl> inputs, OptionValues values,
                              std::optional<QString> token);
    QCoro::Task<> complete(QUuid id, Tool tool, QList<QUrl> inputs, QList<QUrl> rawOutputs);
    QCoro::Task<> waitForEngine();
    // Places the outputs in order; a cancel before or during it, or a placement that
    // fails, takes back what was placed. Returns nothing when the run was cancelled.
    QCoro::Task<std::optional<QList<QUrl>>> placeAll(QPointer<Run> run, QList<std::pair<QUrl, QString>> outputs,
                                                     std::optional<QUrl> near);
    // Refuses, before anything is sent, inputs that the account's plan does not open.
    void checkPlanLimit(const QList<QUrl> &inputs) const;
    void handleFailure(const QUuid &id, std::exception_ptr error);
    bool isCancelled(const QUuid &id) const { return m_cancelled.contains(id); }
    bool engineLists(const QString &slug) const;
    std::function<void(double)> workingProgress(const QUuid &id);

    qsizetype indexOf(const QUuid &id) const;
    // Applies a change; saves the recent runs when it finished the job. A cancelled
    // job takes no change unless `evenCancelled`.
    void change(const QUuid &id, const std::function<void(Job &)> &apply, bool evenCancelled = false);
    void setInputsFor(const QString &slug, QList<QUrl> inputs, QList<QUrl> waiting);

    Attention *m_attention = nullptr;
    EngineTarget *m_engine = nullptr;
    NativeTarget *m_native = nullptr;
    Sleeper m_sleeper;
    std::function<QDateTime()> m_clock;

    QList<Job> m_jobs;
    QHash<QString, QList<QUrl>> m_inputs;
    QHash<QString, QList<QUrl>> m_waiting;
    QSet<QUuid> m_cancelled;
    QHash<QUuid, Run *> m_runs; // the runs under way, children of the runner
    RecentRunsStore m_recent;
    QMap<QString, QString> m_serverMessages;
};
