#pragma once

#include "apierror.h"
#include "records.h"
#include "replyowner.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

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

// Registers the network access that service calls made on the calling thread use.
// main() registers the application's one shared instance for the main thread; a test or
// a worker thread registers its own. The manager must live on the calling thread and
// outlive every call made with it; nullptr unregisters. Nothing is made on the fly.
void setNetwork(QNetworkAccessManager *manager);

// The manager registered for the calling thread. A call on a thread that registered
// none (or whose manager is gone) is a programming error and stops the process with a
// message saying so.
QNetworkAccessManager &network();

// A request for `path` (an absolute path with an optional query, or a whole URL that
// the service named) with the service's headers and a 60-second timeout. The token is
// attached only when the URL has the base URL's origin (see `sameOrigin`), and the
// request never follows a redirect to another origin, with a token or without one.
ServiceRequest request(const QString &path, const QByteArray &method, const std::optional<QString> &token);
// `abort`, when given, cuts the transfer at once (`offline`).
QCoro::Task<QByteArray> send(ServiceRequest request, QPointer<TransferAbort> abort = {});

// What a finished reply amounts to, for every transfer of the service client (JSON
// calls, uploads, downloads):
// - the HTTP status, when the whole answer arrived: no error at all, or only the error
//   that the network stack derives from a 4xx/5xx status, or a redirect to another
//   origin that was refused (its 3xx status is then the answer);
// - otherwise `APIError::offline` is thrown: a connection that failed or was cut (also
//   after the status line and headers arrived, so a body shorter than announced never
//   passes), a time-out, a cancel, an answer that is not HTTP.
// The body is left in the reply; read it only after this returned. Pass the status to
// `check` (or judge it yourself, as a result download does); a download that did not
// arrive whole must be removed by its caller when this throws.
int finishedStatus(const QNetworkReply &reply);

// `status` is the HTTP status code, or nothing when the answer was not HTTP.
void check(const QByteArray &body, std::optional<int> status);

// A server-supplied id as one path segment, or nothing when it cannot be one.
std::optional<QString> pathSegment(const QString &id);

// The name a downloaded cloud file is stored under (`FileNames::clean`, "Download" when
// nothing is left), cut to the folder's file-name limit.
QString cloudFileName(const QString &name, qint64 maxBytes = 255);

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
// `abort`, when given, cuts the transfer at once (`offline`); a download cut short
// leaves nothing behind.
QCoro::Task<> upload(QUrl file, std::optional<QString> folder, std::optional<QString> space,
                     std::optional<QString> token, QPointer<TransferAbort> abort = {});
QCoro::Task<QUrl> download(CloudFile file, std::optional<QString> token, QPointer<TransferAbort> abort = {});
QCoro::Task<> trash(QString id, std::optional<QString> token, QPointer<TransferAbort> abort = {});

// The body of the token exchange, as sent.
QByteArray exchangeBody(const QString &code, const QString &verifier);

}
