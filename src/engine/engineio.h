#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <memory>

class QWebEngineUrlRequestJob;

// Serves the engine pages' three schemes: "lmengine" (the page's own files from
// the engine folder), "lmin" (a running job's inputs) and "lmout" (a job's
// outputs). Installed only on the engine's own profile, so no other web content can
// reach a job's files. Files are read by the web engine's own I/O thread and written
// on this handler's pool; the interface thread only looks things up.
class EngineIO : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit EngineIO(QString folder, QObject *parent = nullptr);
    ~EngineIO() override;

    QString folder() const { return m_folder; }

    // A job's inputs may be read and its outputs written from registration until
    // it is unregistered.
    void registerJob(const QString &id, const QList<QUrl> &inputs, const QString &outDir);
    void unregisterJob(const QString &id);

    void requestStarted(QWebEngineUrlRequestJob *request) override;

    // Takes one piece of output `index` of job `id`, base64-encoded, in order from
    // `seq` 0 (which creates or replaces the file); `last` closes the file. `done` is
    // called on the interface thread, in `context`, once the piece is on disk (true)
    // or could not be written (false). A job whose write failed stays failed.
    void writeChunk(const QString &id, qint64 index, qint64 seq, const QString &base64, bool last, QObject *context,
                    std::function<void(bool)> done);

    // Whether every output of the job that was begun was also written completely;
    // false after any failed write or for an output that was never closed.
    bool outputsComplete(const QString &id) const;

    // The file at `path` opened the way the web engine reads it: a file that ends
    // before the size it had when opened, or cannot be read, gives a read error
    // rather than a short end. Null when it cannot be opened.
    static std::unique_ptr<QIODevice> openFile(const QString &path);

    static QByteArray mimeType(const QString &extension);

    // The file at `path` (decoded, relative to the folder) when it lies inside the
    // folder and exists; empty otherwise.
    static QString resolveEngineFile(const QString &folder, const QString &path);

private:
    struct Writer;
    struct Job {
        QList<QUrl> inputs;
        QString outDir;
        QHash<qint64, std::shared_ptr<Writer>> writers;
    };

    void serveEngineFile(QWebEngineUrlRequestJob *request, const QUrl &url);
    void serveInput(QWebEngineUrlRequestJob *request, const QStringList &parts);
    void receiveOutput(QWebEngineUrlRequestJob *request, const QStringList &parts);
    void drain(const std::shared_ptr<Writer> &writer);

    QString m_folder;
    mutable QMutex m_lock;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    QThreadPool m_pool;
};
