#include "jobs.h"

#include "api.h"
#include "config.h"
#include "fileerror.h"
#include "replyowner.h"
#include "texts.h"
#include "uuidtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent>

#include <QCoroFuture>
#include <QCoroNetworkReply>

#include <atomic>
#include <memory>

Q_LOGGING_CATEGORY(lcJobs, "lumaro.service.jobs", QtWarningMsg)

namespace {

constexpr qint64 chunkSize = 4 * 1024 * 1024;
constexpr int uploadTimeout = 600 * 1000;
constexpr int downloadTimeout = 60 * 1000;
// What the network stack may hold for a download before it stops reading the socket:
// large enough to keep the transfer busy, small enough to bound memory.
constexpr qint64 downloadBuffer = 16 * 1024 * 1024;
constexpr qint64 drainChunk = 1024 * 1024;

// Removes a temporary file when the call that made it ends, unless it is handed on.
class TemporaryPath {
public:
    explicit TemporaryPath(QString path)
        : m_path(std::move(path))
    {
    }
    ~TemporaryPath()
    {
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }
    TemporaryPath(const TemporaryPath &) = delete;
    TemporaryPath &operator=(const TemporaryPath &) = delete;

    const QString &path() const { return m_path; }
    QString release() { return std::exchange(m_path, QString()); }

private:
    QString m_path;
};

// The caller no longer wants the body (its run was cancelled, the app quits).
struct BodyStopped { };

void writeAll(QFile &body, const QByteArray &bytes)
{
    if (body.write(bytes) != bytes.size())
        throw FileError::cannotWrite(body.fileName());
}

void copyInto(QFile &body, const QUrl &file, QByteArray &buffer, const std::atomic<bool> *stop)
{
    QFile input(file.toLocalFile());
    if (!file.isLocalFile() || !input.open(QIODevice::ReadOnly))
        throw FileError::cannotRead(file.toLocalFile());
    for (;;) {
        if (stop && stop->load())
            throw BodyStopped();
        const qint64 read = input.read(buffer.data(), chunkSize);
        if (read < 0)
            throw FileError::cannotRead(input.fileName());
        if (read == 0)
            break;
        if (body.write(buffer.constData(), read) != read)
            throw FileError::cannotWrite(body.fileName());
    }
}

}

API::UploadProgress::UploadProgress(std::function<void(double)> cb)
    : m_cb(std::move(cb))
{
}

void API::UploadProgress::report(qint64 sent, qint64 expected)
{
    if (expected > 0 && m_cb)
        m_cb(double(sent) / double(expected));
}

QByteArray API::multipartFileName(const QUrl &file)
{
    const QString name = QFileInfo(file.toLocalFile()).fileName();
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('"'))
            cleaned.append(QLatin1Char('\''));
        else if (c.category() == QChar::Other_Control)
            cleaned.append(QLatin1Char('_'));
        else
            cleaned.append(c);
    }
    return cleaned.toUtf8();
}

QByteArray API::jobOptionsJson(const OptionValues &values, const QString &language)
{
    QJsonObject object;
    for (auto it = values.begin(); it != values.end(); ++it)
        object.insert(it.key(), it.value());
    if (!object.contains(QStringLiteral("lang")))
        object.insert(QStringLiteral("lang"), language);
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(decoder(json));
    return decoder.hasError() ? QByteArrayLiteral("{}") : json;
}

void API::writeJobBody(const QString &bodyPath, const QString &boundary, const QString &slug, const QList<QUrl> &files,
                       const OptionValues &values, const QString &language, const std::atomic<bool> *stop)
{
    QFile body(bodyPath);
    if (!body.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw FileError::cannotWrite(bodyPath);
    const QByteArray dashes = "--" + boundary.toUtf8();
    writeAll(body, dashes + "\r\nContent-Disposition: form-data; name=\"tool\"\r\n\r\n" + slug.toUtf8() + "\r\n");
    writeAll(body,
             dashes + "\r\nContent-Disposition: form-data; name=\"options\"\r\n\r\n" + jobOptionsJson(values, language)
                 + "\r\n");
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (const QUrl &file : files) {
        writeAll(body,
                 dashes + "\r\nContent-Disposition: form-data; name=\"files\"; filename=\"" + multipartFileName(file)
                     + "\"\r\nContent-Type: application/octet-stream\r\n\r\n");
        copyInto(body, file, buffer, stop);
        writeAll(body, "\r\n");
    }
    writeAll(body, dashes + "--\r\n");
    if (!body.flush())
        throw FileError::cannotWrite(bodyPath);
    body.close();
    if (body.error() != QFileDevice::NoError)
        throw FileError::cannotWrite(bodyPath);
}

namespace {
// Exceptions do not cross QtConcurrent unless they are QExceptions, so the worker
// hands its failure back as a value.
// The body is removed here when it is not finished: once the app quits, nothing
// resumes the call that waits for this.
struct BodyOutcome {
    std::optional<FileError> error;
    bool stopped = false;
};

BodyOutcome writeBodyCaught(QString bodyPath, QString boundary, QString slug, QList<QUrl> files, OptionValues values,
                            QString language, std::shared_ptr<std::atomic<bool>> stop)
{
    BodyOutcome outcome;
    try {
        API::writeJobBody(bodyPath, boundary, slug, files, values, language, stop.get());
    } catch (const FileError &error) {
        outcome.error = error;
    } catch (const BodyStopped &) {
        outcome.stopped = true;
    }
    if (outcome.error || outcome.stopped)
        QFile::remove(bodyPath);
    return outcome;
}
}

QCoro::Task<JobView> API::submitJob(QString slug, QList<QUrl> files, OptionValues values,
                                    std::function<void(double)> progress, std::optional<QString> token,
                                    QPointer<TransferAbort> abort)
{
    if (abort && abort->isAborted())
        throw APIError::offline();
    const QString boundary = QStringLiteral("lm-") + newUuidText();
    TemporaryPath body(QDir::temp().filePath(QStringLiteral("lm-upload-") + newUuidText()));
    // Named first: GCC 12 may destroy a temporary built inside a co_await twice.
    const QString bodyPath = body.path();
    const QString language = interfaceLanguage();
    const auto stop = std::make_shared<std::atomic<bool>>(false);
    if (abort)
        QObject::connect(abort.data(), &TransferAbort::aborted, abort.data(), [stop] { stop->store(true); });
    const BodyOutcome outcome
        = co_await QtConcurrent::run(writeBodyCaught, bodyPath, boundary, slug, files, values, language, stop);
    if (outcome.error)
        throw *outcome.error;
    if (outcome.stopped || (abort && abort->isAborted()))
        throw APIError::offline();

    ServiceRequest req = request(QStringLiteral("/api/app/jobs?wait=25"), "POST", token);
    req.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary.toUtf8());
    req.setTimeout(uploadTimeout);
    req.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    auto source = std::make_unique<QFile>(body.path());
    if (!source->open(QIODevice::ReadOnly))
        throw FileError::cannotRead(body.path());
    req.request.setHeader(QNetworkRequest::ContentLengthHeader, source->size());

    UploadProgress watcher(std::move(progress));
    QIODevice *const upload = source.get();
    ReplyOwner reply(keepBody(network().post(req.request, upload), std::move(source)));
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &watcher, &UploadProgress::report);
    TransferAbort::tie(reply.get(), abort);
    co_await qCoro(reply.get()).waitForFinished();

    const int status = finishedStatus(*reply);
    const QByteArray answer = reply->readAll();
    check(answer, status);
    try {
        co_return decodeJson<JobView>(answer);
    } catch (const DecodeError &error) {
        qCDebug(lcJobs) << "job answer did not read:" << error.message();
        throw APIError::offline();
    }
}

std::optional<QUrl> API::resultURL(const QString &path)
{
    const QUrl url(path, QUrl::StrictMode);
    if (!url.isValid() || path.isEmpty())
        return std::nullopt;
    if (url.isRelative()) {
        if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
            return std::nullopt;
        return serviceURL(path);
    }
    // The same rule as for the service itself: over plain http anyone on the way could
    // swap the file that is saved next to the user's own.
    if (isUsableBaseURL(path))
        return url;
    return std::nullopt;
}

QCoro::Task<QUrl> API::downloadResult(JobFile file, std::optional<QString> token, QPointer<TransferAbort> abort,
                                      QString folder)
{
    const std::optional<QUrl> url = resultURL(file.path);
    if (!url)
        throw APIError::server(Texts::tr("The service sent a result address that Lumaro can't use."));
    // The account token is for the service alone, not for wherever a result is kept.
    const bool toService = sameOrigin(*url, baseURL());
    ServiceRequest req = request(QStringLiteral("/"), "GET", toService ? token : std::nullopt);
    req.request.setUrl(*url);
    req.setTimeout(downloadTimeout);
    req.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    TemporaryPath partial(folder.isEmpty() ? QDir::temp().filePath(QStringLiteral("lm-result-") + newUuidText())
                                           : QDir(folder).filePath(newUuidText()));
    auto sink = std::make_unique<QFile>(partial.path());
    if (!sink->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw FileError::cannotWrite(partial.path());

    ReplyOwner reply(network().get(req.request));
    reply->setReadBufferSize(downloadBuffer);
    TransferAbort::tie(reply.get(), abort);
    bool writeFailed = false;
    bool overlong = false;
    std::optional<int> refused;
    qint64 received = 0;
    QFile *target = sink.get();
    QNetworkReply *source = reply.get();
    // One buffer for the whole transfer: no allocation per chunk.
    QByteArray buffer(drainChunk, Qt::Uninitialized);
    const qint64 reported = file.size;
    const auto drain = [&writeFailed, &overlong, &refused, &received, &buffer, target, source, reported] {
        // An aborted reply is closed: there is nothing more to read.
        if (!source->isOpen())
            return;
        // An error status is the answer whatever its page holds, and however long that
        // page is: it is not read, and never counted against the result's size.
        const QVariant status = source->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 400) {
            refused = status.toInt();
            source->abort();
            return;
        }
        for (;;) {
            const qint64 n = source->read(buffer.data(), buffer.size());
            if (n <= 0)
                break;
            received += n;
            // More than the job reported is not its result: stopped at once, so that a
            // service that sends without end cannot fill the temporary folder.
            if (received > reported) {
                overlong = true;
                source->abort();
                return;
            }
            if (!writeFailed && target->write(buffer.constData(), n) != n)
                writeFailed = true;
        }
    };
    QObject::connect(source, &QNetworkReply::readyRead, source, drain);
    co_await qCoro(source).waitForFinished();
    drain();
    if (overlong) {
        qCDebug(lcJobs) << "result" << file.name << "sent more than its" << file.size << "bytes";
        throw APIError::offline();
    }

    // A refused answer was stopped once its status was known.
    const int status = refused ? *refused : finishedStatus(*reply);
    if (status < 200 || status > 299)
        throw APIError::server(Texts::tr("The result couldn't be downloaded (%1).").arg(status));
    if (writeFailed || !sink->flush())
        throw FileError::cannotWrite(partial.path());
    // An answer without a length ends where the connection ends, also when it was cut:
    // only the size the job reported tells a whole result from a part of one.
    received = sink->size();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (received != file.size || (announced.isValid() && announced.toLongLong() != received)) {
        qCDebug(lcJobs) << "result" << file.name << "arrived with" << received << "of" << file.size << "bytes";
        throw APIError::offline();
    }
    sink->close();
    co_return QUrl::fromLocalFile(partial.release());
}
