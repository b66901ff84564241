#pragma once

#include "apierror.h"
#include "records.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;

// A request to the service as the builder makes it: the platform request with its
// headers, plus the method and the body that the platform request does not carry.
struct ServiceRequest {
    QNetworkRequest request;
    QByteArray method;
    QByteArray body;

    QUrl url() const { return request.url(); }
    void setHeader(const QByteArray &name, const QByteArray &value) { request.setRawHeader(name, value); }
    void setTimeout(int milliseconds) { request.setTransferTimeout(milliseconds); }
};

// The service's HTTP API: one builder, one sender, one response check, and one call
// per endpoint. Calls throw `APIError`, or `DecodeError` for a successful answer that
// does not read.
namespace API {

// The network access of the whole process, made on first use on the main thread.
QNetworkAccessManager &network();

ServiceRequest request(const QString &path, const QByteArray &method, const std::optional<QString> &token);
QCoro::Task<QByteArray> send(ServiceRequest request);

// `status` is the HTTP status code, or nothing when the answer was not HTTP.
void check(const QByteArray &body, std::optional<int> status);

// A server-supplied id as one path segment, or nothing when it cannot be one.
std::optional<QString> pathSegment(const QString &id);

// The name a downloaded cloud file is stored under.
QString cloudFileName(const QString &name);

struct Exchange {
    QString token;
    std::optional<QString> device;
};

QCoro::Task<ToolList> tools(std::optional<QString> token = std::nullopt);
QCoro::Task<Me> me(std::optional<QString> token);
QCoro::Task<Exchange> exchange(QString code, QString verifier);
QCoro::Task<QList<OtherMac>> devices(std::optional<QString> token);
QCoro::Task<> removeDevice(QString id, std::optional<QString> token);
QCoro::Task<CloudPage> files(std::optional<QString> folder, std::optional<QString> space, std::optional<QString> query,
                             std::optional<QString> token);
QCoro::Task<> upload(QUrl file, std::optional<QString> folder, std::optional<QString> space,
                     std::optional<QString> token);
QCoro::Task<QUrl> download(CloudFile file, std::optional<QString> token);
QCoro::Task<> trash(QString id, std::optional<QString> token);

// The body of the token exchange, as sent.
QByteArray exchangeBody(const QString &code, const QString &verifier);

}
