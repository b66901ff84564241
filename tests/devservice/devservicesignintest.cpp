/*
 * Drives a DevService over HTTP through a proof-key sign-in, from the authorize page to a bearer
 * token and on to sign-out. Each test gets a new service from init(); allow() fetches the page,
 * posts its form and returns the redirect target, whose code exchange() trades for a token
 * together with the verifier. The challenge goes in first, with allow(), and the verifier that
 * hashes to it is shown only at exchange(). The sign-in clock reads m_now, so a test ages a code
 * by adding to that field instead of waiting.
 */
#include "devservice.h"
#include "servicetesting.h"
#include "signin.h"
#include "testenv.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace ServiceTesting;

namespace {

// RFC 7636, appendix B.
const QString rfcVerifier = QStringLiteral("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
// The unpadded base64url form of the SHA-256 of rfcVerifier: 32 hash bytes become 43 characters.
// The two constants work only as a pair, so changing one breaks the exchanges that are expected to
// succeed.
const QString rfcChallenge = QStringLiteral("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");

// Builds a complete exchange request, with fixed device details around the two values a test
// varies. The name "box" comes back from /api/app/me in exchangeMakesAnAccountUntilSignOut(), so
// the two must change together; exchangeNeedsEveryField() starts from this body and takes one
// field away.
QByteArray tokenBody(const QString &code, const QString &verifier)
{
    const QJsonObject body { { QStringLiteral("code"), code },
                             { QStringLiteral("verifier"), verifier },
                             { QStringLiteral("name"), QStringLiteral("box") },
                             { QStringLiteral("version"), QStringLiteral("1.0") },
                             { QStringLiteral("os"), QStringLiteral("Debian 12") },
                             { QStringLiteral("platform"), QStringLiteral("mac") } };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

}

// The stand-in's browser sign-in: the authorize page and its "Allow" form, the code
// exchange with its checks, and sign-out.
class DevServiceSignInTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DevService> m_service;
    QNetworkAccessManager m_network;
    // In milliseconds, like codeLifetimeMs. init() doesn't reset it, so time moved on by one row
    // stays moved for later tests, which ask for their own codes at the new time.
    qint64 m_now = 1'000'000;

    QUrl url(const QString &pathAndQuery) const { return m_service->baseUrl().resolved(QUrl(pathAndQuery)); }

    // Plays the browser: shows the page, presses "Allow", returns where it was sent.
    QUrl allow(const QString &path, const QString &challenge, const QString &state, bool pdf)
    {
        // One query serves twice: in the URL of the GET, then form-encoded as the body of the
        // POST, which goes to the bare path as a browser's form would.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("challenge"), challenge);
        query.addQueryItem(QStringLiteral("state"), state);
        if (pdf)
            query.addQueryItem(QStringLiteral("app"), QStringLiteral("pdf"));
        QUrl page = url(path);
        page.setQuery(query);
        const Reply shown = send(m_network, "GET", page);
        if (shown.status != 200 || !shown.body.contains("<form method=\"post\""))
            return {};
        const Reply pressed
            = send(m_network, "POST", url(path), { { "Content-Type", "application/x-www-form-urlencoded" } },
                   query.toString(QUrl::FullyEncoded).toUtf8());
        // 303 tells a browser to fetch Location with GET. The target has an app's own scheme, so
        // the header is read here and not followed. An empty URL means that the page or the form
        // was refused.
        if (pressed.status != 303)
            return {};
        return QUrl(QString::fromUtf8(pressed.header("Location")));
    }

    Reply exchange(const QString &code, const QString &verifier)
    {
        return send(m_network, "POST", url(QStringLiteral("/api/app/token")),
                    { { "Content-Type", "application/json" } }, tokenBody(code, verifier));
    }

private Q_SLOTS:
    void init()
    {
        DevService::Options options;
        options.dataFolder = m_dir.filePath(QStringLiteral("data"));
        m_service = std::make_unique<DevService>(options);
        QVERIFY2(m_service->start(), qPrintable(m_service->errorString()));
        // The lambda reads m_now at each call, so the running service sees later changes to the
        // field. It's set before a test asks for a code, so issue and expiry are measured on the
        // same clock.
        m_service->signIn().setClock([this] { return m_now; });
    }

    void cleanup() { m_service.reset(); }

    void challengeIsS256() { QCOMPARE(SignIn::challengeOf(rfcVerifier), rfcChallenge); }

    void allowRedirectsToTheEditionsScheme_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("english") << QStringLiteral("/app/authorize") << false << QStringLiteral("lumaro")
                                 << QByteArray(">Allow</button>");
        QTest::newRow("french pdf") << QStringLiteral("/fr/app/authorize") << true << QStringLiteral("lumaropdf")
                                    << QByteArray(">Autoriser</button>");
    }

    void allowRedirectsToTheEditionsScheme()
    {
        QFETCH(QString, path);
        QFETCH(bool, pdf);
        QFETCH(QString, scheme);
        QFETCH(QByteArray, button);

        QUrl page = url(path);
        page.setQuery(QStringLiteral("challenge=%1&state=st4te").arg(rfcChallenge));
        if (pdf)
            page.setQuery(page.query() + QStringLiteral("&app=pdf"));
        const Reply shown = send(m_network, "GET", page);
        QCOMPARE(shown.status, 200);
        QVERIFY(shown.header("Content-Type").startsWith("text/html"));
        QVERIFY(shown.body.contains(button));
        QCOMPARE(shown.body.contains("name=\"app\" value=\"pdf\""), pdf);

        const QUrl target = allow(path, rfcChallenge, QStringLiteral("st4te"), pdf);
        QCOMPARE(target.scheme(), scheme);
        QCOMPARE(target.host(), QStringLiteral("auth"));
        const QUrlQuery query(target);
        QCOMPARE(query.queryItems().size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("state")), QStringLiteral("st4te"));
        QCOMPARE(query.queryItemValue(QStringLiteral("code")).size(), 43);
        // Two GETs and one POST have been made by now, so a count of 1 shows that pressing the
        // button creates the code and showing the page doesn't.
        QCOMPARE(m_service->signIn().pendingCodes(), 1);
    }

    void authorizeRefusesBadValues_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("no challenge") << QStringLiteral("state=s");
        QTest::newRow("short challenge") << QStringLiteral("challenge=abc&state=s");
        QTest::newRow("no state") << QStringLiteral("challenge=") + rfcChallenge;
        // arg() replaces only the lowest-numbered marker, here %1, so %3C and %3E survive as the
        // escapes for angle brackets.
        QTest::newRow("markup in state") << QStringLiteral("challenge=%1&state=%3Cb%3E").arg(rfcChallenge);
        QTest::newRow("other app") << QStringLiteral("challenge=%1&state=s&app=mac").arg(rfcChallenge);
    }

    // Both steps must refuse the same values, since a form can be posted without the page being
    // shown first. A refused POST may neither redirect nor leave a code behind.
    void authorizeRefusesBadValues()
    {
        QFETCH(QString, query);
        QUrl page = url(QStringLiteral("/app/authorize"));
        page.setQuery(query);
        QCOMPARE(send(m_network, "GET", page).status, 400);
        const Reply pressed = send(m_network, "POST", url(QStringLiteral("/app/authorize")),
                                   { { "Content-Type", "application/x-www-form-urlencoded" } }, query.toUtf8());
        QCOMPARE(pressed.status, 400);
        QVERIFY(pressed.header("Location").isEmpty());
        QCOMPARE(m_service->signIn().pendingCodes(), 0);
    }

    void exchangeMakesAnAccountUntilSignOut()
    {
        const QUrl target = allow(QStringLiteral("/app/authorize"), rfcChallenge, QStringLiteral("s"), false);
        const QString code = QUrlQuery(target).queryItemValue(QStringLiteral("code"));
        const Reply answer = exchange(code, rfcVerifier);
        QCOMPARE(answer.status, 200);
        const QString token = answer.json().value(QStringLiteral("token")).toString();
        const QString device = answer.json().value(QStringLiteral("device")).toString();
        QVERIFY(!token.isEmpty());
        QVERIFY(!device.isEmpty());

        const Headers bearer { { "Authorization", "Bearer " + token.toUtf8() } };
        const Reply me = send(m_network, "GET", url(QStringLiteral("/api/app/me")), bearer);
        QCOMPARE(me.status, 200);
        QCOMPARE(me.json().value(QStringLiteral("device")).toObject().value(QStringLiteral("id")).toString(), device);
        QCOMPARE(me.json().value(QStringLiteral("device")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("box"));

        QCOMPARE(send(m_network, "POST", url(QStringLiteral("/api/app/signout")), bearer).status, 204);
        QCOMPARE(send(m_network, "GET", url(QStringLiteral("/api/app/me")), bearer).status, 401);
        // The token ended with the first sign-out, so a second one gets 401 and not another 204.
        QCOMPARE(send(m_network, "POST", url(QStringLiteral("/api/app/signout")), bearer).status, 401);
    }

    void exchangeRefuses_data()
    {
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<bool>("useTwice");
        QTest::addColumn<qint64>("age");
        // Only the first character differs, d becoming e, so length and alphabet stay valid and
        // the hash is what fails to match.
        QTest::newRow("wrong verifier") << QString(rfcVerifier).replace(0, 1, QLatin1Char('e')) << false << qint64(0);
        // Comparing the verifier with the challenge directly, without hashing it, would let this
        // row through.
        QTest::newRow("challenge as verifier") << rfcChallenge << false << qint64(0);
        QTest::newRow("used twice") << rfcVerifier << true << qint64(0);
        QTest::newRow("expired") << rfcVerifier << false << SignIn::codeLifetimeMs + 1;
    }

    void exchangeRefuses()
    {
        QFETCH(QString, verifier);
        QFETCH(bool, useTwice);
        QFETCH(qint64, age);
        const QUrl target = allow(QStringLiteral("/app/authorize"), rfcChallenge, QStringLiteral("s"), false);
        const QString code = QUrlQuery(target).queryItemValue(QStringLiteral("code"));
        QVERIFY(!code.isEmpty());
        // The first use has to succeed, or the refusal below would prove nothing about reuse.
        if (useTwice)
            QCOMPARE(exchange(code, verifier).status, 200);
        m_now += age;
        const Reply answer = exchange(code, verifier);
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.json().value(QStringLiteral("error")).toString(), QStringLiteral("invalidGrant"));
        QVERIFY(!answer.json().value(QStringLiteral("message")).toString().isEmpty());
        QVERIFY(!answer.json().contains(QStringLiteral("token")));
    }

    void wrongVerifierBurnsTheCode()
    {
        const QUrl target = allow(QStringLiteral("/app/authorize"), rfcChallenge, QStringLiteral("s"), false);
        const QString code = QUrlQuery(target).queryItemValue(QStringLiteral("code"));
        // The challenge sent as verifier fails and uses the code up, so even the right verifier
        // comes too late.
        QCOMPARE(exchange(code, rfcChallenge).status, 400);
        QCOMPARE(exchange(code, rfcVerifier).status, 400);
    }

    void exchangeNeedsEveryField()
    {
        // The code "c" was never issued, so badRequest in place of invalidGrant shows that the
        // missing field is reported ahead of the unknown code.
        QJsonObject body = QJsonDocument::fromJson(tokenBody(QStringLiteral("c"), rfcVerifier)).object();
        body.remove(QStringLiteral("platform"));
        const Reply answer = send(m_network, "POST", url(QStringLiteral("/api/app/token")),
                                  { { "Content-Type", "application/json" } }, QJsonDocument(body).toJson());
        QCOMPARE(answer.status, 400);
        QCOMPARE(answer.json().value(QStringLiteral("error")).toString(), QStringLiteral("badRequest"));
    }

    void landingPageLinksToTheApp()
    {
        const Reply page = send(m_network, "GET", url(QStringLiteral("/fr/app/authorized?code=c1&state=s1")));
        QCOMPARE(page.status, 200);
        // The ampersand is written as an entity because the link stands in an HTML attribute; a
        // browser turns it back into a plain one.
        QVERIFY(page.body.contains("href=\"lumaro://auth?code=c1&amp;state=s1\""));
    }
};

// The Q_OBJECT class is defined in a .cpp, so moc's output is included below, after the class.
LUMARO_TEST_MAIN(DevServiceSignInTest)
#include "devservicesignintest.moc"
