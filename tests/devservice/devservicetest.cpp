/*
 * Starts a DevService, sends it HTTP requests and compares the status, headers and body that come
 * back, or the state the service object reports. init() gives each test a new folder, catalogue
 * and running service with two accounts, known by tokenA and tokenB; cleanup() takes them down
 * again. Requests to that shared service are built with url() and bearer(), while tests of other
 * start options build a service of their own. Scripted answers, recorded requests and stored error
 * reports are set or read on the object directly, around the requests.
 */
#include "devservice.h"
#include "servicetesting.h"
#include "testenv.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace ServiceTesting;

// Lets addColumn() and QFETCH carry an Answer through a test table as a QVariant. The macro has to
// stand outside any namespace and ahead of that use.
Q_DECLARE_METATYPE(DevService::Answer)

namespace {

const QString tokenA = QStringLiteral("token-a");
const QString tokenB = QStringLiteral("token-b");

// Collects the keys that start with an underscore: an object with "_why" and "slug" gives a list
// of just "_why". Only the object's own keys are looked at, not those of nested objects, so
// callers pass in each tool or error table they want checked. An empty list means no notes.
QStringList notesIn(const QJsonObject &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().startsWith(QLatin1Char('_')))
            keys.append(it.key());
    }
    return keys;
}

}

// The catalogue, account, devices, error-report and update-gate endpoints of the
// stand-in service, and its seam.
class DevServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void catalogueIsServedWithoutNotes();
    void catalogueLanguageSelectsMessages_data();
    void catalogueLanguageSelectsMessages();
    void builtInCatalogue();
    void startRefuses_data();
    void startRefuses();

    void meNeedsKnownToken_data();
    void meNeedsKnownToken();
    void devicesListAndSignOut();
    void devicesOfAnotherAccountAreOutOfReach();
    void errorReportsAreStored();
    void errorReportsAreBounded_data();
    void errorReportsAreBounded();

    void updateRequiredBelowMinimumBuild_data();
    void updateRequiredBelowMinimumBuild();

    void requestsAreRecorded();
    void scriptedAnswerIsSentAsGiven_data();
    void scriptedAnswerIsSentAsGiven();
    void scriptedAnswersAreServedInOrder();
    void scriptedAnswerForOneMethod();

private:
    QUrl url(const QString &pathAndQuery) const;
    Headers bearer(const QString &token) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DevService> m_service;
    QNetworkAccessManager m_network;
};

// The service has to be started before the accounts are added, because sample() is given its base
// URL. The second account's devices are replaced by a lone mac-9, an id the first one lacks, which
// devicesOfAnotherAccountAreOutOfReach() relies on. A failed check returns at once and leaves the
// rest undone.
void DevServiceTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DevService::Options options;
    options.dataFolder = m_dir->filePath(QStringLiteral("data"));
    options.cataloguePath = writePlaceholderCatalogue(m_dir->path());
    m_service = std::make_unique<DevService>(options);
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    QVERIFY(m_service->addAccount(DevService::Account::sample(tokenA, QStringLiteral("user-a"), m_service->baseUrl())));
    DevService::Account other = DevService::Account::sample(tokenB, QStringLiteral("user-b"), m_service->baseUrl());
    other.devices = { QJsonObject { { QStringLiteral("id"), QStringLiteral("mac-9") } } };
    QVERIFY(m_service->addAccount(other));
}

void DevServiceTest::cleanup()
{
    // The service goes first, since its data folder lies inside m_dir, whose destruction deletes
    // the folder from disk.
    m_service.reset();
    m_dir.reset();
}

// A leading slash in the argument replaces the base URL's whole path, and the query is kept. It
// dereferences m_service, so it can't be called from a _data() slot: Qt Test runs those before
// init(), when no service exists.
QUrl DevServiceTest::url(const QString &pathAndQuery) const
{
    return m_service->baseUrl().resolved(QUrl(pathAndQuery));
}

Headers DevServiceTest::bearer(const QString &token) const
{
    return { { "Authorization", "Bearer " + token.toUtf8() } };
}

void DevServiceTest::catalogueIsServedWithoutNotes()
{
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/tools?lang=en")));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.header("Content-Type"), QByteArray("application/json"));
    const QJsonObject list = reply.json();
    const QJsonArray tools = list.value(QStringLiteral("tools")).toArray();
    QCOMPARE(tools.size(), 2);
    // The file's own count is stale on purpose: the answer counts what it serves.
    QCOMPARE(list.value(QStringLiteral("count")).toInteger(), 2);
    QCOMPARE(tools.at(0).toObject().value(QStringLiteral("slug")).toString(), QStringLiteral("compress-pdf"));
    QCOMPARE(tools.at(1).toObject().value(QStringLiteral("slug")).toString(), QStringLiteral("resize-image"));
    for (const QJsonValue &tool : tools)
        QCOMPARE(notesIn(tool.toObject()), QStringList());
    // Everything else of a tool passes unchanged.
    const QJsonObject option = tools.at(0).toObject().value(QStringLiteral("options")).toArray().at(0).toObject();
    QCOMPARE(option.value(QStringLiteral("default")).toString(), QStringLiteral("low"));
    // Counts what is left of the first tool once its notes are gone, so a field lost or added on
    // the way shows up. The number depends on what writePlaceholderCatalogue() writes and has to
    // follow a change there.
    QCOMPARE(tools.at(0).toObject().size(), 13);
}

void DevServiceTest::catalogueLanguageSelectsMessages_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("tooBig");
    QTest::newRow("french") << QStringLiteral("?lang=fr") << QStringLiteral("Ce fichier est trop gros.");
    QTest::newRow("english") << QStringLiteral("?lang=en") << QStringLiteral("That file is too big.");
    // An absent and an unsupported language both fall back to English, so "de" isn't an error.
    QTest::newRow("no language") << QString() << QStringLiteral("That file is too big.");
    QTest::newRow("other language") << QStringLiteral("?lang=de") << QStringLiteral("That file is too big.");
}

void DevServiceTest::catalogueLanguageSelectsMessages()
{
    QFETCH(QString, query);
    QFETCH(QString, tooBig);
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/tools") + query));
    QCOMPARE(reply.status, 200);
    const QJsonObject errors = reply.json().value(QStringLiteral("errors")).toObject();
    // Compares the whole object, so a stray note or an extra message would fail as surely as a
    // wrong text.
    QCOMPARE(errors, QJsonObject({ { QStringLiteral("tooBig"), tooBig } }));
}

// Leaves cataloguePath unset, so the service loads the catalogue built into it. The test holds
// that catalogue to rules instead of fixed values: some tools, a matching count, a text slug in
// each and no notes. The service runs beside m_service, hence its own data folder and URLs
// resolved against its own base.
void DevServiceTest::builtInCatalogue()
{
    QVERIFY2(QFile::exists(DevService::builtInCataloguePath()), "the stand-in has no catalogue built in");
    DevService::Options options;
    options.dataFolder = m_dir->filePath(QStringLiteral("built-in"));
    DevService service(options);
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    for (const QString &lang : { QStringLiteral("en"), QStringLiteral("fr") }) {
        const Reply reply
            = send(m_network, "GET", service.baseUrl().resolved(QUrl(QStringLiteral("/api/app/tools?lang=") + lang)));
        QCOMPARE(reply.status, 200);
        const QJsonObject list = reply.json();
        const QJsonArray tools = list.value(QStringLiteral("tools")).toArray();
        QVERIFY(!tools.isEmpty());
        QCOMPARE(list.value(QStringLiteral("count")).toInteger(), tools.size());
        for (const QJsonValue &tool : tools) {
            QVERIFY(tool.toObject().value(QStringLiteral("slug")).isString());
            QCOMPARE(notesIn(tool.toObject()), QStringList());
        }
        QCOMPARE(notesIn(list.value(QStringLiteral("errors")).toObject()), QStringList());
    }
}

void DevServiceTest::startRefuses_data()
{
    QTest::addColumn<QByteArray>("catalogue"); // empty: no file at all
    QTest::addColumn<bool>("withDataFolder");
    QTest::newRow("missing catalogue") << QByteArray() << true;
    QTest::newRow("catalogue not JSON") << QByteArray("{\"tools\": [") << true;
    QTest::newRow("catalogue without tools") << QByteArray("{\"errors\": {}}") << true;
    QTest::newRow("tool not an object") << QByteArray("{\"tools\": [1]}") << true;
    QTest::newRow("errors not an object") << QByteArray("{\"tools\": [], \"errors\": []}") << true;
    // The catalogue is the good placeholder, so the missing folder is what has to stop the start.
    QTest::newRow("no data folder") << placeholderCatalogue() << false;
}

// Each row expects start() to return false with an error text, no port and no listener. An empty
// catalogue column skips the writing, so cataloguePath then names a file that isn't there, because
// init() has made a new m_dir for the row.
void DevServiceTest::startRefuses()
{
    QFETCH(QByteArray, catalogue);
    QFETCH(bool, withDataFolder);
    DevService::Options options;
    if (withDataFolder)
        options.dataFolder = m_dir->filePath(QStringLiteral("refused"));
    options.cataloguePath = m_dir->filePath(QStringLiteral("refused.json"));
    if (!catalogue.isEmpty()) {
        QFile file(options.cataloguePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(catalogue);
    }
    DevService service(options);
    QVERIFY(!service.start());
    QVERIFY(!service.errorString().isEmpty());
    QCOMPARE(service.port(), quint16(0));
    QVERIFY(!service.isListening());
}

void DevServiceTest::meNeedsKnownToken_data()
{
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");
    // bearer() uses no member, so it can be called here, before init() has made a service.
    QTest::newRow("known token") << bearer(tokenA) << 200;
    QTest::newRow("no authorization") << Headers() << 401;
    QTest::newRow("unknown token") << bearer(QStringLiteral("token-c")) << 401;
    QTest::newRow("empty token") << Headers { { "Authorization", "Bearer " } } << 401;
    QTest::newRow("other scheme") << Headers { { "Authorization", "Basic " + tokenA.toUtf8() } } << 401;
}

void DevServiceTest::meNeedsKnownToken()
{
    QFETCH(Headers, headers);
    QFETCH(int, status);
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/me")), headers);
    QCOMPARE(reply.status, status);
    // The account's own record is expected back unchanged. The refusals share one body whatever
    // their cause, so a client can't tell a missing token from an unknown one.
    if (status == 200)
        QCOMPARE(reply.json(), m_service->account(tokenA)->me);
    else
        QCOMPARE(reply.json(), QJsonObject({ { QStringLiteral("error"), QStringLiteral("signedOut") } }));
}

// Walks one device from listed to gone. The list shrinks from two entries to mac-1 alone, a repeat
// of the same DELETE answers 404 instead of 204, and a request with no token gets 401. The steps
// build on each other and can't be reordered.
void DevServiceTest::devicesListAndSignOut()
{
    Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/devices")), bearer(tokenA));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value(QStringLiteral("macs")).toArray(), m_service->account(tokenA)->devices);
    QCOMPARE(reply.json().value(QStringLiteral("macs")).toArray().size(), 2);

    reply = send(m_network, "DELETE", url(QStringLiteral("/api/app/devices/mac-2")), bearer(tokenA));
    QCOMPARE(reply.status, 204);
    QVERIFY(reply.body.isEmpty());
    reply = send(m_network, "GET", url(QStringLiteral("/api/app/devices")), bearer(tokenA));
    const QJsonArray macs = reply.json().value(QStringLiteral("macs")).toArray();
    QCOMPARE(macs.size(), 1);
    QCOMPARE(macs.at(0).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("mac-1"));

    reply = send(m_network, "DELETE", url(QStringLiteral("/api/app/devices/mac-2")), bearer(tokenA));
    QCOMPARE(reply.status, 404);
    reply = send(m_network, "GET", url(QStringLiteral("/api/app/devices")));
    QCOMPARE(reply.status, 401);
}

void DevServiceTest::devicesOfAnotherAccountAreOutOfReach()
{
    // The id exists, but under tokenB. The answer is 404, just as for an id that's gone, and the
    // second account must still hold its one device, which rules out a deletion behind the
    // refusal.
    const Reply reply = send(m_network, "DELETE", url(QStringLiteral("/api/app/devices/mac-9")), bearer(tokenA));
    QCOMPARE(reply.status, 404);
    QCOMPARE(m_service->account(tokenB)->devices.size(), 1);
}

void DevServiceTest::errorReportsAreStored()
{
    const QJsonObject report { { QStringLiteral("source"), QStringLiteral("app") },
                               { QStringLiteral("message"), QStringLiteral("It broke") },
                               { QStringLiteral("meta"),
                                 QJsonObject { { QStringLiteral("step"), QStringLiteral("run") } } } };
    // Reports carry no token.
    const Reply reply = send(m_network, "POST", url(QStringLiteral("/api/errors")),
                             { { "Content-Type", "application/json" } }, QJsonDocument(report).toJson());
    QCOMPARE(reply.status, 204);
    // Compares parsed objects, so the indentation of the JSON sent above plays no part.
    QCOMPARE(m_service->errorReports(), QList<QJsonObject> { report });

    const Reply broken = send(m_network, "POST", url(QStringLiteral("/api/errors")),
                              { { "Content-Type", "application/json" } }, "{\"source\":");
    QCOMPARE(broken.status, 400);
    // Still 1: the body that broke off was refused and must not leave a partial or empty entry.
    QCOMPARE(m_service->errorReports().size(), 1);
    m_service->clearErrorReports();
    QVERIFY(m_service->errorReports().isEmpty());
}

void DevServiceTest::errorReportsAreBounded_data()
{
    QTest::addColumn<int>("maxReports");
    QTest::addColumn<double>("maxReportsOfBytes"); // the byte bound, in reports' worth
    QTest::addColumn<QStringList>("kept");
    // Five reports are sent, r1 to r5, and the oldest are dropped first, so a bound of three
    // leaves the last three.
    QTest::newRow("by count") << 3 << 100.0 << QStringList { "r3", "r4", "r5" };
    // Two reports take 2 of the 2.5 reports' worth of bytes and a third would need 3, so two stay.
    QTest::newRow("by bytes") << 100 << 2.5 << QStringList { "r4", "r5" };
    // Both bounds are inclusive: a total equal to the limit drops nothing more.
    QTest::newRow("exactly at both bounds") << 2 << 2.0 << QStringList { "r4", "r5" };
    // A single report is already larger than the limit, so even the newest isn't kept.
    QTest::newRow("one report over the bytes") << 100 << 0.5 << QStringList();
}

void DevServiceTest::errorReportsAreBounded()
{
    QFETCH(int, maxReports);
    QFETCH(double, maxReportsOfBytes);
    QFETCH(QStringList, kept);
    const auto report = [](int i) {
        return QJsonObject { { QStringLiteral("message"), QStringLiteral("r%1").arg(i) },
                             { QStringLiteral("meta"),
                               QJsonObject { { QStringLiteral("pad"), QString(200, u'x') } } } };
    };
    // The compact size is the unit of the byte bound: 234 bytes here, so 2.5 gives a limit of 585,
    // above two reports (468) and below three (702). The reports are posted indented, which is
    // longer, and the "exactly at both bounds" row passes only if the service counts the compact
    // form. All five have the same size because their numbers have one digit; a loop past 9 would
    // upset the sums.
    const qint64 reportBytes = QJsonDocument(report(1)).toJson(QJsonDocument::Compact).size();

    DevService::Options options;
    options.dataFolder = m_dir->filePath(QStringLiteral("bounded"));
    options.cataloguePath = writePlaceholderCatalogue(m_dir->path());
    options.maxErrorReports = maxReports;
    options.maxErrorReportBytes = qint64(maxReportsOfBytes * double(reportBytes));
    DevService service(options);
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    for (int i = 1; i <= 5; ++i) {
        const Reply reply = send(m_network, "POST", service.baseUrl().resolved(QUrl(QStringLiteral("/api/errors"))),
                                 { { "Content-Type", "application/json" } }, QJsonDocument(report(i)).toJson());
        // A report is answered with 204 even when the bounds mean that it won't be kept.
        QCOMPARE(reply.status, 204);
    }
    QStringList messages;
    for (const QJsonObject &stored : service.errorReports())
        messages.append(stored.value(QStringLiteral("message")).toString());
    QCOMPARE(messages, kept);
}

void DevServiceTest::updateRequiredBelowMinimumBuild_data()
{
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");
    // The comparison has to be numeric: as text, "9" would sort after "10" and pass.
    QTest::newRow("older build") << qint64(10) << Headers { { "X-App-Build", "9" } } << 426;
    QTest::newRow("same build") << qint64(10) << Headers { { "X-App-Build", "10" } } << 200;
    QTest::newRow("newer build") << qint64(10) << Headers { { "X-App-Build", "11" } } << 200;
    // A build that can't be read as a whole number counts as too old, while a missing header, in
    // the next row, is let through.
    QTest::newRow("build not a number") << qint64(10) << Headers { { "X-App-Build", "1.2" } } << 426;
    QTest::newRow("no build header") << qint64(10) << Headers() << 200;
    QTest::newRow("no minimum") << qint64(0) << Headers { { "X-App-Build", "0" } } << 200;
}

void DevServiceTest::updateRequiredBelowMinimumBuild()
{
    QFETCH(qint64, minimum);
    QFETCH(Headers, headers);
    QFETCH(int, status);
    // Set while the service is running and applied to the next request, without a restart. The
    // tools endpoint needs no token, so the result doesn't depend on an account.
    m_service->setMinimumBuild(minimum);
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/tools?lang=en")), headers);
    QCOMPARE(reply.status, status);
    if (status == 426)
        QCOMPARE(reply.json(), QJsonObject({ { QStringLiteral("error"), QStringLiteral("updateRequired") } }));
}

void DevServiceTest::requestsAreRecorded()
{
    send(m_network, "GET", url(QStringLiteral("/api/files?view=search&q=a%20b%26c")),
         { { "Authorization", "Bearer token-a" }, { "X-App-Version", "1.2" } });
    send(m_network, "POST", url(QStringLiteral("/api/errors")), { { "Content-Type", "application/json" } }, "{}");

    const QList<DevService::Request> requests = m_service->requests();
    QCOMPARE(requests.size(), 2);
    const DevService::Request &list = requests.at(0);
    QCOMPARE(list.method, QByteArray("GET"));
    // The target keeps the escapes as sent, the path drops the query, and the query is decoded on
    // request. The escaped %26 must not be taken for a separator: q has to come out as "a b&c" and
    // not end at "a b".
    QCOMPARE(list.target, QStringLiteral("/api/files?view=search&q=a%20b%26c"));
    QCOMPARE(list.path, QStringLiteral("/api/files"));
    QCOMPARE(list.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a b&c"));
    // Sent as Authorization and looked up in lower case here, then another name in capitals below:
    // header names match without regard to case.
    QCOMPARE(list.header("authorization"), QByteArray("Bearer token-a"));
    QCOMPARE(list.header("X-APP-VERSION"), QByteArray("1.2"));
    QVERIFY(!list.hasHeader("X-App-Build"));
    const DevService::Request &report = requests.at(1);
    QCOMPARE(report.method, QByteArray("POST"));
    QCOMPARE(report.body, QByteArray("{}"));
    QCOMPARE(report.header("Content-Type"), QByteArray("application/json"));

    m_service->clearRequests();
    QVERIFY(m_service->requests().isEmpty());
}

void DevServiceTest::scriptedAnswerIsSentAsGiven_data()
{
    QTest::addColumn<DevService::Answer>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    const QByteArray json = "application/json";
    QTest::newRow("401 that says update required") << DevService::Answer::error(401, QStringLiteral("updateRequired"))
                                                   << 401 << json << QByteArray(R"({"error":"updateRequired"})");
    // The third argument is the message and the fourth maxMb. An empty message leaves its member
    // out of the body, and so does leaving out maxMb in the next row.
    QTest::newRow("413 with maxMb") << DevService::Answer::error(413, QStringLiteral("tooBig"), {}, 250) << 413 << json
                                    << QByteArray(R"({"error":"tooBig","maxMb":250})");
    QTest::newRow("413 without maxMb") << DevService::Answer::error(413, QStringLiteral("tooBig")) << 413 << json
                                       << QByteArray(R"({"error":"tooBig"})");
    QTest::newRow("422 with message") << DevService::Answer::error(422, QStringLiteral("badFiles"),
                                                                   QStringLiteral("Only PDFs, please."))
                                      << 422 << json
                                      << QByteArray(R"({"error":"badFiles","message":"Only PDFs, please."})");
    QTest::newRow("422 without message") << DevService::Answer::error(422, QStringLiteral("badFiles")) << 422 << json
                                         << QByteArray(R"({"error":"badFiles"})");
    QTest::newRow("426") << DevService::Answer::error(426, QStringLiteral("updateRequired")) << 426 << json
                         << QByteArray(R"({"error":"updateRequired"})");
    QTest::newRow("400 unknown code with message")
        << DevService::Answer::error(400, QStringLiteral("weird"), QStringLiteral("Server says no.")) << 400 << json
        << QByteArray(R"({"error":"weird","message":"Server says no."})");
    QTest::newRow("503 unknown code without message")
        << DevService::Answer::error(503, QStringLiteral("busy")) << 503 << json << QByteArray(R"({"error":"busy"})");
    QTest::newRow("500 HTML") << DevService::Answer::html(500, "<html><body>Oops</body></html>") << 500
                              << QByteArray("text/html; charset=utf-8") << QByteArray("<html><body>Oops</body></html>");
    QTest::newRow("204 empty") << DevService::Answer::empty(204) << 204 << QByteArray() << QByteArray();
    // A JSON array, built as a plain Answer because error() makes an object. It gives a client
    // valid JSON of the wrong shape, which the service must pass on as it is.
    QTest::newRow("200 body that is no record")
        << DevService::Answer { 200, { { "Content-Type", "application/json" } }, "[1,2]" } << 200 << json
        << QByteArray("[1,2]");
}

// The request carries a good token and would normally get the account's record, so what comes back
// is the script's doing. Bodies are compared byte for byte, which also fixes the member order and
// the absence of spaces.
void DevServiceTest::scriptedAnswerIsSentAsGiven()
{
    QFETCH(DevService::Answer, answer);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    m_service->scriptAnswer(QStringLiteral("/api/app/me"), answer);
    const Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/me")), bearer(tokenA));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.header("Content-Type"), contentType);
    QCOMPARE(reply.body, body);
}

// Answers queue up per path and each is used once: tools gives 500, then 503, then falls back to
// the real catalogue, while the answer for me waits behind its own path. The path is scripted
// without a query, yet matches requests that carry ?lang=fr. Three requests to tools and two to me
// make the five recorded at the end.
void DevServiceTest::scriptedAnswersAreServedInOrder()
{
    m_service->scriptAnswer(QStringLiteral("/api/app/tools"), DevService::Answer::html(500, "<p>down</p>"));
    DevService::Answer retry = DevService::Answer::error(503, QStringLiteral("busy"));
    retry.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("5")));
    m_service->scriptAnswer(QStringLiteral("/api/app/tools"), retry);
    m_service->scriptAnswer(QStringLiteral("/api/app/me"), DevService::Answer::error(401, QStringLiteral("signedOut")));

    Reply reply = send(m_network, "GET", url(QStringLiteral("/api/app/tools?lang=fr")));
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.body, QByteArray("<p>down</p>"));
    reply = send(m_network, "GET", url(QStringLiteral("/api/app/tools?lang=fr")));
    QCOMPARE(reply.status, 503);
    QCOMPARE(reply.header("Retry-After"), QByteArray("5"));
    reply = send(m_network, "GET", url(QStringLiteral("/api/app/tools?lang=fr")));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value(QStringLiteral("count")).toInteger(), 2);

    reply = send(m_network, "GET", url(QStringLiteral("/api/app/me")), bearer(tokenA));
    QCOMPARE(reply.status, 401);
    reply = send(m_network, "GET", url(QStringLiteral("/api/app/me")), bearer(tokenA));
    QCOMPARE(reply.status, 200);
    // Scripted answers are recorded like any other request.
    QCOMPARE(m_service->requests().size(), 5);
}

void DevServiceTest::scriptedAnswerForOneMethod()
{
    // An answer tied to POST is passed over by the GET to the same path and stays queued until the
    // POST takes it.
    m_service->scriptAnswer(QStringLiteral("/api/files"), DevService::Answer::error(413, QStringLiteral("tooBig")),
                            "POST");
    Reply reply = send(m_network, "GET", url(QStringLiteral("/api/files?view=folder")), bearer(tokenA));
    QCOMPARE(reply.status, 200);
    reply = send(m_network, "POST", url(QStringLiteral("/api/files?name=a.txt")),
                 bearer(tokenA) + Headers { { "Content-Type", "text/plain" } }, "a");
    QCOMPARE(reply.status, 413);
    reply = send(m_network, "GET", url(QStringLiteral("/api/files?view=folder")), bearer(tokenA));
    // The scripted 413 replaced the upload itself, so a.txt was not stored and the list is empty.
    QCOMPARE(reply.json().value(QStringLiteral("files")).toArray().size(), 0);

    m_service->scriptAnswer(QStringLiteral("/api/files"), DevService::Answer::empty(500));
    // Drops the queued 500 before a request can take it, so the GET below gets the normal answer.
    m_service->clearScriptedAnswers();
    reply = send(m_network, "GET", url(QStringLiteral("/api/files?view=folder")), bearer(tokenA));
    QCOMPARE(reply.status, 200);
}

LUMARO_TEST_MAIN(DevServiceTest)
#include "devservicetest.moc"
