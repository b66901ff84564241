#pragma once

#include "catalogue.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DevUpdates;
class HttpConnection;
class QIODevice;
class QTcpServer;
class QTemporaryDir;
class JobStore;
class SignIn;

// A local stand-in for the service's server: the same HTTP API, served on 127.0.0.1
// from an in-memory account table and a cloud file store in a data folder. Tests run
// it in-process on a free port and use its seam (recorded requests, scripted answers,
// accounts) to set the scene and to check what the client sent.
//
// It speaks HTTP/1.1 itself (see HttpConnection) rather than through QHttpServer, which
// holds every body in memory: uploads stream to disk under their size cap and
// downloads stream from the file, so a large transfer costs no more memory than a
// small one.
class DevService : public QObject {
    Q_OBJECT

public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    struct Options {
        QString dataFolder; // the cloud store; created when missing
        QString cataloguePath; // empty: the catalogue built into the library
        quint16 port = 0; // 0: any free port, see port()
        qint64 minimumBuild = 0; // requests whose "X-App-Build" is lower get 426
        bool recordRequests = true; // a long-running server turns this off to bound its memory
        // Recorded uploads keep their bytes up to this size (enough for what tests send
        // and check, never a real upload); larger ones are recorded by file name only.
        qint64 recordedBodyBytes = 8 * 1024 * 1024;
        qint64 maxHeaderBytes = 64 * 1024; // request line and headers together; more gets 431
        int idleTimeoutMs = 30000; // a request head must arrive, and a body or answer progress, within this
        int maxErrorReports = 1000; // the stored reports are bounded by count and by
        qint64 maxErrorReportBytes = 4 * 1024 * 1024; // their compact JSON size; the oldest go first
        // How long a job's results (and its view) stay after the job ended; its inputs go
        // as soon as it ends.
        std::chrono::seconds keepResults { 3600 };
    };

    struct Account {
        QString token; // the bearer that identifies the account
        QJsonObject me; // served as it stands; "user.id" names the cloud store, "limits.maxMb" caps uploads
        QJsonArray devices; // the Macs signed in to the account
        qint64 quotaLimit = qint64(1) << 30; // bytes
        QStringList spaces; // shared spaces besides the personal one, listed with "team" true

        // A plausible account whose links point at the given site.
        static Account sample(const QString &token, const QString &userId, const QUrl &site);
    };

    // One request as received.
    struct Request {
        QByteArray method;
        QString target; // path and query, percent-encoded as sent
        QString path; // decoded
        QUrlQuery query;
        HeaderList headers;
        QByteArray body; // empty when the body went to bodyFile
        // The body of an upload route, streamed to a private file of the server that is
        // removed once the answer is sent. In recorded requests it is only a name, and
        // body holds the bytes when they are few (see requests()).
        QString bodyFile;

        // The body from wherever it is; null when its file cannot be opened.
        std::unique_ptr<QIODevice> openBody() const;

        // The first header of that name, in any letter case; empty when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    // An answer to send back, scripted by a test or made by the normal handling.
    struct Answer {
        int status = 200;
        HeaderList headers;
        QByteArray body;
        // When set, the body is this file's content instead, sent in chunks as the client
        // takes them; Content-Length is the file's size.
        QString file;
        // When set, the answer comes later: it is called with the function that sends it.
        std::function<void(std::function<void(Answer)>)> later;

        static Answer json(int status, const QJsonObject &body);
        // The service's error body: {"error": code} plus "message" and "maxMb" when given.
        static Answer error(int status, const QString &code, const QString &message = {},
                            std::optional<qint64> maxMb = std::nullopt);
        static Answer html(int status, const QByteArray &page);
        static Answer empty(int status);
    };

    explicit DevService(const Options &options, QObject *parent = nullptr);
    ~DevService() override;

    // Loads the catalogue, prepares the data folder and listens on 127.0.0.1. On
    // failure returns false and errorString() says why.
    bool start();
    QString errorString() const;
    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:port

    static QString builtInCataloguePath();

    // Accounts. Adding an account whose token is already known replaces it. Refused
    // (false) without a token or without a text "user.id" in its record.
    bool addAccount(const Account &account);
    std::optional<Account> account(const QString &token) const;
    // Revokes a token; false when no account has it.
    bool removeAccount(const QString &token);

    // The browser sign-in and its codes (seam: its clock).
    SignIn &signIn();
    // A folder in the account's store (there is no endpoint that makes one); returns
    // its id, or nothing when the parent or space is unknown or the name is not allowed.
    std::optional<QString> addFolder(const QString &token, const QString &name, const QString &parent = {},
                                     const QString &space = {});

    void setMinimumBuild(qint64 build);

    // The server jobs (seam: their clock and the sweep of expired results). Valid
    // after a successful start().
    JobStore &jobStore() { return *m_jobs; }

    // The releases behind the version check and the update feed (see updates.h).
    DevUpdates &updates() { return *m_updates; }

    // Seam: what the server received, oldest first. For the upload routes the body
    // bytes are kept only up to 64 KiB, so that recording stays small; a request
    // refused for its size before its body was read is recorded without a body.
    QList<Request> requests() const;
    void clearRequests();

    // Seam: the next answers for a path (decoded, without query), optionally only for
    // one method; consumed in the order given, before any normal handling.
    void scriptAnswer(const QString &path, const Answer &answer, const QByteArray &method = {});
    void clearScriptedAnswers();

    // Seam: the error reports posted so far (the newest ones within the bounds of the
    // options), oldest first.
    QList<QJsonObject> errorReports() const;
    void clearErrorReports();

private:
    struct Scripted {
        QString path;
        QByteArray method;
        Answer answer;
    };

    struct StoredReport {
        QJsonObject report;
        qint64 bytes = 0;
    };

    friend class HttpConnection;
    struct BodyPlan {
        qint64 cap = 0; // the most bytes the body may have
        QString file; // where to stream the body; empty: keep it in memory
        std::optional<Answer> refusal; // sent instead of reading the body, then the connection closes
    };
    // Called by a connection once a request's head is read: where its body goes and
    // how large it may be, or the answer that refuses it unread.
    BodyPlan planBody(const Request &head, qint64 contentLength);
    // Called by a connection once a whole request is read.
    Answer respond(const Request &request);
    void acceptConnections();

    std::optional<Answer> takeScripted(const Request &request);
    Answer answer(const Request &request);
    Answer tools(const Request &request) const;
    Answer me(const Request &request) const;
    Answer devices(const Request &request, const QStringList &segments);
    Answer files(const Request &request, const QStringList &segments);
    Answer listFiles(const Request &request, const Account &account) const;
    Answer upload(const Request &request, const Account &account);
    Answer fileById(const Request &request, const Account &account, const QString &id);
    Answer errors(const Request &request);
    Answer prefs(const Request &request);
    Answer jobs(const Request &request, const QStringList &segments);
    const Account *authorised(const Request &request) const;
    QString storeFolder(const Account &account) const;

    Options m_options;
    Catalogue m_catalogue;
    QString m_error;
    quint16 m_port = 0;
    QTcpServer *m_server = nullptr;
    std::unique_ptr<QTemporaryDir> m_incoming; // bodies being received, owner-only
    QHash<QString, Account> m_accounts;
    QList<Request> m_requests;
    QList<Scripted> m_scripted;
    QList<StoredReport> m_errorReports;
    std::unique_ptr<DevUpdates> m_updates;
    qint64 m_errorReportBytes = 0;
    QHash<QString, QJsonObject> m_prefs; // stored option values by user id
    std::unique_ptr<JobStore> m_jobs;
    std::unique_ptr<SignIn> m_signIn;
};
