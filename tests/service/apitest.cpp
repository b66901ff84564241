#include "api.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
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
#include <QTemporaryDir>

#include <memory>

Q_DECLARE_METATYPE(APIError)
Q_DECLARE_METATYPE(DevService::Answer)
Q_DECLARE_METATYPE(std::optional<QString>)

using Answer = DevService::Answer;

namespace {
const QString token = QStringLiteral("tok-A1b2");
}

// The service calls as they go over the wire to the local stand-in: what is sent
// (method, path, headers, body) and what comes back.
class APITest : public QObject {
    Q_OBJECT
private:
    ServiceFixture m_fixture { { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.1.0") },
                                 { QStringLiteral("CFBundleVersion"), QStringLiteral("310") } } };
    DevService *m_service = nullptr;

    DevService::Request onlyRequest()
    {
        const QList<DevService::Request> requests = m_service->requests();
        if (requests.size() != 1)
            qWarning() << "requests received:" << requests.size();
        return requests.isEmpty() ? DevService::Request {} : requests.constLast();
    }

    template<typename T> APIError errorOf(QCoro::Task<T> task)
    {
        try {
            TestCoro::await(std::move(task));
        } catch (const APIError &error) {
            return error;
        }
        return APIError::failed(QStringLiteral("(no error)"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_service = &m_fixture.service();
        QVERIFY(m_service->addAccount(DevService::Account::sample(token, QStringLiteral("u1"), m_service->baseUrl())));
    }

    void init()
    {
        m_service->clearRequests();
        m_service->clearScriptedAnswers();
    }

    void headers_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<std::optional<QString>>("region");
        QTest::addColumn<std::optional<QString>>("bearer");
        QTest::addColumn<QString>("language");

        const std::optional<QString> none;
        QTest::newRow("en, no token, no region") << QStringList { QStringLiteral("en-US") } << none << none << "en";
        QTest::newRow("fr, token, region")
            << QStringList { QStringLiteral("fr-FR"), QStringLiteral("en") }
            << std::optional<QString>(QStringLiteral("FR")) << std::optional<QString>(token) << "fr";
        QTest::newRow("fr-CA, no token, region CA")
            << QStringList { QStringLiteral("fr-CA") } << std::optional<QString>(QStringLiteral("CA")) << none << "fr";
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

        const ToolList list = TestCoro::await(API::tools(bearer));
        QVERIFY(!list.tools.isEmpty());

        const DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.target, QStringLiteral("/api/app/tools?lang=") + language);

        QMultiMap<QByteArray, QByteArray> app;
        for (const auto &[name, value] : sent.headers) {
            const QByteArray lower = name.toLower();
            if (lower.startsWith("x-app-") || lower == "authorization" || lower == "accept-language")
                app.insert(lower, value);
        }
        QMultiMap<QByteArray, QByteArray> expected { { "x-app-version", "3.1.0" },
                                                     { "x-app-build", "310" },
                                                     { "accept-language", language.toUtf8() } };
        // Header values lose trailing blanks on the wire; the builder's own value is checked below.
        if (bearer)
            expected.insert("authorization", ("Bearer " + bearer->toUtf8()).trimmed());
        if (region)
            expected.insert("x-app-region", region->toUtf8());
        QCOMPARE(app, expected);
    }

    void emptyTokenStillGivesABearer()
    {
        QCOMPARE(API::request(QStringLiteral("/api/app/me"), "GET", QString()).request.rawHeader("Authorization"),
                 QByteArray("Bearer "));
        QVERIFY(
            !API::request(QStringLiteral("/api/app/me"), "GET", std::nullopt).request.hasRawHeader("Authorization"));
    }

    void everyCallSendsItsRequest_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("me") << "me" << QByteArray("GET") << "/api/app/me" << QByteArray();
        QTest::newRow("devices") << "devices" << QByteArray("GET") << "/api/app/devices" << QByteArray();
        QTest::newRow("remove device") << "removeDevice" << QByteArray("DELETE") << "/api/app/devices/mac-2"
                                       << QByteArray();
        QTest::newRow("files at the top") << "files" << QByteArray("GET") << "/api/files?view=folder" << QByteArray();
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
        // Only what was sent counts here; the stand-in's answer may be an error.
        try {
            if (call == QLatin1String("me"))
                TestCoro::await(API::me(token));
            else if (call == QLatin1String("devices"))
                TestCoro::await(API::devices(token));
            else if (call == QLatin1String("removeDevice"))
                TestCoro::await(API::removeDevice(QStringLiteral("mac-2"), token));
            else if (call == QLatin1String("files"))
                TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token));
            else if (call == QLatin1String("search"))
                TestCoro::await(
                    API::files(QStringLiteral("f/1"), QStringLiteral("team 1"), QStringLiteral("a&b=c+d é"), token));
            else if (call == QLatin1String("trash"))
                TestCoro::await(API::trash(QStringLiteral("abc"), token));
        } catch (const APIError &) {
        }
        const DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, method);
        QCOMPARE(sent.target, target);
        QCOMPARE(sent.header("Authorization"), "Bearer " + token.toUtf8());
        QCOMPARE(sent.header("Content-Type"), contentType);
        if (call == QLatin1String("trash"))
            QCOMPARE(sent.body, QByteArray(R"({"trash":true})"));
    }

    void decodedAnswers()
    {
        const QString fresh = QStringLiteral("tok-fresh");
        QVERIFY(m_service->addAccount(DevService::Account::sample(fresh, QStringLiteral("u2"), m_service->baseUrl())));
        const Me me = TestCoro::await(API::me(fresh));
        QCOMPARE(me.user.id, QStringLiteral("u2"));
        QVERIFY(me.device.has_value());

        const QList<OtherMac> macs = TestCoro::await(API::devices(fresh));
        QCOMPARE(macs.size(), 2);
        QCOMPARE(macs.at(0).id, QStringLiteral("mac-1"));

        m_service->scriptAnswer(QStringLiteral("/api/app/devices"),
                                Answer::json(200, { { QStringLiteral("macs"), QJsonArray() } }));
        QVERIFY(TestCoro::await(API::devices(fresh)).isEmpty());
    }

    void exchange()
    {
        m_service->scriptAnswer(QStringLiteral("/api/app/token"),
                                Answer::json(200,
                                             { { QStringLiteral("token"), QStringLiteral("new") },
                                               { QStringLiteral("device"), QStringLiteral("d-9") },
                                               { QStringLiteral("extra"), 1 } }));
        const API::Exchange result = TestCoro::await(API::exchange(QStringLiteral("c0de"), QStringLiteral("v3rifier")));
        QCOMPARE(result.token, QStringLiteral("new"));
        QCOMPARE(result.device, std::optional<QString>(QStringLiteral("d-9")));

        const DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QStringLiteral("/api/app/token"));
        QVERIFY(!sent.hasHeader("Authorization"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        QCOMPARE(body.keys(),
                 (QStringList { QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("os"),
                                QStringLiteral("platform"), QStringLiteral("verifier"), QStringLiteral("version") }));
        QCOMPARE(body.value(QStringLiteral("code")).toString(), QStringLiteral("c0de"));
        QCOMPARE(body.value(QStringLiteral("verifier")).toString(), QStringLiteral("v3rifier"));
        QCOMPARE(body.value(QStringLiteral("version")).toString(), QStringLiteral("3.1.0"));
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("mac"));
        QVERIFY(!body.value(QStringLiteral("name")).toString().isEmpty());

        m_service->scriptAnswer(QStringLiteral("/api/app/token"),
                                Answer::json(200, { { QStringLiteral("token"), QStringLiteral("t") } }));
        QCOMPARE(TestCoro::await(API::exchange(QStringLiteral("c"), QStringLiteral("v"))).device, std::nullopt);

        m_service->scriptAnswer(QStringLiteral("/api/app/token"),
                                Answer::json(200, { { QStringLiteral("device"), QStringLiteral("d") } }));
        QVERIFY_THROWS_EXCEPTION(DecodeError, TestCoro::await(API::exchange(QStringLiteral("c"), QStringLiteral("v"))));
    }

    void errorsOverTheWire_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<APIError>("expected");
        QTest::newRow("401") << Answer::error(401, QStringLiteral("updateRequired")) << APIError::signedOut();
        QTest::newRow("426") << Answer::error(426, QStringLiteral("updateRequired")) << APIError::updateRequired();
        QTest::newRow("413 with maxMb") << Answer::error(413, QStringLiteral("tooBig"), {}, 20) << APIError::tooBig(20);
        QTest::newRow("413 without maxMb") << Answer::error(413, QStringLiteral("tooBig")) << APIError::tooBig(100);
        QTest::newRow("422 with message") << Answer::error(422, QStringLiteral("badFiles"), QStringLiteral("No."))
                                          << APIError::badFiles(QStringLiteral("No."));
        QTest::newRow("422 without message")
            << Answer::error(422, QStringLiteral("badFiles"))
            << APIError::badFiles(QStringLiteral("This tool doesn't take these files."));
        QTest::newRow("400 with message") << Answer::error(400, QStringLiteral("nope"), QStringLiteral("Not today."))
                                          << APIError::server(QStringLiteral("Not today."));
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
        QCOMPARE(error.errorDescription(), expected.errorDescription());
        QVERIFY(error == expected);
    }

    void strictAnswersFailTheCall()
    {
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

        m_service->scriptAnswer(QStringLiteral("/api/app/me"), Answer::html(200, "<html/>"));
        QVERIFY_THROWS_EXCEPTION(DecodeError, TestCoro::await(API::me(token)));
    }

    void transportFailureIsOffline()
    {
        DevService::Options options;
        options.dataFolder = m_fixture.folder(QStringLiteral("gone"));
        auto gone = std::make_unique<DevService>(options);
        QVERIFY(gone->start());
        const QString url = gone->baseUrl().toString();
        gone.reset();
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), url);
        const APIError error = errorOf(API::me(token));
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
        QVERIFY(error == APIError::offline());
    }

    void unusableIdsAreNeverSent_data()
    {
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
        QVERIFY(m_service->requests().isEmpty());
    }

    void idsTravelAsOneSegment()
    {
        try {
            TestCoro::await(API::removeDevice(QStringLiteral("../files/x?y#z"), token));
        } catch (const APIError &) {
        }
        QCOMPARE(onlyRequest().target, QStringLiteral("/api/app/devices/..%2Ffiles%2Fx%3Fy%23z"));
    }

    void uploadListDownloadTrash()
    {
        const QString source = m_fixture.folder(QStringLiteral("Report \"final\".pdf"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 body");
        file.close();

        TestCoro::await(API::upload(QUrl::fromLocalFile(source), std::nullopt, std::nullopt, token));
        DevService::Request sent = onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.target, QStringLiteral("/api/files?name=Report%20%22final%22.pdf"));
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/pdf"));
        QCOMPARE(sent.body, QByteArray("%PDF-1.4 body"));

        const CloudPage page = TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token));
        const auto it = std::find_if(page.files.begin(), page.files.end(), [](const CloudFile &f) {
            return f.name == QLatin1String("Report \"final\".pdf");
        });
        QVERIFY(it != page.files.end());
        QCOMPARE(it->size, qint64(13));

        const QUrl local = TestCoro::await(API::download(*it, token));
        QVERIFY(QFileInfo(local.toLocalFile()).dir().dirName().startsWith(QLatin1String("lm-cloud-")));
        QCOMPARE(QFileInfo(local.toLocalFile()).fileName(), QStringLiteral("Report \"final\".pdf"));
        QFile copy(local.toLocalFile());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 body"));
        QDir(QFileInfo(local.toLocalFile()).path()).removeRecursively();

        TestCoro::await(API::trash(it->id, token));
        const CloudPage after = TestCoro::await(API::files(std::nullopt, std::nullopt, std::nullopt, token));
        QVERIFY(
            std::none_of(after.files.begin(), after.files.end(), [&](const CloudFile &f) { return f.id == it->id; }));
    }

    void uploadContentType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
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
        file.write("x");
        file.close();
        TestCoro::await(API::upload(QUrl::fromLocalFile(source), std::nullopt, std::nullopt, token));
        QCOMPARE(onlyRequest().header("Content-Type"), type);
    }

    void uploadOfAMissingFileIsOffline()
    {
        const APIError error = errorOf(API::upload(QUrl::fromLocalFile(m_fixture.folder(QStringLiteral("gone.pdf"))),
                                                   std::nullopt, std::nullopt, token));
        QVERIFY(error == APIError::offline());
        QVERIFY(m_service->requests().isEmpty());
    }

    void downloadNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::newRow("slash") << "a/b.pdf"
                               << "a-b.pdf";
        QTest::newRow("dot dot") << ".."
                                 << "Download";
        QTest::newRow("dot") << "."
                             << "Download";
        QTest::newRow("empty") << ""
                               << "Download";
        QTest::newRow("control characters") << QStringLiteral("re\nport\t.pdf") << "report.pdf";
        QTest::newRow("traversal") << "../../etc/passwd"
                                   << "..-..-etc-passwd";
    }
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
        QCOMPARE(info.dir().absolutePath(), QFileInfo(info.dir().absolutePath()).absoluteFilePath());
        QVERIFY(info.absolutePath().startsWith(QDir::temp().absolutePath()));
        QDir(info.path()).removeRecursively();
    }

    void downloadFailures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<APIError>("expected");
        QTest::newRow("404 ignores the body")
            << Answer::error(404, QStringLiteral("notFound"), QStringLiteral("Gone"))
            << APIError::server(QStringLiteral("Something went wrong on our side (404). Try again in a minute."));
        QTest::newRow("401") << Answer::error(401, QStringLiteral("signedOut")) << APIError::signedOut();
    }
    void downloadFailures()
    {
        QFETCH(Answer, answer);
        QFETCH(APIError, expected);
        m_service->scriptAnswer(QStringLiteral("/api/files/f2"), answer);
        CloudFile file;
        file.id = QStringLiteral("f2");
        file.name = QStringLiteral("x.pdf");
        QVERIFY(errorOf(API::download(file, token)) == expected);
    }

    void tokenDoesNotFollowARedirectToAnotherOrigin()
    {
        DevService::Options options;
        options.dataFolder = m_fixture.folder(QStringLiteral("elsewhere"));
        DevService elsewhere(options);
        QVERIFY(elsewhere.start());
        const QByteArray location = elsewhere.baseUrl().resolved(QUrl(QStringLiteral("/api/app/me"))).toEncoded();
        m_service->scriptAnswer(QStringLiteral("/api/app/me"), Answer { 302, { { "Location", location } }, {} });
        const APIError error = errorOf(API::me(token));
        QCOMPARE(error.kind(), APIError::Kind::server);
        for (const DevService::Request &request : elsewhere.requests())
            QVERIFY(!request.hasHeader("Authorization"));
    }
};

LUMARO_TEST_MAIN(APITest)
#include "apitest.moc"
