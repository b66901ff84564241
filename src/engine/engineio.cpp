#include "engineio.h"

#include "enginepage.h"
#include "enginesink.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

#include <QFutureWatcher>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcEngineIO, "lumaro.engine.io", QtWarningMsg)

namespace {

// Serves one file, or a span of it, to the web engine, which reads it on its own I/O
// thread. A file that ends early or cannot be read fails the request instead of
// looking complete.
class FileDevice : public QIODevice {
public:
    explicit FileDevice(const QString &path)
        : m_file(path)
    {
    }

    bool openFile(std::optional<EngineIO::Span> span)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 fileSize = m_file.size();
        m_size = fileSize;
        if (span) {
            // A span that runs past the end ends with the file: the reader sees it short.
            m_base = qMin(span->from, fileSize);
            m_size = qMin(span->to, fileSize) - m_base;
            if (!m_file.seek(m_base))
                return false;
        }
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file.seek(m_base + pos); }
    bool atEnd() const override { return pos() >= m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 wanted = qMin(maxSize, m_size - pos());
        if (wanted <= 0)
            return 0;
        const qint64 got = m_file.read(data, wanted);
        if (got <= 0) {
            setErrorString(got < 0 ? m_file.errorString() : QStringLiteral("the file ended early"));
            return -1;
        }
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QFile m_file;
    qint64 m_base = 0;
    qint64 m_size = 0;
};

void replyWith(QWebEngineUrlRequestJob *request, QIODevice *device, const QByteArray &contentType)
{
    // The web engine reads the device until the request is gone.
    QObject::connect(request, &QObject::destroyed, [device] { delete device; });
    request->reply(contentType, device);
}

void replyWithFile(QWebEngineUrlRequestJob *request, const QString &path, const QByteArray &contentType,
                   std::optional<EngineIO::Span> span = std::nullopt)
{
    QIODevice *device = EngineIO::openFile(path, span).release();
    if (!device) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    replyWith(request, device, contentType);
}

QStringList pathParts(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// A count or position in one of our own addresses: plain digits, nothing the page could
// bend (no sign, no blanks), and never beyond what a file can hold.
std::optional<qint64> wholeNumber(const QString &text)
{
    static const QRegularExpression digits(u"^[0-9]{1,18}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

bool fromEnginePage(const QWebEngineUrlRequestJob *request)
{
    return request->initiator().scheme() == QLatin1String("lmengine");
}

}

std::unique_ptr<QIODevice> EngineIO::openFile(const QString &path, std::optional<Span> span)
{
    auto device = std::make_unique<FileDevice>(path);
    if (!device->openFile(span))
        return nullptr;
    return device;
}

struct EngineIO::Saving {
    enum class State { underWay, written, failed };

    // The download under way for this output, if any.
    QPointer<QWebEngineDownloadRequest> download;
    QString id;
    qint64 index = 0;
    // Where the web engine writes the download under way, and the output's own name.
    QString partial;
    QString target;
    // Answers the download under way; empty between pieces.
    std::function<void(bool)> done;
    // A streamed output: the pieces on disk so far, in order, and the number the next
    // one must have. `inPiece` when the download under way is a piece.
    bool streamed = false;
    bool inPiece = false;
    qint64 nextPiece = 0;
    QStringList pieces;
    bool joining = false;
    // A bundle: outputs `index` to `index` + `count` - 1, whose files go in `folder`.
    qint64 count = 0;
    QString folder;
    // Tells a join under way that its output is no longer wanted.
    std::shared_ptr<std::atomic_bool> stop = std::make_shared<std::atomic_bool>(false);
    // Changed on the interface thread, under the lock.
    State state = State::underWay;
};

EngineIO::EngineIO(QString folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_folder(std::move(folder))
{
}

EngineIO::~EngineIO()
{
    // No output arrives over the loopback once this is going.
    m_sink.reset();
    // A join still under way stops; its files go with the folder.
    for (const auto &job : std::as_const(m_jobs))
        for (const auto &saving : std::as_const(job->outputs))
            *saving->stop = true;
    if (!m_staging.isEmpty())
        QDir(m_staging).removeRecursively();
}

QString EngineIO::stagingFolder()
{
    if (m_staging.isEmpty()) {
        const QString folder
            = QDir::tempPath() + QStringLiteral("/lm-saving-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // This user's alone, like the runs' folders; made anew, never one found there.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) == 0)
            m_staging = folder;
    }
    return m_staging;
}

void EngineIO::registerJob(const QString &id, const QList<QUrl> &inputs, const QString &outDir)
{
    auto job = std::make_shared<Job>();
    job->inputs = inputs;
    job->outDir = outDir;
    job->sinkToken = EngineSink::newToken();
    QMutexLocker locker(&m_lock);
    m_jobs.insert(id, job);
}

void EngineIO::unregisterJob(const QString &id)
{
    // A download that outlives its job would write into a folder nobody looks at.
    cancelDownloads(id);
    QMutexLocker locker(&m_lock);
    m_jobs.remove(id);
}

bool EngineIO::startSink()
{
    if (m_sink)
        return m_sink->port() != 0;
    EngineSink::Owner owner;
    owner.staging = [this](const QString &id, const QByteArray &token) {
        return sinkStaging(id, token);
    };
    owner.place = [this](const QString &id, const QByteArray &token, qint64 index, const QString &staged) {
        return placeSent(id, token, index, staged);
    };
    owner.write = [this](const QString &id, const QByteArray &token, qint64 index, const char *data, qint64 size) {
        return writeSent(id, token, index, data, size);
    };
    owner.input = [this](const QString &id, const QByteArray &token, qint64 input) {
        return sentInput(id, token, input);
    };
    m_sink = std::make_unique<EngineSink>(std::move(owner));
    return m_sink->start();
}

std::optional<EngineIO::SinkAccess> EngineIO::sinkAccess(const QString &id) const
{
    if (!m_sink || !m_sink->port())
        return std::nullopt;
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.value(id);
    if (!job)
        return std::nullopt;
    return SinkAccess { m_sink->address(id), job->sinkToken };
}

QString EngineIO::sinkStaging(const QString &id, const QByteArray &token)
{
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.value(id);
    if (!job || !EngineSink::sameToken(token, job->sinkToken))
        return {};
    return stagingFolder();
}

QString EngineIO::sentInput(const QString &id, const QByteArray &token, qint64 input)
{
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.value(id);
    if (!job || !EngineSink::sameToken(token, job->sinkToken) || input < 0 || input >= job->inputs.size())
        return {};
    return job->inputs[input].toLocalFile();
}

bool EngineIO::placeSent(const QString &id, const QByteArray &token, qint64 index, const QString &staged)
{
    const auto saving = written(id, index, QString());
    std::shared_ptr<Saving> superseded;
    {
        // Under the lock, so that a job that ends meanwhile gets no file after it.
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(id);
        if (!job || !EngineSink::sameToken(token, job->sinkToken) || index < 0)
            return false;
        const QFileInfo folder(job->outDir);
        if (!folder.isDir() || folder.isSymLink())
            return false;
        saving->target = job->outDir + QLatin1Char('/') + QString::number(index);
        if (::rename(QFile::encodeName(staged).constData(), QFile::encodeName(saving->target).constData()) != 0)
            return false;
        superseded = job->outputs.value(index);
        job->outputs.insert(index, saving);
    }
    // A download it supersedes belongs to the interface thread.
    if (superseded)
        QMetaObject::invokeMethod(
            this, [this, superseded] { cancelAll({ superseded }); }, Qt::QueuedConnection);
    return true;
}

EngineSink::Owner::Written EngineIO::writeSent(const QString &id, const QByteArray &token, qint64 index,
                                               const char *data, qint64 size)
{
    using Written = EngineSink::Owner::Written;
    // Under the lock, as a staged output is placed: a job that ends meanwhile gets no
    // file after it. Only small outputs come this way, so the lock is held no longer
    // than a rename would hold it.
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.value(id);
    if (!job || !EngineSink::sameToken(token, job->sinkToken) || index < 0)
        return Written::refused;
    // An output that came before (a download, or this one sent again) is superseded
    // the staged way.
    if (job->outputs.contains(index))
        return Written::staged;
    const QFileInfo folder(job->outDir);
    if (!folder.isDir() || folder.isSymLink())
        return Written::refused;
    const QString target = job->outDir + QLatin1Char('/') + QString::number(index);
    const QByteArray path = QFile::encodeName(target);
    // A name of its own, made here; never a file that was there.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? Written::staged : Written::refused;
    bool ok = true;
    for (qint64 done = 0; ok && done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += n > 0 ? n : 0;
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        // A full disk: nothing half-written stays under the output's name.
        ::unlink(path.constData());
        return Written::refused;
    }
    job->outputs.insert(index, written(id, index, target));
    return Written::done;
}

QByteArray EngineIO::mimeType(const QString &extension)
{
    const QString ext = extension.toLower();
    if (ext == QLatin1String("html"))
        return "text/html; charset=utf-8";
    if (ext == QLatin1String("js") || ext == QLatin1String("mjs"))
        return "text/javascript; charset=utf-8";
    if (ext == QLatin1String("wasm"))
        return "application/wasm";
    if (ext == QLatin1String("json"))
        return "application/json";
    if (ext == QLatin1String("css"))
        return "text/css";
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    if (type.isValid() && !type.isDefault())
        return type.name().toUtf8();
    return "application/octet-stream";
}

QString EngineIO::resolveEngineFile(const QString &folder, const QString &path)
{
    const QString root = QDir::cleanPath(folder);
    const QString relative = path == QLatin1String("/") || path.isEmpty() ? QStringLiteral("index.html") : path.mid(1);
    const QString file = QDir::cleanPath(root + QLatin1Char('/') + relative);
    if (!file.startsWith(root + QLatin1Char('/')))
        return {};
    if (!QFileInfo(file).isFile())
        return {};
    return file;
}

void EngineIO::requestStarted(QWebEngineUrlRequestJob *request)
{
    const QUrl url = request->requestUrl();
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("lmengine"))
        serveEngineFile(request, url);
    else if (scheme == QLatin1String("lmin"))
        serveInput(request, url);
    else if (scheme == QLatin1String("lmout"))
        receiveOutput(request, pathParts(url));
    else
        request->fail(QWebEngineUrlRequestJob::UrlInvalid);
}

void EngineIO::serveEngineFile(QWebEngineUrlRequestJob *request, const QUrl &url)
{
    // The first load of a page has no initiator; everything after comes from it.
    const QUrl initiator = request->initiator();
    if (!initiator.isEmpty() && initiator.scheme() != QLatin1String("lmengine")) {
        request->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (m_folder.isEmpty()) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QString file = resolveEngineFile(m_folder, url.path(QUrl::FullyDecoded));
    if (file.isEmpty()) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    replyWithFile(request, file, mimeType(QFileInfo(file).suffix()));
}

std::optional<EngineIO::InputRead> EngineIO::inputRead(const QUrl &url)
{
    if (!url.hasQuery())
        return InputRead {};
    const QUrlQuery query(url);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    if (items.size() == 1 && items[0] == std::pair(u"size"_s, QString()))
        return InputRead { std::nullopt, true };
    if (items.size() != 2 || items[0].first != "from"_L1 || items[1].first != "to"_L1)
        return std::nullopt;
    const auto from = wholeNumber(items[0].second);
    const auto to = wholeNumber(items[1].second);
    if (!from || !to || *to < *from)
        return std::nullopt;
    return InputRead { Span { *from, *to }, false };
}

void EngineIO::serveInput(QWebEngineUrlRequestJob *request, const QUrl &url)
{
    if (!fromEnginePage(request)) {
        request->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QStringList parts = pathParts(url);
    const qint64 index = parts.size() == 2 ? wholeNumber(parts[1]).value_or(-1) : -1;
    const auto read = inputRead(url);
    if (index < 0 || !read) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QString path;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(parts[0]);
        if (job && index < job->inputs.size())
            path = job->inputs[index].toLocalFile();
    }
    if (path.isEmpty()) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    if (read->size) {
        const QFileInfo info(path);
        if (!info.isFile()) {
            request->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto *answer = new QBuffer;
        answer->setData(QByteArray::number(info.size()));
        answer->open(QIODevice::ReadOnly);
        replyWith(request, answer, "text/plain");
        return;
    }
    replyWithFile(request, path, "application/octet-stream", read->span);
}

void EngineIO::receiveOutput(QWebEngineUrlRequestJob *request, const QStringList &parts)
{
    if (!fromEnginePage(request)) {
        request->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const qint64 index = parts.size() == 2 ? wholeNumber(parts[1]).value_or(-1) : -1;
    QString target;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(parts.value(0));
        if (job && index >= 0)
            target = job->outDir + QLatin1Char('/') + QString::number(index);
    }
    if (target.isEmpty()) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
    // A web engine that hands over request bodies takes the output as one POST.
    QIODevice *body = request->requestBody();
    if (!body) {
        request->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    QFile out(target);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray buffer;
    while (ok) {
        buffer = body->read(1 << 20);
        if (buffer.isEmpty()) {
            ok = body->atEnd();
            break;
        }
        ok = out.write(buffer) == buffer.size();
    }
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    if (!ok) {
        request->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    recordWritten(parts.value(0), index, target);
    auto *empty = new QBuffer;
    empty->open(QIODevice::ReadOnly);
    QObject::connect(request, &QObject::destroyed, [empty] { delete empty; });
    request->reply("text/plain", empty);
#else
    // This web engine cannot read a request's body: outputs come as downloads.
    request->fail(QWebEngineUrlRequestJob::RequestFailed);
#endif
}

std::shared_ptr<EngineIO::Saving> EngineIO::written(const QString &id, qint64 index, const QString &target)
{
    auto saving = std::make_shared<Saving>();
    saving->id = id;
    saving->index = index;
    saving->target = target;
    saving->done = [](bool) {
    };
    saving->state = Saving::State::written;
    return saving;
}

void EngineIO::recordWritten(const QString &id, qint64 index, const QString &target)
{
    const auto saving = written(id, index, target);
    std::shared_ptr<Saving> superseded;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(id);
        if (!job)
            return;
        superseded = job->outputs.value(index);
        job->outputs.insert(index, saving);
    }
    if (superseded)
        cancelAll({ superseded });
}

std::optional<EngineIO::DownloadTarget> EngineIO::downloadTarget(const QUrl &url, const QString &name)
{
    // Only what the engine's own page made: a blob of its origin, not a file or an
    // address it could point the web engine at.
    if (url.scheme() != QLatin1String("blob"))
        return std::nullopt;
    const QUrl origin(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!EnginePage::isEngineAddress(origin) || origin.port() != -1 || !origin.userInfo().isEmpty())
        return std::nullopt;
    static const QRegularExpression pattern(
        QStringLiteral("^([A-Za-z0-9_-]{1,100})\\.([0-9]{1,18})(?:\\.([0-9]{1,18})|\\+([0-9]{1,18}))?$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    DownloadTarget target { match.captured(1), match.captured(2).toLongLong(), std::nullopt, std::nullopt };
    if (match.hasCaptured(3))
        target.piece = match.captured(3).toLongLong();
    if (match.hasCaptured(4)) {
        const qint64 count = match.captured(4).toLongLong();
        // The last index must be a number too.
        if (count < 1 || count > kMaxBundle || target.index > std::numeric_limits<qint64>::max() - count)
            return std::nullopt;
        target.count = count;
    }
    return target;
}

bool EngineIO::isCurrent(const std::shared_ptr<Saving> &saving) const
{
    QMutexLocker locker(&m_lock);
    if (saving->state != Saving::State::underWay)
        return false;
    const auto job = m_jobs.value(saving->id);
    return job && job->outputs.value(saving->index) == saving;
}

bool EngineIO::takeDownload(QWebEngineDownloadRequest *download, const QString &id, qint64 index,
                            std::optional<qint64> piece, std::function<void(bool)> done)
{
    std::shared_ptr<Saving> saving;
    std::shared_ptr<Saving> superseded;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(id);
        const QFileInfo folder(job ? job->outDir : QString());
        const QString staging = job ? stagingFolder() : QString();
        const auto refuse = [&](std::shared_ptr<Saving> broken) {
            locker.unlock();
            download->cancel();
            // A stream with a piece out of turn can no longer be whole.
            if (broken)
                cancelAll({ broken });
            return false;
        };
        if (!job || index < 0 || !folder.isDir() || folder.isSymLink() || staging.isEmpty())
            return refuse(nullptr);
        const auto earlier = job->outputs.value(index);
        const bool awaitsNext = earlier && earlier->state == Saving::State::underWay && earlier->streamed
            && !earlier->download && !earlier->inPiece && !earlier->joining && !earlier->pieces.isEmpty();
        if (piece && *piece != 0) {
            if (!awaitsNext || earlier->nextPiece != *piece)
                return refuse(earlier && earlier->state == Saving::State::underWay && earlier->streamed ? earlier
                                                                                                        : nullptr);
            // The next piece of the stream under way.
            saving = earlier;
        } else if (!piece && awaitsNext) {
            // The end of the stream under way.
            saving = earlier;
        } else {
            // A new write of the output: a whole one, or the first piece of a stream.
            saving = std::make_shared<Saving>();
            saving->id = id;
            saving->index = index;
            saving->target = job->outDir + QLatin1Char('/') + QString::number(index);
            saving->streamed = piece.has_value();
            superseded = earlier;
            job->outputs.insert(index, saving);
        }
        // A name of our own, new for each download, in a folder of ours beside the
        // runs' (so a rename moves it): the web engine neither adds a number to it nor
        // replaces anything, a run's folder only ever holds whole outputs, and a
        // cancelled download that the web engine is still tidying up cannot bring a
        // removed run folder back.
        saving->partial = staging + QStringLiteral("/%1").arg(++m_downloads);
        saving->download = download;
        saving->inPiece = piece.has_value();
        saving->done = std::move(done);
    }
    if (superseded)
        cancelAll({ superseded });
    accept(saving, download);
    return true;
}

bool EngineIO::takeBundle(QWebEngineDownloadRequest *download, const QString &id, qint64 first, qint64 count,
                          std::function<void(bool)> done)
{
    auto saving = std::make_shared<Saving>();
    QList<std::shared_ptr<Saving>> superseded;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(id);
        const QFileInfo folder(job ? job->outDir : QString());
        const QString staging = job ? stagingFolder() : QString();
        if (!job || first < 0 || count < 1 || count > kMaxBundle || first > std::numeric_limits<qint64>::max() - count
            || !folder.isDir() || folder.isSymLink() || staging.isEmpty()) {
            locker.unlock();
            download->cancel();
            return false;
        }
        saving->id = id;
        saving->index = first;
        saving->count = count;
        saving->folder = job->outDir;
        saving->target = job->outDir + QLatin1Char('/') + QString::number(first);
        for (qint64 index = first; index < first + count; ++index) {
            const auto earlier = job->outputs.value(index);
            if (earlier && !superseded.contains(earlier))
                superseded.append(earlier);
            job->outputs.insert(index, saving);
        }
        saving->partial = staging + QStringLiteral("/%1").arg(++m_downloads);
        saving->download = download;
        saving->done = std::move(done);
    }
    cancelAll(superseded);
    accept(saving, download);
    return true;
}

void EngineIO::accept(const std::shared_ptr<Saving> &saving, QWebEngineDownloadRequest *download)
{
    const QFileInfo partial(saving->partial);
    download->setDownloadDirectory(partial.path());
    download->setDownloadFileName(partial.fileName());
    connect(download, &QWebEngineDownloadRequest::stateChanged, this,
            [this, saving, download] { downloadEnded(saving, download); });
    // The profile keeps every request it made; a finished one is of no more use.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download] {
        if (download->isFinished())
            download->deleteLater();
    });
    download->accept();
}

void EngineIO::downloadEnded(const std::shared_ptr<Saving> &saving, QWebEngineDownloadRequest *download)
{
    const auto state = download->state();
    if (state == QWebEngineDownloadRequest::DownloadRequested || state == QWebEngineDownloadRequest::DownloadInProgress)
        return;
    if (saving->download != download)
        return;
    if (!isCurrent(saving)) {
        settle(saving, false);
        return;
    }
    bool ok = state == QWebEngineDownloadRequest::DownloadCompleted;
    if (ok) {
        // A download that ended short of what the page made is no output.
        const qint64 received = download->receivedBytes();
        const qint64 total = download->totalBytes();
        const QFileInfo partial(saving->partial);
        ok = (total < 0 || received == total) && partial.isFile() && !partial.isSymLink() && partial.size() == received;
    }
    if (!ok) {
        qCDebug(lcEngineIO) << "an output could not be saved:" << state << download->interruptReasonString();
        settle(saving, false);
        return;
    }
    download->disconnect(this);
    saving->download = nullptr;
    if (saving->inPiece) {
        // The piece waits with the others; the page may send the next.
        saving->inPiece = false;
        saving->pieces.append(saving->partial);
        saving->partial.clear();
        ++saving->nextPiece;
        const auto done = std::exchange(saving->done, {});
        if (done)
            done(true);
        return;
    }
    if (saving->streamed) {
        startJoin(saving);
        return;
    }
    if (saving->count > 0) {
        startCut(saving);
        return;
    }
    ok = ::rename(QFile::encodeName(saving->partial).constData(), QFile::encodeName(saving->target).constData()) == 0;
    settle(saving, ok);
}

namespace {

// Copies `size` bytes of `in` from `from` to `out` at `at`, in the kernel where it
// can. False when either fails, the source ends early or `stop` is set.
bool copyInto(int in, qint64 from, qint64 size, int out, qint64 at, const std::atomic_bool &stop)
{
    constexpr qint64 step = 64 << 20;
    off_t inAt = from;
    const off_t end = from + size;
    off_t outAt = at;
    bool kernel = true;
    QByteArray buffer;
    while (inAt < end) {
        if (stop)
            return false;
        const qint64 wanted = qMin(step, end - inAt);
        if (kernel) {
            const ssize_t copied = ::copy_file_range(in, &inAt, out, &outAt, size_t(wanted), 0);
            if (copied > 0)
                continue;
            if (copied == 0)
                return false;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernel = false;
            buffer.resize(1 << 20);
        }
        const ssize_t got = ::pread(in, buffer.data(), size_t(qMin<qint64>(buffer.size(), wanted)), inAt);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::pwrite(out, buffer.constData() + written, size_t(got - written), outAt);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            written += n;
            outAt += n;
        }
        inAt += got;
    }
    return true;
}

struct Part {
    QString path;
    qint64 size = 0;
};

// Appends `rest`, in order, to `first`, each part of the size given, and removes each
// part once it is in, so the join needs little more room on disk than the output.
// Runs off the interface thread: an output may be gigabytes.
bool appendParts(const Part &first, const QList<Part> &rest, const std::shared_ptr<std::atomic_bool> &stop)
{
    // Never made anew: a join whose output was dropped finds its file gone.
    const int out = ::open(QFile::encodeName(first.path).constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (out < 0)
        return false;
    struct stat info { };
    bool ok = ::fstat(out, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == first.size;
    qint64 at = first.size;
    for (const Part &part : rest) {
        if (!ok)
            break;
        const int in = ::open(QFile::encodeName(part.path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat partInfo { };
        ok = in >= 0 && ::fstat(in, &partInfo) == 0 && S_ISREG(partInfo.st_mode) && partInfo.st_size == part.size
            && copyInto(in, 0, part.size, out, at, *stop);
        if (in >= 0)
            ::close(in);
        // The names are new for each download, so this one is no other file.
        if (ok)
            ::unlink(QFile::encodeName(part.path).constData());
        at += part.size;
    }
    ok = ::close(out) == 0 && ok && !*stop;
    return ok;
}

}

void EngineIO::startJoin(const std::shared_ptr<Saving> &saving)
{
    saving->joining = true;
    // Each part was checked whole when its download ended.
    const auto sizeOf = [](const QString &path) {
        return Part { path, QFileInfo(path).size() };
    };
    const Part first = sizeOf(saving->pieces.first());
    QList<Part> rest;
    for (qsizetype i = 1; i < saving->pieces.size(); ++i)
        rest.append(sizeOf(saving->pieces[i]));
    rest.append(sizeOf(saving->partial));
    const auto stop = saving->stop;
    auto *watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, saving, watcher] {
        watcher->deleteLater();
        joinEnded(saving, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([first, rest, stop] { return appendParts(first, rest, stop); }));
}

void EngineIO::joinEnded(const std::shared_ptr<Saving> &saving, bool ok)
{
    saving->joining = false;
    // Checked here, on the interface thread, so nothing lands after a cancel.
    if (!isCurrent(saving)) {
        settle(saving, false);
        return;
    }
    ok = ok
        && ::rename(QFile::encodeName(saving->pieces.first()).constData(),
                    QFile::encodeName(saving->target).constData())
            == 0;
    if (!ok)
        qCDebug(lcEngineIO) << "the pieces of an output could not be joined";
    settle(saving, ok);
}

namespace {

// Cuts the bundle at `path` (see EngineIO::takeBundle) into its `count` outputs, each
// written beside it under its name and the output's number. The outputs' files, in
// order; empty, with what was made removed, when the sizes at its start do not add
// up to the bundle, anything fails or `stop` is set. Runs off the interface thread.
std::optional<QStringList> cutBundle(const QString &path, qint64 count, const std::shared_ptr<std::atomic_bool> &stop)
{
    const int in = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return std::nullopt;
    QStringList made;
    const auto fail = [&]() -> std::optional<QStringList> {
        ::close(in);
        for (const QString &file : std::as_const(made))
            ::unlink(QFile::encodeName(file).constData());
        return std::nullopt;
    };
    struct stat info { };
    const qint64 header = count * 8;
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < header)
        return fail();
    QByteArray sizes(header, Qt::Uninitialized);
    for (qint64 got = 0; got < header;) {
        const ssize_t n = ::pread(in, sizes.data() + got, size_t(header - got), got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail();
        got += n;
    }
    QList<qint64> lengths;
    qint64 total = header;
    for (qint64 k = 0; k < count; ++k) {
        const quint64 length = qFromLittleEndian<quint64>(sizes.constData() + 8 * k);
        if (length > quint64(info.st_size - total))
            return fail();
        lengths.append(qint64(length));
        total += qint64(length);
    }
    if (total != info.st_size)
        return fail();
    qint64 at = header;
    for (qint64 k = 0; k < count; ++k) {
        const QString file = path + QLatin1Char('.') + QString::number(k);
        const int out
            = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (out < 0)
            return fail();
        made.append(file);
        const bool copied = copyInto(in, at, lengths[k], out, 0, *stop);
        if (::close(out) != 0 || !copied)
            return fail();
        at += lengths[k];
    }
    if (*stop)
        return fail();
    ::close(in);
    return made;
}

}

void EngineIO::startCut(const std::shared_ptr<Saving> &saving)
{
    saving->joining = true;
    const QString path = saving->partial;
    const qint64 count = saving->count;
    const auto stop = saving->stop;
    auto *watcher = new QFutureWatcher<std::optional<QStringList>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QStringList>>::finished, this, [this, saving, watcher] {
        watcher->deleteLater();
        cutEnded(saving, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([path, count, stop] { return cutBundle(path, count, stop); }));
}

void EngineIO::cutEnded(const std::shared_ptr<Saving> &saving, const std::optional<QStringList> &outputs)
{
    saving->joining = false;
    // Removed with the bundle unless they all reach the job's folder.
    if (outputs)
        saving->pieces = *outputs;
    // Checked here, on the interface thread, so nothing lands after a cancel.
    if (!outputs || !isCurrent(saving)) {
        if (!outputs)
            qCDebug(lcEngineIO) << "a bundle of outputs did not hold what its sizes said";
        settle(saving, false);
        // A cancel while it was being cut settled it before these files were made.
        removeParts(saving);
        return;
    }
    bool ok = true;
    for (qsizetype k = 0; ok && k < outputs->size(); ++k) {
        const QString target = saving->folder + QLatin1Char('/') + QString::number(saving->index + k);
        ok = ::rename(QFile::encodeName(outputs->at(k)).constData(), QFile::encodeName(target).constData()) == 0;
    }
    settle(saving, ok);
}

void EngineIO::removeParts(const std::shared_ptr<Saving> &saving)
{
    // Each name is new and ours, so one already moved into place is gone from here.
    for (const QString &piece : std::as_const(saving->pieces))
        QFile::remove(piece);
    if (!saving->partial.isEmpty()) {
        QFile::remove(saving->partial);
        QFile::remove(saving->partial + QStringLiteral(".download"));
    }
}

void EngineIO::settle(const std::shared_ptr<Saving> &saving, bool ok)
{
    {
        QMutexLocker locker(&m_lock);
        if (saving->state != Saving::State::underWay)
            return;
        saving->state = ok ? Saving::State::written : Saving::State::failed;
    }
    *saving->stop = true;
    QWebEngineDownloadRequest *download = saving->download;
    if (download)
        download->disconnect(this);
    // An interrupted download could be resumed and keeps its part; this one never is.
    if (!ok && download)
        download->cancel();
    removeParts(saving);
    const auto done = std::exchange(saving->done, {});
    if (done)
        done(ok);
}

void EngineIO::cancelAll(const QList<std::shared_ptr<Saving>> &savings)
{
    for (const auto &saving : savings)
        settle(saving, false);
}

void EngineIO::cancelDownloads(const QString &id)
{
    QList<std::shared_ptr<Saving>> underWay;
    {
        QMutexLocker locker(&m_lock);
        if (const auto job = m_jobs.value(id))
            for (const auto &saving : std::as_const(job->outputs))
                if (saving->state == Saving::State::underWay)
                    underWay.append(saving);
    }
    cancelAll(underWay);
}

bool EngineIO::outputsComplete(const QString &id, qsizetype count) const
{
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.value(id);
    if (!job)
        return false;
    for (const auto &saving : std::as_const(job->outputs))
        if (saving->state != Saving::State::written)
            return false;
    for (qsizetype index = 0; index < count; ++index)
        if (!job->outputs.contains(index))
            return false;
    return true;
}
