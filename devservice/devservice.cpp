/*
 * Runs a local HTTP service with accounts, cloud files, preferences, error reports and jobs.
 * start() has to succeed first: it prepares the data folder, the catalogue, the job store and the
 * upload folder, then listens. For a request, planBody() decides from the head how large the body
 * may be and where it goes, and respond() records the request if asked and hands it to answer(),
 * which picks the handler. Accounts, preferences and error reports live in memory, while the cloud
 * store is loaded from disk again for each request that needs it.
 */
#include "devservice.h"

#include "cloudstore.h"
#include "httpconnection.h"
#include "jobs.h"
#include "pages.h"
#include "privatefiles.h"
#include "signin.h"
#include "updates.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <limits>

// Messages below warning level stay silent until the category is enabled through Qt's logging
// rules.
Q_LOGGING_CATEGORY(lcDevService, "lumaro.devservice", QtWarningMsg)

namespace {

// Bodies of the JSON endpoints are small; anything larger is a client fault.
constexpr qint64 maxJsonBody = 1024 * 1024;
// Applies to an account without a usable "maxMb" and to requests that name no known account. It
// counts MiB, as the accounts' own limit does.
constexpr qint64 defaultMaxMb = 100;
constexpr qint64 mebibyte = 1024 * 1024;
// A job's multipart body carries its options and a head per file besides the files.
constexpr qint64 multipartAllowance = mebibyte;
// Stored option values are small; the caps keep one account from growing without end.
constexpr qsizetype maxPrefKey = 200;
constexpr qsizetype maxPrefsPerAccount = 1000;

const QString cloudUploadPath = QStringLiteral("/api/files");
const QString jobsPath = QStringLiteral("/api/app/jobs");

// The routes whose bodies are files, streamed to disk as they arrive.
bool isStreamingRoute(const QByteArray &method, const QString &path)
{
    return method == "POST" && (path == cloudUploadPath || path == jobsPath);
}

// Decoded path segments, split before decoding so that an encoded "/" stays inside
// its segment (and is then refused as part of an id).
QStringList segmentsOf(const QString &encodedPath)
{
    // Counting starts at 1 because a path begins with "/", which makes the first part empty:
    // "/api/files/a%2Fb" gives "api", "files" and "a/b". A trailing slash adds an empty last
    // segment.
    QStringList segments;
    const QStringList parts = encodedPath.split(QLatin1Char('/'));
    for (qsizetype i = 1; i < parts.size(); ++i)
        segments.append(QUrl::fromPercentEncoding(parts.at(i).toUtf8()));
    return segments;
}

// Names are only ever stored in the index, but the client saves downloads under them,
// so anything that could climb out of or split a folder is refused outright.
bool isAcceptableName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// A streamed body lies in bodyFile and any other in body; a non-empty bodyFile decides which of
// the two is measured.
qint64 bodySizeOf(const DevService::Request &request)
{
    return request.bodyFile.isEmpty() ? request.body.size() : QFileInfo(request.bodyFile).size();
}

qint64 maxMbOf(const QJsonObject &me)
{
    // A missing member turns into an empty object or an undefined value along the chain, so a
    // missing "limits", a missing "maxMb" and a text all end as -1. That, like zero or a negative
    // limit, gives the default.
    const QJsonValue value = me.value(QStringLiteral("limits")).toObject().value(QStringLiteral("maxMb"));
    const qint64 maxMb = value.toInteger(-1);
    return maxMb > 0 ? maxMb : defaultMaxMb;
}

// An empty body fails to parse, and an array is valid JSON but no object; both give nothing, so
// callers need a single test.
std::optional<QJsonObject> jsonObjectOf(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Keeps the declared type only if it has the form "a/b": "Text/Plain; charset=utf-8" becomes
// "text/plain", while "text/" and "a/b/c" fall through to a lookup by the name's extension.
// split() gives at least one part even for a missing header, so constFirst() has something to
// return. MatchExtension goes by the name alone, as the bytes are not stored under it.
QString mimeTypeOf(const QByteArray &contentType, const QString &name)
{
    const QByteArray type = contentType.split(';').constFirst().trimmed().toLower();
    const qsizetype slash = type.indexOf('/');
    if (slash > 0 && slash < type.size() - 1 && type.indexOf('/', slash + 1) < 0)
        return QString::fromLatin1(type);
    return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

// This is the form clients get. Unlike the index record, it leaves out the folder, the space and
// the trashed flag.
QJsonObject cloudFileJson(const CloudStore::File &file)
{
    return { { QStringLiteral("id"), file.id },
             { QStringLiteral("name"), file.name },
             { QStringLiteral("size"), file.size },
             { QStringLiteral("type"), file.type },
             { QStringLiteral("createdAt"), file.createdAt } };
}

QJsonObject folderJson(const CloudStore::Folder &folder)
{
    return { { QStringLiteral("id"), folder.id }, { QStringLiteral("name"), folder.name } };
}

using Answer = DevService::Answer;

Answer signedOut()
{
    return Answer::error(401, QStringLiteral("signedOut"));
}

Answer notFound(const QString &what)
{
    return Answer::error(404, QStringLiteral("notFound"), what);
}

Answer badRequest(const QString &why)
{
    return Answer::error(400, QStringLiteral("badRequest"), why);
}

Answer methodNotAllowed()
{
    return Answer::error(405, QStringLiteral("methodNotAllowed"));
}

Answer storageFailed()
{
    return Answer::error(500, QStringLiteral("storageFailed"), QStringLiteral("The file store could not be used."));
}

// The division gives 1, so the client is told the limit in MiB, the same unit as for uploads.
Answer jsonTooLarge()
{
    return Answer::error(413, QStringLiteral("tooBig"), {}, maxJsonBody / mebibyte);
}

}

// Fills in what addAccount() asks for, provided the token isn't empty. The account's spaces and
// quotaLimit are not set here and keep their defaults, so a caller that needs others sets them on
// the result.
DevService::Account DevService::Account::sample(const QString &token, const QString &userId, const QUrl &site)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    Account account;
    account.token = token;
    account.me = {
        { QStringLiteral("user"),
          QJsonObject { { QStringLiteral("id"), userId },
                        { QStringLiteral("email"), userId + QStringLiteral("@example.com") },
                        { QStringLiteral("name"), QStringLiteral("Dev User") },
                        { QStringLiteral("plan"), QStringLiteral("pro") },
                        { QStringLiteral("role"), QStringLiteral("user") } } },
        { QStringLiteral("limits"),
          QJsonObject { { QStringLiteral("maxMb"), defaultMaxMb },
                        { QStringLiteral("batch"),
                          QJsonObject { { QStringLiteral("image"), 30 },
                                        { QStringLiteral("pdf"), 10 },
                                        { QStringLiteral("audio"), 3 },
                                        { QStringLiteral("video"), 3 },
                                        { QStringLiteral("other"), 10 } } } } },
        { QStringLiteral("links"),
          QJsonObject { { QStringLiteral("account"), site.resolved(QUrl(QStringLiteral("/account"))).toString() },
                        { QStringLiteral("support"), site.resolved(QUrl(QStringLiteral("/support"))).toString() } } },
        { QStringLiteral("device"),
          QJsonObject { { QStringLiteral("id"), QStringLiteral("mac-1") },
                        { QStringLiteral("name"), QStringLiteral("Dev Mac") } } },
    };
    // The first entry has the same id and name as "device" in me and is the one marked as current;
    // keep the two in step.
    account.devices = {
        QJsonObject { { QStringLiteral("id"), QStringLiteral("mac-1") },
                      { QStringLiteral("name"), QStringLiteral("Dev Mac") },
                      { QStringLiteral("os"), QStringLiteral("macOS 15.1") },
                      { QStringLiteral("lastSeenAt"), now },
                      { QStringLiteral("current"), true } },
        QJsonObject { { QStringLiteral("id"), QStringLiteral("mac-2") },
                      { QStringLiteral("name"), QStringLiteral("Studio Mac") },
                      { QStringLiteral("os"), QStringLiteral("macOS 14.6") },
                      { QStringLiteral("lastSeenAt"), now },
                      { QStringLiteral("current"), false } },
    };
    return account;
}

// Returns the first header of that name, in any letter case. A missing header and an empty one
// look the same here, so use hasHeader() where the difference matters.
QByteArray DevService::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool DevService::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Gives the caller a stream it owns, wherever the body is kept. It is null only when the body file
// can't be opened. A stream over an in-memory body holds its own data, while one over a file
// depends on that file.
std::unique_ptr<QIODevice> DevService::Request::openBody() const
{
    if (!bodyFile.isEmpty()) {
        auto file = std::make_unique<QFile>(bodyFile);
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }
    auto buffer = std::make_unique<QBuffer>();
    // setData() has no effect on an open buffer, so it comes before open().
    buffer->setData(body);
    buffer->open(QIODevice::ReadOnly);
    return buffer;
}

DevService::Answer DevService::Answer::json(int status, const QJsonObject &body)
{
    return { status, { { "Content-Type", "application/json" } }, QJsonDocument(body).toJson(QJsonDocument::Compact) };
}

// Optional members are left out rather than sent empty: error(413, "tooBig", {}, 100) gives an
// object with just "error" and "maxMb".
DevService::Answer DevService::Answer::error(int status, const QString &code, const QString &message,
                                             std::optional<qint64> maxMb)
{
    QJsonObject body { { QStringLiteral("error"), code } };
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    if (maxMb)
        body.insert(QStringLiteral("maxMb"), *maxMb);
    return json(status, body);
}

DevService::Answer DevService::Answer::html(int status, const QByteArray &page)
{
    return { status, { { "Content-Type", "text/html; charset=utf-8" } }, page };
}

DevService::Answer DevService::Answer::empty(int status)
{
    return { status, {}, {} };
}

// The job store, the upload folder and the server are not made here but in start(), so planBody()
// and the jobs route depend on a successful start.
DevService::DevService(const Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_updates(std::make_unique<DevUpdates>())
    , m_signIn(std::make_unique<SignIn>())
{
}

DevService::~DevService()
{
    // Connections remove their body files, so they go while the folder still exists.
    qDeleteAll(findChildren<HttpConnection *>(Qt::FindDirectChildrenOnly));
}

QString DevService::builtInCataloguePath()
{
    return QStringLiteral(":/lumaro/devservice/catalogue.json");
}

// On failure m_error says why. The upload folder and the server stay in local owners until
// listening has worked, so an early return releases them and leaves m_incoming and m_server as
// they were.
bool DevService::start()
{
    m_error.clear();
    if (m_options.dataFolder.isEmpty()) {
        m_error = QStringLiteral("no data folder given");
        return false;
    }
    if (!PrivateFiles::makeFolder(m_options.dataFolder)) {
        m_error = QStringLiteral("cannot create the data folder %1").arg(m_options.dataFolder);
        return false;
    }
    const QString catalogue = m_options.cataloguePath.isEmpty() ? builtInCataloguePath() : m_options.cataloguePath;
    if (!m_catalogue.load(catalogue, &m_error))
        return false;
    // This needs the loaded catalogue, whose tools have lost their notes by now. The language
    // changes only the messages in toolList(), not its "tools", so the choice of "en" has no
    // effect here.
    m_jobs = std::make_unique<JobStore>(
        QDir(m_options.dataFolder).filePath(QStringLiteral("jobs")),
        m_catalogue.toolList(QStringLiteral("en")).value(QStringLiteral("tools")).toArray(), m_options.keepResults);
    // Uploads land next to the store, so that taking one in is a rename; the folder is
    // the owner's only and goes with the server.
    auto incoming
        = std::make_unique<QTemporaryDir>(QDir(m_options.dataFolder).filePath(QStringLiteral(".incoming-XXXXXX")));
    if (!incoming->isValid()) {
        m_error = QStringLiteral("cannot create a folder for uploads in %1").arg(m_options.dataFolder);
        return false;
    }
    auto server = std::make_unique<QTcpServer>(this);
    // Only here is the address chosen, so the stand-in never listens beyond this machine.
    if (!server->listen(QHostAddress::LocalHost, m_options.port)) {
        m_error
            = QStringLiteral("cannot listen on 127.0.0.1 port %1: %2").arg(m_options.port).arg(server->errorString());
        return false;
    }
    m_incoming = std::move(incoming);
    // The server has this object as its parent, so Qt deletes it with the service once the
    // unique_ptr has let go.
    m_server = server.release();
    // The port is asked of the server and not copied from the options, because listening on port 0
    // lets the system pick a free one.
    m_port = m_server->serverPort();
    connect(m_server, &QTcpServer::newConnection, this, &DevService::acceptConnections);
    return true;
}

void DevService::acceptConnections()
{
    // One newConnection signal can stand for several waiting sockets, so they are taken until none
    // is left. No pointer is kept here: the destructor finds the connections among the direct
    // children.
    while (QTcpSocket *socket = m_server->nextPendingConnection())
        new HttpConnection(socket, this, m_options);
}

bool DevService::isListening() const
{
    return m_server && m_server->isListening();
}

QString DevService::errorString() const
{
    return m_error;
}

quint16 DevService::port() const
{
    return m_port;
}

// Uses the address start() listens on, and makes sense only after start() has set m_port.
QUrl DevService::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    return url;
}

// The token is the key, so a known token replaces its account. The user id must be a string
// because the store folder and the preferences are derived from it; two tokens with the same user
// id therefore share both.
bool DevService::addAccount(const Account &account)
{
    const QJsonValue userId = account.me.value(QStringLiteral("user")).toObject().value(QStringLiteral("id"));
    if (account.token.isEmpty() || !userId.isString())
        return false;
    m_accounts.insert(account.token, account);
    return true;
}

// Returns a copy that later changes to the account don't reach; authorised() gives a pointer into
// the map instead.
std::optional<DevService::Account> DevService::account(const QString &token) const
{
    const auto it = m_accounts.constFind(token);
    if (it == m_accounts.cend())
        return std::nullopt;
    return *it;
}

// Only the sign-in goes. The user's files on disk and stored preferences stay, and are found again
// by an account with the same user id.
bool DevService::removeAccount(const QString &token)
{
    return m_accounts.remove(token) > 0;
}

SignIn &DevService::signIn()
{
    return *m_signIn;
}

// Does for calling code what no route here offers: it makes a folder in an account's store. No
// value comes back for an unknown token, a refused name, a space the account isn't in, an
// unsuitable parent, or a store that can't be read or saved.
std::optional<QString> DevService::addFolder(const QString &token, const QString &name, const QString &parent,
                                             const QString &space)
{
    const auto found = account(token);
    if (!found || !isAcceptableName(name) || (!space.isEmpty() && !found->spaces.contains(space)))
        return std::nullopt;
    CloudStore store(storeFolder(*found));
    if (!store.load())
        return std::nullopt;
    if (!parent.isEmpty()) {
        const auto parentFolder = store.folder(parent);
        // A folder has to share its parent's space, because CloudStore::folders() matches space
        // and parent together and would otherwise not list it under that parent.
        if (!parentFolder || parentFolder->space != space)
            return std::nullopt;
    }
    const auto folder = store.addFolder(name, space, parent);
    if (!folder)
        return std::nullopt;
    return folder->id;
}

// Takes effect with the next request, since answer() reads the option each time. Zero or less
// turns its build check off.
void DevService::setMinimumBuild(qint64 build)
{
    m_options.minimumBuild = build;
}

QList<DevService::Request> DevService::requests() const
{
    return m_requests;
}

void DevService::clearRequests()
{
    m_requests.clear();
}

// Appends to a queue that is searched in the order of adding. The method is stored in upper case
// because takeScripted() compares it exactly; an empty one matches any method.
void DevService::scriptAnswer(const QString &path, const Answer &answer, const QByteArray &method)
{
    m_scripted.append({ path, method.toUpper(), answer });
}

void DevService::clearScriptedAnswers()
{
    m_scripted.clear();
}

QList<QJsonObject> DevService::errorReports() const
{
    QList<QJsonObject> reports;
    reports.reserve(m_errorReports.size());
    for (const StoredReport &stored : m_errorReports)
        reports.append(stored.report);
    return reports;
}

// The byte total has to be reset with the list, or errors() would go on dropping reports to make
// up for bytes no longer held.
void DevService::clearErrorReports()
{
    m_errorReports.clear();
    m_errorReportBytes = 0;
}

QString DevService::storeFolder(const Account &account) const
{
    // Hashed, so that no account id, whatever its characters, shapes a path.
    const QString userId = account.me.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    // Keeps 32 of the 64 hex digits, which is 128 bits: short as a folder name, yet long enough
    // that two ids won't meet in practice. Changing the hash or the length would leave existing
    // stores unfound and also change the owner that jobs() derives from this name.
    const QByteArray key = QCryptographicHash::hash(userId.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(m_options.dataFolder).filePath(QStringLiteral("accounts/") + QString::fromLatin1(key));
}

// Works from the head alone. Streaming routes get a file and a cap from the account's limit, other
// routes a fixed cap and no file. The refusal is filled in only when the declared length is over
// the cap; a length equal to the cap is accepted.
DevService::BodyPlan DevService::planBody(const Request &head, qint64 contentLength)
{
    BodyPlan plan;
    std::optional<Answer> tooBig;
    if (isStreamingRoute(head.method, head.path)) {
        // An unknown bearer gets the default cap; its answer is 401 once the body is in.
        const Account *account = authorised(head);
        const qint64 maxMb = account ? maxMbOf(account->me) : defaultMaxMb;
        // The account's size is per file: a job may carry as many such files as a tool
        // takes (each one is held to the size as it is read).
        const qint64 files = head.path == jobsPath ? m_jobs->mostFiles() : 1;
        // Dividing the maximum down tests for overflow without causing it, and a limit too large
        // to express becomes the largest cap. The count of files is a divisor, so it must not be
        // zero. With 100 MiB, an upload may have 104857600 bytes, and a job of up to 10 files may
        // have 1000 MiB plus 1 MiB for its options and heads.
        plan.cap = maxMb > (std::numeric_limits<qint64>::max() - multipartAllowance) / mebibyte / files
            ? std::numeric_limits<qint64>::max()
            : maxMb * mebibyte * files + (head.path == jobsPath ? multipartAllowance : 0);
        // A fresh id as the name keeps uploads that arrive at the same time apart.
        plan.file = QDir(m_incoming->path()).filePath(CloudStore::newId());
        tooBig = Answer::error(413, QStringLiteral("tooBig"), {}, maxMb);
    } else {
        plan.cap = maxJsonBody;
        tooBig = jsonTooLarge();
    }
    // The record made here holds the head without a body, since planning comes before the body is
    // read.
    if (contentLength > plan.cap) {
        plan.refusal = tooBig;
        if (m_options.recordRequests)
            m_requests.append(head);
    }
    return plan;
}

DevService::Answer DevService::respond(const Request &request)
{
    if (m_options.recordRequests) {
        // A streamed body is read into the record only up to recordedBodyBytes; a larger one is
        // recorded with its path and without its bytes. The record is appended after the answer is
        // made, so requests() shows a request only once it has been handled.
        Request recorded = request;
        if (!request.bodyFile.isEmpty() && bodySizeOf(request) <= m_options.recordedBodyBytes) {
            if (const auto body = request.openBody())
                recorded.body = body->readAll();
        }
        // Answering may move the body file away, so the copy is made before.
        const Answer reply = answer(request);
        m_requests.append(recorded);
        return reply;
    }
    return answer(request);
}

std::optional<DevService::Answer> DevService::takeScripted(const Request &request)
{
    for (qsizetype i = 0; i < m_scripted.size(); ++i) {
        const Scripted &scripted = m_scripted.at(i);
        // takeAt() removes the entry, so each scripted answer is given once. To make a path fail
        // twice in a row, script the answer twice.
        if (scripted.path == request.path && (scripted.method.isEmpty() || scripted.method == request.method))
            return m_scripted.takeAt(i).answer;
    }
    return std::nullopt;
}

// The handlers run in a fixed order and the first answer ends the request. Scripted answers come
// first so that they can stand in for any endpoint. Updates come before the build check, so
// whatever they answer stays within reach of a client whose build is too old for the rest.
DevService::Answer DevService::answer(const Request &request)
{
    if (auto scripted = takeScripted(request))
        return *scripted;
    if (auto answer = m_updates->answer(request, m_options.minimumBuild, baseUrl()))
        return *answer;

    // A request without the header passes whatever the minimum is. With a minimum of 50, build 49
    // gets 426 and build 50 goes on.
    if (m_options.minimumBuild > 0 && request.hasHeader("X-App-Build")) {
        // A build that is not a whole number counts as the oldest build.
        const qint64 build = request.header("X-App-Build").trimmed().toLongLong();
        if (build < m_options.minimumBuild)
            return Answer::error(426, QStringLiteral("updateRequired"));
    }

    if (auto signIn = m_signIn->answer(request, *this))
        return *signIn;
    if (auto page = DevPages::answer(request, authorised(request) != nullptr))
        return *page;

    // Starts from the target, cut at the "?", because segmentsOf() has to split the path while it
    // is still encoded.
    const QStringList segments = segmentsOf(request.target.section(QLatin1Char('?'), 0, 0));
    if (segments.size() >= 2 && segments.at(0) == QLatin1String("api")) {
        const QString &area = segments.at(1);
        // A known name with too many segments matches none of these branches and ends in the 404
        // below. The devices, jobs and files handlers get the remaining segments and judge them
        // themselves.
        if (area == QLatin1String("app") && segments.size() >= 3) {
            const QString &name = segments.at(2);
            if (name == QLatin1String("tools") && segments.size() == 3)
                return request.method == "GET" ? tools(request) : methodNotAllowed();
            if (name == QLatin1String("me") && segments.size() == 3)
                return request.method == "GET" ? me(request) : methodNotAllowed();
            if (name == QLatin1String("devices"))
                return devices(request, segments.mid(3));
            if (name == QLatin1String("prefs") && segments.size() == 3)
                return prefs(request);
            if (name == QLatin1String("jobs"))
                return jobs(request, segments.mid(3));
        } else if (area == QLatin1String("files")) {
            return files(request, segments.mid(2));
        } else if (area == QLatin1String("errors") && segments.size() == 2) {
            return request.method == "POST" ? errors(request) : methodNotAllowed();
        }
    }
    return notFound(QStringLiteral("No such endpoint."));
}

// Null means a missing header, another scheme or an unknown token; "Bearer " must match in case
// and with its space. The pointer leads into m_accounts, so it is for use within one request and
// must not be kept while accounts are added or removed.
const DevService::Account *DevService::authorised(const Request &request) const
{
    const QByteArray authorization = request.header("Authorization");
    const QByteArray scheme = "Bearer ";
    if (!authorization.startsWith(scheme))
        return nullptr;
    const auto it = m_accounts.constFind(QString::fromUtf8(authorization.mid(scheme.size())));
    return it == m_accounts.cend() ? nullptr : &*it;
}

// Needs no account. Without "lang" the language is empty, which toolList() answers in English.
DevService::Answer DevService::tools(const Request &request) const
{
    return Answer::json(200, m_catalogue.toolList(request.query.queryItemValue(QStringLiteral("lang"))));
}

DevService::Answer DevService::me(const Request &request) const
{
    const Account *account = authorised(request);
    if (!account)
        return signedOut();
    return Answer::json(200, account->me);
}

// Lists the devices when no segment follows and removes one when an id does. The order of the
// tests decides which status wins: 404 for a longer path, then 401, then 405, then 400 for a badly
// shaped id.
DevService::Answer DevService::devices(const Request &request, const QStringList &segments)
{
    if (segments.size() > 1)
        return notFound(QStringLiteral("No such endpoint."));
    const Account *account = authorised(request);
    if (!account)
        return signedOut();
    if (segments.isEmpty()) {
        if (request.method != "GET")
            return methodNotAllowed();
        return Answer::json(200, { { QStringLiteral("macs"), account->devices } });
    }
    if (request.method != "DELETE")
        return methodNotAllowed();
    const QString &id = segments.constFirst();
    if (!CloudStore::isWellFormedId(id))
        return badRequest(QStringLiteral("That is not a device id."));
    // authorised() gives a const account, so the list to change is reached again through the
    // token. That token was found a moment ago, so operator[] doesn't create an entry.
    QJsonArray &devices = m_accounts[account->token].devices;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (devices.at(i).toObject().value(QStringLiteral("id")).toString() == id) {
            devices.removeAt(i);
            return Answer::empty(204);
        }
    }
    return notFound(QStringLiteral("No such device."));
}

DevService::Answer DevService::files(const Request &request, const QStringList &segments)
{
    if (segments.size() > 1)
        return notFound(QStringLiteral("No such endpoint."));
    const Account *account = authorised(request);
    if (!account)
        return signedOut();
    // A trailing slash counts as one empty segment, so a GET of "/api/files/" is refused by
    // fileById() as a bad id and doesn't list anything.
    if (segments.size() == 1)
        return fileById(request, *account, segments.constFirst());
    if (request.method == "GET")
        return listFiles(request, *account);
    if (request.method == "POST")
        return upload(request, *account);
    return methodNotAllowed();
}

DevService::Answer DevService::listFiles(const Request &request, const Account &account) const
{
    const QString view = request.query.queryItemValue(QStringLiteral("view"), QUrl::FullyDecoded);
    const QString folderId = request.query.queryItemValue(QStringLiteral("folder"), QUrl::FullyDecoded);
    const QString space = request.query.queryItemValue(QStringLiteral("space"), QUrl::FullyDecoded);
    const bool search = view == QLatin1String("search");
    // An empty view means "folder"; any other unknown word is refused rather than treated as the
    // default.
    if (!search && !view.isEmpty() && view != QLatin1String("folder"))
        return badRequest(QStringLiteral("The view is \"folder\" or \"search\"."));
    if (!space.isEmpty() && !account.spaces.contains(space))
        return notFound(QStringLiteral("No such space."));
    if (!folderId.isEmpty() && !CloudStore::isWellFormedId(folderId))
        return badRequest(QStringLiteral("That is not a folder id."));

    CloudStore store(storeFolder(account));
    if (!store.load())
        return storageFailed();
    if (!folderId.isEmpty()) {
        // A folder from another space is treated like a missing one. Without this test the listing
        // below, which matches space and folder together, would come back empty and look like an
        // empty folder.
        const auto folder = store.folder(folderId);
        if (!folder || folder->space != space)
            return notFound(QStringLiteral("No such folder."));
    }

    QJsonArray folders;
    QJsonArray files;
    if (search) {
        const QString query = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        for (const CloudStore::Folder &folder : store.searchFolders(space, folderId, query))
            folders.append(folderJson(folder));
        for (const CloudStore::File &file : store.searchFiles(space, folderId, query))
            files.append(cloudFileJson(file));
    } else {
        for (const CloudStore::Folder &folder : store.folders(space, folderId))
            folders.append(folderJson(folder));
        for (const CloudStore::File &file : store.files(space, folderId))
            files.append(cloudFileJson(file));
    }
    QJsonArray path;
    // An empty folder id has no crumbs, so the top level gets an empty path. For a search this is
    // the path of the folder searched in, not of the results.
    for (const CloudStore::Folder &crumb : store.crumbs(folderId))
        path.append(folderJson(crumb));
    // "used" covers the whole store, so it is the same in each space, and it is the total upload()
    // holds against the limit.
    return Answer::json(
        200,
        { { QStringLiteral("folders"), folders },
          { QStringLiteral("files"), files },
          { QStringLiteral("path"), path },
          { QStringLiteral("quota"),
            QJsonObject { { QStringLiteral("used"), store.used() }, { QStringLiteral("limit"), account.quotaLimit } } },
          { QStringLiteral("team"), !space.isEmpty() } });
}

DevService::Answer DevService::upload(const Request &request, const Account &account)
{
    const qint64 maxMb = maxMbOf(account.me);
    const qint64 size = bodySizeOf(request);
    // planBody() judges the declared length; this judges the bytes that actually arrived, against
    // the same limit per file.
    if (size > maxMb * mebibyte)
        return Answer::error(413, QStringLiteral("tooBig"), {}, maxMb);

    // An empty "name=" counts as present, so it passes here and is refused by the next test with
    // the other message.
    if (!request.query.hasQueryItem(QStringLiteral("name")))
        return Answer::error(422, QStringLiteral("badFiles"), QStringLiteral("The upload has no file name."));
    const QString name = request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded);
    if (!isAcceptableName(name))
        return Answer::error(422, QStringLiteral("badFiles"), QStringLiteral("That file name can't be stored."));
    const QString folderId = request.query.queryItemValue(QStringLiteral("folder"), QUrl::FullyDecoded);
    const QString space = request.query.queryItemValue(QStringLiteral("space"), QUrl::FullyDecoded);
    if (!space.isEmpty() && !account.spaces.contains(space))
        return notFound(QStringLiteral("No such space."));
    if (!folderId.isEmpty() && !CloudStore::isWellFormedId(folderId))
        return badRequest(QStringLiteral("That is not a folder id."));

    CloudStore store(storeFolder(account));
    if (!store.load())
        return storageFailed();
    if (!folderId.isEmpty()) {
        const auto folder = store.folder(folderId);
        if (!folder || folder->space != space)
            return notFound(QStringLiteral("No such folder."));
    }
    // The new file may fill the quota exactly: with a limit of 100 bytes and 90 used, 10 more fit
    // and 11 are refused.
    if (store.used() + size > account.quotaLimit)
        return Answer::error(507, QStringLiteral("quotaExceeded"), QStringLiteral("Your cloud storage is full."));

    const QString type = mimeTypeOf(request.header("Content-Type"), name);
    // An in-memory body is written out as a new blob, while a streamed one is moved into the
    // store. After a successful move nothing is left at request.bodyFile, so nothing later may
    // read the body from there.
    const auto file = request.bodyFile.isEmpty() ? store.addFile(name, type, space, folderId, request.body)
                                                 : store.takeFile(name, type, space, folderId, request.bodyFile);
    if (!file)
        return storageFailed();
    return Answer::json(201, cloudFileJson(*file));
}

// Handles GET as a download and PATCH as a move to the trash. Method, id and body are checked
// before the store is loaded, so a malformed request costs no disk access.
DevService::Answer DevService::fileById(const Request &request, const Account &account, const QString &id)
{
    const bool trash = request.method == "PATCH";
    if (!trash && request.method != "GET")
        return methodNotAllowed();
    if (!CloudStore::isWellFormedId(id))
        return badRequest(QStringLiteral("That is not a file id."));
    if (trash) {
        const auto body = jsonObjectOf(request.body);
        if (!body)
            return badRequest(QStringLiteral("The body is not a JSON object."));
        // Compares with the JSON value true, so a missing member, the text "true" and the number 1
        // are all refused.
        if (body->value(QStringLiteral("trash")) != QJsonValue(true))
            return badRequest(QStringLiteral("Only {\"trash\": true} is understood."));
    }

    CloudStore store(storeFolder(account));
    if (!store.load())
        return storageFailed();
    // Looking the file up first gives an unknown or already trashed id its 404. After that, a
    // false from trash() can only mean that saving failed.
    const auto file = store.file(id);
    if (!file)
        return notFound(QStringLiteral("No such file."));
    if (trash)
        return store.trash(id) ? Answer::empty(204) : storageFailed();
    // The body stays empty and download.file names the blob, so the bytes are not loaded here. The
    // content type is the one mimeTypeOf() settled at upload.
    Answer download { 200, { { "Content-Type", file->type.toUtf8() } }, {} };
    download.file = store.blobFile(id);
    return download;
}

DevService::Answer DevService::prefs(const Request &request)
{
    const Account *account = authorised(request);
    if (!account)
        return signedOut();
    const QString user = account->me.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toString();
    // Keyed by user id and not by token, so all sign-ins of one user share their preferences. This
    // is a reference to the stored object, and the insert at the end changes it in place; a copy
    // would lose the new value.
    QJsonObject &stored = m_prefs[user];
    if (request.method == "GET")
        return Answer::json(200, QJsonObject { { QStringLiteral("prefs"), stored } });
    if (request.method != "PUT")
        return methodNotAllowed();

    const auto body = jsonObjectOf(request.body);
    if (!body)
        return badRequest(QStringLiteral("The body is not a JSON object."));
    const QJsonValue key = body->value(QStringLiteral("key"));
    const QJsonValue value = body->value(QStringLiteral("value"));
    if (!key.isString() || key.toString().isEmpty() || key.toString().size() > maxPrefKey)
        return badRequest(QStringLiteral("\"key\" must be a short text."));
    if (!value.isObject())
        return badRequest(QStringLiteral("\"value\" must be an object."));
    // The cap holds back new keys only: with 1000 values stored, an existing key can still be
    // given a new value.
    if (!stored.contains(key.toString()) && stored.size() >= maxPrefsPerAccount)
        return badRequest(QStringLiteral("Too many stored values."));
    // Replaces the whole object stored under the key; members of the old value are not merged in.
    stored.insert(key.toString(), value);
    return Answer::empty(204);
}

// Accepts reports without an account, and any JSON object will do, as no member is looked at.
DevService::Answer DevService::errors(const Request &request)
{
    const auto report = jsonObjectOf(request.body);
    if (!report)
        return badRequest(QStringLiteral("The body is not a JSON object."));
    // Clients post reports unasked and without end, so only the newest are kept.
    const qint64 bytes = QJsonDocument(*report).toJson(QJsonDocument::Compact).size();
    // The size is kept beside the report so that dropping it subtracts exactly what was added,
    // which keeps m_errorReportBytes equal to the sum over the list.
    m_errorReports.append({ *report, bytes });
    m_errorReportBytes += bytes;
    // Drops the oldest until both limits hold: with room for 3 reports, the fourth pushes out the
    // first. A single report above the byte limit drops everything, itself included, and the
    // emptiness test then ends the loop.
    while (
        !m_errorReports.isEmpty()
        && (m_errorReports.size() > m_options.maxErrorReports || m_errorReportBytes > m_options.maxErrorReportBytes)) {
        m_errorReportBytes -= m_errorReports.constFirst().bytes;
        m_errorReports.removeFirst();
    }
    return Answer::empty(204);
}

DevService::Answer DevService::jobs(const Request &request, const QStringList &segments)
{
    // Jobs may run without an account; a bearer that names none is refused.
    const Account *account = authorised(request);
    if (!account && request.hasHeader("Authorization"))
        return signedOut();
    // The owner is the hashed folder name behind "user:", so it is the same for each token of one
    // user and holds no raw id. A job without an account has an empty owner, which no account can
    // have.
    const QString owner = account ? QStringLiteral("user:") + QFileInfo(storeFolder(*account)).fileName() : QString();
    const qint64 maxMb = account ? maxMbOf(account->me) : defaultMaxMb;
    return m_jobs->handle(request, segments, owner, maxMb);
}
