#pragma once

#include "enginesink.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <memory>
#include <optional>

class QWebEngineUrlRequestJob;

// Serves the engine pages' three schemes: "lmengine" (the page's own files from
// the engine folder), "lmin" (a running job's inputs) and "lmout" (a job's
// outputs). Installed only on the engine's own profile, so no other web content can
// reach a job's files. Files are read by the web engine's own I/O thread; outputs
// arrive as downloads of the page, which the web engine writes on its own threads.
// The interface thread only looks things up and moves finished files.
class EngineIO : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit EngineIO(QString folder, QObject *parent = nullptr);
    ~EngineIO() override;

    QString folder() const { return m_folder; }
    // Where downloads wait until they are whole; empty before the first.
    QString stagingPath() const { return m_staging; }

    // A job's inputs may be read and its outputs written from registration until
    // it is unregistered.
    void registerJob(const QString &id, const QList<QUrl> &inputs, const QString &outDir);
    void unregisterJob(const QString &id);

    // Starts taking outputs over the loopback as well (see EngineSink); false when
    // it cannot, and outputs then come as downloads alone.
    bool startSink();
    // Where the job's page may send its outputs over the loopback, and the token of
    // this job alone that it must offer there. Empty when the job is not registered
    // or the sink is not running.
    struct SinkAccess {
        QString address;
        QByteArray token;
    };
    std::optional<SinkAccess> sinkAccess(const QString &id) const;

    void requestStarted(QWebEngineUrlRequestJob *request) override;

    // Accepts `download` as output `index` of job `id`. It is written under a name of
    // its own in a folder of this handler's and, once it is there whole, replaces the
    // file named after the index in the job's folder. `done` is called once, on the
    // interface thread, with whether the download is on disk. A later download of the
    // same output supersedes an earlier one still under way.
    //
    // A large output may come in pieces: `piece` 0 starts it anew, each next number
    // adds one, and the download without a piece number ends it. The pieces wait in
    // this handler's folder and, joined with the end, become the output; the end is
    // answered once the output is in the job's folder. A piece out of turn fails the
    // output.
    //
    // False, and the download cancelled, when the job is not registered or the piece
    // is not the one expected.
    bool takeDownload(QWebEngineDownloadRequest *download, const QString &id, qint64 index, std::optional<qint64> piece,
                      std::function<void(bool)> done);
    // Accepts `download` as outputs `first` to `first` + `count` - 1 of job `id`, saved
    // together: many small outputs each saved on its own cost a round trip each. The
    // download starts with the size of each output, `count` numbers of 8 bytes (least
    // significant first), and the outputs follow in order, nothing after them. Once it
    // is whole it is cut into its outputs off the interface thread, and they replace
    // the files named after their indexes together; `done` is called once, as for
    // takeDownload. A bundle whose sizes do not add up to what came fails all its
    // outputs. It supersedes earlier writes of any of its outputs, and a later write
    // of any of them supersedes it whole.
    //
    // False, and the download cancelled, when the job is not registered or `count` is
    // not between 1 and kMaxBundle.
    bool takeBundle(QWebEngineDownloadRequest *download, const QString &id, qint64 first, qint64 count,
                    std::function<void(bool)> done);
    // The most outputs one bundle may hold.
    static constexpr qint64 kMaxBundle = 4096;
    // Cancels the job's downloads that are under way; each fails its output.
    void cancelDownloads(const QString &id);

    // Whether outputs 0 to `count` - 1 of the job are all on disk whole and nothing
    // else it began failed or is still under way.
    bool outputsComplete(const QString &id, qsizetype count) const;

    // Bytes `from` to `to` (excluded) of a file.
    struct Span {
        qint64 from = 0;
        qint64 to = 0;
    };

    // The file at `path`, or its span, opened the way the web engine reads it: a file
    // that ends before the size it had when opened, or cannot be read, gives a read
    // error rather than a short end; a span past the end is cut at the end. Null when
    // it cannot be opened.
    static std::unique_ptr<QIODevice> openFile(const QString &path, std::optional<Span> span = std::nullopt);

    // What a page asks of an input: the whole file (no query), a span of it
    // ("?from=A&to=B"), or its size in bytes as decimal text ("?size"). The span is
    // asked in the address rather than with a Range header, which the web engine may
    // answer with the whole rest of the file from the span's start. Empty for any
    // other query.
    struct InputRead {
        std::optional<Span> span;
        bool size = false;
    };
    static std::optional<InputRead> inputRead(const QUrl &url);

    static QByteArray mimeType(const QString &extension);

    // Which output a download of an engine page is: the page names it
    // "<job id>.<output index>", "<job id>.<output index>.<piece>" for a piece of
    // one, or "<job id>.<first index>+<count>" for a bundle of outputs (see
    // takeBundle). Empty unless the address is a blob of the engine's own origin and
    // the name has that form, the index, piece and count whole numbers without sign.
    struct DownloadTarget {
        QString id;
        qint64 index = 0;
        std::optional<qint64> piece;
        std::optional<qint64> count;
    };
    static std::optional<DownloadTarget> downloadTarget(const QUrl &url, const QString &name);

    // The file at `path` (decoded, relative to the folder) when it lies inside the
    // folder and exists; empty otherwise.
    static QString resolveEngineFile(const QString &folder, const QString &path);

private:
    struct Saving;
    struct Job {
        QList<QUrl> inputs;
        QString outDir;
        QHash<qint64, std::shared_ptr<Saving>> outputs;
        // Opens the sink to this job's page and no one else.
        QByteArray sinkToken;
    };

    void serveEngineFile(QWebEngineUrlRequestJob *request, const QUrl &url);
    void serveInput(QWebEngineUrlRequestJob *request, const QUrl &url);
    void receiveOutput(QWebEngineUrlRequestJob *request, const QStringList &parts);
    void downloadEnded(const std::shared_ptr<Saving> &saving, QWebEngineDownloadRequest *download);
    // The pieces of a streamed output and its end are joined off this thread.
    void startJoin(const std::shared_ptr<Saving> &saving);
    void joinEnded(const std::shared_ptr<Saving> &saving, bool ok);
    // A bundle is cut into its outputs off this thread too.
    void startCut(const std::shared_ptr<Saving> &saving);
    void cutEnded(const std::shared_ptr<Saving> &saving, const std::optional<QStringList> &outputs);
    // Takes `download` for `saving`, which the job holds under way.
    void accept(const std::shared_ptr<Saving> &saving, QWebEngineDownloadRequest *download);
    // Whether the output is still the job's current write of its index and under way.
    bool isCurrent(const std::shared_ptr<Saving> &saving) const;
    // Ends an output once: written, or failed with its parts removed.
    void settle(const std::shared_ptr<Saving> &saving, bool ok);
    void cancelAll(const QList<std::shared_ptr<Saving>> &savings);
    // Removes the output's files in the staging folder: its pieces and its download.
    static void removeParts(const std::shared_ptr<Saving> &saving);
    // The record of output `index` of the job, on disk whole at `target`.
    static std::shared_ptr<Saving> written(const QString &id, qint64 index, const QString &target);
    // Output `index` of the job is on disk at `target`, written whole some other way.
    void recordWritten(const QString &id, qint64 index, const QString &target);
    // Where downloads are written until they are whole; made on first use.
    QString stagingFolder();
    // The sink's side: the staging folder for a job whose token this is, the placing of
    // a whole output and the file of an input, on the sink's thread.
    QString sinkStaging(const QString &id, const QByteArray &token);
    QString sentInput(const QString &id, const QByteArray &token, qint64 input);
    bool placeSent(const QString &id, const QByteArray &token, qint64 index, const QString &staged);
    EngineSink::Owner::Written writeSent(const QString &id, const QByteArray &token, qint64 index, const char *data,
                                         qint64 size);

    QString m_folder;
    mutable QMutex m_lock;
    QHash<QString, std::shared_ptr<Job>> m_jobs;
    QString m_staging;
    quint64 m_downloads = 0;
    std::unique_ptr<EngineSink> m_sink;
};
