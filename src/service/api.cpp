/*
 * Talks to the service over HTTP: builds requests, sends them and turns the replies into records
 * or an `APIError`. Most calls run `request`, then `send`, which starts the reply, ties it to the
 * caller's abort handle, waits, and passes the outcome through `finishedStatus` and `check` before
 * the body is decoded. `upload` and `download` walk the same steps themselves, because their
 * bodies stream from or to a file. The calls share the network manager of their thread, so
 * `setNetwork` must have run on that thread first.
 */
#include "api.h"

#include "config.h"
#include "filekinds.h"
#include "filenames.h"
#include "files.h"
#include "jsonread.h"
#include "replyowner.h"
#include "systemlocale.h"
#include "texts.h"
#include "uuidtext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSysInfo>
#include <QUuid>

#include <QCoroNetworkReply>

#include <memory>

// The threshold is warning, so the debug line that `finishedStatus` writes for a failed transfer
// stays silent until this category is turned up.
Q_LOGGING_CATEGORY(lcService, "lumaro.service", QtWarningMsg)

namespace {

// In milliseconds. Qt counts the time in which no bytes move, not the whole transfer, so a long
// upload that keeps moving is not cut off.
constexpr int requestTimeout = 60 * 1000;

// Empty when no HTTP response came at all, for instance when the host was not found. Kept apart
// from a number because `toInt` on the invalid value would give 0.
std::optional<int> httpStatus(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

QString genericServerText(int status)
{
    return Texts::tr("Something went wrong on our side (%1). Try again in a minute.").arg(status);
}

// Ids come from the service; a value that cannot stand as one path segment would
// address something else, so it is refused before any request goes out.
QString segmentOrThrow(const QString &id)
{
    if (auto segment = API::pathSegment(id))
        return *segment;
    throw APIError::server(Texts::tr("The service sent an id that Lumaro can't use."));
}

QString queryValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Values are percent-encoded, so a folder named "a&b" goes out as "a%26b" and cannot start a new
// pair. Names are added as they are and must be plain literals.
QString withQuery(const QString &path, const QList<std::pair<QString, QString>> &items)
{
    if (items.isEmpty())
        return path;
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(name + QLatin1Char('=') + queryValue(value));
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

// Judges by the extension alone; the file is not opened. With no extension, or one the MIME
// database doesn't know, the type is plain bytes.
QByteArray mimeTypeForUpload(const QUrl &file)
{
    const QString extension = pathExtension(file);
    if (extension.isEmpty())
        return QByteArrayLiteral("application/octet-stream");
    // The database matches whole file names, so the bare extension is given a stem: "png" is
    // looked up as "file.png".
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty())
        return QByteArrayLiteral("application/octet-stream");
    return types.first().name().toUtf8();
}

// A reply whose status came from the server, as the network stack reports a 4xx or 5xx
// status; every other error is the transfer's own.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // A 404 arrives as `ContentNotFoundError` and counts as the server's answer. Timeouts, aborts,
    // dropped connections and a proxy's demand for a sign-in (407) fall to the default, and
    // `finishedStatus` then reports them as offline.
    switch (error) {
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

// Only the web's schemes go out: a path the service sent must not make the network
// stack open a local file or anything else it knows how to read.
QNetworkReply *startReply(const ServiceRequest &request, std::unique_ptr<QIODevice> upload = {})
{
    const QString scheme = request.url().scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        throw APIError::offline();
    QNetworkAccessManager &manager = API::network();
    if (upload) {
        // Taken before the call below because C++ doesn't fix the order in which arguments are
        // evaluated: `upload` could already be moved from when its pointer is read. The device has
        // to outlive the transfer, so it is handed on together with the reply.
        QIODevice *const body = upload.get();
        return keepBody(manager.sendCustomRequest(request.request, request.method, body), std::move(upload));
    }
    // Other methods, including a DELETE with an empty body, go out as custom requests under their
    // own verb.
    if (request.method == "GET" && request.body.isEmpty())
        return manager.get(request.request);
    return manager.sendCustomRequest(request.request, request.method, request.body);
}

APIError readFailed(const QString &name)
{
    return APIError::failed(Texts::tr("Lumaro couldn't read %1.").arg(name));
}

APIError saveFailed(const QString &name)
{
    return APIError::failed(
        Texts::tr("Lumaro couldn't save %1 on this computer. Check that there is free space and try again.").arg(name));
}

// Removes a folder when the call that made it fails.
class FolderCleanup {
public:
    explicit FolderCleanup(QString path)
        : m_path(std::move(path))
    {
    }
    ~FolderCleanup()
    {
        // The check matters: `QDir` takes an empty path as the current directory, so without it a
        // cleanup released by `keep` would delete that.
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    // A copy would hold the same path and remove the folder even after `keep` was called on the
    // other.
    FolderCleanup(const FolderCleanup &) = delete;
    FolderCleanup &operator=(const FolderCleanup &) = delete;
    void keep() { m_path.clear(); }

private:
    QString m_path;
};

// The two answers that only these calls read.
struct TokenAnswer {
    QString token;
    std::optional<QString> device;

    static TokenAnswer fromJson(const QJsonValue &value, const JsonPath &path)
    {
        const QJsonObject object = JsonRead::object(value, path);
        return TokenAnswer {
            .token = JsonRead::requiredText(object, "token", path),
            .device = JsonRead::optionalText(object, "device", path),
        };
    }
};

struct DevicesAnswer {
    QList<OtherMac> macs;

    static DevicesAnswer fromJson(const QJsonValue &value, const JsonPath &path)
    {
        const QJsonObject object = JsonRead::object(value, path);
        return DevicesAnswer { .macs = JsonRead::requiredList<OtherMac>(object, "macs", path) };
    }
};

}

namespace {
// One registration per thread: a manager serves only the thread it lives on.
thread_local QPointer<QNetworkAccessManager> t_network;
// Tells a manager that was destroyed from one that was never set: the `QPointer` is null in both
// cases. Only the message in `network` depends on it.
thread_local bool t_networkRegistered = false;
}

// Registers for the calling thread and takes no ownership; the manager must outlive the calls made
// with it. Null unregisters.
void API::setNetwork(QNetworkAccessManager *manager)
{
    t_network = manager;
    t_networkRegistered = manager != nullptr;
}

// A missing manager is a programming error, not a failure to report to the user, so it ends the
// process.
QNetworkAccessManager &API::network()
{
    if (!t_network) {
        qFatal(t_networkRegistered
                   ? "API::network(): the network access registered for this thread was destroyed"
                   : "API::network(): no network access registered for this thread; call API::setNetwork() first");
    }
    return *t_network;
}

ServiceRequest API::request(const QString &path, const QByteArray &method, const std::optional<QString> &token)
{
    ServiceRequest result;
    const QUrl url = serviceURL(path);
    result.request.setUrl(url);
    result.request.setTransferTimeout(requestTimeout);
    // A redirect elsewhere would carry the body (a sign-in code, a file) to a server the
    // user never chose, so only redirects within the origin are followed.
    result.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    result.method = method;
    // The token goes only to the service's own origin. A path that resolves to another host still
    // makes a request, but one without the user's sign-in.
    if (token && sameOrigin(url, baseURL()))
        result.setHeader("Authorization", "Bearer " + token->toUtf8());
    result.setHeader("X-App-Version", appVersion().toUtf8());
    result.setHeader("X-App-Build", appBuild().toUtf8());
    result.setHeader("Accept-Language", interfaceLanguage().toUtf8());
    if (const auto region = SystemLocale::regionCode())
        result.setHeader("X-App-Region", region->toUtf8());
    return result;
}

// The request is taken by value so that it lives in the coroutine's frame; a reference to a
// caller's temporary could dangle after the first suspension.
QCoro::Task<QByteArray> API::send(ServiceRequest request, QPointer<TransferAbort> abort)
{
    ReplyOwner reply(startReply(request));
    TransferAbort::tie(reply.get(), abort);
    co_await qCoro(reply.get()).waitForFinished();
    // Settled before the body is read: a broken transfer throws here, so `check` is given bodies
    // of finished replies only.
    const int status = finishedStatus(*reply);
    const QByteArray body = reply->readAll();
    check(body, status);
    co_return body;
}

// Returns a status only if the server's answer can be relied on. A 200 whose connection dropped
// halfway carries both a status and an error, and ends as offline instead of passing a partial
// body on as complete.
int API::finishedStatus(const QNetworkReply &reply)
{
    const std::optional<int> status = httpStatus(reply);
    if (reply.isFinished() && status) {
        const QNetworkReply::NetworkError error = reply.error();
        if (error == QNetworkReply::NoError)
            return *status;
        if (*status >= 400 && isStatusError(error))
            return *status;
        // A redirect that the same-origin policy refused. Its 3xx status goes back to the caller,
        // where `check` turns it into a server error rather than offline.
        if (*status >= 300 && *status <= 399 && error == QNetworkReply::InsecureRedirectError)
            return *status;
    }
    qCDebug(lcService) << reply.operation() << reply.url().path() << "failed:" << reply.error() << reply.errorString();
    throw APIError::offline();
}

// Returns quietly for 200 to 299 and throws for everything else. The order below sets which error
// wins: sign-out first, then the codes the app knows, then the service's own sentence, then a
// general one with the status.
void API::check(const QByteArray &body, std::optional<int> status)
{
    if (!status)
        throw APIError::offline();
    if (*status >= 200 && *status <= 299)
        return;

    std::optional<APIErrorBody> errorBody;
    try {
        errorBody = decodeJson<APIErrorBody>(body);
    } catch (const DecodeError &) {
        // An unreadable error body counts as none.
    }

    // Comes before the error body is looked at, so a 401 means signed out whatever the body says,
    // even if it is empty or unreadable.
    if (*status == 401)
        throw APIError::signedOut();
    if (errorBody) {
        if (errorBody->error == QLatin1String("updateRequired"))
            throw APIError::updateRequired();
        // If the service names no limit, 100 is reported.
        if (errorBody->error == QLatin1String("tooBig"))
            throw APIError::tooBig(errorBody->maxMb.value_or(100));
        if (errorBody->error == QLatin1String("badFiles"))
            throw APIError::badFiles(errorBody->message.value_or(Texts::tr("This tool doesn't take these files.")));
        if (errorBody->message)
            throw APIError::server(*errorBody->message);
    }
    throw APIError::server(genericServerText(*status));
}

// Encodes a slash too, so "a/b" becomes "a%2Fb" and stays one segment. "." and ".." need their own
// test because percent-encoding leaves dots alone, and resolving the URL would then climb or drop
// a level. The result is already encoded; encoding it again would change the id.
std::optional<QString> API::pathSegment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString API::cloudFileName(const QString &name, qint64 maxBytes)
{
    // The length is fitted after cleaning, so the limit applies to the name as it will be written.
    return FileNames::fit(FileNames::clean(name, QStringLiteral("Download")), maxBytes);
}

QCoro::Task<ToolList> API::tools(std::optional<QString> token)
{
    const QByteArray body
        = co_await send(request(QStringLiteral("/api/app/tools?lang=") + interfaceLanguage(), "GET", token));
    co_return decodeJson<ToolList>(body);
}

QCoro::Task<Me> API::me(std::optional<QString> token)
{
    const QByteArray body = co_await send(request(QStringLiteral("/api/app/me"), "GET", token));
    co_return decodeJson<Me>(body);
}

QByteArray API::exchangeBody(const QString &code, const QString &verifier)
{
    QString name = QSysInfo::machineHostName();
    // The host name can come back empty; the device is then sent under a fixed name.
    if (name.isEmpty())
        name = QStringLiteral("Mac");
    const QJsonObject body {
        { QStringLiteral("code"), code },
        { QStringLiteral("verifier"), verifier },
        { QStringLiteral("name"), name },
        { QStringLiteral("version"), appVersion() },
        { QStringLiteral("os"), QSysInfo::prettyProductName() },
        { QStringLiteral("platform"), QStringLiteral("mac") },
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<API::Exchange> API::exchange(QString code, QString verifier)
{
    // Sent without a token, since this call is the one that obtains it.
    ServiceRequest req = request(QStringLiteral("/api/app/token"), "POST", std::nullopt);
    req.setHeader("Content-Type", "application/json");
    req.body = exchangeBody(code, verifier);
    const QByteArray body = co_await send(req);
    const TokenAnswer answer = decodeJson<TokenAnswer>(body);
    co_return Exchange { answer.token, answer.device };
}

QCoro::Task<QList<OtherMac>> API::devices(std::optional<QString> token)
{
    const QByteArray body = co_await send(request(QStringLiteral("/api/app/devices"), "GET", token));
    co_return decodeJson<DevicesAnswer>(body).macs;
}

QCoro::Task<> API::removeDevice(QString id, std::optional<QString> token)
{
    // Runs before the request is built, so an unusable id throws and nothing is deleted.
    const QString segment = segmentOrThrow(id);
    co_await send(request(QStringLiteral("/api/app/devices/") + segment, "DELETE", token));
}

QCoro::Task<CloudPage> API::files(std::optional<QString> folder, std::optional<QString> space,
                                  std::optional<QString> query, std::optional<QString> token)
{
    QList<std::pair<QString, QString>> items;
    // A query that is present but empty still selects the search view; only a missing one lists a
    // folder. Folder and space are sent in both cases when given.
    items.append({ QStringLiteral("view"), query ? QStringLiteral("search") : QStringLiteral("folder") });
    if (folder)
        items.append({ QStringLiteral("folder"), *folder });
    if (space)
        items.append({ QStringLiteral("space"), *space });
    if (query)
        items.append({ QStringLiteral("q"), *query });
    const QByteArray body = co_await send(request(withQuery(QStringLiteral("/api/files"), items), "GET", token));
    co_return decodeJson<CloudPage>(body);
}

QCoro::Task<> API::upload(QUrl file, std::optional<QString> folder, std::optional<QString> space,
                          std::optional<QString> token, QPointer<TransferAbort> abort)
{
    // The last part of the path alone; the user's directories are not sent. It travels in the
    // query because the request body is the file's raw bytes.
    const QString fileName = QFileInfo(file.toLocalFile()).fileName();
    QList<std::pair<QString, QString>> items { { QStringLiteral("name"), fileName } };
    if (folder)
        items.append({ QStringLiteral("folder"), *folder });
    if (space)
        items.append({ QStringLiteral("space"), *space });
    ServiceRequest req = request(withQuery(QStringLiteral("/api/files"), items), "POST", token);
    req.setHeader("Content-Type", mimeTypeForUpload(file));

    // Opened before the request starts, so an unreadable file fails with its name and nothing goes
    // out.
    auto source = std::make_unique<QFile>(file.toLocalFile());
    if (!source->open(QIODevice::ReadOnly))
        throw readFailed(fileName);
    ReplyOwner reply(startReply(req, std::move(source)));
    TransferAbort::tie(reply.get(), abort);
    co_await qCoro(reply.get()).waitForFinished();
    const int status = finishedStatus(*reply);
    check(reply->readAll(), status);
}

QCoro::Task<QUrl> API::download(CloudFile file, std::optional<QString> token, QPointer<TransferAbort> abort)
{
    const ServiceRequest req = request(QStringLiteral("/api/files/") + segmentOrThrow(file.id), "GET", token);

    // The folder is the user's alone while it sits in the shared temporary folder; the
    // file in it is made with the user's usual permissions, which it keeps when My Files
    // moves it among the user's own files.
    const QString folder = QDir::temp().filePath(QStringLiteral("lm-cloud-") + newUuidText());
    // `mkdir` also fails if the folder exists already, so the download always begins in a new,
    // empty one.
    if (!QDir().mkpath(QDir::tempPath())
        || !QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw saveFailed(file.name);
    // Declared before the file and the reply, so it is destroyed after them: on a throw the reply
    // ends and the file closes before the folder is removed.
    FolderCleanup cleanup(folder);

    // Streamed to disk as it arrives: cloud files can be far larger than memory.
    auto sink = std::make_unique<QFile>(QDir(folder).filePath(QStringLiteral("lm-part")));
    // This is the most that is asked for. On Unix the process's umask takes bits away: with 022
    // the file ends as 0644.
    const QFile::Permissions usual = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
        | QFile::ReadOther | QFile::WriteOther;
    if (!sink->open(QIODevice::WriteOnly | QIODevice::NewOnly, usual))
        throw saveFailed(file.name);

    ReplyOwner reply(startReply(req));
    TransferAbort::tie(reply.get(), abort);
    bool writeFailed = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                     [&writeFailed, sink = sink.get(), r = reply.get()] {
                         // Read even after a failed write, so that data still arriving before the
                         // queued abort doesn't pile up in memory.
                         const QByteArray chunk = r->readAll();
                         if (writeFailed || sink->write(chunk) == chunk.size())
                             return;
                         writeFailed = true;
                         // Not from inside the reply's own signal: finishing it here would
                         // resume the call while the reply is still emitting.
                         QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
                     });
    co_await qCoro(reply.get()).waitForFinished();
    // Must come before `finishedStatus`: the abort queued above ends the reply with an error, and
    // a full disk would be reported as being offline.
    if (writeFailed)
        throw saveFailed(file.name);
    // Whatever is still buffered once the reply has finished. It is written only after the status
    // has passed.
    const QByteArray rest = reply->readAll();

    // A transfer cut short never reaches the user: the folder goes with what arrived.
    const int status = finishedStatus(*reply);
    // The error body of a download is not read: the status alone decides.
    check(QByteArray(), status);
    // `QFile` buffers its writes, so a full disk may show only at the flush; without that test a
    // short file could be handed over as whole.
    if (sink->write(rest) != rest.size() || !sink->flush())
        throw saveFailed(file.name);
    sink->close();

    const QString name = cloudFileName(file.name, fileNameMaxBytes(folder));
    // A file that bears the partial download's own name is already where it belongs.
    const QString target = QDir(folder).filePath(name) == sink->fileName()
        ? sink->fileName()
        : FileNames::freePath(folder, name, [](const QString &path) { return QFileInfo::exists(path); });
    if (target != sink->fileName() && !sink->rename(target))
        throw saveFailed(file.name);
    // The last step, once the file has its final name. From here the folder and the file in it are
    // the caller's to move or remove.
    cleanup.keep();
    co_return QUrl::fromLocalFile(target);
}

// Marks the file as trashed with a PATCH instead of sending a DELETE. Success has no result; a
// refusal arrives as the error thrown by `send`.
QCoro::Task<> API::trash(QString id, std::optional<QString> token, QPointer<TransferAbort> abort)
{
    ServiceRequest req = request(QStringLiteral("/api/files/") + segmentOrThrow(id), "PATCH", token);
    req.setHeader("Content-Type", "application/json");
    req.body = QJsonDocument(QJsonObject { { QStringLiteral("trash"), true } }).toJson(QJsonDocument::Compact);
    co_await send(req, abort);
}
