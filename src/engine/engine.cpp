#include "engine.h"

#include "api.h"
#include "apierror.h"
#include "config.h"
#include "engineio.h"
#include "enginepage.h"
#include "filenames.h"
#include "files.h"
#include "runtargets.h"
#include "tasks.h"
#include "texts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlScheme>

#include <QCoroTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcEngine, "lumaro.engine", QtWarningMsg)

namespace {

Engine *sharedEngine = nullptr;

constexpr auto cancelGrace = std::chrono::seconds(3);

const QUrl &pageAddress()
{
    static const QUrl url(QStringLiteral("lmengine://app/index.html"));
    return url;
}

bool isFailureCode(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("^[a-zA-Z]{2,30}$"));
    return word.match(text).hasMatch();
}

// A failure about one input: "code@index", the index of the input it is about.
struct FailureAbout {
    QString code;
    qsizetype input = -1;
};

std::optional<FailureAbout> inputFailure(const QString &text, qsizetype inputCount)
{
    static const QRegularExpression shape(QStringLiteral("^([a-zA-Z]{2,30})@([0-9]{1,9})$"));
    const auto match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const qsizetype input = match.captured(2).toLongLong();
    if (input >= inputCount)
        return std::nullopt;
    return FailureAbout { match.captured(1), input };
}

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString jsonLiteral(const QJsonValue &value)
{
    // Wrapped in an array so that any value, a bare string included, serialises.
    const QByteArray array = QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Schedules a suspended caller to go on from the event loop rather than from inside
// whoever woke it, so nothing re-enters the engine half-way through a change.
void resumeLater(QObject *context, std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
        context, [handle] { handle.resume(); }, Qt::QueuedConnection);
}

// The browser treats the engine's pages, which are never on screen, as pages in a
// hidden tab: their timers wake about once a second (a tool that yields every few
// objects then takes minutes), once a minute after five hidden minutes, and their
// renderer is lowered once nothing of it is seen. Qt's page visibility does not reach
// the browser for a page without a view, so the browser's own switches turn this off.
// They are read once, when the browser starts; the variable is then put back, so that
// programs the app starts do not inherit them.
constexpr char browserSwitchesVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
constexpr const char *unthrottledSwitches[]
    = { "--disable-background-timer-throttling", "--disable-renderer-backgrounding" };
constexpr char unthrottledFeature[] = "IntensiveWakeUpThrottling";
std::optional<QByteArray> switchesBefore;
bool switchesSet = false;

void setBrowserSwitches()
{
    if (switchesSet)
        return;
    switchesSet = true;
    if (qEnvironmentVariableIsSet(browserSwitchesVariable))
        switchesBefore = qgetenv(browserSwitchesVariable);
    QByteArray switches = switchesBefore.value_or(QByteArray());
    for (const char *name : unthrottledSwitches)
        if (!switches.split(' ').contains(name))
            switches += ' ' + QByteArray(name);
    // The browser keeps only the last list of features to turn off: one the user gave
    // takes ours in.
    static const QByteArray disableFeatures = "--disable-features=";
    const qsizetype given = switches.indexOf(disableFeatures);
    if (given >= 0)
        switches.insert(given + disableFeatures.size(), QByteArray(unthrottledFeature) + ',');
    else
        switches += ' ' + disableFeatures + unthrottledFeature;
    qputenv(browserSwitchesVariable, switches.trimmed());
}

void restoreBrowserSwitches()
{
    if (!switchesSet)
        return;
    if (switchesBefore)
        qputenv(browserSwitchesVariable, *switchesBefore);
    else
        qunsetenv(browserSwitchesVariable);
}

QCoro::Task<> forceCancelAfterGrace(QPointer<Engine> engine, QString jobId,
                                    std::function<void(Engine *, const QString &)> forceCancel)
{
    // A coarse timer may end up to 5 % early; the page is owed its full grace.
    QTimer grace;
    grace.setTimerType(Qt::PreciseTimer);
    grace.setSingleShot(true);
    grace.start(cancelGrace);
    co_await grace;
    if (engine)
        forceCancel(engine, jobId);
}

}

EngineFileError::EngineFileError(QString description)
    : m_description(std::move(description))
    , m_what(m_description.toUtf8())
{
}

struct Engine::WaitAwaiter {
    std::deque<std::shared_ptr<Waiter>> *list;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        auto waiter = std::make_shared<Waiter>();
        waiter->handle = handle;
        list->push_back(waiter);
    }
    void await_resume() const noexcept { }
};

struct Engine::Pending {
    std::shared_ptr<Slot> slot;
    std::coroutine_handle<> handle;
    bool done = false;
    std::exception_ptr error;
    bool ok = false;
    QJsonValue value;
};

// Holds plain pointers only: GCC 12 may destroy a co_await operand's members twice.
struct Engine::PendingAwaiter {
    Pending *pending;
    bool await_ready() const noexcept { return pending->done; }
    void await_suspend(std::coroutine_handle<> handle) { pending->handle = handle; }
    void await_resume() const noexcept { }
};

Engine::Engine(QString folder, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(folder))
{
    m_io = new EngineIO(m_folder, this);
    QString shim = readResource(QStringLiteral(":/engine/bridge.js"));
    shim.replace(QLatin1String("@BODY_WRITES@"),
                 QT_VERSION >= QT_VERSION_CHECK(6, 7, 0) ? QLatin1String("true") : QLatin1String("false"));
    QWebEngineScript bridge;
    bridge.setName(QStringLiteral("lm-bridge"));
    bridge.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridge.setWorldId(QWebEngineScript::MainWorld);
    bridge.setRunsOnSubFrames(false);
    bridge.setSourceCode(readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') + shim);
    m_bridge = bridge;
}

Engine::~Engine()
{
    if (sharedEngine == this)
        sharedEngine = nullptr;
    // Pages go before the profile they were made on, replaced ones included.
    qDeleteAll(findChildren<EnginePage *>(QString(), Qt::FindDirectChildrenOnly));
}

Engine *Engine::shared()
{
    return sharedEngine;
}

void Engine::setShared(Engine *engine)
{
    sharedEngine = engine;
}

void Engine::registerSchemes()
{
    for (const char *name : { "lmengine", "lmin", "lmout" }) {
        QWebEngineUrlScheme scheme(name);
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    setBrowserSwitches();
}

QString Engine::defaultFolder()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &candidate :
         { appDir + QStringLiteral("/Engine"), appDir + QStringLiteral("/../share/lumaro/Engine") })
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
#ifdef LUMARO_ENGINE_BUILD_DIR
    if (QFileInfo(QStringLiteral(LUMARO_ENGINE_BUILD_DIR)).isDir())
        return QStringLiteral(LUMARO_ENGINE_BUILD_DIR);
#endif
    return {};
}

int Engine::poolSize(int processors)
{
    if (processors > 15)
        return 4;
    if (processors < 8)
        return 2;
    return processors / 4;
}

QStringList Engine::toolList() const
{
    QStringList list(m_tools.begin(), m_tools.end());
    list.sort();
    return list;
}

void Engine::setTools(const QSet<QString> &tools)
{
    if (tools == m_tools)
        return;
    m_tools = tools;
    Q_EMIT toolsChanged();
}

void Engine::setVersion(const QString &version)
{
    if (version == m_version)
        return;
    m_version = version;
    Q_EMIT versionChanged();
}

QString Engine::message(const QString &code) const
{
    return m_messageFor ? m_messageFor(code) : code;
}

void Engine::start()
{
    if (!m_slots.isEmpty())
        return;
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return;
    // The first profile brings up the whole browser, which takes long enough to delay
    // a window that is still opening: it is made here, not with the engine.
    if (!m_profile) {
        // A profile without a storage name keeps everything in memory.
        m_profile = new QWebEngineProfile(this);
        m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // The browser has started with the first profile and read its switches.
        restoreBrowserSwitches();
        for (const char *scheme : { "lmengine", "lmin", "lmout" })
            m_profile->installUrlSchemeHandler(scheme, m_io);
        connect(m_profile, &QWebEngineProfile::downloadRequested, this, &Engine::handleDownload);
        m_io->startSink();
    }
    const int count = poolSize(m_processors > 0 ? m_processors : QThread::idealThreadCount());
    for (int i = 0; i < count; ++i) {
        auto slot = std::make_shared<Slot>();
        slot->web = makeWebView();
        m_slots.append(slot);
        watchLoad(slot);
    }
    // A page that never answers must not keep jobs waiting for ever: they go
    // elsewhere once the engine counts as ready without tools.
    QTimer::singleShot(m_readyTimeoutMs, this, [this] {
        if (!m_ready) {
            qCWarning(lcEngine) << "no engine page answered in time";
            becomeReady();
        }
    });
}

EnginePage *Engine::makeWebView()
{
    auto *page = new EnginePage(m_profile, this);
    auto *channel = new QWebChannel(page);
    auto *bridge = new EngineBridge(this, page);
    channel->registerObject(QStringLiteral("lm"), bridge);
    page->setBridge(bridge);
    page->setWebChannel(channel, QWebEngineScript::MainWorld);
    // On the page rather than the profile: a page whose process ended gets its
    // profile's scripts no more.
    page->scripts().insert(m_bridge);
    // Never shown, yet it must run at full speed.
    page->setVisible(true);
    page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] { webContentCrashed(page); });
    connect(page, &EnginePage::navigating, this, [this, page] { pageNavigated(page); });
    page->load(pageAddress());
    return page;
}

std::shared_ptr<Engine::Slot> Engine::slotOf(const EnginePage *page) const
{
    for (const auto &slot : m_slots)
        if (page && slot->web == page)
            return slot;
    return nullptr;
}

void Engine::handleMessage(const QJsonValue &body, EnginePage *page)
{
    if (!body.isObject())
        return;
    const QJsonObject message = body.toObject();
    const QJsonValue kind = message.value(QLatin1String("kind"));
    if (!kind.isString())
        return;
    if (kind.toString() == QLatin1String("ready")) {
        const QJsonValue version = message.value(QLatin1String("version"));
        setVersion(version.isString() ? version.toString() : QString());
        const auto slot = slotOf(page);
        if (slot) {
            slot->loaded = true;
            slot->failedLoads = 0;
            slot->givenUp = false;
            ++slot->load;
            wakeOne();
        }
        // Asked of the page that is ready now: another slot may still be loading.
        if (!m_toolsAnswered && slot)
            askTools(page);
    } else if (kind.toString() == QLatin1String("progress")) {
        const QJsonValue id = message.value(QLatin1String("id"));
        if (!id.isString())
            return;
        const auto callback = m_progressCallbacks.value(id.toString());
        if (!callback)
            return;
        const QJsonValue file = message.value(QLatin1String("file"));
        const QJsonValue files = message.value(QLatin1String("files"));
        const QJsonValue frac = message.value(QLatin1String("frac"));
        const double done = file.isDouble() ? file.toDouble() : 0;
        double count = files.isDouble() ? files.toDouble() : 1;
        if (count < 1)
            count = 1;
        const double part = frac.isDouble() ? frac.toDouble() : 0;
        callback((done + part) / count);
    }
}

void Engine::askTools(EnginePage *page)
{
    if (m_askingTools || !page)
        return;
    m_askingTools = true;
    QPointer<Engine> self(this);
    page->runJavaScript(QStringLiteral("LMEngine.tools()"), QWebEngineScript::MainWorld,
                        [self](const QVariant &result) {
                            if (self)
                                self->handleTools(result);
                        });
}

void Engine::handleTools(const QVariant &result)
{
    m_askingTools = false;
    QSet<QString> tools;
    bool valid = result.typeId() == QMetaType::QVariantList;
    if (valid) {
        const QVariantList list = result.toList();
        for (const QVariant &entry : list) {
            if (entry.typeId() != QMetaType::QString) {
                tools.clear();
                valid = false;
                break;
            }
            tools.insert(entry.toString());
        }
    }
    m_toolsAnswered = valid;
    setTools(tools);
    // Runs waiting for the engine go on with what it has; an answer that was no list
    // of tools (a page still setting itself up) is asked again, a few times, so that
    // one bad moment does not leave the session without local tools.
    becomeReady();
    if (!valid && m_toolAsksLeft > 0) {
        --m_toolAsksLeft;
        QTimer::singleShot(m_reloadDelayMs, this, [this] {
            if (m_toolsAnswered)
                return;
            for (const auto &slot : std::as_const(m_slots)) {
                if (slot->loaded && slot->web) {
                    askTools(slot->web);
                    return;
                }
            }
        });
    }
}

void Engine::becomeReady()
{
    if (!m_ready) {
        m_ready = true;
        Q_EMIT readyChanged();
    }
    auto waiting = std::move(m_readyWaiters);
    m_readyWaiters.clear();
    for (const auto &waiter : waiting)
        resumeLater(this, waiter->handle);
}

QCoro::Task<> Engine::waitReady()
{
    if (m_ready || m_slots.isEmpty())
        co_return;
    co_await WaitAwaiter { &m_readyWaiters };
}

QCoro::Task<std::shared_ptr<Engine::Slot>> Engine::take()
{
    for (;;) {
        // No page came back however often it was loaded: the run goes elsewhere
        // rather than waiting for one that never comes.
        if (allGivenUp())
            throw APIError::tool(QStringLiteral("engine"), message(QStringLiteral("engine")));
        for (const auto &slot : std::as_const(m_slots)) {
            if (slot->loaded && !slot->busy && slot->web) {
                slot->busy = true;
                co_return slot;
            }
        }
        co_await WaitAwaiter { &m_waiters };
    }
}

void Engine::release(const std::shared_ptr<Slot> &slot)
{
    slot->busy = false;
    wakeOne();
}

void Engine::wakeOne()
{
    if (m_waiters.empty())
        return;
    const auto waiter = m_waiters.front();
    m_waiters.pop_front();
    resumeLater(this, waiter->handle);
}

void Engine::webContentCrashed(EnginePage *page)
{
    const auto slot = slotOf(page);
    if (!slot)
        return;
    slot->loaded = false;
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        if (it.value() == slot && m_pending.contains(it.key())) {
            resumePending(
                it.key(),
                std::make_exception_ptr(APIError::tool(
                    QStringLiteral("crashed"),
                    Texts::tr("This file needed more memory than this computer could give. Try a smaller file, or "
                              "fewer files at once."))));
            break;
        }
    }
    // Loaded again once the web engine is done with the ended process, later after
    // each crash in a row: a page that ends as it loads must not take the machine
    // with it.
    loadFailed(slot);
}

void Engine::watchLoad(const std::shared_ptr<Slot> &slot)
{
    const int load = ++slot->load;
    std::weak_ptr<Slot> weak = slot;
    QTimer::singleShot(m_loadTimeoutMs, this, [this, weak, load] {
        const auto slot = weak.lock();
        if (slot && slot->load == load && !slot->loaded) {
            qCWarning(lcEngine) << "an engine page did not become ready in time";
            loadFailed(slot);
        }
    });
}

void Engine::loadFailed(const std::shared_ptr<Slot> &slot)
{
    // Whatever time-out the failed load had is over.
    ++slot->load;
    slot->loaded = false;
    if (++slot->failedLoads >= kLoadTries) {
        qCWarning(lcEngine) << "an engine page failed to load" << slot->failedLoads << "times; giving it up";
        slot->givenUp = true;
        if (allGivenUp()) {
            // The runs waiting for a page learn that none is coming.
            auto waiting = std::move(m_waiters);
            m_waiters.clear();
            for (const auto &waiter : waiting)
                resumeLater(this, waiter->handle);
        }
        return;
    }
    const qint64 delay
        = std::min<qint64>(qint64(m_reloadDelayMs) << std::min(slot->failedLoads - 1, 20), m_maxReloadDelayMs);
    std::weak_ptr<Slot> weak = slot;
    const int load = slot->load;
    QTimer::singleShot(int(delay), this, [this, weak, load] {
        const auto slot = weak.lock();
        if (slot && slot->load == load)
            reload(slot);
    });
}

void Engine::reload(const std::shared_ptr<Slot> &slot)
{
    if (!slot->web)
        return;
    watchLoad(slot);
    slot->web->load(pageAddress());
}

bool Engine::allGivenUp() const
{
    return !m_slots.isEmpty()
        && std::all_of(m_slots.cbegin(), m_slots.cend(), [](const auto &slot) { return slot->givenUp; });
}

void Engine::reviveIfGivenUp()
{
    // A new run gives the pages another round of tries; it fails too if they all
    // fail again.
    if (!allGivenUp())
        return;
    for (const auto &slot : std::as_const(m_slots)) {
        slot->givenUp = false;
        slot->failedLoads = 0;
        reload(slot);
    }
}

void Engine::pageNavigated(EnginePage *page)
{
    const auto slot = slotOf(page);
    if (!slot)
        return;
    slot->loaded = false;
    // A run cannot survive its page: leaving the page ends it as cancelled.
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it) {
        if (it.value() == slot && m_pending.contains(it.key())) {
            resumePending(it.key(), std::make_exception_ptr(EngineCancelled()));
            break;
        }
    }
}

void Engine::resumePending(const QString &jobId, std::exception_ptr error, QJsonValue value)
{
    const auto pending = m_pending.take(jobId);
    if (!pending)
        return;
    pending->done = true;
    pending->error = error;
    pending->value = value;
    if (pending->handle)
        resumeLater(this, pending->handle);
}

void Engine::handleOutcome(const QString &jobId, bool ok, const QJsonValue &value, EnginePage *page)
{
    const auto pending = m_pending.value(jobId);
    // Only the page that runs the job may end it.
    if (!pending || !page || pending->slot->web != page)
        return;
    pending->ok = ok;
    resumePending(jobId, nullptr, value);
}

void Engine::handleDownload(QWebEngineDownloadRequest *download)
{
    auto *page = qobject_cast<EnginePage *>(download->page());
    const auto slot = slotOf(page);
    const QPointer<EngineBridge> bridge = slot ? page->bridge() : nullptr;
    const QString url = download->url().toString(QUrl::FullyEncoded);
    const auto answer = [bridge, url](bool ok) {
        if (bridge)
            Q_EMIT bridge->saved(url, ok);
    };
    const auto target = EngineIO::downloadTarget(download->url(), download->suggestedFileName());
    // Only the page that runs a job, while it runs it, writes that job's outputs.
    const bool holdsJob = target && slot && m_running.value(target->id) == slot && m_pending.contains(target->id);
    const auto take = [&] {
        return target->count ? m_io->takeBundle(download, target->id, target->index, *target->count, answer)
                             : m_io->takeDownload(download, target->id, target->index, target->piece, answer);
    };
    if (!bridge || !holdsJob || download->isSavePageDownload() || !take()) {
        qCDebug(lcEngine) << "refused a download of an engine page";
        download->cancel();
        answer(false);
    }
}

QJsonObject Engine::jobOptions(const QMap<QString, QString> &values, const QList<ToolOption> &options)
{
    QJsonObject o;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ToolOption *option = nullptr;
        for (const ToolOption &candidate : options) {
            if (candidate.key == it.key()) {
                option = &candidate;
                break;
            }
        }
        const QString &text = it.value();
        const QString type = option ? option->type : QString();
        if (type == QLatin1String("number") || type == QLatin1String("range")) {
            const std::optional<double> number = decimalNumberText(text);
            if (number && std::isfinite(*number))
                o.insert(it.key(), *number);
            else
                o.insert(it.key(), text);
        } else if (type == QLatin1String("checkbox")) {
            o.insert(it.key(), text == QLatin1String("true"));
        } else {
            o.insert(it.key(), text);
        }
    }
    return o;
}

QString Engine::cleanOutputName(const QString &name, int index)
{
    QString unslashed = name;
    unslashed.replace(QLatin1Char('\\'), QLatin1Char('-'));
    return FileNames::clean(unslashed, QStringLiteral("result-%1").arg(index + 1));
}

QString Engine::freeOutputName(const QString &wanted, QHash<QString, int> &next,
                               const std::function<bool(const QString &)> &occupied)
{
    if (!occupied(wanted))
        return wanted;
    const QFileInfo info(wanted);
    const QString base = info.completeBaseName().isEmpty() ? wanted : info.completeBaseName();
    const QString suffix
        = info.completeBaseName().isEmpty() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // The numbers before the last one given are taken already: looking at them again
    // would make naming n outputs of one name take n² looks.
    int &n = next[wanted];
    n = std::max(n, 2);
    for (;; ++n) {
        const QString target = base + QLatin1Char(' ') + QString::number(n) + suffix; // joined: a name may hold "%1"
        if (!occupied(target)) {
            ++n;
            return target;
        }
    }
}

QUrl Engine::renameOutput(int index, const QUrl &file, const QJsonArray &results, const QString &outDir,
                          OutputNames *names)
{
    const QJsonValue name = results.at(index).toObject().value(QLatin1String("name"));
    // A run may have thousands of outputs in the one folder: its limit is looked up once.
    if (names && names->nameMaxBytes < 0)
        names->nameMaxBytes = fileNameMaxBytes(outDir);
    const qint64 nameMaxBytes = names ? names->nameMaxBytes : fileNameMaxBytes(outDir);
    // A name longer than the folder takes would leave the output under its number; it
    // is cut instead, its extension kept, with room for a " 2" that keeps it apart.
    const QString wanted
        = FileNames::fit(cleanOutputName(name.isString() ? name.toString() : QString(), index), nameMaxBytes, 8);
    // Two outputs never end on the same path: a repeated name gets " 2", " 3", ...
    const QString numbered = QString::number(index);
    // The folder holds the outputs named so far under their names and the others
    // under their numbers: a run of thousands of outputs need not look at the disk
    // for each name it tries.
    const auto occupied = [&](const QString &candidate) {
        if (candidate == numbered)
            return false;
        if (!names)
            return QFileInfo::exists(outDir + QLatin1Char('/') + candidate);
        if (names->taken.contains(candidate))
            return true;
        bool isNumber = false;
        const qint64 number = candidate.toLongLong(&isNumber);
        return isNumber && number > index && number < results.size() && QString::number(number) == candidate;
    };
    QHash<QString, int> alone;
    const QString from = file.toLocalFile();
    for (;;) {
        const QString target = freeOutputName(wanted, names ? names->next : alone, occupied);
        const QString to = outDir + QLatin1Char('/') + target;
        // One call, where QFile::rename looks at both names first: a run may name
        // thousands of outputs.
        int error = 0;
        const Rename renamed
            = from == to ? Rename::done : renameNoReplace(QFile::encodeName(from), QFile::encodeName(to), &error);
        if (renamed == Rename::done) {
            if (names)
                names->taken.insert(target);
            return QUrl::fromLocalFile(to);
        }
        if (renamed == Rename::failed || !names) {
            // The output keeps its number, which no other output may then take.
            if (names)
                names->taken.insert(numbered);
            return file;
        }
        // Something else had that name after all: it is passed over.
        names->taken.insert(target);
    }
}

QString Engine::failureText(const QString &rejection)
{
    QString text = rejection;
    text.remove(QLatin1String("Error: "));
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == QLatin1Char(' ') || text[start] == QLatin1Char('\t')))
        ++start;
    while (end > start && (text[end - 1] == QLatin1Char(' ') || text[end - 1] == QLatin1Char('\t')))
        --end;
    return text.mid(start, end - start);
}

QString Engine::reportText(const QString &text)
{
    // Reports leave this machine: the user's folders and the queries of addresses
    // (which may carry a token) stay here.
    static const QRegularExpression query(QStringLiteral("(\\b[a-zA-Z][a-zA-Z0-9+.-]*:[^\\s'\"]*?)\\?[^\\s'\"#]*"));
    static const QRegularExpression path(
        QStringLiteral("(?<![\\w:/.~-])(?:~|[A-Za-z]:)?(?:[/\\\\][^\\s/\\\\'\"]+)+[/\\\\]?"));
    static const QRegularExpression fileAddress(QStringLiteral("\\bfile://[^\\s'\"]*/([^\\s'\"/]+)"));
    QString clean = text;
    clean.replace(query, QStringLiteral("\\1"));
    clean.replace(fileAddress, QStringLiteral("\\1"));
    QString result;
    qsizetype last = 0;
    for (auto it = path.globalMatch(clean); it.hasNext();) {
        const auto match = it.next();
        result += clean.mid(last, match.capturedStart() - last);
        const QString found = match.captured();
        // A lone "/x" is no folder worth hiding; a path of two or more parts is.
        const qsizetype cut = std::max(found.lastIndexOf(QLatin1Char('/')), found.lastIndexOf(QLatin1Char('\\')));
        const bool deep = found.count(QLatin1Char('/')) + found.count(QLatin1Char('\\')) > 1;
        result += deep ? found.mid(cut + 1) : found;
        last = match.capturedEnd();
    }
    result += clean.mid(last);
    return result;
}

void Engine::finishRun(const QString &jobId, const std::shared_ptr<Slot> &slot)
{
    m_cancelling.remove(jobId);
    m_io->unregisterJob(jobId);
    m_progressCallbacks.remove(jobId);
    m_pending.remove(jobId);
    m_running.remove(jobId);
    release(slot);
}

QJsonObject Engine::jobObject(const Tool &tool, const QList<QUrl> &inputs, const QMap<QString, QString> &values,
                              const QString &jobId)
{
    QJsonArray files;
    const QMimeDatabase mimes;
    for (const QUrl &input : inputs) {
        const QFileInfo info(input.toLocalFile());
        const QString name = info.fileName();
        const QMimeType type = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
        QJsonObject file;
        file.insert(QStringLiteral("name"), name);
        file.insert(QStringLiteral("type"),
                    type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream"));
        // Where the file is, for a result that names inputs of one name apart (a
        // checksum list).
        file.insert(QStringLiteral("path"), info.absoluteFilePath());
        // When the file last changed, in milliseconds since 1970 (UTC), for outputs
        // dated by their inputs (an archive's entries).
        const QDateTime changed = info.lastModified();
        if (changed.isValid())
            file.insert(QStringLiteral("mtime"), double(changed.toMSecsSinceEpoch()));
        files.append(file);
    }
    QJsonObject job;
    job.insert(QStringLiteral("id"), jobId);
    job.insert(QStringLiteral("slug"), tool.slug);
    job.insert(QStringLiteral("files"), files);
    job.insert(QStringLiteral("o"), jobOptions(values, tool.options));
    return job;
}

void Engine::admit(const Tool &tool, const QString &jobId)
{
    if (!m_tools.contains(tool.slug))
        throw APIError::failed(Texts::tr("This tool can't run on this computer."));
    if (m_cancelled.remove(jobId))
        throw EngineCancelled();
}

std::shared_ptr<Engine::Pending> Engine::startOnSlot(const std::shared_ptr<Slot> &slot, const Tool &tool,
                                                     const QList<QUrl> &inputs, const QMap<QString, QString> &values,
                                                     const QString &jobId, const std::optional<QString> &token,
                                                     const std::function<void(double)> &progress)
{
    // A cancel that came while the run waited for a slot still counts.
    if (m_cancelled.remove(jobId)) {
        release(slot);
        throw EngineCancelled();
    }
    m_running.insert(jobId, slot);

    static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9_-]{1,100}$"));
    const bool idIsSafe = safeId.match(jobId).hasMatch();
    const QString outDir = outputFolder(jobId);
    // Made anew and for this user only: a folder that is already there may belong
    // to someone else.
    if (!idIsSafe || ::mkdir(QFile::encodeName(outDir).constData(), 0700) != 0) {
        const QString reason
            = idIsSafe ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("invalid job id");
        m_running.remove(jobId);
        release(slot);
        throw EngineFileError(reason);
    }
    m_io->registerJob(jobId, inputs, outDir);
    m_progressCallbacks.insert(jobId, progress);

    QJsonObject job = jobObject(tool, inputs, values, jobId);
    // Whole outputs may go to the app over the loopback, far faster than as downloads.
    if (const auto sink = m_loopbackOutputs ? m_io->sinkAccess(jobId) : std::nullopt) {
        job.insert(QStringLiteral("sink"), sink->address);
        job.insert(QStringLiteral("sinkToken"), QString::fromLatin1(sink->token));
    }
    const qint64 room = m_room ? m_room(outDir) : QStorageInfo(outDir).bytesAvailable();
    if (room >= 0)
        job.insert(QStringLiteral("room"), double(room));
    // The page's run is a promise, which evaluating a script does not wait for: its
    // outcome comes back through the bridge.
    const QString script
        = QStringLiteral("(function () {\n"
                         "  var job = %1, base = %2, token = %3;\n"
                         "  new Promise(function (resolve) {\n"
                         "    LMEngine.setAuth(base, token || null);\n"
                         "    resolve(LMEngine.run(job));\n"
                         "  }).then(function (value) {\n"
                         "    var plain = null;\n"
                         "    try { plain = JSON.parse(JSON.stringify(value === undefined ? null : value)); }\n"
                         "    catch (e) { plain = null; }\n"
                         "    window.lm.finish(job.id, true, plain);\n"
                         "  }, function (reason) {\n"
                         "    var text;\n"
                         "    try { text = String(reason); } catch (e) { text = \"\"; }\n"
                         "    window.lm.finish(job.id, false, text);\n"
                         "  });\n"
                         "})();")
              .arg(jsonLiteral(job), jsonLiteral(baseURL().toString()), jsonLiteral(token.value_or(QString())));

    auto pending = std::make_shared<Pending>();
    pending->slot = slot;
    m_pending.insert(jobId, pending);
    slot->web->runJavaScript(script, QWebEngineScript::MainWorld);
    return pending;
}

QList<QUrl> Engine::conclude(const std::shared_ptr<Pending> &pending, const Tool &tool, const QList<QUrl> &inputs,
                             const QString &jobId)
{
    const auto slot = pending->slot;
    const QString outDir = outputFolder(jobId);
    const auto fail = [&] {
        // Its downloads are stopped before the folder they write into goes.
        finishRun(jobId, slot);
        QDir(outDir).removeRecursively();
    };
    if (m_cancelling.contains(jobId)) {
        // Stopping a run fails the writes it had under way, and the page may say so
        // before it notices the cancel: the user asked to stop, so stopped it is,
        // with no failure and no report.
        fail();
        throw EngineCancelled();
    }
    if (pending->error) {
        fail();
        std::rethrow_exception(pending->error);
    }
    if (!pending->ok) {
        fail();
        QString text = failureText(pending->value.toString());
        if (text == QLatin1String("cancelled") || text.contains(QLatin1String("navigat")))
            throw EngineCancelled();
        // The user is told which input the failure is about; the report keeps to the
        // code, since the name is the user's own text.
        QString named;
        const auto about = inputFailure(text, inputs.size());
        if (about) {
            text = about->code;
            named = QFileInfo(inputs.at(about->input).toLocalFile()).fileName();
        }
        if (m_reportFailure) {
            EngineFailureReport report;
            report.slug = tool.slug;
            report.code = reportText(text);
            report.message = reportText(text);
            report.step = QStringLiteral("engine");
            report.inputs = inputs;
            m_reportFailure(report);
        }
        const QString code = isFailureCode(text) ? text : QStringLiteral("generic");
        const QString sentence = message(text);
        if (!about)
            throw APIError::tool(code, sentence);
        throw InputFailure(APIError::tool(code, Texts::tr("%1: %2").arg(named, sentence)), about->input, sentence);
    }
    bool listOfObjects = pending->value.isArray();
    const QJsonArray results = pending->value.toArray();
    for (const QJsonValue &entry : results)
        listOfObjects = listOfObjects && entry.isObject();
    if (!listOfObjects) {
        fail();
        throw APIError::failed(message(QString()));
    }
    // The page said it was done, but an output that did not reach the disk whole, or
    // never came at all, must not pass for a result.
    if (!m_io->outputsComplete(jobId, results.size())) {
        fail();
        throw EngineFileError(Texts::tr("The results couldn't be written to disk."));
    }
    QList<QUrl> outputs;
    OutputNames names;
    for (int i = 0; i < results.size(); ++i)
        outputs.append(renameOutput(i, QUrl::fromLocalFile(outDir + QLatin1Char('/') + QString::number(i)), results,
                                    outDir, &names));
    finishRun(jobId, slot);
    return outputs;
}

QString Engine::outputFolder(const QString &jobId)
{
    return QDir::tempPath() + QStringLiteral("/lm-out-") + jobId;
}

// The coroutine only waits; the work between the waits is in plain functions.
QCoro::Task<QList<QUrl>> Engine::run(Tool tool, QList<QUrl> inputs, QMap<QString, QString> values, QString jobId,
                                     std::optional<QString> token, std::function<void(double)> progress)
{
    start();
    reviveIfGivenUp();
    co_await waitReady();
    admit(tool, jobId);
    std::shared_ptr<Slot> slot = co_await take();
    std::shared_ptr<Pending> pending = startOnSlot(slot, tool, inputs, values, jobId, token, progress);
    co_await PendingAwaiter { pending.get() };
    co_return conclude(pending, tool, inputs, jobId);
}

void Engine::cancel(const QString &jobId)
{
    const auto slot = m_running.value(jobId);
    if (!slot) {
        m_cancelled.insert(jobId);
        return;
    }
    m_cancelling.insert(jobId);
    if (slot->web)
        slot->web->runJavaScript(QStringLiteral("LMEngine.cancel()"), QWebEngineScript::MainWorld);
    // Whatever the page does next, what it was saving is no result.
    m_io->cancelDownloads(jobId);
    std::weak_ptr<Slot> weakSlot = slot;
    Tasks::start(forceCancelAfterGrace(
                     QPointer<Engine>(this), jobId,
                     [weakSlot](Engine *engine, const QString &id) { engine->forceCancel(id, weakSlot.lock()); }),
                 "stop an engine run");
}

void Engine::forceCancel(const QString &jobId, const std::shared_ptr<Slot> &slot)
{
    if (!slot || m_running.value(jobId) != slot || !m_pending.contains(jobId))
        return;
    qCDebug(lcEngine) << "an engine page did not stop in time; replacing it";
    EnginePage *old = slot->web;
    if (old) {
        old->disconnect(this);
        old->triggerAction(QWebEnginePage::Stop);
        old->webChannel()->deregisterObject(old->webChannel()->registeredObjects().value(QStringLiteral("lm")));
        old->deleteLater();
    }
    slot->web = makeWebView();
    slot->loaded = false;
    slot->failedLoads = 0;
    watchLoad(slot);
    resumePending(jobId, std::make_exception_ptr(EngineCancelled()));
}
