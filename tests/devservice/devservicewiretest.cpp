/*
 * Drives a running DevService over a real loopback socket with hand-written request bytes, to pin
 * down how it frames, refuses, times out and stores requests. Before each test function and data
 * row, a fresh service with a short idle limit and one account is started on a temporary folder,
 * and it is torn down afterwards. A test writes raw text through RawClient, whose waits run the
 * event loop and collect what comes back; takeAnswer then cuts that buffer into answers, oldest
 * first. The test finally compares the answer with what the service recorded and with the files
 * left in its data folder.
 */
#include "devservice.h"
#include "servicetesting.h"
#include "testenv.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace ServiceTesting;

namespace {

const QString tokenA = QStringLiteral("token-a");
// The service's own patience, kept short so that the timeout tests end quickly.
constexpr int idleLimitMs = 300;
// Ceiling for a single wait in the client. It has to stay well above idleLimitMs, or a test would
// give up before the service closes a stalled connection.
constexpr int waitMs = 10000;
// Typed as qint64 so that products such as 4000 * mebibyte (4,194,304,000) do not overflow an int.
constexpr qint64 mebibyte = 1024 * 1024;

// One answer off the front of the bytes received, when they hold a whole one.
std::optional<Reply> takeAnswer(QByteArray &received)
{
    // The blank line ends the head. Until it and the announced body are both in, the buffer is
    // left untouched, so the call can be repeated as more bytes arrive.
    const qsizetype end = received.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    // Splitting at LF leaves a CR at the end of a line, which is why header lines are trimmed
    // below. In "HTTP/1.1 204 No Content" the second word gives the status 204; a missing word
    // would give 0.
    const QList<QByteArray> lines = received.left(end).split('\n');
    Reply reply;
    reply.status = lines.constFirst().split(' ').value(1).toInt();
    // Stays 0 when there is no Content-Length, so a 100 or a 204 counts as whole once its head has
    // arrived.
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        reply.headers.append({ line.left(colon), line.mid(colon + 1).trimmed() });
        if (line.left(colon).compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the size of the blank-line marker itself, which belongs to neither head nor body.
    if (received.size() < end + 4 + length)
        return std::nullopt;
    reply.body = received.mid(end + 4, length);
    // Removes just this answer, so the next one of a pipelined series starts at the front of the
    // buffer.
    received.remove(0, end + 4 + length);
    return reply;
}

// A connection driven byte by byte, that notes what the server sent and whether it
// closed the connection.
class RawClient {
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, [this] { received += m_socket.readAll(); });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, [this] { closed = true; });
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        // Blocks without an event loop. A failure is not reported here; it shows through
        // isConnected() or in a later wait.
        m_socket.waitForConnected(waitMs);
    }

    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Queues the bytes; they go out while a later wait runs the event loop.
    void write(const QByteArray &bytes) { m_socket.write(bytes); }

    // Gives the next whole answer and removes it from received. Nothing is returned on a timeout,
    // or when the connection closes before a whole answer is in. Call it once per expected answer,
    // in the order of the requests.
    std::optional<Reply> waitForAnswer()
    {
        std::optional<Reply> reply;
        // The close also ends the wait, so a server that hangs up silently fails a test at once
        // rather than after waitMs. The wait stops at the first true result, so an answer taken
        // here is not overwritten by a second call.
        const auto arrived = [&] {
            reply = takeAnswer(received);
            return reply || closed;
        };
        if (!QTest::qWaitFor(arrived, waitMs))
            return std::nullopt;
        return reply ? reply : takeAnswer(received);
    }
    // Returns at once if the close was already noted during an earlier wait.
    bool waitForClose()
    {
        return QTest::qWaitFor([&] { return closed; }, waitMs);
    }

    // Holds what the server sent and no answer has been cut from yet. Empty after the last
    // expected answer means that nothing more followed.
    QByteArray received;
    bool closed = false;

private:
    // Declared last so that it is destroyed first: a disconnected signal raised while it is torn
    // down still finds received and closed alive.
    QTcpSocket m_socket;
};

// Builds a head with its closing blank line; a body is appended by the caller. Headers go in
// verbatim, which lets the tests pass malformed ones.
QByteArray head(const QByteArray &requestLine, const QList<QByteArray> &headers)
{
    QByteArray text = requestLine + "\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &header : headers)
        text += header + "\r\n";
    return text + "\r\n";
}

// Looks through subfolders and hidden files too, so a leftover cannot escape notice. A folder that
// does not exist gives an empty list.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

}

// The stand-in's HTTP layer: what it takes, what it refuses, and how long it waits.
class DevServiceWireTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void headSizeIsCapped_data();
    void headSizeIsCapped();
    void malformedHeadIsRefused_data();
    void malformedHeadIsRefused();
    void stalledConnectionIsClosed_data();
    void stalledConnectionIsClosed();
    void tricklingHeadIsClosed();
    void keepAliveAndPipelinedRequests();
    void expectContinueIsAnswered();

    void uploadOverCapIsRefusedUnread_data();
    void uploadOverCapIsRefusedUnread();
    void uploadBodyGoesToPrivateFile_data();
    void uploadBodyGoesToPrivateFile();
    void openBodyReadsWhereverBodyIs();

private:
    // One level below the temporary folder, whose top is handed to the catalogue helper, so that
    // filesBelow(dataFolder()) looks at the service's side alone.
    QString dataFolder() const { return m_dir->filePath(QStringLiteral("data")); }

    // Declared before the service so that the folder outlives it; cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DevService> m_service;
};

void DevServiceWireTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    DevService::Options options;
    options.dataFolder = dataFolder();
    options.cataloguePath = writePlaceholderCatalogue(m_dir->path());
    options.idleTimeoutMs = idleLimitMs;
    // Lies between the 1000 bytes and the 200 KiB that the private file test uploads, so that both
    // ways of recording a body are met.
    options.recordedBodyBytes = 64 * 1024;
    m_service = std::make_unique<DevService>(options);
    QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
    DevService::Account account
        = DevService::Account::sample(tokenA, QStringLiteral("user-a"), QUrl(QStringLiteral("http://127.0.0.1")));
    // toObject() gives a copy, so the changed limits have to be inserted back into the account.
    QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
    // A cap of 1 MB lets an upload of 1 MiB and one byte go over it.
    limits.insert(QStringLiteral("maxMb"), 1);
    account.me.insert(QStringLiteral("limits"), limits);
    QVERIFY(m_service->addAccount(account));
}

void DevServiceWireTest::cleanup()
{
    // The service goes before the folder it works in is deleted.
    m_service.reset();
    m_dir.reset();
}

void DevServiceWireTest::headSizeIsCapped_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    const QByteArray line = "GET /api/app/tools?lang=en HTTP/1.1";
    // The default cap is 64 KiB for the request line and headers together.
    QTest::newRow("large header under the cap") << head(line, { "X-Large: " + QByteArray(60 * 1024, 'a') }) << 200;
    // The header value alone is 66,560 bytes, past the cap of 65,536. The row before has a value
    // of 61,440 bytes, which leaves room for the request line and the other header.
    QTest::newRow("one header over the cap") << head(line, { "X-Large: " + QByteArray(65 * 1024, 'a') }) << 431;
    // No line is long here, but together they count: from "X-0: v" to "X-7999: v" they come to
    // 86,890 bytes with their line ends.
    QList<QByteArray> many;
    for (int i = 0; i < 8000; ++i)
        many.append("X-" + QByteArray::number(i) + ": v");
    QTest::newRow("many small headers over the cap") << head(line, many) << 431;
    // Never ends: refused as soon as it is too long, not when it is over.
    QTest::newRow("head without end") << line + "\r\nX-Endless: " + QByteArray(200 * 1024, 'a') << 431;
    QTest::newRow("target over the cap") << head("GET /" + QByteArray(70 * 1024, 'a') + " HTTP/1.1", {}) << 431;
}

void DevServiceWireTest::headSizeIsCapped()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    RawClient client(m_service->port());
    QVERIFY(client.isConnected());
    client.write(request);
    const auto reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    // A refused head is answered, then the connection is closed and nothing is recorded. The
    // accepted one is recorded with its long value uncut.
    if (status == 431) {
        QCOMPARE(reply->json().value(QStringLiteral("error")).toString(), QStringLiteral("headersTooLarge"));
        QCOMPARE(reply->header("Connection"), QByteArray("close"));
        QVERIFY(client.waitForClose());
        QVERIFY(m_service->requests().isEmpty());
    } else {
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->requests().constFirst().header("X-Large").size(), 60 * 1024);
    }
}

void DevServiceWireTest::malformedHeadIsRefused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    // The head still ends in a proper blank line, so the refusal is about the bare LF and not
    // about waiting for more.
    QTest::newRow("lines ended by LF alone") << QByteArray("GET /api/app/tools HTTP/1.1\nHost: x\r\n\r\n") << 400;
    QTest::newRow("space before the colon") << head("GET /api/app/tools HTTP/1.1", { "X-A : 1" }) << 400;
    QTest::newRow("folded header") << head("GET /api/app/tools HTTP/1.1", { "X-A: 1", " 2" }) << 400;
    QTest::newRow("control character in a value") << head("GET /api/app/tools HTTP/1.1", { "X-A: 1\x01" }) << 400;
    QTest::newRow("absolute target") << head("GET http://other.example/api/app/tools HTTP/1.1", {}) << 400;
    QTest::newRow("two spaces in the request line") << head("GET  /api/app/tools HTTP/1.1", {}) << 400;
    QTest::newRow("other HTTP version") << head("GET /api/app/tools HTTP/2.0", {}) << 505;
    // The chunks are well formed; 411 says that a body without a Content-Length is not taken.
    QTest::newRow("chunked body") << head("POST /api/errors HTTP/1.1", { "Transfer-Encoding: chunked" })
            + "2\r\n{}\r\n0\r\n\r\n"
                                  << 411;
    // The body fits the first length, yet two lengths that disagree leave its end uncertain, so
    // neither is picked.
    QTest::newRow("two different lengths")
        << head("POST /api/errors HTTP/1.1", { "Content-Length: 2", "Content-Length: 3" }) + "{}" << 400;
    QTest::newRow("length not a number") << head("POST /api/errors HTTP/1.1", { "Content-Length: 2x" }) + "{}" << 400;
    QTest::newRow("negative length") << head("POST /api/errors HTTP/1.1", { "Content-Length: -1" }) << 400;
    // No body follows: the expectation has to be judged from the head alone.
    QTest::newRow("unknown expectation") << head("POST /api/errors HTTP/1.1", { "Expect: teapot", "Content-Length: 2" })
                                         << 417;
}

void DevServiceWireTest::malformedHeadIsRefused()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    RawClient client(m_service->port());
    client.write(request);
    const auto reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    // Once a head cannot be understood, the start of a next request is unknown, so the connection
    // is not kept for reuse.
    QVERIFY(client.waitForClose());
    QVERIFY(m_service->requests().isEmpty());
    QVERIFY(m_service->errorReports().isEmpty());
}

void DevServiceWireTest::stalledConnectionIsClosed_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status"); // 0: closed without a word

    QTest::newRow("head cut short") << QByteArray("GET /api/app/tools HTTP/1.1\r\nHost: 127.0.0.1\r\n") << 408;
    // Ten bytes of the announced hundred.
    QTest::newRow("body cut short") << head("POST /api/errors HTTP/1.1", { "Content-Length: 100" }) + "{\"source\":"
                                    << 408;
    // 100,000 bytes is below the upload caps, so the answer is the timeout's 408 and not a 413.
    QTest::newRow("upload cut short") << head("POST /api/app/jobs HTTP/1.1", { "Content-Length: 100000" })
            + QByteArray(5000, 'x') << 408;
    QTest::newRow("nothing sent") << QByteArray() << 0;
}

void DevServiceWireTest::stalledConnectionIsClosed()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    RawClient client(m_service->port());
    client.write(request);
    // Waiting for the close first means that whatever the server had to say is already in received
    // when it is examined.
    QVERIFY(client.waitForClose());
    if (status == 0) {
        QVERIFY(client.received.isEmpty());
    } else {
        const auto reply = takeAnswer(client.received);
        QVERIFY(reply);
        QCOMPARE(reply->status, status);
    }
    // A body that never came whole leaves nothing behind.
    QCOMPARE(filesBelow(dataFolder()), QStringList());
    QVERIFY(m_service->requests().isEmpty());
}

void DevServiceWireTest::tricklingHeadIsClosed()
{
    // Each byte is progress, yet the head as a whole must arrive within the limit.
    RawClient client(m_service->port());
    const QByteArray endless = "GET /api/app/tools HTTP/1.1\r\nX-Slow: " + QByteArray(10000, 'a');
    qsizetype sent = 0;
    QTimer trickle;
    // One more byte for each tick, sent while waitForClose() runs the event loop. The timer is
    // declared after what the lambda uses, so it stops before those go away.
    QObject::connect(&trickle, &QTimer::timeout, [&] { client.write(endless.mid(sent++, 1)); });
    // A byte each 50 ms keeps the gaps far below the 300 ms limit, so a limit restarted by each
    // byte would not fire. The 10,000 filler bytes would last over 500 seconds, well past waitMs.
    trickle.start(idleLimitMs / 6);
    QVERIFY(client.waitForClose());
    const auto reply = takeAnswer(client.received);
    QVERIFY(reply);
    QCOMPARE(reply->status, 408);
}

void DevServiceWireTest::keepAliveAndPipelinedRequests()
{
    RawClient client(m_service->port());
    const QByteArray report = R"({"message":"one"})";
    // Three requests in one write. The report's length of 17 bytes is all that marks where the
    // third head begins, so a wrong count would spoil the request after it.
    client.write(head("GET /api/app/tools?lang=en HTTP/1.1", {})
                 + head("POST /api/errors HTTP/1.1",
                        { "Content-Type: application/json", "Content-Length: " + QByteArray::number(report.size()) })
                 + report + head("GET /api/nothing HTTP/1.1", {}));
    auto reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->json().value(QStringLiteral("count")).toInteger(), 2);
    reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 204);
    QVERIFY(reply->header("Content-Length").isEmpty()); // a 204 has no length
    reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 404);
    // A 404 is an ordinary answer to a well-formed request, so the connection stays usable, unlike
    // after a malformed head.
    QVERIFY(!client.closed);

    // The fourth request reuses the same connection and asks for its end; the answer has to repeat
    // that before the close.
    client.write(head("GET /api/app/me HTTP/1.1", { "Authorization: Bearer " + tokenA.toUtf8(), "Connection: close" }));
    reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);
    QCOMPARE(reply->header("Connection"), QByteArray("close"));
    QVERIFY(client.waitForClose());

    // Recorded in the order sent, the one answered 404 included.
    const QList<DevService::Request> requests = m_service->requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(1).body, report);
    QCOMPARE(requests.at(2).path, QStringLiteral("/api/nothing"));
    QCOMPARE(m_service->errorReports().size(), 1);
}

void DevServiceWireTest::expectContinueIsAnswered()
{
    // Clients such as curl send a large body only once told to go on.
    m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), DevService::Answer::json(201, {}));
    RawClient client(m_service->port());
    // The five announced bytes are held back until the interim answer is in.
    client.write(head("POST /api/app/jobs HTTP/1.1", { "Expect: 100-continue", "Content-Length: 5" }));
    auto reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 100);
    // The interim answer does not count as a handled request: recording waits for the body.
    QVERIFY(m_service->requests().isEmpty());
    client.write("12345");
    reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 201);
    QCOMPARE(m_service->requests().size(), 1);
    QCOMPARE(m_service->requests().constFirst().body, QByteArray("12345"));
}

void DevServiceWireTest::uploadOverCapIsRefusedUnread_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("expectContinue");
    // The cap the answer must name. It is the size per file, so a job refused at 32 MiB still
    // reports 1 and not 30.
    QTest::addColumn<qint64>("maxMb");

    const QByteArray bearer = "Bearer " + tokenA.toUtf8();
    // The fixture's account may upload 1 MB; without a known account the cap is 100 MB.
    // A job's body may hold as many files of that size as the catalogue's largest batch
    // (30 in the placeholder catalogue), and an allowance for the parts' heads.
    QTest::newRow("cloud upload over the account's cap")
        << QByteArray("/api/files?name=big.bin") << bearer << mebibyte + 1 << false << qint64(1);
    QTest::newRow("cloud upload of 400 MB")
        << QByteArray("/api/files?name=big.bin") << bearer << 400 * mebibyte << false << qint64(1);
    QTest::newRow("cloud upload waiting to continue")
        << QByteArray("/api/files?name=big.bin") << bearer << 400 * mebibyte << true << qint64(1);
    // Thirty files of 1 MiB make 30 MiB, so a refusal at 32 shows that the allowance is below 2
    // MiB. The unknown account's 3002 MiB tests the same margin above 30 times 100.
    QTest::newRow("job over the account's cap and allowance")
        << QByteArray("/api/app/jobs?wait=25") << bearer << 32 * mebibyte << false << qint64(1);
    QTest::newRow("job without an account")
        << QByteArray("/api/app/jobs?wait=25") << QByteArray() << 4000 * mebibyte << false << qint64(100);
    QTest::newRow("job of an unknown account") << QByteArray("/api/app/jobs?wait=25") << QByteArray("Bearer nobody")
                                               << 3002 * mebibyte << false << qint64(100);
}

void DevServiceWireTest::uploadOverCapIsRefusedUnread()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, authorization);
    QFETCH(qint64, length);
    QFETCH(bool, expectContinue);
    QFETCH(qint64, maxMb);

    QList<QByteArray> headers { "Content-Type: application/octet-stream",
                                "Content-Length: " + QByteArray::number(length) };
    if (!authorization.isEmpty())
        headers.append("Authorization: " + authorization);
    // Such a client sends no body. The first answer it gets has to be the 413, so a 100 sent
    // beforehand would fail the status check.
    if (expectContinue)
        headers.append("Expect: 100-continue");
    RawClient client(m_service->port());
    // Only the head and a first piece of the body: the answer must not wait for the rest.
    client.write(head("POST " + target + " HTTP/1.1", headers)
                 + (expectContinue ? QByteArray() : QByteArray(16384, 'x')));
    const auto reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 413);
    // The whole object is compared, so an extra field fails as well.
    QCOMPARE(
        reply->json(),
        QJsonObject({ { QStringLiteral("error"), QStringLiteral("tooBig") }, { QStringLiteral("maxMb"), maxMb } }));
    QVERIFY(client.waitForClose());
    // No second answer may follow, as would happen if the body bytes already sent were read as
    // another request.
    QVERIFY(client.received.isEmpty());

    QCOMPARE(filesBelow(dataFolder()), QStringList());
    // Unlike a malformed head, a refused upload is recorded, but with neither body bytes nor a
    // file name.
    const QList<DevService::Request> requests = m_service->requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.constFirst().target, QString::fromLatin1(target));
    QVERIFY(requests.constFirst().body.isEmpty());
    QVERIFY(requests.constFirst().bodyFile.isEmpty());
}

void DevServiceWireTest::uploadBodyGoesToPrivateFile_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("recordedBytes");
    QTest::newRow("small body, recorded whole") << qint64(1000) << true;
    QTest::newRow("large body, recorded by name") << qint64(200 * 1024) << false;
    // Even without a byte to store, the test expects a file name in the record.
    QTest::newRow("empty body") << qint64(0) << true;
}

void DevServiceWireTest::uploadBodyGoesToPrivateFile()
{
    QFETCH(qint64, size);
    QFETCH(bool, recordedBytes);
    // No job handling is needed to see where the body went.
    m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), DevService::Answer::json(200, {}));
    // Left uninitialised because the loop fills each byte. The letters run from 'a' to 'w' and
    // start over at byte 23, so a lost or shifted piece shows when a recorded body is compared.
    QByteArray body(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        body[i] = char('a' + i % 23);

    RawClient client(m_service->port());
    client.write(head("POST /api/app/jobs?wait=25 HTTP/1.1",
                      { "Authorization: Bearer " + tokenA.toUtf8(), "Content-Type: multipart/form-data; boundary=b",
                        "Content-Length: " + QByteArray::number(size) })
                 + body);
    const auto reply = client.waitForAnswer();
    QVERIFY(reply);
    QCOMPARE(reply->status, 200);

    const QList<DevService::Request> requests = m_service->requests();
    QCOMPARE(requests.size(), 1);
    const DevService::Request &sent = requests.constFirst();
    QCOMPARE(sent.header("Content-Type"), QByteArray("multipart/form-data; boundary=b"));
    // The name stays in the record although the file itself is gone by then.
    QVERIFY(!sent.bodyFile.isEmpty());
    QCOMPARE(sent.body, recordedBytes ? body : QByteArray());
    // Kept by the server in a folder of its data folder that only its owner can enter,
    // and gone once answered.
    const QFileInfo folder(QFileInfo(sent.bodyFile).path());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QFileInfo(folder.path()).canonicalFilePath(), QFileInfo(dataFolder()).canonicalFilePath());
    // Masks out the owner's bits: 0700 leaves nothing and passes, while 0750 leaves group bits and
    // fails.
    QCOMPARE(folder.permissions()
                 & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                    | QFile::ExeOther),
             QFile::Permissions());
    // Checked without a wait, so the file has to be removed by the time the client has its answer.
    QVERIFY(!QFileInfo::exists(sent.bodyFile));
    QCOMPARE(filesBelow(dataFolder()), QStringList());
}

void DevServiceWireTest::openBodyReadsWhereverBodyIs()
{
    DevService::Request inMemory;
    inMemory.body = "in memory";
    auto device = inMemory.openBody();
    QVERIFY(device);
    QCOMPARE(device->readAll(), QByteArray("in memory"));

    DevService::Request onDisk;
    // Both places are filled to show which one wins: once a file name is set, the bytes in memory
    // are not used.
    onDisk.body = "ignored";
    onDisk.bodyFile = m_dir->filePath(QStringLiteral("body"));
    // The file does not exist yet. The result must be null, not a fallback to the bytes in memory.
    QVERIFY(!onDisk.openBody());
    QFile file(onDisk.bodyFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("on disk");
    // Closing flushes the text to disk before openBody() reads it.
    file.close();
    device = onDisk.openBody();
    QVERIFY(device);
    QCOMPARE(device->readAll(), QByteArray("on disk"));
}

// The class is declared in a source file, so its generated moc code has to be included below for
// the test slots to be found.
LUMARO_TEST_MAIN(DevServiceWireTest)
#include "devservicewiretest.moc"
