/*
 * Runs API::submitJob and API::downloadResult against a DevService and against small raw TCP
 * listeners, then checks the bytes sent, the errors raised and the temporary files left behind.
 * The fixture is started once and its service, account and network manager are shared by the test
 * functions, while recorded requests and scripted answers are cleared before each one. A typical
 * test scripts an answer, awaits the coroutine, and then reads either the recorded request or the
 * caught error. Where the service cannot misbehave in the needed way, a QTcpServer on loopback
 * sends a handwritten HTTP answer instead.
 */
#include "jobs.h"
#include "api.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
#include "fileerror.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

// Lets APIError be a column type in failures_data and be fetched again in failures.
Q_DECLARE_METATYPE(APIError)

using Answer = DevService::Answer;

namespace {
// Must match an account on the server in use: initTestCase registers it with the shared service,
// and earlyRefusalIsTheError registers it again with its own.
const QString token = QStringLiteral("tok-jobs");

// The tool stays compress-image even where a test submits another one, as noFilesAndOwnLang does;
// the scripted replies are told apart by status alone.
QJsonObject jobJson(const QString &status, const QJsonArray &files = {})
{
    return { { QStringLiteral("id"), QStringLiteral("j1") },
             { QStringLiteral("tool"), QStringLiteral("compress-image") },
             { QStringLiteral("status"), status },
             { QStringLiteral("files"), files } };
}
}

// The job upload and the result download as they go over the wire.
class JobsTest : public QObject {
    Q_OBJECT
private:
    // Temporary files of this process only, so that checks for leftovers see no one else's.
    QTemporaryDir m_temp;
    // Members are initialised in declaration order, so TMPDIR is set after m_temp exists and
    // before m_fixture and m_files are built. Moving this line below them would let them pick the
    // usual temporary folder. The bool is there to run the call at that moment; its value is not
    // read.
    const bool m_tempSet = qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    ServiceFixture m_fixture;
    // Borrowed from m_fixture and null until initTestCase has started it.
    DevService *m_service = nullptr;
    // Input files go here. Being a folder of its own, it keeps them out of the leftover checks,
    // which list plain files directly in the temporary folder.
    QTemporaryDir m_files;

    // Writing the same name twice replaces the content, which failures relies on for its a.jpg in
    // each row. It stops with qFatal because QVERIFY contains a bare return and cannot be used in
    // a function that returns a value.
    QUrl writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        // Comparing the count also catches a partial write; an empty array passes as 0 == 0.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture file");
        return QUrl::fromLocalFile(path);
    }

    // Gives an empty request when nothing arrived, so the caller's comparison fails with a message
    // instead of constLast being called on an empty list.
    DevService::Request lastRequest() const
    {
        const auto requests = m_service->requests();
        return requests.isEmpty() ? DevService::Request {} : requests.constLast();
    }

    // Expected to be empty after a success and after a failure alike: whichever way submitJob
    // ends, no file with this prefix may remain.
    QStringList uploadBodies() const { return QDir::temp().entryList({ QStringLiteral("lm-upload-*") }, QDir::Files); }

private:
    // API::setNetwork receives its address, so it is a member and lives through the whole run
    // rather than being a local of initTestCase.
    QNetworkAccessManager m_network;

private Q_SLOTS:
    // The order matters: the service is asked for its base URL only after the fixture has started.
    // If a check fails here, Qt Test runs none of the test functions, so they never meet a null
    // m_service.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_service = &m_fixture.service();
        API::setNetwork(&m_network);
        QVERIFY(m_service->addAccount(DevService::Account::sample(token, QStringLiteral("u1"), m_service->baseUrl())));
    }

    // Qt Test calls this before each test function and each data row. Without it missingInput,
    // which expects no request at all, would see those of earlier tests, and an unused scripted
    // answer could reach the wrong test.
    void init()
    {
        m_service->clearRequests();
        m_service->clearScriptedAnswers();
    }

    // Takes the boundary from the header the client sent, rebuilds the whole expected body around
    // it and compares byte for byte. The three files cover a name with quotes and a line break, an
    // empty file, and a non-ASCII name with 4 MiB of content.
    void exactBody()
    {
        // The caller gives no lang below, so the system's fr-FR has to appear in the options,
        // shortened to fr.
        SystemLocale::Override french({ QStringLiteral("fr-FR") }, std::nullopt);
        const QByteArray big(4 * 1024 * 1024, 'x');
        const QUrl quoted = writeFile(QStringLiteral("say \"hi\"\r\nX-Evil: 1.jpg"), "abc");
        const QUrl empty = writeFile(QStringLiteral("empty.jpg"), QByteArray());
        const QUrl large = writeFile(QStringLiteral("été.jpg"), big);
        // Scripted by path alone; the request that gets this answer also carries the query
        // ?wait=25.
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, jobJson(QStringLiteral("queued"))));
        QList<double> fractions;
        const JobView view = TestCoro::await(API::submitJob(
            QStringLiteral("compress-image"), { quoted, empty, large },
            { { QStringLiteral("quality"), QStringLiteral("80") } }, [&fractions](double f) { fractions.append(f); },
            token));
        QCOMPARE(view.status, QStringLiteral("queued"));

        const DevService::Request sent = lastRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QStringLiteral("/api/app/jobs?wait=25"));
        QCOMPARE(sent.header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        const QByteArray contentType = sent.header("Content-Type");
        // The boundary is lm- followed by an upper-case UUID in groups of 8, 4, 4, 4 and 12 hex
        // digits. The capture is needed because its value is not known beforehand.
        const QRegularExpression form(QStringLiteral("^multipart/form-data; boundary=(lm-[0-9A-F]{8}-[0-9A-F]{4}-"
                                                     "[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
        const auto match = form.match(QString::fromLatin1(contentType));
        QVERIFY2(match.hasMatch(), contentType.constData());
        // In a multipart body each part starts with two hyphens and the boundary; the closing
        // delimiter has two more hyphens after it.
        const QByteArray b = "--" + match.captured(1).toLatin1();
        const QByteArray expected = b + "\r\nContent-Disposition: form-data; name=\"tool\"\r\n\r\ncompress-image\r\n"
            + b + "\r\nContent-Disposition: form-data; name=\"options\"\r\n\r\n";
        QVERIFY(sent.body.startsWith(expected));
        // The options part ends at the first line break after its headers, which works as long as
        // the JSON is written on one line. It is compared as an object, so the order of its keys
        // does not matter.
        const qsizetype optionsEnd = sent.body.indexOf("\r\n", expected.size());
        const QJsonObject options
            = QJsonDocument::fromJson(sent.body.mid(expected.size(), optionsEnd - expected.size())).object();
        QCOMPARE(options,
                 (QJsonObject { { QStringLiteral("quality"), QStringLiteral("80") },
                                { QStringLiteral("lang"), QStringLiteral("fr") } }));
        const QByteArray fileHead = "\r\nContent-Type: application/octet-stream\r\n\r\n";
        // Starts with the line break that ends the options JSON, since optionsEnd points at it. In
        // the first file name the double quotes have become single ones, and CR and LF one
        // underscore each, so the header stays on one line. The empty file still gets a part: its
        // headers, no bytes, then the line break before the next delimiter.
        const QByteArray rest = "\r\n" + b
            + "\r\nContent-Disposition: form-data; name=\"files\"; filename=\"say 'hi'__X-Evil: 1.jpg\"" + fileHead
            + "abc\r\n" + b + "\r\nContent-Disposition: form-data; name=\"files\"; filename=\"empty.jpg\"" + fileHead
            + "\r\n" + b + "\r\nContent-Disposition: form-data; name=\"files\"; filename=\""
            + QStringLiteral("été.jpg").toUtf8() + "\"" + fileHead + big + "\r\n" + b + "--\r\n";
        // Sizes first, so that a difference shows as two numbers; the comparison of over 4 MiB
        // after it only says yes or no.
        QCOMPARE(sent.body.size() - optionsEnd, rest.size());
        QVERIFY(sent.body.mid(optionsEnd) == rest);
        QVERIFY(!fractions.isEmpty());
        // Only the last report is pinned down: progress has to end at 1.0, however many steps came
        // before.
        QCOMPARE(fractions.constLast(), 1.0);
        QVERIFY(uploadBodies().isEmpty());
    }

    // The opposite choices to exactBody: without a token there is no Authorization header, the
    // caller's own lang en wins over the system's fr, and with no files the closing delimiter
    // follows the options directly. It also passes a null progress callback.
    void noFilesAndOwnLang()
    {
        SystemLocale::Override french({ QStringLiteral("fr-FR") }, std::nullopt);
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), Answer::json(200, jobJson(QStringLiteral("done"))));
        TestCoro::await(API::submitJob(QStringLiteral("summarize-pdf"), {},
                                       { { QStringLiteral("lang"), QStringLiteral("en") } }, nullptr, std::nullopt));
        const DevService::Request sent = lastRequest();
        QVERIFY(!sent.hasHeader("Authorization"));
        // Taking the text after the last equals sign is enough because the boundary holds only
        // letters, digits and hyphens.
        const QByteArray b = "--" + sent.header("Content-Type").split('=').constLast();
        // With a single key there is no order to worry about, so here the compact JSON is compared
        // as text.
        QCOMPARE(sent.body,
                 b + "\r\nContent-Disposition: form-data; name=\"tool\"\r\n\r\nsummarize-pdf\r\n" + b
                     + "\r\nContent-Disposition: form-data; name=\"options\"\r\n\r\n{\"lang\":\"en\"}\r\n" + b
                     + "--\r\n");
    }

    // Pairs an answer with the error submitJob must turn it into. A 200 that holds no job counts
    // as offline, and the limit of 50 given with the 413 has to come back inside tooBig(50).
    void failures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<APIError>("expected");
        QTest::newRow("401") << Answer::error(401, QStringLiteral("signedOut")) << APIError::signedOut();
        QTest::newRow("not a job") << Answer::json(200, { { QStringLiteral("ok"), true } }) << APIError::offline();
        QTest::newRow("413") << Answer::error(413, QStringLiteral("tooBig"), {}, 50) << APIError::tooBig(50);
    }

    // QFAIL is reached only if submitJob returns normally. The whole error is compared, not just
    // its kind, so the limit inside tooBig is checked too.
    void failures()
    {
        QFETCH(Answer, answer);
        QFETCH(APIError, expected);
        m_service->scriptAnswer(QStringLiteral("/api/app/jobs"), answer);
        try {
            TestCoro::await(API::submitJob(QStringLiteral("compress-image"),
                                           { writeFile(QStringLiteral("a.jpg"), "a") }, {}, nullptr, token));
            QFAIL("no error");
        } catch (const APIError &error) {
            QCOMPARE(error, expected);
        }
        // The answer came after a body had been prepared, so this shows that the failure path
        // cleans up as well.
        QVERIFY(uploadBodies().isEmpty());
    }

    // The file is never created. The failure is a FileError rather than an APIError, and it has to
    // come before anything is sent: no temporary body stays and the service has recorded no
    // request.
    void missingInput()
    {
        const QUrl gone = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("gone.jpg")));
        QVERIFY_THROWS_EXCEPTION(
            FileError, TestCoro::await(API::submitJob(QStringLiteral("compress-image"), { gone }, {}, nullptr, token)));
        QVERIFY(uploadBodies().isEmpty());
        QVERIFY(m_service->requests().isEmpty());
    }

    // A server that refuses an upload by its size answers before the body and closes:
    // its answer is the error, not a cut connection.
    void earlyRefusalIsTheError()
    {
        DevService::Options options;
        // Declared before the server that uses it, so the folder is removed only after the server
        // is gone.
        QTemporaryDir data;
        options.dataFolder = data.path();
        // A short linger: a client that reads nothing until it has sent its body would
        // see the connection reset long before the end.
        options.idleTimeoutMs = 300;
        // A second service with its own account, so that the 1 MB limit does not touch the shared
        // one used by the other tests.
        DevService small(options);
        QVERIFY2(small.start(), qPrintable(small.errorString()));
        DevService::Account account = DevService::Account::sample(token, QStringLiteral("u9"), small.baseUrl());
        // toObject returns a copy, so the changed limits have to be inserted back into the account
        // before it is added.
        QJsonObject limits = account.me.value(QStringLiteral("limits")).toObject();
        limits.insert(QStringLiteral("maxMb"), 1);
        account.me.insert(QStringLiteral("limits"), limits);
        QVERIFY(small.addAccount(account));
        // submitJob takes no address; this setting is what sends it to the small server, so it
        // must be changed before the call.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), small.baseUrl().toString());
        // Runs on each way out, including the early returns inside QVERIFY and QFAIL. Without it
        // later tests would go on talking to a server that no longer exists.
        const auto restore = qScopeGuard(
            [this] { m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString()); });

        QFile big(m_files.filePath(QStringLiteral("big.bin")));
        // Sets the length without writing the content: 256 * 1024 * 1024 = 268435456 bytes, far
        // over the 1 MB limit and long enough that the refusal arrives while the body is still
        // being sent.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(256 * 1024 * 1024));
        big.close();
        try {
            TestCoro::await(API::submitJob(QStringLiteral("compress-image"), { QUrl::fromLocalFile(big.fileName()) },
                                           {}, nullptr, token));
            QFAIL("no error");
        } catch (const APIError &error) {
            QCOMPARE(error, APIError::tooBig(1));
        }
        QVERIFY(uploadBodies().isEmpty());
        // Frees the space now; after an early return the file goes with m_files.
        big.remove();
    }

    // Nothing is scripted, so the service does the resizing itself: 40 x 20 at 50 percent has to
    // come back as 20 x 10. The same file is then asked for without a token, which must give a
    // server error naming 404.
    void downloads()
    {
        // A real job of the stand-in: its result is served to its own account only.
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_files.filePath(QStringLiteral("red.png"));
        QVERIFY(image.save(path));
        const JobView view
            = TestCoro::await(API::submitJob(QStringLiteral("resize-image"), { QUrl::fromLocalFile(path) },
                                             { { QStringLiteral("mode"), QStringLiteral("percent") },
                                               { QStringLiteral("percent"), QStringLiteral("50") } },
                                             nullptr, token));
        QCOMPARE(view.status, QStringLiteral("done"));
        QCOMPARE(view.files.size(), 1);
        // Drops the upload from the record, so the request checked next can only be the download.
        m_service->clearRequests();
        // The result is a local file that is left to the caller, which is why the test removes it
        // itself.
        const QUrl result = TestCoro::await(API::downloadResult(view.files.constFirst(), token));
        QCOMPARE(lastRequest().header("Authorization"), QByteArray("Bearer ") + token.toUtf8());
        QCOMPARE(QImage(result.toLocalFile()).size(), QSize(20, 10));
        // Masks out everything but the read bits of group and others and expects none of them, so
        // only the owner may read a downloaded result.
        QCOMPARE(QFile(result.toLocalFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QFile::remove(result.toLocalFile());

        // Another account and the anonymous caller get nothing.
        try {
            TestCoro::await(API::downloadResult(view.files.constFirst(), std::nullopt));
            QFAIL("served to anonymous");
        } catch (const APIError &error) {
            QCOMPARE(error.kind(), APIError::Kind::server);
            QVERIFY(error.message().contains(QLatin1String("404")));
        }
    }

    // A result may live at another origin, and the token must not travel there. The port alone
    // makes this listener a different origin from the service.
    void bearerOnlyToTheService()
    {
        // Another origin: a second listener on loopback that records what it gets.
        QTcpServer other;
        // No port is given, so the system picks a free one, read back through serverPort.
        QVERIFY(other.listen(QHostAddress::LocalHost));
        QByteArray received;
        connect(&other, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = other.nextPendingConnection();
            // A request may arrive in several pieces, so they are collected and the answer waits
            // for the blank line that ends the headers. Answering earlier could miss an
            // Authorization header still on its way.
            connect(socket, &QTcpSocket::readyRead, socket, [socket, &received] {
                received += socket->readAll();
                if (received.contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                    socket->disconnectFromHost();
                }
            });
        });
        // The reported size of 2 matches the two bytes of the body; another number would make the
        // download fail as cut off.
        const JobFile file { QStringLiteral("r.txt"), QStringLiteral("text/plain"), 2,
                             QStringLiteral("http://127.0.0.1:%1/r.txt").arg(other.serverPort()) };
        const QUrl result = TestCoro::await(API::downloadResult(file, token));
        QVERIFY(received.startsWith("GET /r.txt"));
        // Header names are case-insensitive, hence the lower-casing before the search.
        QVERIFY(!received.toLower().contains("authorization"));
        QFile saved(result.toLocalFile());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("ok"));
        saved.remove();
    }

    // Rows with a path or address go to downloadResult unchanged. The words in capitals are
    // markers that the test swaps for the address of a listener sending the matching answer.
    // Refused addresses and HTTP error statuses are of kind server; a body that does not fit the
    // reported size is offline.
    void cutOffAndBadPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        // A piece of the message, when it must say something in particular.
        QTest::addColumn<QString>("names");
        // A result address must not be able to name a file on the user's own disk.
        QTest::newRow("file scheme") << QStringLiteral("file:///etc/passwd") << int(APIError::Kind::server)
                                     << QString();
        QTest::newRow("no slash") << QStringLiteral("api/x") << int(APIError::Kind::server) << QString();
        QTest::newRow("404") << QStringLiteral("/api/app/jobs/none/files/0") << int(APIError::Kind::server)
                             << QStringLiteral("404");
        // Plain http reaches anyone on the way: only a loopback host may be fetched that way.
        QTest::newRow("http elsewhere") << QStringLiteral("http://example.com/r.pdf") << int(APIError::Kind::server)
                                        << QString();
        QTest::newRow("http by name") << QStringLiteral("http://results.example/r.pdf") << int(APIError::Kind::server)
                                      << QString();
        QTest::newRow("cut off") << QStringLiteral("CUT") << int(APIError::Kind::offline) << QString();
        // No length announced: only the size the job reported tells a cut from the end.
        QTest::newRow("cut off without a length")
            << QStringLiteral("CUT-NO-LENGTH") << int(APIError::Kind::offline) << QString();
        // The whole answer arrived, but it is not the file the job reported.
        QTest::newRow("shorter than reported") << QStringLiteral("SHORT") << int(APIError::Kind::offline) << QString();
        // The status comes first: an error page longer than the result is still the
        // service saying no, not a result that overran.
        QTest::newRow("404 with a long page")
            << QStringLiteral("LONG-404") << int(APIError::Kind::server) << QStringLiteral("404");
        QTest::newRow("500 with a long page, no length")
            << QStringLiteral("LONG-500") << int(APIError::Kind::server) << QStringLiteral("500");
    }

    // A service that sends more than the job reported is stopped as soon as it does,
    // not once it has filled the temporary folder.
    void moreThanReportedStopsAtOnce()
    {
        // 512 MiB, or 536870912 bytes, against the 100 the job reports below. It is an upper
        // bound, so the test ends even if the client never stops reading.
        const qint64 flood = 512ll * 1024 * 1024;
        qint64 sent = 0;
        bool closed = false;
        // After what its sockets write to, which may go on until it goes.
        QTcpServer flooder;
        QVERIFY(flooder.listen(QHostAddress::LocalHost));
        // Counted beforehand because an earlier test that failed may have left a result; only the
        // difference matters.
        const auto before = QDir::temp().entryList({ QStringLiteral("lm-result-*") }).size();
        connect(&flooder, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = flooder.nextPendingConnection();
            const QByteArray chunk(256 * 1024, 'x');
            // Tops up the socket while less than 4 * 256 KiB = 1 MiB is waiting, so at most about
            // 1.25 MiB is queued at a time. That keeps the sent count close to what the client
            // really took; writing it all at once would make the count meaningless.
            const auto more = [socket, chunk, &sent, flood] {
                while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * chunk.size()
                       && sent < flood) {
                    socket->write(chunk);
                    sent += chunk.size();
                }
                if (sent >= flood)
                    socket->disconnectFromHost();
            };
            // The answer announces no length, so the client can notice the excess only by
            // comparing with the reported size.
            connect(socket, &QTcpSocket::readyRead, socket, [socket, more] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
                more();
            });
            // Each write that drains calls the top-up again, which keeps the stream going without
            // blocking the event loop.
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            connect(socket, &QTcpSocket::disconnected, socket, [&closed] { closed = true; });
        });
        const QString path = QStringLiteral("http://127.0.0.1:%1/endless").arg(flooder.serverPort());
        try {
            TestCoro::await(
                API::downloadResult(JobFile { QStringLiteral("x"), QStringLiteral("t"), 100, path }, token));
            QFAIL("no error");
        } catch (const APIError &error) {
            QCOMPARE(int(error.kind()), int(APIError::Kind::offline));
        }
        // The client's error can come before the server side has seen the connection close, so
        // this keeps the event loop running until it has.
        QTRY_VERIFY(closed);
        // What the socket buffers held when the client stopped, far from all of it.
        QVERIFY2(sent < 64 * 1024 * 1024, qPrintable(QString::number(sent)));
        // The part already received must not stay behind as a file.
        QCOMPARE(QDir::temp().entryList({ QStringLiteral("lm-result-*") }).size(), before);
    }

    // Each row reports a size of 100 bytes. The bodies are either 3 bytes, too short, or 227, too
    // long, so the size check and the status check can be told apart.
    void cutOffAndBadPaths()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(QString, names);
        // Lives outside the block that starts it, because it has to stay open during the download
        // further down.
        QTcpServer cutter;
        QByteArray answer;
        if (path == QLatin1String("CUT"))
            answer = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc";
        else if (path == QLatin1String("CUT-NO-LENGTH"))
            answer = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc";
        else if (path == QLatin1String("SHORT"))
            answer = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc";
        else if (path == QLatin1String("LONG-404"))
            answer
                = "HTTP/1.1 404 Not Found\r\nContent-Length: 227\r\nConnection: close\r\n\r\n" + QByteArray(227, 'p');
        else if (path == QLatin1String("LONG-500"))
            answer = "HTTP/1.1 500 Internal Server Error\r\nConnection: close\r\n\r\n" + QByteArray(227, 'p');
        // Rows that already hold a path leave the answer empty and need no listener.
        if (!answer.isEmpty()) {
            // Sends 3 of the 100 bytes the job reported, then closes.
            QVERIFY(cutter.listen(QHostAddress::LocalHost));
            // The answer is captured by value, and the socket is closed gracefully after it, so
            // that what was written still goes out before the connection ends.
            connect(&cutter, &QTcpServer::newConnection, this, [&cutter, answer] {
                QTcpSocket *socket = cutter.nextPendingConnection();
                connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                    socket->readAll();
                    socket->write(answer);
                    socket->flush();
                    socket->disconnectFromHost();
                });
            });
            // Can be built only now, since the port is known once the listener is running.
            path = QStringLiteral("http://127.0.0.1:%1/big").arg(cutter.serverPort());
        }
        const auto before = QDir::temp().entryList({ QStringLiteral("lm-result-*") }).size();
        try {
            TestCoro::await(
                API::downloadResult(JobFile { QStringLiteral("x"), QStringLiteral("t"), 100, path }, token));
            QFAIL("no error");
        } catch (const APIError &error) {
            QCOMPARE(int(error.kind()), kind);
            QVERIFY2(error.errorDescription().contains(names), qPrintable(error.errorDescription()));
        }
        QCOMPARE(QDir::temp().entryList({ QStringLiteral("lm-result-*") }).size(), before);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it; without that the meta-object would be missing at link time.
LUMARO_GUI_TEST_MAIN(JobsTest)
#include "jobstest.moc"
