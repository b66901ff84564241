#include "engineio.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QMutexLocker>
#include <QPointer>
#include <QWebEngineUrlRequestJob>

#include <deque>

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

struct EngineIO::Writer {
    struct Piece {
        qint64 seq;
        QString base64;
        bool last;
        QPointer<QObject> context;
        std::function<void(bool)> done;
    };

    QString path;
    QMutex mutex;
    std::deque<Piece> queue;
    bool running = false;
    QFile file;
    // Read on the interface thread, so they are atomics rather than guarded.
    std::atomic<bool> failed { false };
    std::atomic<bool> closed { false };
    std::atomic<bool> abandoned { false };
    std::atomic<bool> broken { false };
    // Interface thread only.
    qint64 nextSeq = 0;
};

EngineIO::EngineIO(QString folder, QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_folder(std::move(folder))
{
    m_pool.setMaxThreadCount(4);
}

EngineIO::~EngineIO()
{
    {
        QMutexLocker locker(&m_lock);
        for (const auto &job : std::as_const(m_jobs))
            for (const auto &writer : std::as_const(job->writers))
                writer->abandoned = true;
    }
    m_pool.waitForDone();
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
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.take(id);
    if (job)
        for (const auto &writer : std::as_const(job->writers))
            writer->abandoned = true;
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
    auto *empty = new QBuffer;
    empty->open(QIODevice::ReadOnly);
    QObject::connect(request, &QObject::destroyed, [empty] { delete empty; });
    request->reply("text/plain", empty);
#else
    // This web engine cannot read a request's body: outputs come through the bridge.
    request->fail(QWebEngineUrlRequestJob::RequestFailed);
#endif
}

void EngineIO::writeChunk(const QString &id, qint64 index, qint64 seq, const QString &base64, bool last,
                          QObject *context, std::function<void(bool)> done)
{
    std::shared_ptr<Writer> writer;
    {
        QMutexLocker locker(&m_lock);
        const auto job = m_jobs.value(id);
        if (job && index >= 0) {
            if (seq == 0) {
                if (const auto old = job->writers.value(index))
                    old->abandoned = true;
                writer = std::make_shared<Writer>();
                writer->path = job->outDir + QLatin1Char('/') + QString::number(index);
                job->writers.insert(index, writer);
            } else {
                writer = job->writers.value(index);
            }
        }
    }
    if (!writer || writer->nextSeq != seq || writer->closed) {
        // The pieces already taken still answer for themselves; the output as a
        // whole is broken.
        if (writer)
            writer->broken = true;
        QMetaObject::invokeMethod(
            this,
            [context = QPointer<QObject>(context), done] {
                if (context)
                    done(false);
            },
            Qt::QueuedConnection);
        return;
    }
    writer->nextSeq = seq + 1;
    bool start = false;
    {
        QMutexLocker locker(&writer->mutex);
        writer->queue.push_back({ seq, base64, last, context, std::move(done) });
        if (!writer->running)
            start = writer->running = true;
    }
    if (start)
        m_pool.start([this, writer] { drain(writer); });
}

void EngineIO::drain(const std::shared_ptr<Writer> &writer)
{
    for (;;) {
        Writer::Piece piece;
        {
            QMutexLocker locker(&writer->mutex);
            if (writer->queue.empty()) {
                writer->running = false;
                return;
            }
            piece = std::move(writer->queue.front());
            writer->queue.pop_front();
        }
        bool ok = !writer->failed && !writer->abandoned;
        if (ok && piece.seq == 0) {
            writer->file.setFileName(writer->path);
            ok = writer->file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        if (ok && !piece.base64.isEmpty()) {
            const auto decoded
                = QByteArray::fromBase64Encoding(piece.base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            ok = decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok
                && writer->file.write(decoded.decoded) == decoded.decoded.size();
        }
        if (ok && piece.last) {
            ok = writer->file.flush();
            writer->file.close();
            ok = ok && writer->file.error() == QFileDevice::NoError;
            writer->closed = ok;
        }
        if (!ok) {
            qCDebug(lcEngineIO) << "an output could not be written:" << writer->file.errorString();
            writer->failed = true;
            writer->file.close();
        }
        // Answered through this handler, which outlives the pool; the context may be
        // gone by the time the answer arrives.
        QMetaObject::invokeMethod(
            this,
            [context = piece.context, done = std::move(piece.done), ok] {
                if (context)
                    done(ok);
            },
            Qt::QueuedConnection);
    }
}

bool EngineIO::outputsComplete(const QString &id) const
{
    QMutexLocker locker(&m_lock);
    const auto job = m_jobs.value(id);
    if (!job)
        return false;
    for (const auto &writer : std::as_const(job->writers))
        if (writer->failed || writer->broken || !writer->closed)
            return false;
    return true;
}
