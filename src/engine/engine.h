#pragma once

#include "enginefailure.h"
#include "records.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWebEngineScript>

#include <QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class EngineIO;
class EnginePage;
class QWebEngineDownloadRequest;
class QWebEngineProfile;

// Runs tools in a small pool of hidden web pages that load the engine's web
// application from the "Engine" folder. The page offers `LMEngine` with `tools()`,
// `setAuth(base, token)`, `run(job)` and `cancel()`, and posts "ready" and
// "progress" messages through the bridge. Lives on the interface thread.
//
// The application object must be made with Qt::AA_ShareOpenGLContexts set, and
// Engine::registerSchemes() called before the first start().
class Engine : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList tools READ toolList NOTIFY toolsChanged)
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
public:
    struct Slot {
        QPointer<EnginePage> web;
        bool busy = false;
        bool loaded = false;
        // Loads in a row that ended without "ready" (a crash, a time-out); each waits
        // longer before the next, and the slot is given up after kLoadTries.
        int failedLoads = 0;
        bool givenUp = false;
        // Tells a load's time-out from those of earlier loads.
        int load = 0;
    };

    // Loads of one page in a row that may fail before its slot is given up.
    static constexpr int kLoadTries = 4;

    // The sentence for a failure code (the runner's failure messages).
    using MessageFor = std::function<QString(const QString &code)>;
    // Sends an error report for a failure of the page.
    using ReportFailure = std::function<void(const EngineFailureReport &report)>;

    // `folder` is the engine folder; empty when there is none.
    explicit Engine(QString folder, QObject *parent = nullptr);
    ~Engine() override;

    static Engine *shared();
    static void setShared(Engine *engine);

    // Registers "lmengine", "lmin" and "lmout" with the web engine, and the browser
    // switches that let hidden pages run at full speed; call once, before any web
    // engine profile is made (the web engine takes neither after that).
    static void registerSchemes();
    // The "Engine" folder beside the executable (or under its share folder), else
    // the one the build made; empty when neither exists.
    static QString defaultFolder();

    // 4 slots from 16 processors, 2 below 8, else a quarter of them.
    static int poolSize(int processors);

    void setMessageFor(MessageFor messageFor) { m_messageFor = std::move(messageFor); }
    void setReportFailure(ReportFailure report) { m_reportFailure = std::move(report); }
    // How long the engine waits for a page's tool list before it counts as ready
    // with what it has.
    void setReadyTimeout(int ms) { m_readyTimeoutMs = ms; }
    // How long a page may take to say "ready" before its load counts as failed, and
    // the wait before the next load after the first failure (doubled after each
    // further one, up to `maxDelayMs`).
    void setLoadTimings(int timeoutMs, int firstDelayMs, int maxDelayMs)
    {
        m_loadTimeoutMs = timeoutMs;
        m_reloadDelayMs = firstDelayMs;
        m_maxReloadDelayMs = maxDelayMs;
    }
    // How many processors the pool is sized for; the machine's count by default.
    void setProcessorCount(int count) { m_processors = count; }
    // Whether runs may send whole outputs over the loopback (on by default); off,
    // every output comes as a download, as where no program may listen on this
    // machine's ports.
    void setLoopbackOutputs(bool on) { m_loopbackOutputs = on; }
    // The bytes a run may still write into a folder, told to the page so that it
    // can refuse at once what would not fit; the disk's free space by default.
    void setRoom(std::function<qint64(const QString &folder)> room) { m_room = std::move(room); }

    const QSet<QString> &tools() const { return m_tools; }
    QStringList toolList() const;
    QString version() const { return m_version; }
    bool ready() const { return m_ready; }
    const QList<std::shared_ptr<Slot>> &pool() const { return m_slots; }
    EngineIO *io() const { return m_io; }
    // Made by the first start().
    QWebEngineProfile *profile() const { return m_profile; }

    void start();
    QCoro::Task<> waitReady();

    // Runs `tool` on `inputs`. Returns the outputs, all in one folder of the run;
    // throws APIError, EngineCancelled or EngineFileError.
    QCoro::Task<QList<QUrl>> run(Tool tool, QList<QUrl> inputs, QMap<QString, QString> values, QString jobId,
                                 std::optional<QString> token, std::function<void(double)> progress);
    void cancel(const QString &jobId);

    static QJsonObject jobOptions(const QMap<QString, QString> &values, const QList<ToolOption> &options);
    // What the outputs of one run have been named so far.
    struct OutputNames {
        // The names earlier outputs ended under.
        QSet<QString> taken;
        // For each name more than one output wanted, the number to try next.
        QHash<QString, int> next;
        // The longest name the outputs' folder takes, once looked up; -1 before.
        qint64 nameMaxBytes = -1;
    };
    // Gives output `index` its final name from the page's result list; returns where
    // it is now.
    static QUrl renameOutput(int index, const QUrl &file, const QJsonArray &results, const QString &outDir,
                             OutputNames *names = nullptr);
    // `wanted`, or when `occupied` says it is taken, the first of "base 2.ext",
    // "base 3.ext", ... that is not, starting after the last one given for `wanted`.
    static QString freeOutputName(const QString &wanted, QHash<QString, int> &next,
                                  const std::function<bool(const QString &)> &occupied);
    // The failure text of a rejection: "Error: " removed wherever it stands, spaces
    // and tabs trimmed.
    static QString failureText(const QString &rejection);
    // The text of an error report: absolute paths cut to their last part, queries
    // of addresses removed.
    static QString reportText(const QString &text);
    // The name an output may be saved under.
    static QString cleanOutputName(const QString &name, int index);

    // Called by the bridge.
    void handleMessage(const QJsonValue &body, EnginePage *page);
    void handleOutcome(const QString &jobId, bool ok, const QJsonValue &value, EnginePage *page);
    // A page saves each output as a download; only the page that runs the job may.
    void handleDownload(QWebEngineDownloadRequest *download);

Q_SIGNALS:
    void toolsChanged();
    void versionChanged();
    void readyChanged();

private:
    struct Waiter {
        std::coroutine_handle<> handle;
    };
    struct WaitAwaiter;
    struct Pending;
    struct PendingAwaiter;

    EnginePage *makeWebView();
    static QJsonObject jobObject(const Tool &tool, const QList<QUrl> &inputs, const QMap<QString, QString> &values,
                                 const QString &jobId);
    static QString outputFolder(const QString &jobId);
    void admit(const Tool &tool, const QString &jobId);
    std::shared_ptr<Pending> startOnSlot(const std::shared_ptr<Slot> &slot, const Tool &tool, const QList<QUrl> &inputs,
                                         const QMap<QString, QString> &values, const QString &jobId,
                                         const std::optional<QString> &token,
                                         const std::function<void(double)> &progress);
    QList<QUrl> conclude(const std::shared_ptr<Pending> &pending, const Tool &tool, const QList<QUrl> &inputs,
                         const QString &jobId);
    std::shared_ptr<Slot> slotOf(const EnginePage *page) const;
    QCoro::Task<std::shared_ptr<Slot>> take();
    void release(const std::shared_ptr<Slot> &slot);
    void wakeOne();
    void handleTools(const QVariant &result);
    void becomeReady();
    void webContentCrashed(EnginePage *page);
    void watchLoad(const std::shared_ptr<Slot> &slot);
    void loadFailed(const std::shared_ptr<Slot> &slot);
    void reload(const std::shared_ptr<Slot> &slot);
    bool allGivenUp() const;
    void reviveIfGivenUp();
    void askTools(EnginePage *page);
    void pageNavigated(EnginePage *page);
    void resumePending(const QString &jobId, std::exception_ptr error, QJsonValue value = {});
    void forceCancel(const QString &jobId, const std::shared_ptr<Slot> &slot);
    void finishRun(const QString &jobId, const std::shared_ptr<Slot> &slot);
    QString message(const QString &code) const;
    void setTools(const QSet<QString> &tools);
    void setVersion(const QString &version);

    QString m_folder;
    EngineIO *m_io = nullptr;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineScript m_bridge;
    QSet<QString> m_tools;
    QString m_version;
    bool m_ready = false;
    bool m_askingTools = false;
    bool m_toolsAnswered = false;
    QList<std::shared_ptr<Slot>> m_slots;
    std::deque<std::shared_ptr<Waiter>> m_waiters;
    std::deque<std::shared_ptr<Waiter>> m_readyWaiters;
    QHash<QString, std::shared_ptr<Pending>> m_pending;
    QHash<QString, std::shared_ptr<Slot>> m_running;
    QSet<QString> m_cancelled;
    // Running jobs whose cancel was asked for: however they end, they end cancelled.
    QSet<QString> m_cancelling;
    QHash<QString, std::function<void(double)>> m_progressCallbacks;
    MessageFor m_messageFor;
    ReportFailure m_reportFailure;
    int m_readyTimeoutMs = 30000;
    bool m_loopbackOutputs = true;
    int m_loadTimeoutMs = 60000;
    int m_reloadDelayMs = 1000;
    int m_maxReloadDelayMs = 30000;
    // Asks for the tool list left after answers that were no list of tools.
    int m_toolAsksLeft = 3;
    int m_processors = 0;
    std::function<qint64(const QString &folder)> m_room;
};
