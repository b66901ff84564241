/*
 * Drives the API client against a local DevService and, where the transport itself has to
 * misbehave, a RawHttpServer, then checks both the recorded request and the decoded result or the
 * thrown error. One fixture, one network manager and one account last for the whole run, while
 * init() clears the recorded requests and scripted answers before each row. A typical test scripts
 * an answer for a path, awaits the call, and compares what onlyRequest() or errorOf() gives back.
 * The client finds its server through the LMBaseURL setting, so tests that point it elsewhere must
 * put it back before their first check that can return early.
 */
#include "api.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
#include "filenames.h"
#include "files.h"
#include "rawhttpserver.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "systemlocale.h"
#include "testenv.h"
#include "userdefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

#include <sys/stat.h>

// QTest::addColumn and QFETCH carry these types through QVariant, so they must be registered as
// metatypes, at global scope and ahead of their first use in a data function.
Q_DECLARE_METATYPE(APIError)
Q_DECLARE_METATYPE(DevService::Answer)
Q_DECLARE_METATYPE(std::optional<QString>)

using Answer = DevService::Answer;

namespace {
// The bearer token of the account that initTestCase() adds. Tests that need an account no earlier
// test has touched add their own under another token.
const QString token = QStringLiteral("tok-A1b2");
}

// The service calls as they go over the wire to the local stand-in: what is sent
// (method, path, headers, body) and what comes back.
class APITest : public QObject {
    Q_OBJECT
private:
    // These bundle values are what the client reports about itself: headers() expects 3.1.0 and
    // 310 in the app headers, and exchange() expects 3.1.0 in its body. Changing them here means
    // changing those expectations too.
    ServiceFixture m_fixture { { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.1.0") },
                                 { QStringLiteral("CFBundleVersion"), QStringLiteral("310") } } };
    // Declared after the fixture, so it is destroyed before it. The calls use it through
    // API::setNetwork(), and finishedStatusNeedsTheWholeAnswer() uses it directly.
    QNetworkAccessManager m_network;
    // Borrowed from the fixture, which owns it; null until initTestCase() has started the fixture.
    DevService *m_service = nullptr;

    // The one request the stand-in received; any other number fails the test.
    DevService::Request onlyRequest()
    {
        // Reads the whole record since the last clear, so a test that makes several calls has to
        // ask before the second one.
        const QList<DevService::Request> requests = m_service->requests();
        // QCOMPARE cannot be used here because it returns without a value on failure. qFail
        // records the failure but lets the function go on, so a result is still needed below.
        if (requests.size() != 1) {
            QTest::qFail(qPrintable(QStringLiteral("expected one request, received %1").arg(requests.size())), __FILE__,
                         __LINE__);
        }
        // constLast() must not be called on an empty list, so with no request the caller gets a
        // default one and its own comparisons run on empty fields. With several requests it gets
        // the last.
        return requests.isEmpty() ? DevService::Request {} : requests.constLast();
    }

    // Turns the outcome of a call into a value that can be compared with ==. Success and a
    // decoding failure also become an APIError, with a text in brackets, so a test expecting a
    // particular error fails with a readable reason. Other exception types pass through.
    template<typename T> APIError errorOf(QCoro::Task<T> task)
    {
        try {
            TestCoro::await(std::move(task));
        } catch (const APIError &error) {
            return error;
        } catch (const DecodeError &error) {
            return APIError::failed(QStringLiteral("(decode error) ") + error.message());
        }
        return APIError::failed(QStringLiteral("(no error)"));
    }

    // Runs one call of the service client by name, with the token, on a file in the
    // fixture's folder for the transfers.
    APIError errorOfCall(const QString &call)
    {
        // The names are those used in the data tables of the redirect and cut-transfer tests. A
        // name without a branch ends in the "(unknown call)" error, which none of those tests
        // expects, so a misspelt row fails instead of passing unnoticed.
        if (call == QLatin1String("me"))
            return errorOf(API::me(token));
        if (call == QLatin1String("devices"))
            return errorOf(API::devices(token));
        if (call == QLatin1String("removeDevice"))
            return errorOf(API::removeDevice(QStringLiteral("mac-2"), token));
        if (call == QLatin1String("trash"))
            return errorOf(API::trash(QStringLiteral("f1"), token));
        if (call == QLatin1String("exchange"))
            return errorOf(API::exchange(QStringLiteral("c0de"), QStringLiteral("v3rifier")));
        if (call == QLatin1String("upload")) {
            // The upload needs a real file on disk, because a file that cannot be read gives its
            // own error and no request would go out.
            const QString source = m_fixture.folder(QStringLiteral("up.pdf"));
            QFile file(source);
            // The text is 13 bytes long, so a short write counts as a failure too. The bracketed
            // error keeps a setup problem apart from an error of the upload.
            if (!file.open(QIODevice::WriteOnly) || file.write("%PDF-1.4 body") != 13)
                return APIError::failed(QStringLiteral("(no source file)"));
            // Closing flushes the buffered bytes, so the upload reads the complete file.
            file.close();
            return errorOf(API::upload(QUrl::fromLocalFile(source), std::nullopt, std::nullopt, token));
        }
        if (call == QLatin1String("download")) {
            // Only the id, which forms the request path, and the name, which the saved file takes,
            // are set for the download.
            CloudFile file;
            file.id = QStringLiteral("f1");
            file.name = QStringLiteral("cut.pdf");
            return errorOf(API::download(file, token));
        }
        return APIError::failed(QStringLiteral("(unknown call)"));
    }

    // Qt's permission flags for a POSIX mode.
    static QFile::Permissions permissionsOf(mode_t mode)
    {
        // Both encodings use 4, 2 and 1 for read, write and execute, so each octal digit only has
        // to move: owner to bit 12, group to bit 4, others to bit 0. Mode 0644 becomes 0x6044.
        // Qt's separate bits for the current user, at bit 8, are left clear, so callers must mask
        // them out of the value they compare.
        return QFile::Permissions::fromInt(int(((mode >> 6) & 7) << 12 | ((mode >> 3) & 7) << 4 | (mode & 7)));
    }

    // The downloads' folders now in the temporary folder.
    static QStringList cloudFolders()
    {
        // Tests take this list before and after a call and compare the two, which shows a leftover
        // folder without assuming that the temporary folder was empty. QDir::temp() is asked
        // afresh on each call.
        return QDir::temp().entryList({ QStringLiteral("lm-cloud-*") }, QDir::Dirs | QDir::Hidden);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the service exists only once the fixture has started, and the account
        // needs the service's base URL, which includes the port it listens on.
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        // The test's own network access, registered after the fixture's.
        API::setNetwork(&m_network);
        // Kept as a pointer because the fixture goes on owning the service for the whole run.
        m_service = &m_fixture.service();
        QVERIFY(m_service->addAccount(DevService::Account::sample(token, QStringLiteral("u1"), m_service->baseUrl())));
    }

    void init()
    {
        // Qt Test runs this before each data row as well as before each test function. Without it
        // onlyRequest() would count the requests of earlier rows, and an unused scripted answer
        // could reach a later test. The account is not added anew here, so tests share what it
        // holds.
        m_service->clearRequests();
        m_service->clearScriptedAnswers();
    }

    void headers_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<std::optional<QString>>("region");
        QTest::addColumn<std::optional<QString>>("bearer");
        QTest::addColumn<QString>("language");

        // A typed empty value is needed because the type streamed into a row must match its
        // column; std::nullopt has a type of its own and would not fit.
        const std::optional<QString> none;
        QTest::newRow("en, no token, no region") << QStringList { QStringLiteral("en-US") } << none << none << "en";
        QTest::newRow("fr, token, region")
            << QStringList { QStringLiteral("fr-FR"), QStringLiteral("en") }
            << std::optional<QString>(QStringLiteral("FR")) << std::optional<QString>(token) << "fr";
        QTest::newRow("fr-CA, no token, region CA")
            << QStringList { QStringLiteral("fr-CA") } << std::optional<QString>(QStringLiteral("CA")) << none << "fr";
        // Two distinctions in one row: the FR in the language tag must not turn into a region
        // header, and an empty token is still a token, so an Authorization header is expected.
        QTest::newRow("en-FR, empty token, no region") << QStringList { QStringLiteral("en-FR"), QStringLiteral("fr") }
                                                       << none << std::optional<QString>(QString()) << "en";
    }
    void headers()
    {
        QFETCH(QStringList, languages);
        QFETCH(std::optional<QString>, region);
        QFETCH(std::optional<QString>, bearer);
        QFETCH(QString, language);
        SystemLocale::Override locale(languages, region);

        // The list is public, so the token is passed on as an optional and the call must succeed
        // without one.
        const ToolList list = TestCoro::await(API::tools(bearer));
        QVERIFY(!list.tools.isEmpty());

        const DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.target, QStringLiteral("/api/app/tools?lang=") + language);

        // A multimap keeps repeated headers, so one sent twice makes the comparison fail. Names
        // are lowered first because HTTP header names are not case-sensitive.
        QMultiMap<QByteArray, QByteArray> app;
        for (const auto &[name, value] : sent.headers) {
            const QByteArray lower = name.toLower();
            if (lower.startsWith("x-app-") || lower == "authorization" || lower == "accept-language")
                app.insert(lower, value);
        }
        // The comparison covers the whole set, so an unexpected x-app- header fails as surely as
        // an absent one.
        QMultiMap<QByteArray, QByteArray> expected { { "x-app-version", "3.1.0" },
                                                     { "x-app-build", "310" },
                                                     { "accept-language", language.toUtf8() } };
        // Header values lose trailing blanks on the wire; the builder's own value is checked below.
        if (bearer)
            expected.insert("authorization", ("Bearer " + bearer->toUtf8()).trimmed());
        // In the rows without a region nothing is added, which means the header must be absent,
        // not present and empty.
        if (region)
            expected.insert("x-app-region", region->toUtf8());
        QCOMPARE(app, expected);
    }

    // Each thread uses the manager it registered, and none is made behind its back.
    void networkIsPerThread()
    {
        bool ownSeen = false;
        // The manager is created inside the worker because a QNetworkAccessManager belongs to the
        // thread that creates it. Results go out through a flag, since the checks themselves run
        // on the test's thread.
        std::unique_ptr<QThread> worker(QThread::create([&ownSeen] {
            QNetworkAccessManager own;
            API::setNetwork(&own);
            ownSeen = &API::network() == &own;
            // Withdraws the registration before the local manager is destroyed at the end of the
            // lambda; otherwise the thread would be left with a dangling pointer.
            API::setNetwork(nullptr);
        }));
        worker->start();
        // The flag is read only after the thread has ended, so the two threads never touch it at
        // the same time.
        QVERIFY(worker->wait(10000));
        QVERIFY(ownSeen);
        // The worker's registering and unregistering must leave this thread's own manager in
        // place.
        QCOMPARE(&API::network(), &m_network);
    }

    void networkWithoutRegistrationStopsLoudly()
    {
        // Run as a separate process because the expected outcome is that the program stops, which
        // would end this test run as well.
        QProcess probe;
        probe.start(QStringLiteral(LUMARO_NETWORK_PROBE), {});
        QVERIFY(probe.waitForFinished(30000));
        // Either way of stopping counts: a crash, as after an abort, or a normal end with a
        // non-zero exit code.
        QVERIFY(probe.exitStatus() == QProcess::CrashExit || probe.exitCode() != 0);
        const QByteArray output = probe.readAllStandardError();
        // The message has to name the call that was forgotten. On failure the probe's whole error
        // output is shown.
        QVERIFY2(output.contains("API::setNetwork()"), output.constData());
    }

    void emptyTokenStillGivesABearer()
    {
        // Checked on the built request because the trailing blank is gone once the header has
        // travelled.
        QCOMPARE(API::request(QStringLiteral("/api/app/me"), "GET", QString()).request.rawHeader("Authorization"),
                 QByteArray("Bearer "));
        // hasRawHeader() is used because rawHeader() gives an empty value both for an absent
        // header and for an empty one.
        QVERIFY(
            !API::request(QStringLiteral("/api/app/me"), "GET", std::nullopt).request.hasRawHeader("Authorization"));
    }

    void everyCallSendsItsRequest_data()
    {
        // The targets are compared as sent, query and percent-encoding included, so the order of
        // the query items counts as well.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("me") << "me" << QByteArray("GET") << "/api/app/me" << QByteArray();
        QTest::newRow("devices") << "devices" << QByteArray("GET") << "/api/app/devices" << QByteArray();
        QTest::newRow("remove device") << "removeDevice" << QByteArray("DELETE") << "/api/app/devices/mac-2"
                                       << QByteArray();
        QTest::newRow("files at the top") << "files" << QByteArray("GET") << "/api/files?view=folder" << QByteArray();
        // Each value holds characters that would change the meaning of the query if sent raw. A
        // bare & or = would start a new item or split one, + can be read as a blank, and é goes
        // out as its two UTF-8 bytes, %C3%A9.
        QTest::newRow("files search") << "search" << QByteArray("GET")
                                      << "/api/files?view=search&folder=f%2F1&space=team%201&q=a%26b%3Dc%2Bd%20%C3%A9"
                                      << QByteArray();
        QTest::newRow("trash") << "trash" << QByteArray("PATCH") << "/api/files/abc" << QByteArray("application/json");
    }
    void everyCallSendsItsRequest()
    {
        QFETCH(QString, call);
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, contentType);
        // Objects the account does not hold are answered by script; every call must succeed.
        m_service->scriptAnswer(
            QStringLiteral("/api/files"),
            Answer::json(200,
                         { { QStringLiteral("folders"), QJsonArray() }, { QStringLiteral("files"), QJsonArray() } }));
        // Limited to PATCH and answered with 204 and no body, so the call must accept an empty
        // success without trying to decode it.
        m_service->scriptAnswer(QStringLiteral("/api/files/abc"), Answer::empty(204), "PATCH");
        if (call == QLatin1String("me"))
            QCOMPARE(TestCoro::await(API::me(token)).user.id, QStringLiteral("u1"));
        else if (call == QLatin1String("devices"))
            QVERIFY(!TestCoro::await(API::devices(token)).isEmpty());
        else if (call == QLatin1String("removeDevice"))
            TestCoro::await(API::removeDevice(QStringLiteral("mac-2"), token));
        else if (call == QLatin1String("files"))
            QVERIFY(TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token)).files.isEmpty());
        else if (call == QLatin1String("search"))
            TestCoro::await(
                API::files(QStringLiteral("f/1"), QStringLiteral("team 1"), QStringLiteral("a&b=c+d é"), token));
        else if (call == QLatin1String("trash"))
            TestCoro::await(API::trash(QStringLiteral("abc"), token));
        else
            QFAIL("unknown call");
        // Only one request may have gone out, so a hidden retry or an extra lookup fails the row.
        const DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.header("Authorization"), "Bearer " + token.toUtf8());
        // The rows without a request body expect an empty value, which means that no content type
        // is sent.
        QCOMPARE(sent.header("Content-Type"), contentType);
        if (call == QLatin1String("trash"))
            QCOMPARE(sent.body, QByteArray(R"({"trash":true})"));
    }

    void decodedAnswers()
    {
        // A separate account, because the "remove device" row above has already asked the service
        // to delete mac-2 from the shared one, and the count of two below needs an untouched list.
        const QString fresh = QStringLiteral("tok-fresh");
        QVERIFY(m_service->addAccount(DevService::Account::sample(fresh, QStringLiteral("u2"), m_service->baseUrl())));
        const Me me = TestCoro::await(API::me(fresh));
        QCOMPARE(me.user.id, QStringLiteral("u2"));
        QVERIFY(me.device.has_value());

        const QList<OtherMac> macs = TestCoro::await(API::devices(fresh));
        QCOMPARE(macs.size(), 2);
        QCOMPARE(macs.at(0).id, QStringLiteral("mac-1"));

        // The script takes precedence over what the account holds. An empty list is a valid answer
        // and must not be taken for a decoding failure.
        m_service->scriptAnswer(QStringLiteral("/api/app/devices"),
                                Answer::json(200, { { QStringLiteral("macs"), QJsonArray() } }));
        QVERIFY(TestCoro::await(API::devices(fresh)).isEmpty());
    }

    void exchange()
    {
        // The extra member shows that unknown keys in an answer are ignored.
        m_service->scriptAnswer(QStringLiteral("/api/app/token"),
                                Answer::json(200,
                                             { { QStringLiteral("token"), QStringLiteral("new") },
                                               { QStringLiteral("device"), QStringLiteral("d-9") },
                                               { QStringLiteral("extra"), 1 } }));
        const API::Exchange result = TestCoro::await(API::exchange(QStringLiteral("c0de"), QStringLiteral("v3rifier")));
        QCOMPARE(result.token, QStringLiteral("new"));
        QCOMPARE(result.device, std::optional<QString>(QStringLiteral("d-9")));

        // Read before the two further exchanges below, which would add to the record.
        const DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QStringLiteral("/api/app/token"));
        // The sign-in code is exchanged for a token, so there is no token to send yet.
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing all of them
        // catches an added field as well as a dropped one.
        QCOMPARE(body.keys(),
                 (QStringList { QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("os"),
                                QStringLiteral("platform"), QStringLiteral("verifier"), QStringLiteral("version") }));
        QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("c0de"));
        QCOMPARE(body.value(QStringLiteral("verifier")).toString(), QStringLiteral("v3rifier"));
        QCOMPARE(body.value(QStringLiteral("version")).toString(), QStringLiteral("3.1.0"));
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("mac"));
        // The computer's name differs from machine to machine, so only its presence can be
        // checked.
        QVERIFY(!body.value(QStringLiteral("name")).toString().isEmpty());

        // A script serves one request, so each further exchange needs its own. The device may be
        // left out, in which case the result holds no value for it.
        m_service->scriptAnswer(QStringLiteral("/api/app/token"),
                                Answer::json(200, { { QStringLiteral("token"), QStringLiteral("t") } }));
        QCOMPARE(TestCoro::await(API::exchange(QStringLiteral("c"), QStringLiteral("v"))).device, std::nullopt);

        // The token may not be left out: an answer without it throws, even though its status is
        // 200.
        m_service->scriptAnswer(QStringLiteral("/api/app/token"),
                                Answer::json(200, { { QStringLiteral("device"), QStringLiteral("d") } }));
        QVERIFY_THROWS_EXCEPTION(DecodeError, TestCoro::await(API::exchange(QStringLiteral("c"), QStringLiteral("v"))));
    }

    void errorsOverTheWire_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<APIError>("expected");
        // The status outranks the body: the code in the answer says updateRequired, yet a 401
        // means signed out.
        QTest::newRow("401") << Answer::error(401, QStringLiteral("updateRequired")) << APIError::signedOut();
        QTest::newRow("426") << Answer::error(426, QStringLiteral("updateRequired")) << APIError::updateRequired();
        // The limit comes from the answer's maxMb, here 20; the next row leaves it out and the
        // client falls back to 100.
        QTest::newRow("413 with maxMb") << Answer::error(413, QStringLiteral("tooBig"), {}, 20) << APIError::tooBig(20);
        QTest::newRow("413 without maxMb") << Answer::error(413, QStringLiteral("tooBig")) << APIError::tooBig(100);
        QTest::newRow("422 with message") << Answer::error(422, QStringLiteral("badFiles"), QStringLiteral("No."))
                                          << APIError::badFiles(QStringLiteral("No."));
        // Without a message from the service the client supplies its own sentence for this kind of
        // error.
        QTest::newRow("422 without message")
            << Answer::error(422, QStringLiteral("badFiles"))
            << APIError::badFiles(QStringLiteral("This tool doesn't take these files."));
        QTest::newRow("400 with message") << Answer::error(400, QStringLiteral("nope"), QStringLiteral("Not today."))
                                          << APIError::server(QStringLiteral("Not today."));
        // With no message to show, the text names the status instead. The HTML row below takes the
        // same route with 500, because a body that is not JSON offers no message either.
        QTest::newRow("403 without message")
            << Answer::error(403, QStringLiteral("nope"))
            << APIError::server(QStringLiteral("Something went wrong on our side (403). Try again in a minute."));
        QTest::newRow("html 500") << Answer::html(500, "<html>oops</html>")
                                  << APIError::server(QStringLiteral(
                                         "Something went wrong on our side (500). Try again in a minute."));
    }
    void errorsOverTheWire()
    {
        QFETCH(Answer, answer);
        QFETCH(APIError, expected);
        m_service->scriptAnswer(QStringLiteral("/api/app/me"), answer);
        const APIError error = errorOf(API::me(token));
        // The texts are compared first because a failure then prints both of them; the equality
        // check after it also covers the kind of error and its values.
        QCOMPARE(error.errorDescription(), expected.errorDescription());
        QVERIFY(error == expected);
    }

    void strictAnswersFailTheCall()
    {
        // minFiles is 2.5, which is no whole number. The decoder must refuse the whole answer
        // here, neither rounding the value nor dropping the tool from the list.
        QJsonObject tool { { QStringLiteral("slug"), QStringLiteral("x") },
                           { QStringLiteral("name"), QStringLiteral("X") },
                           { QStringLiteral("nameFr"), QStringLiteral("X") },
                           { QStringLiteral("desc"), QString() },
                           { QStringLiteral("descFr"), QString() },
                           { QStringLiteral("family"), QStringLiteral("pdf") },
                           { QStringLiteral("categories"), QJsonArray() },
                           { QStringLiteral("mode"), QStringLiteral("server") },
                           { QStringLiteral("accept"), QJsonArray { QStringLiteral(".pdf") } },
                           { QStringLiteral("minFiles"), 2.5 },
                           { QStringLiteral("maxFiles"), 3 },
                           { QStringLiteral("output"), QStringLiteral("PDF") },
                           { QStringLiteral("options"), QJsonArray() } };
        m_service->scriptAnswer(
            QStringLiteral("/api/app/tools"),
            Answer::json(200, { { QStringLiteral("count"), 1 }, { QStringLiteral("tools"), QJsonArray { tool } } }));
        QVERIFY_THROWS_EXCEPTION(DecodeError, TestCoro::await(API::tools()));

        // The same sort of body gave a server error with status 500. With 200 the status counts as
        // success, so the failure arises in decoding and has another exception type.
        m_service->scriptAnswer(QStringLiteral("/api/app/me"), Answer::html(200, "<html/>"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, TestCoro::await(API::me(token)));
    }

    void transportFailureIsOffline()
    {
        // Starting a real service and then destroying it yields an address on which something was
        // just listening and now nothing is, so the connection fails without relying on a fixed
        // port number.
        DevService::Options options;
        options.dataFolder = m_fixture.folder(QStringLiteral("gone"));
        auto gone = std::make_unique<DevService>(options);
        QVERIFY(gone->start());
        // Must be read while the service still exists.
        const QString url = gone->baseUrl().toString();
        gone.reset();
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), url);
        const APIError error = errorOf(API::me(token));
        // Put back before the check, because QVERIFY returns from the function on failure and the
        // tests that follow would then use the dead address.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
        QVERIFY(error == APIError::offline());
    }

    void unusableIdsAreNeverSent_data()
    {
        // As the last segment of a path these would address something else: an empty id leaves the
        // collection itself, and URL normalisation removes dot segments, so devices/.. becomes the
        // folder above.
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << QString();
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot dot") << QStringLiteral("..");
    }
    void unusableIdsAreNeverSent()
    {
        QFETCH(QString, id);
        QVERIFY_THROWS_EXCEPTION(APIError, TestCoro::await(API::removeDevice(id, token)));
        QVERIFY_THROWS_EXCEPTION(APIError, TestCoro::await(API::trash(id, token)));
        CloudFile file;
        file.id = id;
        file.name = QStringLiteral("a.txt");
        QVERIFY_THROWS_EXCEPTION(APIError, TestCoro::await(API::download(file, token)));
        // The exception alone would not be enough, since an error answer from the service throws
        // the same type. The empty record shows that the ids were refused before anything was
        // sent.
        QVERIFY(m_service->requests().isEmpty());
    }

    void idsTravelAsOneSegment()
    {
        // The account need not know this device, so an APIError is accepted; only the form of the
        // request matters here.
        try {
            TestCoro::await(API::removeDevice(QStringLiteral("../files/x?y#z"), token));
        } catch (const APIError &) {
        }
        // Slash, question mark and hash are encoded, so the id can neither climb to another path
        // nor start a query or fragment. The dots may stay, because ..%2Ffiles is no dot segment
        // of its own.
        QCOMPARE(onlyRequest().target, QStringLiteral("/api/app/devices/..%2Ffiles%2Fx%3Fy%23z"));
    }

    void uploadListDownloadTrash()
    {
        // The name holds a blank and quotation marks to follow them through the whole round trip:
        // encoded as %20 and %22 in the upload's query, plain again in the listing and on disk.
        const QString source = m_fixture.folder(QStringLiteral("Report \"final\".pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 body");
        file.close();

        TestCoro::await(API::upload(QUrl::fromLocalFile(source), std::nullopt, std::nullopt, token));
        // Asked right after the upload, while it is still the only recorded request.
        DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QStringLiteral("/api/files?name=Report%20%22final%22.pdf"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/pdf"));
        QCOMPARE(sent.body, QByteArray("%PDF-1.4 body"));

        const CloudPage page = TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token));
        // Looked up by name because the service assigns the id, which the download and the trash
        // call below take from this entry. The iterator points into page, so page has to outlive
        // both.
        const auto it = std::find_if(page.files.begin(), page.files.end(), [](const CloudFile &f) {
            return f.name == QLatin1String("Report \"final\".pdf");
        });
        QVERIFY(it != page.files.end());
        // The 13 bytes of the text written above, which shows that the upload was stored whole.
        QCOMPARE(it->size, qint64(13));

        const QUrl local = TestCoro::await(API::download(*it, token));
        // The download is returned inside a folder of its own, which allows the file to keep its
        // cloud name even if another download has the same one.
        QVERIFY(QFileInfo(local.toLocalFile()).dir().dirName().startsWith(QLatin1String("lm-cloud-")));
        QCOMPARE(QFileInfo(local.toLocalFile()).fileName(), QStringLiteral("Report \"final\".pdf"));
        QFile copy(local.toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 body"));
        // The caller has charge of the downloaded file, so the test removes the folder with it.
        QDir(QFileInfo(local.toLocalFile()).path()).removeRecursively();

        // A trashed file has to disappear from the ordinary listing, which is fetched anew because
        // page is only a snapshot.
        TestCoro::await(API::trash(it->id, token));
        const CloudPage after = TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token));
        QVERIFY(
            std::none_of(after.files.begin(), after.files.end(), [&](const CloudFile &f) { return f.id == it->id; }));
    }

    void uploadContentType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        // The upper-case extension shows that the lookup ignores case.
        QTest::newRow("png") << "photo.PNG" << QByteArray("image/png");
        QTest::newRow("unknown extension") << "data.zzqq" << QByteArray("application/octet-stream");
        QTest::newRow("no extension") << "README" << QByteArray("application/octet-stream");
        QTest::newRow("leading dot is no extension") << ".env" << QByteArray("application/octet-stream");
    }
    void uploadContentType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        const QString source = m_fixture.folder(name);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The rows share this one-byte content, so the expected types can only follow from the
        // name; a type guessed from the content would be the same for all of them.
        file.write("x");
        file.close();
        TestCoro::await(API::upload(QUrl::fromLocalFile(source), std::nullopt, std::nullopt, token));
        QCOMPARE(onlyRequest().header("Content-Type"), type);
    }

    // A file of this computer that cannot be used is no connection problem.
    void uploadOfAMissingFileIsAFileFailure()
    {
        // No such file was created. The error must name only the file, not its folder, and must
        // not be the offline error that a failed connection gives.
        const APIError error = errorOf(API::upload(QUrl::fromLocalFile(m_fixture.folder(QStringLiteral("gone.pdf"))),
                                                   std::nullopt, std::nullopt, token));
        QVERIFY2(error == APIError::failed(QStringLiteral("Lumaro couldn't read gone.pdf.")),
                 qPrintable(error.errorDescription()));
        // The file is opened before the request goes out, so the service never sees a half-made
        // upload.
        QVERIFY(m_service->requests().isEmpty());
    }

    void downloadThatCannotBeSavedIsAFileFailure()
    {
        // The service's side succeeds, which leaves the saving as the only step that can fail.
        m_service->scriptAnswer(QStringLiteral("/api/files/f1"), Answer { 200, {}, "bytes" });
        // A temporary folder below a plain file can never be made.
        const QString blocker = m_fixture.folder(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // On Unix, Qt takes the temporary folder from TMPDIR, so the variable steers where the
        // download goes.
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(blocker + QStringLiteral("/tmp")));
        CloudFile cloud;
        cloud.id = QStringLiteral("f1");
        cloud.name = QStringLiteral("a.pdf");
        const APIError error = errorOf(API::download(cloud, token));
        // Restored before the check, which may return early. A null value means that the variable
        // was not set at all, and setting it to an empty string would not bring that back.
        if (previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
        QVERIFY2(error
                     == APIError::failed(QStringLiteral(
                         "Lumaro couldn't save a.pdf on this computer. Check that there is free space and try again.")),
                 qPrintable(error.errorDescription()));
    }

    // Names longer than the file system takes are cut to its limit, keeping the
    // extension and whole characters; the file gets the user's usual permissions.
    void longCloudNamesAreShortened_data()
    {
        // The rows vary how many bytes one visible character takes. With a limit of 255 bytes and
        // a four-byte extension, 251 bytes remain for the stem: 251 letters a, 125 letters é (250
        // bytes), 62 emoji (248) or 83 accented pairs (249).
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("ascii") << QString(300, QLatin1Char('a')) + QStringLiteral(".pdf") << ".pdf";
        QTest::newRow("two-byte letters") << QString(200, QChar(0xe9)) + QStringLiteral(".pdf") << ".pdf";
        QTest::newRow("four-byte letters")
            << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100) + QStringLiteral(".png") << ".png";
        QTest::newRow("combining accents")
            << QString(QStringLiteral("e") + QChar(0x301)).repeated(150) + QStringLiteral(".txt") << ".txt";
        // The extension alone exceeds the limit, so it cannot be kept whole; the name is then cut
        // as one piece, and the expected extension is empty.
        QTest::newRow("extension too long to keep") << QStringLiteral("a.") + QString(300, QLatin1Char('x')) << "";
    }
    void longCloudNamesAreShortened()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        m_service->scriptAnswer(QStringLiteral("/api/files/f1"), Answer { 200, {}, "bytes" });
        CloudFile file;
        file.id = QStringLiteral("f1");
        file.name = name;
        const QUrl local = TestCoro::await(API::download(file, token));
        const QFileInfo info(local.toLocalFile());
        const QString stored = info.fileName();
        // Removed as soon as the name has been read, so a failing check below leaves nothing
        // behind.
        QDir(info.path()).removeRecursively();

        // The limit is asked of the file system that holds the temporary folder, and it counts
        // bytes, not characters.
        const qint64 limit = fileNameMaxBytes(QDir::tempPath());
        QVERIFY2(stored.toUtf8().size() <= limit, qPrintable(stored));
        // The name must not be cut further than necessary. The largest unit in the rows takes four
        // bytes, so at most three can be left unused: 62 emoji and .png make 252 of 255.
        QVERIFY(stored.toUtf8().size() > limit - 4);
        QVERIFY(stored.endsWith(extension));
        // With an empty extension the stem is the whole stored name.
        const QString stem = stored.left(stored.size() - extension.size());
        QVERIFY(name.startsWith(stem));
        // Cut between characters: no half of a pair, no accent without its letter.
        const QChar next = name.at(stem.size());
        // This is the first character that was cut away. A low surrogate here would mean that its
        // other half stayed in the name; a combining mark, that its letter stayed without it.
        QVERIFY(!next.isLowSurrogate());
        QVERIFY(next.category() != QChar::Mark_NonSpacing);
    }

    void downloadedFilesHaveTheUsualPermissions()
    {
        m_service->scriptAnswer(QStringLiteral("/api/files/f1"), Answer { 200, {}, "bytes" });
        CloudFile file;
        file.id = QStringLiteral("f1");
        file.name = QStringLiteral("perm.pdf");
        const QUrl local = TestCoro::await(API::download(file, token));
        const QFileInfo info(local.toLocalFile());
        // The mask can only be read by setting it, so it is set to 0 and put back at once. It
        // applies to the whole process, and a file created in between would get wider permissions.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // Qt's user bits tell what the current user may do, which depends on who runs the test.
        // Dropping them leaves owner, group and others, as permissionsOf() gives them.
        const QFile::Permissions userBits = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
        // A usual new file gets 0666 less the mask: with a mask of 022 that is 0644. Files made as
        // temporary ones often get 0600, which would fail here.
        QCOMPARE(info.permissions() & ~userBits, permissionsOf(0666 & ~mask));
        // The folder that holds it in the shared temporary folder is the user's alone.
        QCOMPARE(QFileInfo(info.path()).permissions() & ~userBits, permissionsOf(0700));
        QDir(info.path()).removeRecursively();
    }

    void fitFileName_data()
    {
        // The limit counts UTF-8 bytes, and reserve is taken off it first, to leave room for
        // something the caller appends.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<int>("reserve");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("fits") << "report.pdf" << 10 << 0 << "report.pdf";
        // Ten bytes into eight: .pdf takes four, so four letters of the stem remain. The next row
        // reaches the same result from a limit of ten with two reserved.
        QTest::newRow("stem cut") << "report.pdf" << 8 << 0 << "repo.pdf";
        QTest::newRow("room for a suffix") << "report.pdf" << 10 << 2 << "repo.pdf";
        // The name has 10 bytes and may have 9. The extension leaves five, which hold two letters
        // of two bytes; the fifth byte stays unused and the result has 8.
        QTest::newRow("two-byte letter not split")
            << QString::fromUtf8("ééé.pdf") << 9 << 0 << QString::fromUtf8("éé.pdf");
        // One letter with its accent takes three bytes and four are available. The second e alone
        // would fit in the fourth, but it would lose its accent, so it goes too.
        QTest::newRow("accent stays with its letter")
            << QString(QStringLiteral("e") + QChar(0x301)).repeated(2) + QStringLiteral(".pdf") << 8 << 0
            << QString(QStringLiteral("e") + QChar(0x301) + QStringLiteral(".pdf"));
        QTest::newRow("no extension") << "abcdefgh" << 5 << 0 << "abcde";
        // The extension with its dot takes eight bytes, more than the limit of six, so it gets no
        // special treatment and the name is simply cut after six bytes.
        QTest::newRow("long extension dropped") << "a.bcdefgh" << 6 << 0 << "a.bcde";
    }
    void fitFileName()
    {
        QFETCH(QString, name);
        QFETCH(int, maxBytes);
        QFETCH(int, reserve);
        QFETCH(QString, fitted);
        QCOMPARE(FileNames::fit(name, maxBytes, reserve), fitted);
    }

    // The pairs are the name the service gives and the one expected on disk. Separators become
    // dashes, control characters vanish, and names that denote a folder or nothing become
    // Download. In the traversal row the slashes turn into dashes first, giving ..-..-etc-passwd,
    // and an underscore is then put in front because of the leading dot.
    void downloadNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("slash") << "a/b.pdf"
                               << "a-b.pdf";
        QTest::newRow("colon") << "a:b.pdf"
                               << "a-b.pdf";
        QTest::newRow("dot dot") << ".."
                                 << "Download";
        QTest::newRow("dot") << "."
                             << "Download";
        QTest::newRow("empty") << ""
                               << "Download";
        QTest::newRow("control characters") << QStringLiteral("re\nport\t.pdf") << "report.pdf";
        // A name never starts with a dot, which would hide the file.
        QTest::newRow("traversal") << "../../etc/passwd"
                                   << "_..-..-etc-passwd";
        // The name the download is written under until it is complete.
        QTest::newRow("name of the partial file") << "lm-part"
                                                  << "lm-part";
    }
    // Besides the name, this checks the place, so a separator that slipped through would show as a
    // deeper or different folder. Canonical paths are compared because the temporary folder may be
    // reached through a symbolic link.
    void downloadNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        m_service->scriptAnswer(QStringLiteral("/api/files/f1"), Answer { 200, {}, "bytes" });
        CloudFile file;
        file.id = QStringLiteral("f1");
        file.name = name;
        const QUrl local = TestCoro::await(API::download(file, token));
        const QFileInfo info(local.toLocalFile());
        QCOMPARE(info.fileName(), stored);
        QVERIFY(info.dir().dirName().startsWith(QLatin1String("lm-cloud-")));
        // Directly in its own folder, which sits directly in the temporary folder.
        QCOMPARE(QFileInfo(info.absolutePath()).dir().canonicalPath(), QDir::temp().canonicalPath());
        QDir(info.path()).removeRecursively();
    }

    void downloadFailures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<APIError>("expected");
        // Unlike other calls, which show the service's message for such a status, a download gives
        // the general text with the number, and "Gone" must not appear.
        QTest::newRow("404 ignores the body")
            << Answer::error(404, QStringLiteral("notFound"), QStringLiteral("Gone"))
            << APIError::server(QStringLiteral("Something went wrong on our side (404). Try again in a minute."));
        QTest::newRow("401") << Answer::error(401, QStringLiteral("signedOut")) << APIError::signedOut();
    }
    void downloadFailures()
    {
        QFETCH(Answer, answer);
        QFETCH(APIError, expected);
        // Scripted under another id than the successful downloads use; the account does not need
        // to hold such a file.
        m_service->scriptAnswer(QStringLiteral("/api/files/f2"), answer);
        CloudFile file;
        file.id = QStringLiteral("f2");
        file.name = QStringLiteral("x.pdf");
        QVERIFY(errorOf(API::download(file, token)) == expected);
    }

    // No call follows a redirect that leaves the service's origin, whether it carries a
    // token or a sign-in code: the other server must receive nothing at all, and the
    // redirect itself is the answer.
    void redirectToAnotherOriginIsNotFollowed_data()
    {
        // The calls cover requests with and without a body and token. The path is the one to
        // script, without the query that the upload adds to it.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("me") << "me"
                            << "/api/app/me" << QByteArray("GET");
        QTest::newRow("token exchange") << "exchange"
                                        << "/api/app/token" << QByteArray("POST");
        QTest::newRow("remove device") << "removeDevice"
                                       << "/api/app/devices/mac-2" << QByteArray("DELETE");
        QTest::newRow("trash") << "trash"
                               << "/api/files/f1" << QByteArray("PATCH");
        QTest::newRow("upload") << "upload"
                                << "/api/files" << QByteArray("POST");
        QTest::newRow("download") << "download"
                                  << "/api/files/f1" << QByteArray("GET");
    }
    void redirectToAnotherOriginIsNotFollowed()
    {
        QFETCH(QString, call);
        QFETCH(QString, path);
        QFETCH(QByteArray, method);
        // Another port is enough to make another origin. The server would answer with a valid 200,
        // so a client that followed the redirect would not fail for want of an answer.
        RawHttpServer elsewhere(RawHttpServer::answer(200, 2, "{}"));
        QVERIFY(elsewhere.start());
        const QByteArray location = elsewhere.baseUrl().resolved(QUrl(path)).toEncoded();
        // 307 keeps the method and the body, so following it would hand both over.
        m_service->scriptAnswer(path, Answer { 307, { { "Location", location } }, {} }, method);
        // Taken before the call, so that the download row can show that a refused transfer leaves
        // no folder.
        const QStringList foldersBefore = cloudFolders();

        const APIError error = errorOfCall(call);
        QVERIFY2(
            error == APIError::server(QStringLiteral("Something went wrong on our side (307). Try again in a minute.")),
            qPrintable(error.errorDescription()));
        // The request reached the service once and was not tried again.
        QCOMPARE(onlyRequest().method, method);
        // The essential check: the error text alone would not show whether the other server had
        // been contacted first.
        QCOMPARE(elsewhere.requests().size(), 0);
        QCOMPARE(cloudFolders(), foldersBefore);
    }

    // The same redirect within the origin is followed, token and all: the test above
    // would notice a client that followed redirects.
    void redirectWithinTheOriginIsFollowed()
    {
        // The target is the same path that sends the redirect. This does not loop, because the
        // scripted answer is used up by the first request and the second gets the account's real
        // data.
        const QByteArray location = m_service->baseUrl().resolved(QUrl(QStringLiteral("/api/app/me"))).toEncoded();
        m_service->scriptAnswer(QStringLiteral("/api/app/me"), Answer { 307, { { "Location", location } }, {} });
        QCOMPARE(TestCoro::await(API::me(token)).user.id, QStringLiteral("u1"));
        const QList<DevService::Request> requests = m_service->requests();
        // Qt now and then sends the followed request twice; what counts is that it went.
        QVERIFY(requests.size() >= 2);
        // The token has to be on the first request and on the followed one alike.
        for (const DevService::Request &request : requests)
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
    }

    // A path may name a whole URL (a result's path); the token goes only to the base
    // URL's own origin.
    void tokenGoesOnlyToTheServiceOrigin_data()
    {
        // The braces are filled in by the test, because the ports are known only once the servers
        // run. The last three rows each differ from the base URL in one part, as scheme, host and
        // port together make up an origin.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("bearer");
        QTest::newRow("absolute path") << "/api/app/me" << true;
        QTest::newRow("same origin written out") << "{base}/api/app/me" << true;
        QTest::newRow("other origin") << "{other}/x" << false;
        QTest::newRow("scheme-relative other host") << "//{otherhost}/x" << false;
        QTest::newRow("same host, other port") << "http://127.0.0.1:1/x" << false;
        QTest::newRow("other scheme") << "https://127.0.0.1:{port}/x" << false;
    }
    void tokenGoesOnlyToTheServiceOrigin()
    {
        QFETCH(QString, path);
        QFETCH(bool, bearer);
        RawHttpServer other(RawHttpServer::answer(200, 2, "{}"));
        QVERIFY(other.start());
        const QUrl base = m_service->baseUrl();
        // The base is written without its final slash because the path that follows brings its
        // own.
        path.replace(QLatin1String("{base}"), base.toString(QUrl::StripTrailingSlash));
        path.replace(QLatin1String("{other}"), other.baseUrl().toString());
        // The authority includes the port, which a scheme-relative address needs; it takes only
        // the scheme from the base URL.
        path.replace(QLatin1String("{otherhost}"), other.baseUrl().authority());
        path.replace(QLatin1String("{port}"), QString::number(base.port()));
        const ServiceRequest request = API::request(path, "GET", token);
        // Checked on the built request first, which covers the rows whose address has no server
        // behind it.
        QCOMPARE(request.request.hasRawHeader("Authorization"), bearer);

        // Over the wire as well, where the request reaches a server of ours.
        if (request.url().port() == other.baseUrl().port()) {
            // Reached by the two rows that name the other server. Sending shows that the token is
            // not added later on the way either.
            QCOMPARE(TestCoro::await(API::send(request)), QByteArray("{}"));
            QCOMPARE(other.requests().size(), 1);
            QCOMPARE(other.requests().constFirst().header("Authorization"), QByteArray());
        }
    }

    // A path the service sent that names a local file is never opened.
    void onlyWebURLsAreRequested()
    {
        // The file exists and can be read, so the failure below cannot come from an absent file.
        // Qt's network manager is able to serve file: addresses, which is why the call has to
        // refuse them itself.
        const QString secret = m_fixture.folder(QStringLiteral("secret.txt"));
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("local");
        file.close();
        const ServiceRequest request = API::request(QUrl::fromLocalFile(secret).toString(), "GET", token);
        // Building the request keeps the address as it is; the refusal belongs to send(), and this
        // check makes sure that the test gets that far.
        QCOMPARE(request.url().scheme(), QStringLiteral("file"));
        QVERIFY(errorOf(API::send(request)) == APIError::offline());
    }

    // A status line and headers arrived, then the connection closed 90 bytes early:
    // the call is offline, whatever the status said, and no part of a download stays.
    void transferCutAfterTheHeadersIsOffline_data()
    {
        // The rows with 500 and 404 matter most: had the answer arrived whole, they would give a
        // server error, but a cut one must be offline all the same.
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("status");
        QTest::newRow("me") << "me" << 200;
        QTest::newRow("devices") << "devices" << 200;
        QTest::newRow("remove device") << "removeDevice" << 200;
        QTest::newRow("trash") << "trash" << 200;
        QTest::newRow("token exchange") << "exchange" << 200;
        QTest::newRow("upload") << "upload" << 200;
        QTest::newRow("download") << "download" << 200;
        QTest::newRow("me answered 500") << "me" << 500;
        QTest::newRow("download answered 404") << "download" << 404;
    }
    void transferCutAfterTheHeadersIsOffline()
    {
        QFETCH(QString, call);
        QFETCH(int, status);
        // The answer announces 100 bytes and delivers 10 before the connection closes.
        RawHttpServer cutting(RawHttpServer::answer(status, 100, "0123456789"));
        QVERIFY(cutting.start());
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), cutting.baseUrl().toString());
        const QStringList foldersBefore = cloudFolders();

        const APIError error = errorOfCall(call);
        // Put back before the checks, since a failing one returns and would leave the later tests
        // with the wrong server.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
        QVERIFY2(error == APIError::offline(), qPrintable(error.errorDescription()));
        // A cut transfer must not be repeated behind the caller's back, as a second attempt could
        // perform an upload or a removal twice.
        QCOMPARE(cutting.requests().size(), 1);
        QCOMPARE(cloudFolders(), foldersBefore);
    }

    // The answer decides only when it arrived whole: a cancel or a time-out after the
    // status line is offline too.
    void finishedStatusNeedsTheWholeAnswer_data()
    {
        // The last three rows share the status 200 on the wire and differ only in how the transfer
        // ends.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("status"); // 0: offline
        QTest::newRow("whole") << "whole" << 200;
        QTest::newRow("whole 404") << "whole 404" << 404;
        QTest::newRow("cut") << "cut" << 0;
        QTest::newRow("cancelled") << "cancel" << 0;
        QTest::newRow("timed out") << "timeout" << 0;
    }
    void finishedStatusNeedsTheWholeAnswer()
    {
        QFETCH(QString, ending);
        QFETCH(int, status);
        RawHttpServer server;
        if (ending == QLatin1String("whole"))
            server.setAnswer(RawHttpServer::answer(200, 10, "0123456789"));
        else if (ending == QLatin1String("whole 404"))
            server.setAnswer(RawHttpServer::answer(404, 10, "0123456789"));
        else
            server.setAnswer(RawHttpServer::answer(200, 100, "0123456789"));
        // In these two rows the end has to come from the client. A server that closed the
        // connection would end the transfer first, and the row would only repeat "cut".
        server.setStall(ending == QLatin1String("cancel") || ending == QLatin1String("timeout"));
        QVERIFY(server.start());

        QNetworkRequest request(server.baseUrl().resolved(QUrl(QStringLiteral("/x"))));
        // The time-out, in milliseconds, is set on the request itself, so it does not affect other
        // requests of the shared manager.
        if (ending == QLatin1String("timeout"))
            request.setTransferTimeout(300);
        // The reply is made without the client's calls, so finishedStatus() is tested alone. The
        // test owns it and deletes it before the server goes.
        std::unique_ptr<QNetworkReply> reply(m_network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (ending == QLatin1String("cancel")) {
            // Waiting for the first bytes guarantees that the status line has arrived; an abort
            // before that would only test a request without any status.
            QSignalSpy readyRead(reply.get(), &QNetworkReply::readyRead);
            QVERIFY(readyRead.wait());
            QVERIFY(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
            reply->abort();
        }
        // abort() emits finished before it returns, so the signal may already have been counted.
        // Waiting for another one would then run into the time limit.
        QVERIFY(finished.count() > 0 || finished.wait());
        if (status == 0) {
            // The reply does hold a status of 200 here, which must not be returned for an
            // incomplete answer.
            QVERIFY_THROWS_EXCEPTION(APIError, API::finishedStatus(*reply));
        } else {
            QCOMPARE(API::finishedStatus(*reply), status);
            // Reading the status must leave the body in the reply for the caller to read.
            QCOMPARE(reply->readAll(), QByteArray("0123456789"));
        }
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file, not a header, and its generated code needs the full definition above.
LUMARO_TEST_MAIN(APITest)
#include "apitest.moc"
