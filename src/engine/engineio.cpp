#include "engineio.h"

#include "enginepage.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QWebEngineUrlRequestJob>

#include <QUuid>

#include <cstdio>
#include <sys/stat.h>

Q_LOGGING_CATEGORY(lcEngineIO, "lumaro.engine.io", QtWarningMsg)

namespace {

// Serves one file to the web engine, which reads it on its own I/O thread. A file
// that ends early or cannot be read fails the request instead of looking complete.
class FileDevice : public QIODevice {
public:
    explicit FileDevice(const QString &path)
        : m_file(path)
    {
    }

    bool openFile()
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        m_size = m_file.size();
        return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && m_file.seek(pos); }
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
    qint64 m_size = 0;
};

void replyWithFile(QWebEngineUrlRequestJob *request, const QString &path, const QByteArray &contentType)
{
    QIODevice *device = EngineIO::openFile(path).release();
    if (!device) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The web engine reads the device until the request is gone.
    QObject::connect(request, &QObject::destroyed, [device] { delete device; });
    request->reply(contentType, device);
}

QStringList pathParts(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

bool fromEnginePage(const QWebEngineUrlRequestJob *request)
{
    return request->initiator().scheme() == QLatin1String("lmengine");
}

}

std::unique_ptr<QIODevice> EngineIO::openFile(const QString &path)
{
    auto device = std::make_unique<FileDevice>(path);
    if (!device->openFile())
        return nullptr;
    return device;
}

struct EngineIO::Saving {
    enum class State { underWay, written, failed };

    QPointer<QWebEngineDownloadRequest> download;
    QString id;
    qint64 index = 0;
    // Where the web engine writes it, and the output's own name.
    QString partial;
    QString target;
    std::function<void(bool)> done;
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
    QMutexLocker locker(&m_lock);
    m_jobs.insert(id, job);
}

void EngineIO::unregisterJob(const QString &id)
{
    QList<std::shared_ptr<Saving>> underWay;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.take(id);
        if (job)
            for (const auto &saving : std::as_const(job->outputs))
                if (saving->state == Saving::State::underWay)
                    underWay.append(saving);
    }
    // A download that outlives its job would write into a folder nobody looks at.
    cancelAll(underWay);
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
        serveInput(request, pathParts(url));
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

void EngineIO::serveInput(QWebEngineUrlRequestJob *request, const QStringList &parts)
{
    if (!fromEnginePage(request)) {
        request->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const auto index = parts.size() == 2 ? wholeNumber(parts[1]) : std::nullopt;
    if (!index) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QString path;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(parts[0]);
        if (job && *index >= 0 && *index < job->inputs.size())
            path = job->inputs[*index].toLocalFile();
    }
    if (path.isEmpty()) {
        request->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    replyWithFile(request, path, "application/octet-stream");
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

void EngineIO::recordWritten(const QString &id, qint64 index, const QString &target)
{
    auto saving = std::make_shared<Saving>();
    saving->id = id;
    saving->index = index;
    saving->target = target;
    saving->done = [](bool) {
    };
    saving->state = Saving::State::written;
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
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z0-9_-]{1,100})\\.([0-9]{1,18})$"));
    const auto match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return DownloadTarget { match.captured(1), match.captured(2).toLongLong() };
}

bool EngineIO::takeDownload(QWebEngineDownloadRequest *download, const QString &id, qint64 index,
                            std::function<void(bool)> done)
{
    auto saving = std::make_shared<Saving>();
    saving->download = download;
    saving->id = id;
    saving->index = index;
    saving->done = std::move(done);
    std::shared_ptr<Saving> superseded;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(id);
        const QFileInfo folder(job ? job->outDir : QString());
        const QString staging = job ? stagingFolder() : QString();
        if (!job || index < 0 || !folder.isDir() || folder.isSymLink() || staging.isEmpty()) {
            locker.unlock();
            download->cancel();
            return false;
        }
        // A name of our own, new for each download, in a folder of ours beside the
        // runs' (so a rename moves it): the web engine neither adds a number to it nor
        // replaces anything, a run's folder only ever holds whole outputs, and a
        // cancelled download that the web engine is still tidying up cannot bring a
        // removed run folder back.
        saving->partial = staging + QStringLiteral("/%1").arg(++m_downloads);
        saving->target = job->outDir + QLatin1Char('/') + QString::number(index);
        superseded = job->outputs.value(index);
        job->outputs.insert(index, saving);
    }
    if (superseded)
        cancelAll({ superseded });
    const QFileInfo partial(saving->partial);
    download->setDownloadDirectory(partial.path());
    download->setDownloadFileName(partial.fileName());
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, [this, saving] { downloadEnded(saving); });
    // The profile keeps every request it made; a finished one is of no more use.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, download, [download] {
        if (download->isFinished())
            download->deleteLater();
    });
    download->accept();
    return true;
}

void EngineIO::downloadEnded(const std::shared_ptr<Saving> &saving)
{
    QWebEngineDownloadRequest *download = saving->download;
    const auto state = download ? download->state() : QWebEngineDownloadRequest::DownloadCancelled;
    if (state == QWebEngineDownloadRequest::DownloadRequested || state == QWebEngineDownloadRequest::DownloadInProgress)
        return;
    bool current = false;
    {
        QMutexLocker locker(&m_lock);
        if (saving->state != Saving::State::underWay)
            return;
        const auto job = m_jobs.value(saving->id);
        current = job && job->outputs.value(saving->index) == saving;
    }
    bool ok = current && state == QWebEngineDownloadRequest::DownloadCompleted;
    if (ok) {
        // A download that ended short of what the page made is no output.
        const qint64 received = download->receivedBytes();
        const qint64 total = download->totalBytes();
        const QFileInfo partial(saving->partial);
        ok = (total < 0 || received == total) && partial.isFile() && !partial.isSymLink() && partial.size() == received
            && ::rename(QFile::encodeName(saving->partial).constData(), QFile::encodeName(saving->target).constData())
                == 0;
    }
    if (!ok)
        qCDebug(lcEngineIO) << "an output could not be saved:" << state
                            << (download ? download->interruptReasonString() : QString());
    settle(saving, ok);
}

void EngineIO::settle(const std::shared_ptr<Saving> &saving, bool ok)
{
    {
        QMutexLocker locker(&m_lock);
        if (saving->state != Saving::State::underWay)
            return;
        saving->state = ok ? Saving::State::written : Saving::State::failed;
    }
    QWebEngineDownloadRequest *download = saving->download;
    if (download)
        download->disconnect(this);
    if (!ok) {
        // An interrupted download could be resumed and keeps its part; this one
        // never is.
        if (download)
            download->cancel();
        QFile::remove(saving->partial);
        QFile::remove(saving->partial + QStringLiteral(".download"));
    }
    saving->done(ok);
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
