#include "api.h"

#include "config.h"
#include "filekinds.h"
#include "jsonread.h"
#include "systemlocale.h"
#include "texts.h"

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
#include <QSysInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <QCoroNetworkReply>

#include <memory>

Q_LOGGING_CATEGORY(lcService, "lumaro.service", QtWarningMsg)

namespace {

constexpr int requestTimeout = 60 * 1000;

// Owns a reply for the life of one call; a call that ends early (an exception, a
// destroyed task) must not leave a transfer running that writes into freed state.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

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

QString withQuery(const QString &path, const QList<std::pair<QString, QString>> &items)
{
    if (items.isEmpty())
        return path;
    QStringList pairs;
    for (const auto &[name, value] : items)
        pairs.append(name + QLatin1Char('=') + queryValue(value));
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QByteArray mimeTypeForUpload(const QUrl &file)
{
    const QString extension = pathExtension(file);
    if (extension.isEmpty())
        return QByteArrayLiteral("application/octet-stream");
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("file.") + extension);
    if (types.isEmpty())
        return QByteArrayLiteral("application/octet-stream");
    return types.first().name().toUtf8();
}

QString uniquePath(const QDir &folder, const QString &name)
{
    QString candidate = folder.filePath(name);
    const QString extension = pathExtension(QUrl::fromLocalFile(candidate));
    const QString stem = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    for (int n = 2; QFileInfo::exists(candidate); ++n) {
        const QString numbered = extension.isEmpty() ? QStringLiteral("%1 %2").arg(stem).arg(n)
                                                     : QStringLiteral("%1 %2.%3").arg(stem).arg(n).arg(extension);
        candidate = folder.filePath(numbered);
    }
    return candidate;
}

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

QString newUuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}

QNetworkAccessManager &API::network()
{
    static QNetworkAccessManager *manager = nullptr;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setAutoDeleteReplies(false);
    }
    return *manager;
}

ServiceRequest API::request(const QString &path, const QByteArray &method, const std::optional<QString> &token)
{
    ServiceRequest result;
    result.request.setUrl(serviceURL(path));
    result.request.setTransferTimeout(requestTimeout);
    result.method = method;
    if (token) {
        result.setHeader("Authorization", "Bearer " + token->toUtf8());
        // The bearer token must not follow a redirect to another origin.
        result.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::SameOriginRedirectPolicy);
    }
    result.setHeader("X-App-Version", appVersion().toUtf8());
    result.setHeader("X-App-Build", appBuild().toUtf8());
    result.setHeader("Accept-Language", interfaceLanguage().toUtf8());
    if (const auto region = SystemLocale::regionCode())
        result.setHeader("X-App-Region", region->toUtf8());
    return result;
}

QCoro::Task<QByteArray> API::send(ServiceRequest request)
{
    QNetworkReply *raw = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        raw = network().get(request.request);
    else
        raw = network().sendCustomRequest(request.request, request.method, request.body);
    ReplyPtr reply(raw);
    co_await qCoro(reply.get()).waitForFinished();

    const std::optional<int> status = httpStatus(*reply);
    if (!status) {
        qCDebug(lcService) << request.method << request.url().path() << "failed:" << reply->errorString();
        throw APIError::offline();
    }
    const QByteArray body = reply->readAll();
    check(body, status);
    co_return body;
}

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

    if (*status == 401)
        throw APIError::signedOut();
    if (errorBody) {
        if (errorBody->error == QLatin1String("updateRequired"))
            throw APIError::updateRequired();
        if (errorBody->error == QLatin1String("tooBig"))
            throw APIError::tooBig(errorBody->maxMb.value_or(100));
        if (errorBody->error == QLatin1String("badFiles"))
            throw APIError::badFiles(errorBody->message.value_or(Texts::tr("This tool doesn't take these files.")));
        if (errorBody->message)
            throw APIError::server(*errorBody->message);
    }
    throw APIError::server(genericServerText(*status));
}

std::optional<QString> API::pathSegment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString API::cloudFileName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (c == QLatin1Char('/'))
            cleaned.append(QLatin1Char('-'));
        else if (c.category() != QChar::Other_Control)
            cleaned.append(c);
    }
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return QStringLiteral("Download");
    return cleaned;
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
    const QString segment = segmentOrThrow(id);
    co_await send(request(QStringLiteral("/api/app/devices/") + segment, "DELETE", token));
}

QCoro::Task<CloudPage> API::files(std::optional<QString> folder, std::optional<QString> space,
                                  std::optional<QString> query, std::optional<QString> token)
{
    QList<std::pair<QString, QString>> items;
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
                          std::optional<QString> token)
{
    const QString fileName = QFileInfo(file.toLocalFile()).fileName();
    QList<std::pair<QString, QString>> items { { QStringLiteral("name"), fileName } };
    if (folder)
        items.append({ QStringLiteral("folder"), *folder });
    if (space)
        items.append({ QStringLiteral("space"), *space });
    ServiceRequest req = request(withQuery(QStringLiteral("/api/files"), items), "POST", token);
    req.setHeader("Content-Type", mimeTypeForUpload(file));

    auto source = std::make_unique<QFile>(file.toLocalFile());
    if (!source->open(QIODevice::ReadOnly))
        throw APIError::offline();
    ReplyPtr reply(network().post(req.request, source.get()));
    co_await qCoro(reply.get()).waitForFinished();
    const std::optional<int> status = httpStatus(*reply);
    if (!status)
        throw APIError::offline();
    check(reply->readAll(), status);
}

QCoro::Task<QUrl> API::download(CloudFile file, std::optional<QString> token)
{
    const ServiceRequest req = request(QStringLiteral("/api/files/") + segmentOrThrow(file.id), "GET", token);

    // Streamed to disk as it arrives: cloud files can be far larger than memory.
    auto partial = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("lm-cloud-XXXXXX.part")));
    if (!partial->open())
        throw APIError::offline();
    ReplyPtr reply(network().get(req.request));
    bool writeFailed = false;
    QTemporaryFile *sink = partial.get();
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&writeFailed, sink, r = reply.get()] {
        const QByteArray chunk = r->readAll();
        if (!writeFailed && sink->write(chunk) != chunk.size())
            writeFailed = true;
    });
    co_await qCoro(reply.get()).waitForFinished();
    const QByteArray rest = reply->readAll();
    if (!writeFailed && sink->write(rest) != rest.size())
        writeFailed = true;

    const std::optional<int> status = httpStatus(*reply);
    // The error body of a download is not read: the status alone decides.
    check(QByteArray(), status);
    if (writeFailed || !partial->flush())
        throw APIError::offline();

    const QDir folder(QDir::temp().filePath(QStringLiteral("lm-cloud-") + newUuidText()));
    if (!QDir().mkpath(folder.path()))
        throw APIError::offline();
    const QString target = uniquePath(folder, cloudFileName(file.name));
    partial->close();
    if (!partial->rename(target))
        throw APIError::offline();
    partial->setAutoRemove(false);
    co_return QUrl::fromLocalFile(target);
}

QCoro::Task<> API::trash(QString id, std::optional<QString> token)
{
    ServiceRequest req = request(QStringLiteral("/api/files/") + segmentOrThrow(id), "PATCH", token);
    req.setHeader("Content-Type", "application/json");
    req.body = QJsonDocument(QJsonObject { { QStringLiteral("trash"), true } }).toJson(QJsonDocument::Compact);
    co_await send(req);
}
