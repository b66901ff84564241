#pragma once

#include "devservice.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The stand-in's server jobs: uploads are parsed strictly and streamed into a job
// folder, each job runs on a worker thread while its polls are answered here, and its
// results are served only to the account (or the anonymous caller) that made it. A
// job's inputs go when it ends, its results (and the job) once they have been kept for
// `keepResults`.
class JobStore : public QObject {
    Q_OBJECT
public:
    // `tools` is the catalogue's tool list; `folder` holds one folder per job. Jobs live
    // in memory only, so whatever an earlier process left in `folder` is removed, and
    // the folder goes with the store.
    JobStore(QString folder, QJsonArray tools, std::chrono::milliseconds keepResults, QObject *parent = nullptr);
    ~JobStore() override;

    // POST "" (a new job), GET "<id>" (its view), GET "<id>/files/<n>" (a result).
    // `owner` is empty for anonymous callers.
    DevService::Answer handle(const DevService::Request &request, const QStringList &segments, const QString &owner,
                              qint64 maxMb);

    // The most files any tool of the catalogue takes in one job (at least 1): with the
    // account's size per file, what bounds a job's whole body.
    qint64 mostFiles() const;

    // Waits until every worker has finished (tests and shutdown).
    void waitForWorkers();

    // Milliseconds on a monotonic clock; tests move it to age the results.
    using Clock = std::function<qint64()>;
    // An empty clock restores the real one.
    void setClock(Clock clock);
    // Removes the jobs whose results have been kept long enough.
    void sweep();

private:
    struct Result {
        QString path;
        QString name;
        QString type;
        qint64 size = 0;
    };
    struct Job {
        QString id;
        QString tool;
        QString owner;
        QString status; // "queued", "running", "done", "failed"
        double progress = 0;
        QString error;
        QList<Result> results;
        QList<std::function<void(DevService::Answer)>> waiters;
        std::optional<qint64> endedAt; // on the clock
    };

    DevService::Answer submit(const DevService::Request &request, const QString &owner, qint64 maxMb);
    DevService::Answer view(const QString &id, const QString &owner) const;
    DevService::Answer result(const QString &id, const QString &index, const QString &owner) const;
    QJsonObject viewJson(const Job &job) const;
    QJsonObject tool(const QString &slug) const;

    // Called on this object's thread by the workers.
    void started(const QString &id);
    void progressed(const QString &id, double percent);
    void finished(const QString &id, const QString &error, const QList<Result> &results);
    void answerWaiters(Job &job);
    qint64 now() const;
    QString folderOf(const QString &id) const;

    Clock m_clock;
    QString m_folder;
    std::chrono::milliseconds m_keepResults;
    QTimer m_sweeper;
    QJsonArray m_tools;
    QHash<QString, Job> m_jobs;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_pool;
};
