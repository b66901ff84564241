/*
 * Drives a Session through sign-in, code exchange, refresh and sign-out over local HTTP, and
 * checks its state, the stored secrets and the requests the service recorded. The service lives
 * for the whole run, while init() gives each test a new secret store, the right base address and
 * the known account. Doubles replace the workspace, the alarm, the secret store and at times the
 * service, so that a test decides when a timer, a keyring or an answer comes. The session works
 * through the event loop and reaches the secret store off the interface thread, which is why
 * stored items are often polled with the QTRY macros.
 */
#include "session.h"
#include "alarm.h"
#include "api.h"
#include "appconfig.h"
#include "awaitcoro.h"
#include "config.h"
#include "devservice.h"
#include "secretstore.h"
#include "servicefixture.h"
#include "signin.h"
#include "systemlocale.h"
#include "tasks.h"
#include "testenv.h"
#include "texts.h"
#include "workspace.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrlQuery>
#include <QWaitCondition>

#include <algorithm>
#include <chrono>
#include <memory>

// Lets Session::State be a column of the test data. The macro specialises a Qt template, so it has
// to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(Session::State)

using Answer = DevService::Answer;
using namespace std::chrono_literals;

namespace {

// Expected whenever a complete callback matches no usable pending sign-in: the state differs, the
// sign-in was cancelled or already finished, or the stored pair is malformed.
const QString staleText = QStringLiteral("That sign-in link was for another window. Click Sign in again.");

// Keeps the addresses instead of opening a browser. callbackFromBrowser() later plays the last of
// them, and the activation count shows whether a sign-in brought the app to the front.
class RecordingWorkspace final : public Workspace {
public:
    QList<QUrl> opened;
    int activations = 0;
    void openURL(const QUrl &url) override { opened.append(url); }
    void activateApp() override { ++activations; }
};

// Fires only when ring() is called, so a loop of 900 seconds can be tested without waiting. Delays
// are appended and not replaced, so the size of the list tells how often the session armed the
// alarm.
class ManualAlarm final : public Alarm {
public:
    QList<std::chrono::milliseconds> armed;
    void arm(std::chrono::milliseconds delay) override { armed.append(delay); }
    void ring() { Q_EMIT rang(); }
};

// A service that takes requests and answers only when told to, so that an answer can
// arrive after something else has changed the session.
class HeldService {
public:
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Spins the event loop, so that the client side can make progress meanwhile.
    bool waitForRequest()
    {
        // The condition is tried again and again: it takes the first connection, then collects
        // bytes until the blank line that ends the headers. The body may still be on its way at
        // that point, so request() is good for the request line and the headers only. After 10
        // seconds the wait gives up and returns false.
        return QTest::qWaitFor(
            [this] {
                if (!m_socket)
                    m_socket = m_server.nextPendingConnection();
                if (m_socket)
                    m_request += m_socket->readAll();
                return m_request.contains("\r\n\r\n");
            },
            10000);
    }
    QByteArray request() const { return m_request; }

    // Needs a waitForRequest() that returned true, since that is what sets m_socket. The length
    // counts the bytes of `json`, so answer(204, {}) sends a length of 0. "Connection: close"
    // tells the client not to reuse this connection for its next request.
    void answer(int status, const QByteArray &json)
    {
        m_socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                        + "Content-Length: " + QByteArray::number(json.size()) + "\r\nConnection: close\r\n\r\n"
                        + json);
        m_socket->flush();
    }

private:
    QTcpServer m_server;
    // A child of m_server, which deletes it. Only the first connection is taken up; once this is
    // set, later ones are left in the server's queue.
    QTcpSocket *m_socket = nullptr;
    QByteArray m_request;
};

// A secret service that answers only once the test opens its gate, as a locked keyring
// waits for its password. It notes every call in the order it ran, and whether one ran
// on the interface thread; such a call would freeze the window, so it is not held.
class GatedSecretStore final : public SecretStore {
public:
    // pass() takes m_lock and lets go of it before the lock is taken again for the item. Holding
    // it across the call would deadlock, because a QMutex is not recursive by default. write() and
    // remove() keep to the same order.
    std::optional<QByteArray> read(const QString &service, const QString &account) override
    {
        pass(QStringLiteral("read ") + account);
        const QMutexLocker locker(&m_lock);
        return m_items.read(service, account);
    }
    void write(const QString &service, const QString &account, const QByteArray &data) override
    {
        pass(QStringLiteral("write ") + account);
        const QMutexLocker locker(&m_lock);
        m_items.write(service, account, data);
    }
    void remove(const QString &service, const QString &account) override
    {
        pass(QStringLiteral("remove ") + account);
        const QMutexLocker locker(&m_lock);
        m_items.remove(service, account);
    }

    // Wakes every waiting thread, as more than one may be held. The gate does not close again, so
    // later calls run straight through.
    void open()
    {
        const QMutexLocker locker(&m_lock);
        m_open = true;
        m_opened.wakeAll();
    }
    QStringList calls() const
    {
        const QMutexLocker locker(&m_lock);
        return m_calls;
    }
    int callsOnInterfaceThread() const
    {
        const QMutexLocker locker(&m_lock);
        return m_onInterfaceThread;
    }
    // item() and put() go round pass(): the test can seed and inspect the store from its own
    // thread without being held and without adding to the call log or to the count of interface
    // calls.
    std::optional<QByteArray> item(const QString &account)
    {
        const QMutexLocker locker(&m_lock);
        return m_items.read(keychainService(), account);
    }
    void put(const QString &account, const QByteArray &data)
    {
        const QMutexLocker locker(&m_lock);
        m_items.write(keychainService(), account, data);
    }

private:
    void pass(const QString &call)
    {
        QMutexLocker locker(&m_lock);
        // Noted before the wait, so the log shows a call that is still held at the gate.
        m_calls.append(call);
        // The test opens the gate from this same thread, so a call that waited here would keep
        // open() from ever running. It is counted instead, and the test checks that the count
        // stays 0.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            ++m_onInterfaceThread;
            return;
        }
        // wait() gives up m_lock while it sleeps, which lets open() and calls() in. The loop looks
        // at m_open again because a wait can end without the gate having been opened.
        while (!m_open)
            m_opened.wait(&m_lock);
    }

    // Guards the gate, the log, the count and the items, which are reached both from the test's
    // thread and from the threads that do the session's secret work. It is mutable so that the
    // const readers can lock it.
    mutable QMutex m_lock;
    QWaitCondition m_opened;
    bool m_open = false;
    QStringList m_calls;
    int m_onInterfaceThread = 0;
    MemorySecretStore m_items;
};

// Lets a test start a sign-out and go on while its request is out; `done` turns true only after
// signOut() has finished. Both pointers are used after a suspension, so the session and the flag
// have to outlive the coroutine.
QCoro::Task<> signOutAndMark(Session *session, bool *done)
{
    co_await session->signOut();
    *done = true;
}

// The address is taken by value, so the coroutine's frame holds its own copy. A reference could
// dangle after the first suspension, when the caller may have moved on.
QCoro::Task<> handleAndMark(Session *session, QString url, bool *done)
{
    co_await session->handleCallback(url);
    *done = true;
}

// A missing item reads as "(none)", so one text comparison covers both a stored value and its
// absence, and a failing check prints which of the two it found.
QString keychainText(const QString &account)
{
    return Keychain::get(account).value_or(QStringLiteral("(none)"));
}

// Hashes the verifier's text, not the bytes it may encode. SHA-256 gives 32 bytes, which are 44
// characters in base64 with one "=" at the end, so 43 remain once the padding is dropped.
QString challengeOf(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}

// The session against the stand-in service: the authorize address, the browser's
// round trip, the code exchange, the stored credentials, refresh and sign-out.
class SessionTest : public QObject {
    Q_OBJECT

private:
    ServiceFixture m_fixture { { { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4.0") },
                                 { QStringLiteral("CFBundleVersion"), QStringLiteral("240") } } };
    // Borrowed from m_fixture, which owns the service; set once in initTestCase().
    DevService *m_service = nullptr;
    std::unique_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<AppConfig> m_config;
    RecordingWorkspace m_workspace;
    // The browser has a manager of its own, so cookies and connections are not shared between it
    // and the client under test.
    QNetworkAccessManager m_browser;
    QNetworkAccessManager m_network;
    const QString m_knownToken = QStringLiteral("known-token");

    // Makes a config with this URL scheme the shared one, in place of the fixture's. The previous
    // m_config is destroyed by the assignment, so tests call this before they make a session. The
    // version and build stay the same, as the header checks in signInCompletes() expect 2.4.0 and
    // 240.
    void setEdition(const QString &scheme)
    {
        m_config = std::make_unique<AppConfig>(
            QVariantMap { { QStringLiteral("LMURLScheme"), scheme },
                          { QStringLiteral("CFBundleShortVersionString"), QStringLiteral("2.4.0") },
                          { QStringLiteral("CFBundleVersion"), QStringLiteral("240") } },
            QUrl(QStringLiteral("https://service.example")));
        AppConfig::setShared(m_config.get());
    }

    // Plays the browser on the authorize page: shows it, presses "Allow", and returns
    // the address the page sent the browser to.
    QString allowInBrowser(const QUrl &authorize)
    {
        // The signal is sent once only. A reply that has already finished would leave exec()
        // waiting for good, hence the check before the loop is entered.
        const auto wait = [](QNetworkReply *reply) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            if (!reply->isFinished())
                loop.exec();
        };
        QNetworkRequest get(authorize);
        std::unique_ptr<QNetworkReply> shown(m_browser.get(get));
        wait(shown.get());
        // A page that is not shown ends the round trip with an empty address, which then fails the
        // caller's check or is no callback at all.
        if (shown->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
            return {};
        QUrl form = authorize;
        form.setQuery(QString());
        QNetworkRequest post(form);
        post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        std::unique_ptr<QNetworkReply> pressed(m_browser.post(post, authorize.query(QUrl::FullyEncoded).toUtf8()));
        wait(pressed.get());
        return QString::fromUtf8(pressed->rawHeader("Location"));
    }

    // Plays the newest address, because each signIn() opens another one with fresh values and only
    // the last pair is still pending. The result is empty when no address was opened.
    QString callbackFromBrowser()
    {
        if (m_workspace.opened.isEmpty())
            return {};
        return allowInBrowser(m_workspace.opened.constLast());
    }

    // Only ring() fires the alarm, so a test that does not ask for it gets a session whose refresh
    // loop stays asleep. Requests then come from start-up, sign-in, sign-out or an explicit
    // refresh(), which keeps the counts in these tests exact.
    std::unique_ptr<Session> makeSession(ManualAlarm **alarm = nullptr)
    {
        auto *manual = new ManualAlarm;
        if (alarm)
            *alarm = manual;
        return std::make_unique<Session>(manual);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_fixture.start(&error), qPrintable(error));
        m_service = &m_fixture.service();
        Workspace::setShared(&m_workspace);
        // ServiceFixture::start() registered the fixture's own manager, so this has to come after
        // it to put m_network in its place.
        API::setNetwork(&m_network);
    }

    // Runs before every data row as well as every test, so a row does not see what another one
    // stored.
    void init()
    {
        setEdition(QStringLiteral("lumaro"));
        // Several tests point the client at a held service or a closed port and may stop half-way
        // at a failed check, so the address is set again here and not left to them.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
        m_secrets = std::make_unique<MemorySecretStore>();
        SecretStore::setShared(m_secrets.get());
        // Assigning over the object empties the recordings but keeps its address, which was
        // registered once for the whole run.
        m_workspace = {};
        m_service->clearRequests();
        m_service->clearScriptedAnswers();
        // Needed each time: signOut() makes the service forget this token, and
        // unchangedRecordDoesNotNotify() renames its user.
        m_service->addAccount(DevService::Account::sample(m_knownToken, QStringLiteral("u1"), m_service->baseUrl()));
    }

    // The rows cross the two editions with two languages. The edition decides the secret service's
    // name, and the language decides the path: fr-CA and fr-FR both lead to /fr, en-GB and en-US
    // to no prefix.
    void authorizeAddress_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("service");
        QTest::newRow("full, English") << "lumaro"
                                       << "en-GB"
                                       << "/app/authorize"
                                       << "com.lumaro.mac";
        QTest::newRow("full, French") << "lumaro"
                                      << "fr-CA"
                                      << "/fr/app/authorize"
                                      << "com.lumaro.mac";
        QTest::newRow("PDF, English") << "lumaropdf"
                                      << "en-US"
                                      << "/app/authorize"
                                      << "com.lumaro.pdf";
        QTest::newRow("PDF, French") << "lumaropdf"
                                     << "fr-FR"
                                     << "/fr/app/authorize"
                                     << "com.lumaro.pdf";
    }

    void authorizeAddress()
    {
        QFETCH(QString, edition);
        QFETCH(QString, language);
        QFETCH(QString, path);
        QFETCH(QString, service);
        setEdition(edition);
        // Has to be a named local: a temporary would be destroyed at the end of this statement,
        // before signIn() builds the address.
        const SystemLocale::Override locale({ language }, std::nullopt);
        auto session = makeSession();
        QSignalSpy states(session.get(), &Session::stateChanged);
        session->signIn();

        // These checks run without the event loop turning, so signIn() has to change the state,
        // keep the pair and open the browser before it returns. Only the write to the secret store
        // may come later, which is why that one is polled.
        QCOMPARE(session->state(), Session::State::signingIn);
        QCOMPARE(states.size(), 1);
        QVERIFY(session->hasPending());
        QCOMPARE(m_workspace.opened.size(), 1);
        const QUrl opened = m_workspace.opened.constFirst();
        QCOMPARE(opened.adjusted(QUrl::RemovePath | QUrl::RemoveQuery), m_service->baseUrl());
        QCOMPARE(opened.path(), path);

        // The pair is stored under this edition's service only.
        QTRY_VERIFY(m_secrets->read(service, QStringLiteral("pendingSignIn")));
        const std::optional<QByteArray> stored = m_secrets->read(service, QStringLiteral("pendingSignIn"));
        QVERIFY(stored);
        // The item holds the verifier and the state, parted by one space. Their lengths, 43 and
        // 22, are those of 32 and 16 bytes in base64url without padding.
        const QStringList pair = QString::fromUtf8(*stored).split(QLatin1Char(' '));
        QCOMPARE(pair.size(), 2);
        QCOMPARE(pair.at(0).size(), 43);
        QCOMPARE(pair.at(1).size(), 22);
        // The address carries only the verifier's hash; the verifier itself stays in the store
        // until the exchange. The query is compared as a whole text, so another order or an extra
        // parameter would fail, and "&app=pdf" may appear for the PDF edition alone.
        QString expected = QStringLiteral("challenge=%1&state=%2").arg(challengeOf(pair.at(0)), pair.at(1));
        if (edition == QLatin1String("lumaropdf"))
            expected += QStringLiteral("&app=pdf");
        QCOMPARE(opened.query(QUrl::FullyEncoded), expected);
        QCOMPARE(challengeOf(pair.at(0)).size(), 43);
        // Nothing went to the service yet: the sign-in goes on in the browser.
        QCOMPARE(m_service->requests().size(), 0);

        // Every sign-in has fresh values.
        session->signIn();
        QCOMPARE(m_workspace.opened.size(), 2);
        QVERIFY(m_workspace.opened.at(1).query() != opened.query());
    }

    void signInCompletes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("app address") << "app";
        QTest::newRow("site link") << "/app/authorized";
        QTest::newRow("French site link") << "/fr/app/authorized";
        QTest::newRow("German site link") << "/de/app/authorized";
    }

    void signInCompletes()
    {
        QFETCH(QString, form);
        auto session = makeSession();
        session->signIn();
        QString callback = callbackFromBrowser();
        QVERIFY2(callback.startsWith(QStringLiteral("lumaro://auth?code=")), qPrintable(callback));
        if (form != QLatin1String("app"))
            callback = m_service->baseUrl().toString() + form + QLatin1Char('?') + QUrl(callback).query();
        // Leaves only what handleCallback() sends in the log, which is counted below.
        m_service->clearRequests();

        TestCoro::await(session->handleCallback(callback));

        QCOMPARE(session->state(), Session::State::signedIn);
        QVERIFY(session->me());
        QCOMPARE(session->lastError(), std::nullopt);
        QVERIFY(!session->hasPending());
        QTRY_COMPARE(keychainText(QStringLiteral("pendingSignIn")), QStringLiteral("(none)"));
        QCOMPARE(m_workspace.activations, 1);

        // One callback costs two requests in a fixed order, the exchange and then the account
        // record. Both are over when handleCallback() finishes, so the log can be read without
        // polling.
        const QList<DevService::Request> sent = m_service->requests();
        QCOMPARE(sent.size(), 2);
        const DevService::Request exchange = sent.at(0);
        QCOMPARE(exchange.method, QByteArray("POST"));
        QCOMPARE(exchange.target, QStringLiteral("/api/app/token"));
        QCOMPARE(exchange.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(exchange.header("X-App-Version"), QByteArray("2.4.0"));
        QCOMPARE(exchange.header("X-App-Build"), QByteArray("240"));
        // There is no token yet at this point. The request stands on the code together with the
        // verifier, whose hash went into the authorize address.
        QVERIFY(!exchange.hasHeader("Authorization"));
        const QJsonObject body = QJsonDocument::fromJson(exchange.body).object();
        QCOMPARE(body.value(QStringLiteral("code")).toString(),
                 QUrlQuery(QUrl(callback)).queryItemValue(QStringLiteral("code")));
        QCOMPARE(body.value(QStringLiteral("verifier")).toString().size(), 43);
        QCOMPARE(body.value(QStringLiteral("platform")).toString(), QStringLiteral("mac"));
        QCOMPARE(body.value(QStringLiteral("version")).toString(), QStringLiteral("2.4.0"));

        // The token the stand-in made is the one kept, and the one the refresh used.
        const std::optional<QString> token = session->bearer();
        QVERIFY(token);
        QVERIFY(m_service->account(*token));
        QTRY_COMPARE(keychainText(QStringLiteral("token")), *token);
        // The exchange's answer gives the device to the session, and it has to be the same one the
        // account record names.
        QCOMPARE(session->device(), m_service->account(*token)->me.value("device").toObject().value("id").toString());
        QTRY_COMPARE(keychainText(QStringLiteral("device")), *session->device());
        QCOMPARE(sent.at(1).target, QStringLiteral("/api/app/me"));
        QCOMPARE(sent.at(1).header("Authorization"), "Bearer " + token->toUtf8());
        QCOMPARE(TestCoro::await(session->validToken()), token);

        // The same link a second time is stale: the pending sign-in is gone.
        TestCoro::await(session->handleCallback(callback));
        QCOMPARE(session->lastError(), staleText);
        QCOMPARE(session->state(), Session::State::signedIn);
        QCOMPARE(session->bearer(), token);
    }

    void wrongStateKeepsThePendingSignIn()
    {
        auto session = makeSession();
        session->signIn();
        const QString callback = callbackFromBrowser();
        QUrl wrong(callback);
        QUrlQuery query(wrong);
        query.removeQueryItem(QStringLiteral("state"));
        // As long as a real state and made of characters that base64url allows, so the link is
        // refused for its value and not for its form.
        query.addQueryItem(QStringLiteral("state"), QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA"));
        wrong.setQuery(query);
        m_service->clearRequests();

        TestCoro::await(session->handleCallback(wrong.toString()));
        QCOMPARE(session->lastError(), staleText);
        // The state falls back to signedOut while the pair stays both in memory and in the store.
        // A stray link therefore does not cost the user the sign-in that is open in the browser,
        // and the right link still completes it below.
        QCOMPARE(session->state(), Session::State::signedOut);
        QVERIFY(session->hasPending());
        QTRY_VERIFY(keychainText(QStringLiteral("pendingSignIn")) != QStringLiteral("(none)"));
        QCOMPARE(m_service->requests().size(), 0);

        TestCoro::await(session->handleCallback(callback));
        QCOMPARE(session->state(), Session::State::signedIn);
        QVERIFY(session->bearer());
        // A success leaves the earlier message; the next sign-in clears it.
        QCOMPARE(session->lastError(), staleText);
        session->signIn();
        QCOMPARE(session->lastError(), std::nullopt);
    }

    void pendingSignInSurvivesARestart()
    {
        auto first = makeSession();
        first->signIn();
        const QString callback = callbackFromBrowser();
        first.reset();

        auto second = makeSession();
        QCOMPARE(second->state(), Session::State::signedOut);
        // hasPending() tells only what this session holds in memory. The pair left by the first
        // session comes into use when a callback arrives, so a browser that starts the app anew
        // can still finish the sign-in.
        QVERIFY(!second->hasPending());
        TestCoro::await(second->handleCallback(callback));
        QCOMPARE(second->state(), Session::State::signedIn);
        QVERIFY(second->me());
    }

    void storedPendingMustBeAPair_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("one piece") << "verifier";
        QTest::newRow("three pieces") << "verifier state extra";
        QTest::newRow("only spaces") << "   ";
    }

    void storedPendingMustBeAPair()
    {
        QFETCH(QString, stored);
        Keychain::set(stored, QStringLiteral("pendingSignIn"));
        auto session = makeSession();
        // The link's state equals the second piece of "verifier state extra". A reader that
        // ignored the third piece would find a match and go on to the exchange; the empty request
        // log shows that the item is refused as a whole.
        TestCoro::await(session->handleCallback(QStringLiteral("lumaro://auth?code=c&state=state")));
        QCOMPARE(session->lastError(), staleText);
        QCOMPARE(session->state(), Session::State::signedOut);
        QCOMPARE(m_service->requests().size(), 0);
    }

    void cancelSignIn()
    {
        auto session = makeSession();
        session->signIn();
        // Fetched before the cancel, so the link that arrives afterwards has a real code and the
        // right state. It is stale only because the pending pair is gone from memory and store.
        const QString callback = callbackFromBrowser();
        session->cancelSignIn();
        QCOMPARE(session->state(), Session::State::signedOut);
        QVERIFY(!session->hasPending());
        QTRY_COMPARE(keychainText(QStringLiteral("pendingSignIn")), QStringLiteral("(none)"));
        TestCoro::await(session->handleCallback(callback));
        QCOMPARE(session->lastError(), staleText);
        QCOMPARE(session->bearer(), std::nullopt);
    }

    // What the user did while the code was being exchanged wins over the exchange's answer.
    void exchangeAnswerAfterTheSignInWasLeft_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<Session::State>("after");
        QTest::newRow("cancel") << "cancel" << Session::State::signedOut;
        QTest::newRow("sign-out") << "sign-out" << Session::State::signedOut;
        QTest::newRow("another sign-in") << "sign-in" << Session::State::signingIn;
    }

    void exchangeAnswerAfterTheSignInWasLeft()
    {
        QFETCH(QString, between);
        QFETCH(Session::State, after);
        auto session = makeSession();
        session->signIn();
        const QString callback = callbackFromBrowser();
        HeldService held;
        QVERIFY(held.start());
        // Switched after the browser's part, which needs the real service's authorize page. From
        // here the exchange goes to the held service and waits there.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), held.url());
        bool handled = false;
        // Started and not awaited: the answer comes only from this test, further down, so awaiting
        // here would never end.
        Tasks::start(handleAndMark(session.get(), callback, &handled), "finish the sign-in");
        QVERIFY(held.waitForRequest());
        QVERIFY(held.request().startsWith("POST /api/app/token "));
        // The exchange that is already out stays with the held service, while later requests, such
        // as the one that hands back the late token, reach the real one and its log.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
        m_service->clearRequests();

        if (between == QLatin1String("cancel")) {
            session->cancelSignIn();
        } else if (between == QLatin1String("sign-out")) {
            TestCoro::await(session->signOut());
        } else {
            session->signIn();
        }
        // Made after the step in between, so it counts only what the late answer causes.
        QSignalSpy tokens(session.get(), &Session::bearerChanged);
        held.answer(200, R"({"token":"late-token","device":"late-device"})");
        QTRY_VERIFY(handled);

        QCOMPARE(tokens.size(), 0);
        QCOMPARE(session->bearer(), std::nullopt);
        QCOMPARE(session->device(), std::nullopt);
        QCOMPARE(session->state(), after);
        // Leaving a sign-in is no failure, so its late answer brings no message and does not bring
        // the app to the front either.
        QCOMPARE(session->lastError(), std::nullopt);
        QCOMPARE(m_workspace.activations, 0);
        QTRY_COMPARE(keychainText(QStringLiteral("token")), QStringLiteral("(none)"));
        QTRY_COMPARE(keychainText(QStringLiteral("device")), QStringLiteral("(none)"));
        // The token nobody will use is handed back to the service at once.
        QTRY_VERIFY(std::any_of(m_service->requests().cbegin(), m_service->requests().cend(),
                                [](const DevService::Request &request) {
                                    return request.target == QLatin1String("/api/app/signout")
                                        && request.header("Authorization") == "Bearer late-token";
                                }));
        QVERIFY(std::none_of(
            m_service->requests().cbegin(), m_service->requests().cend(),
            [](const DevService::Request &request) { return request.target == QLatin1String("/api/app/me"); }));
    }

    // A secret service that takes its time (a keyring prompt, a hung daemon) holds up
    // neither the window nor the order of the session's reads and writes.
    void slowSecretServiceLeavesTheInterfaceFree()
    {
        GatedSecretStore store;
        store.put(QStringLiteral("token"), m_knownToken.toUtf8());
        store.put(QStringLiteral("device"), "dev-7");
        SecretStore::setShared(&store);
        // Declared outside the inner block so that the session outlives the guard: the gate opens
        // first, and the held calls can then finish.
        std::unique_ptr<Session> session;
        std::optional<Session::State> stateAtToken;
        {
            // Opens the gate on every way out of the block. A failed check returns early, and
            // without this the held secret calls would wait for good while the session is torn
            // down.
            auto guard = qScopeGuard([&store] { store.open(); });
            session = makeSession();
            connect(session.get(), &Session::bearerChanged, this, [&] { stateAtToken = session->state(); });
            // All three calls return while the gate is shut, and each leaves its store work
            // waiting in line behind the start-up reads.
            session->signIn();
            session->cancelSignIn();
            session->signIn();

            // The event loop goes on while every call waits at the gate.
            bool ticked = false;
            // A timer of zero length fires only when the event loop runs, so the flag proves that
            // no secret call is blocking this thread.
            QTimer::singleShot(0, [&ticked] { ticked = true; });
            QTRY_VERIFY(ticked);
            QCOMPARE(session->state(), Session::State::signingIn);
            QCOMPARE(store.callsOnInterfaceThread(), 0);
        }

        // The stored account is taken up once it could be read, without ending the sign-in.
        QTRY_COMPARE(session->bearer(), m_knownToken);
        QCOMPARE(session->device(), QStringLiteral("dev-7"));
        // The token is taken up while the state still says signingIn, so reading it does not cut
        // the open sign-in short. The state is signedIn once the account record has arrived.
        QCOMPARE(stateAtToken, Session::State::signingIn);
        QTRY_VERIFY(session->me());
        QCOMPARE(session->state(), Session::State::signedIn);

        // Each item is replaced by removing it, then adding the new value.
        const QStringList expected { QStringLiteral("read token"),           QStringLiteral("read device"),
                                     QStringLiteral("remove pendingSignIn"), QStringLiteral("write pendingSignIn"),
                                     QStringLiteral("remove pendingSignIn"), QStringLiteral("remove pendingSignIn"),
                                     QStringLiteral("write pendingSignIn") };
        // The list follows the calls above: start-up reads two items, the first signIn() removes
        // and writes, cancelSignIn() removes, and the second signIn() removes and writes, 2 + 2 +
        // 1 + 2 = 7. Any other order could leave a cancelled pair in the store.
        QTRY_COMPARE(store.calls(), expected);
        QCOMPARE(store.callsOnInterfaceThread(), 0);
        // The second sign-in's pair is the one kept.
        const std::optional<QByteArray> pending = store.item(QStringLiteral("pendingSignIn"));
        QVERIFY(pending);
        // The second piece is the state. It has to match the address opened last, or the link from
        // that page would be turned down as stale after a restart.
        QCOMPARE(QString::fromUtf8(pending->split(' ').value(1)),
                 QUrlQuery(m_workspace.opened.constLast()).queryItemValue(QStringLiteral("state")));

        // A sign-out that quits at once still removes the credentials.
        TestCoro::await(session->signOut());
        session.reset();
        // Compared at once and not polled: when the session has been destroyed, the removals must
        // already have run, because a process that quits gives them no more time.
        QCOMPARE(store.item(QStringLiteral("token")), std::nullopt);
        QCOMPARE(store.item(QStringLiteral("device")), std::nullopt);
        QCOMPARE(store.callsOnInterfaceThread(), 0);
        // The gated store is local to this test, so the shared pointer has to leave it before it
        // is destroyed.
        SecretStore::setShared(m_secrets.get());
    }

    void failedExchangeShowsTheServiceMessage_data()
    {
        QTest::addColumn<bool>("signedInBefore");
        QTest::addColumn<Session::State>("after");
        QTest::newRow("signed out before") << false << Session::State::signedOut;
        QTest::newRow("signed in before") << true << Session::State::signedIn;
    }

    void failedExchangeShowsTheServiceMessage()
    {
        QFETCH(bool, signedInBefore);
        QFETCH(Session::State, after);
        if (signedInBefore)
            Keychain::set(m_knownToken, QStringLiteral("token"));
        auto session = makeSession();
        // Waits until the start-up refresh is over, so that the sign-in begins from a settled
        // account and the state has something to fall back to.
        if (signedInBefore)
            QTRY_VERIFY(session->me());
        session->signIn();
        const QString callback = callbackFromBrowser();
        m_service->scriptAnswer(
            QStringLiteral("/api/app/token"),
            Answer::error(400, QStringLiteral("invalidGrant"), QStringLiteral("Codes only last five minutes.")));
        TestCoro::await(session->handleCallback(callback));

        QCOMPARE(session->lastError(), QStringLiteral("Codes only last five minutes."));
        // A failed exchange returns to what the session was before: signedIn when a token is held,
        // signedOut when there is none. The earlier token is kept.
        QCOMPARE(session->state(), after);
        QCOMPARE(session->bearer().has_value(), signedInBefore);
        // Unlike a wrong state, an exchange that the service turned down uses up the pending
        // sign-in, so the user has to start a new one.
        QVERIFY(!session->hasPending());
        QCOMPARE(m_workspace.activations, 0);
    }

    void startUpWithAToken()
    {
        Keychain::set(m_knownToken, QStringLiteral("token"));
        Keychain::set(QStringLiteral("dev-7"), QStringLiteral("device"));
        auto session = makeSession();
        // Signed in as soon as the token is read, before the account record arrives.
        std::optional<bool> recordAtSignIn;
        // Connecting after the construction is early enough, since the token is read off this
        // thread and taken up only when the event loop turns. The lambda notes the first signedIn
        // only, so the later arrival of the record cannot overwrite it.
        connect(session.get(), &Session::stateChanged, this, [&] {
            if (session->state() == Session::State::signedIn && !recordAtSignIn)
                recordAtSignIn = session->me().has_value();
        });
        QTRY_COMPARE(session->bearer(), m_knownToken);
        QCOMPARE(session->state(), Session::State::signedIn);
        // An empty optional does not equal false, so this also fails when no change to signedIn
        // was seen at all.
        QCOMPARE(recordAtSignIn, false);
        QCOMPARE(session->device(), QStringLiteral("dev-7"));
        QTRY_VERIFY(session->me());
        QCOMPARE(session->me()->user.id, QStringLiteral("u1"));
    }

    void refreshRejectedForgets()
    {
        // The service has no account for this token, so it answers the refresh with a rejection.
        Keychain::set(QStringLiteral("revoked"), QStringLiteral("token"));
        Keychain::set(QStringLiteral("dev-7"), QStringLiteral("device"));
        auto session = makeSession();
        QSignalSpy states(session.get(), &Session::stateChanged);
        TestCoro::await(session->refresh());
        // A session that had never read the token would be signedOut at the end as well. The
        // recorded changes show that it took the token up first and then dropped it.
        QVERIFY(!states.isEmpty());
        QCOMPARE(session->state(), Session::State::signedOut);
        QCOMPARE(session->bearer(), std::nullopt);
        QCOMPARE(session->device(), std::nullopt);
        QTRY_COMPARE(keychainText(QStringLiteral("token")), QStringLiteral("(none)"));
        QTRY_COMPARE(keychainText(QStringLiteral("device")), QStringLiteral("(none)"));
    }

    void refreshOtherFailureKeepsEverything()
    {
        Keychain::set(m_knownToken, QStringLiteral("token"));
        auto session = makeSession();
        QTRY_VERIFY(session->me());
        // Scripted only after the first record is there, so it meets the explicit refresh() and
        // not the one at start-up. A 500 says nothing about the token, so state, record and stored
        // token all stay, in contrast to a rejection.
        m_service->scriptAnswer(QStringLiteral("/api/app/me"), Answer::error(500, QStringLiteral("oops")));
        TestCoro::await(session->refresh());
        QCOMPARE(session->state(), Session::State::signedIn);
        QVERIFY(session->me());
        QTRY_COMPARE(keychainText(QStringLiteral("token")), m_knownToken);
    }

    void signOut_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("service reachable") << true;
        QTest::newRow("service unreachable") << false;
    }

    void signOut()
    {
        QFETCH(bool, reachable);
        Keychain::set(m_knownToken, QStringLiteral("token"));
        Keychain::set(QStringLiteral("dev-7"), QStringLiteral("device"));
        auto session = makeSession();
        QTRY_VERIFY(session->me());
        if (!reachable) {
            // Listening and closing again yields a port number on which nothing listens any more,
            // so the connection is refused at once and no timeout is waited for.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        }
        m_service->clearRequests();
        TestCoro::await(session->signOut());

        // These hold for both rows: the session forgets the account whether or not the service
        // could be told.
        QCOMPARE(session->state(), Session::State::signedOut);
        QCOMPARE(session->me(), std::nullopt);
        QCOMPARE(session->bearer(), std::nullopt);
        QCOMPARE(session->device(), std::nullopt);
        QTRY_COMPARE(keychainText(QStringLiteral("token")), QStringLiteral("(none)"));
        QTRY_COMPARE(keychainText(QStringLiteral("device")), QStringLiteral("(none)"));
        if (reachable) {
            // Exactly one request, sent with the token that is being given up. The service needs
            // it to know which sign-in to end, so it has to go out before the session has lost it.
            QCOMPARE(m_service->requests().size(), 1);
            QCOMPARE(m_service->requests().constFirst().method, QByteArray("POST"));
            QCOMPARE(m_service->requests().constFirst().target, QStringLiteral("/api/app/signout"));
            QCOMPARE(m_service->requests().constFirst().header("Authorization"), "Bearer " + m_knownToken.toUtf8());
            QVERIFY(!m_service->account(m_knownToken));
        }
    }

    // An account answer that arrives after the session changed token is dropped.
    void lateRefreshAnswer_data()
    {
        // Each row pairs a change with the answer that would undo it: a 200 could bring back the
        // account that was signed out, and a 401 meant for the old token could throw out the new
        // one.
        QTest::addColumn<QString>("between");
        QTest::addColumn<int>("status");
        QTest::newRow("sign-out, then the account") << "sign-out" << 200;
        QTest::newRow("new sign-in, then a rejection") << "sign-in" << 401;
    }

    void lateRefreshAnswer()
    {
        QFETCH(QString, between);
        QFETCH(int, status);
        Keychain::set(m_knownToken, QStringLiteral("token"));
        HeldService held;
        QVERIFY(held.start());
        // The start-up refresh goes to the held service and waits there.
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), held.url());
        auto session = makeSession();
        QVERIFY(held.waitForRequest());
        QVERIFY(held.request().startsWith("GET /api/app/me "));
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());

        // In both branches the start-up refresh is still waiting at the held service while the
        // session's token changes, so its answer belongs to a token that is no longer current.
        if (between == QLatin1String("sign-out")) {
            TestCoro::await(session->signOut());
            QCOMPARE(session->state(), Session::State::signedOut);
        } else {
            session->signIn();
            TestCoro::await(session->handleCallback(callbackFromBrowser()));
            QCOMPARE(session->state(), Session::State::signedIn);
        }
        const std::optional<QString> tokenBefore = session->bearer();
        const std::optional<Me> meBefore = session->me();

        // The spies come after the change, so anything they count can only stem from the held
        // answer.
        QSignalSpy states(session.get(), &Session::stateChanged);
        QSignalSpy records(session.get(), &Session::meChanged);
        // The sign-out has made the service drop the known account, so the 200 then carries a
        // fresh sample of it. The answer has to be a complete record: a broken one could be
        // dropped for its form and prove nothing about its lateness.
        held.answer(status,
                    status == 200
                        ? QJsonDocument(m_service->account(m_knownToken)
                                            ? m_service->account(m_knownToken)->me
                                            : DevService::Account::sample(m_knownToken, "u1", m_service->baseUrl()).me)
                              .toJson()
                        : QByteArray("{\"error\":\"signedOut\"}"));
        // Let the held answer arrive and be handled.
        QTest::qWait(300);
        // Success means that nothing happens, so there is no signal to wait for and the pause
        // before this is a fixed one.
        QCOMPARE(states.size(), 0);
        QCOMPARE(records.size(), 0);
        QCOMPARE(session->bearer(), tokenBefore);
        QCOMPARE(session->me(), meBefore);
        QTRY_COMPARE(keychainText(QStringLiteral("token")), tokenBefore.value_or(QStringLiteral("(none)")));
    }

    // A sign-out whose request was still out when a new sign-in completed leaves the
    // new sign-in alone.
    void lateSignOutKeepsANewerSignIn()
    {
        Keychain::set(m_knownToken, QStringLiteral("token"));
        auto session = makeSession();
        QTRY_VERIFY(session->me());
        HeldService held;
        QVERIFY(held.start());
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), held.url());
        bool signedOut = false;
        // Runs beside the test: the sign-out is held at the service until answer() is called
        // below, which leaves room for a whole new sign-in.
        Tasks::start(signOutAndMark(session.get(), &signedOut), "sign out");
        QVERIFY(held.waitForRequest());
        QVERIFY(held.request().startsWith("POST /api/app/signout "));
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());

        session->signIn();
        TestCoro::await(session->handleCallback(callbackFromBrowser()));
        const std::optional<QString> newToken = session->bearer();
        // A different token is what gives the test its meaning: the late sign-out has to tell the
        // token it was started for from the one now held.
        QVERIFY(newToken && *newToken != m_knownToken);

        held.answer(204, {});
        QTRY_VERIFY(signedOut);
        // A sign-out that cleared everything after its answer would erase the new token here, in
        // memory and in the store.
        QCOMPARE(session->bearer(), newToken);
        QCOMPARE(session->state(), Session::State::signedIn);
        QTRY_COMPARE(keychainText(QStringLiteral("token")), *newToken);
    }

    void sessionGoneBeforeTheAnswer()
    {
        Keychain::set(m_knownToken, QStringLiteral("token"));
        HeldService held;
        QVERIFY(held.start());
        m_fixture.defaults().setValue(QStringLiteral("LMBaseURL"), held.url());
        auto session = makeSession();
        QVERIFY(held.waitForRequest());
        // The refresh is still waiting for its answer. When the 401 comes, its handling must not
        // touch the destroyed session, nor clear the stored token as it would for a living one.
        session.reset();
        held.answer(401, "{\"error\":\"signedOut\"}");
        QTest::qWait(200);
        // The answer found no session to change; the stored token is as it was.
        QTRY_COMPARE(keychainText(QStringLiteral("token")), m_knownToken);
    }

    void unchangedRecordDoesNotNotify()
    {
        Keychain::set(m_knownToken, QStringLiteral("token"));
        auto session = makeSession();
        QTRY_VERIFY(session->me());
        QSignalSpy records(session.get(), &Session::meChanged);
        QSignalSpy states(session.get(), &Session::stateChanged);
        TestCoro::await(session->refresh());
        // A refresh that brings an equal record sends neither signal, so listeners do no work for
        // it.
        QCOMPARE(records.size(), 0);
        QCOMPARE(states.size(), 0);

        DevService::Account changed = *m_service->account(m_knownToken);
        // insert() replaces the whole "user" object, so the id and the plan have to be given again
        // beside the new name. The record goes back under the same token and the next refresh
        // picks it up.
        changed.me.insert(QStringLiteral("user"),
                          QJsonObject { { QStringLiteral("id"), QStringLiteral("u1") },
                                        { QStringLiteral("name"), QStringLiteral("Renamed") },
                                        { QStringLiteral("plan"), QStringLiteral("pro") } });
        m_service->addAccount(changed);
        TestCoro::await(session->refresh());
        QCOMPARE(records.size(), 1);
        QCOMPARE(session->me()->user.name, QStringLiteral("Renamed"));
    }

    void refreshLoop()
    {
        ManualAlarm *alarm = nullptr;
        auto session = makeSession(&alarm);
        // The constructor arms the alarm once, for 15 minutes, even though nobody is signed in.
        QCOMPARE(alarm->armed, QList<std::chrono::milliseconds> { 900s });

        // Signed out, the loop wakes and does nothing.
        alarm->ring();
        QTRY_COMPARE(alarm->armed.size(), 2);
        QCOMPARE(alarm->armed.constLast(), std::chrono::milliseconds(900s));
        QCOMPARE(m_service->requests().size(), 0);

        session->signIn();
        TestCoro::await(session->handleCallback(callbackFromBrowser()));
        m_service->clearRequests();
        // The list grows with each turn: 1 from the constructor, 2 after the first ring, 3 after
        // this one.
        alarm->ring();
        QTRY_COMPARE(alarm->armed.size(), 3);
        // Not polled: once the alarm is armed again, the refresh of this turn has already been
        // sent, and it is one request for the account record.
        QCOMPARE(m_service->requests().size(), 1);
        QCOMPARE(m_service->requests().constFirst().target, QStringLiteral("/api/app/me"));
    }

    void ignoredURLsChangeNothing_data()
    {
        QTest::addColumn<QString>("url");
        // Each row lacks the host, the code or the state that makes a callback, so it is passed
        // over in silence. A complete link with a wrong state is different: it sets the stale
        // message and changes the state.
        QTest::newRow("no code") << "lumaro://auth?state=s";
        QTest::newRow("empty code") << "lumaro://auth?code=&state=s";
        QTest::newRow("no state") << "lumaro://auth?code=c";
        QTest::newRow("no query") << "lumaro://auth";
        QTest::newRow("other host") << "lumaro://tool?code=c&state=s";
    }

    void ignoredURLsChangeNothing()
    {
        QFETCH(QString, url);
        auto session = makeSession();
        session->signIn();
        // Made after signIn(), whose own change to signingIn would otherwise be counted.
        QSignalSpy states(session.get(), &Session::stateChanged);
        QSignalSpy errors(session.get(), &Session::lastErrorChanged);
        TestCoro::await(session->handleCallback(url));
        QCOMPARE(states.size(), 0);
        QCOMPARE(errors.size(), 0);
        QVERIFY(session->hasPending());
    }

    void callbackURL_data()
    {
        // An empty `taken` means that the text is refused. An accepted site link is rewritten to
        // the edition's own scheme with its query kept, so the session has a single form to
        // handle.
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("taken");
        // The port is known only once the service runs. Qt Test calls the data functions after
        // initTestCase(), so m_service is set by now.
        const QString origin = m_service->baseUrl().toString();
        const QString port = QString::number(m_service->port());
        QTest::newRow("own scheme") << "lumaro"
                                    << "lumaro://auth?code=c&state=s"
                                    << "lumaro://auth?code=c&state=s";
        QTest::newRow("own scheme, slash") << "lumaro"
                                           << "lumaro://auth/?code=c&state=s"
                                           << "lumaro://auth/?code=c&state=s";
        QTest::newRow("PDF edition") << "lumaropdf"
                                     << "lumaropdf://auth?code=c&state=s"
                                     << "lumaropdf://auth?code=c&state=s";
        QTest::newRow("other edition's scheme") << "lumaro"
                                                << "lumaropdf://auth?code=c&state=s"
                                                << "";
        QTest::newRow("full edition's scheme in PDF") << "lumaropdf"
                                                      << "lumaro://auth?code=c&state=s"
                                                      << "";
        // QUrl turns a scheme and a host into lower case, so a check on the parsed address would
        // let these two rows through. Their refusal shows that the text counts as it was written.
        QTest::newRow("upper-case scheme") << "lumaro"
                                           << "LUMARO://auth?code=c&state=s"
                                           << "";
        QTest::newRow("upper-case host") << "lumaro"
                                         << "lumaro://AUTH?code=c&state=s"
                                         << "";
        QTest::newRow("longer host") << "lumaro"
                                     << "lumaro://authx?code=c&state=s"
                                     << "";
        // Here "auth" is the user name and the host is what follows the "@", so looking at the
        // start of the text is not enough.
        QTest::newRow("user info") << "lumaro"
                                   << "lumaro://auth@evil?code=c&state=s"
                                   << "";
        QTest::newRow("site link") << "lumaro" << origin + "/app/authorized?code=c&state=s"
                                   << "lumaro://auth?code=c&state=s";
        QTest::newRow("French site link") << "lumaropdf" << origin + "/fr/app/authorized?code=c&state=s"
                                          << "lumaropdf://auth?code=c&state=s";
        // Without a query the result has no "?" either. Such an address is still taken here, and
        // handleCallback() then ignores it for want of a code.
        QTest::newRow("site link, no query") << "lumaro" << origin + "/app/authorized"
                                             << "lumaro://auth";
        QTest::newRow("other host") << "lumaro"
                                    << "http://evil.example:" + port + "/app/authorized?code=c&state=s"
                                    << "";
        // Hosts are compared by name and not by what they resolve to, so localhost does not stand
        // for 127.0.0.1.
        QTest::newRow("localhost for 127.0.0.1") << "lumaro"
                                                 << "http://localhost:" + port + "/app/authorized?code=c&state=s"
                                                 << "";
        QTest::newRow("other port") << "lumaro"
                                    << "http://127.0.0.1:1/app/authorized?code=c&state=s"
                                    << "";
        QTest::newRow("user info on the site") << "lumaro" << origin + "@evil.example/app/authorized?code=c&state=s"
                                               << "";
        QTest::newRow("https for http") << "lumaro"
                                        << "https://127.0.0.1:" + port + "/app/authorized?code=c&state=s"
                                        << "";
        QTest::newRow("upper-case site scheme") << "lumaro"
                                                << "HTTP://127.0.0.1:" + port + "/app/authorized?code=c&state=s"
                                                << "";
        QTest::newRow("longer path") << "lumaro" << origin + "/app/authorizedx?code=c&state=s"
                                     << "";
        QTest::newRow("other page") << "lumaro" << origin + "/app/authorize?code=c&state=s"
                                    << "";
        // The site's pages in other languages sit under their own prefix.
        QTest::newRow("English site link") << "lumaro" << origin + "/en/app/authorized?code=c&state=s"
                                           << "lumaro://auth?code=c&state=s";
        QTest::newRow("German site link") << "lumaro" << origin + "/de/app/authorized?code=c&state=s"
                                          << "lumaro://auth?code=c&state=s";
        // The folder before /app/authorized need not be a known language; "x" is taken as well.
        QTest::newRow("nested path") << "lumaro" << origin + "/x/app/authorized?code=c&state=s"
                                     << "lumaro://auth?code=c&state=s";
        QTest::newRow("page below it") << "lumaro" << origin + "/app/authorized/x?code=c&state=s"
                                       << "";
        // The path ends in "app/authorized" but not in "/app/authorized", so the slash has to be
        // part of the comparison.
        QTest::newRow("longer last folder") << "lumaro" << origin + "/myapp/authorized?code=c&state=s"
                                            << "";
        // In this row and the next the text as a whole ends with the page's path, while the path
        // proper is /other. Query and fragment have to be cut off before the end is compared.
        QTest::newRow("page named in the query") << "lumaro" << origin + "/other?next=/app/authorized"
                                                 << "";
        QTest::newRow("page named in the fragment") << "lumaro" << origin + "/other#/app/authorized"
                                                    << "";
        // The added 0 makes port 5000 into 50000. The text still starts with the origin, so the
        // check also has to see that the port ends there.
        QTest::newRow("longer port") << "lumaro" << origin + "0/de/app/authorized?code=c&state=s"
                                     << "";
        QTest::newRow("not a URL") << "lumaro"
                                   << "/home/me/file.pdf"
                                   << "";
    }

    void callbackURL()
    {
        QFETCH(QString, edition);
        QFETCH(QString, text);
        QFETCH(QString, taken);
        setEdition(edition);
        const std::optional<QUrl> url = Session::callbackURL(text);
        // A refusal is compared as an empty text. The full encoding keeps the query as it came, so
        // the comparison shows any change to code or state.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), taken);
        // callbacksIn() picks the callbacks out of a list of arguments and returns them as they
        // were given: a site link stays an http address here and is not rewritten. The flag in
        // front must be left out in every row.
        QCOMPARE(Session::callbacksIn({ QStringLiteral("--flag"), text }),
                 taken.isEmpty() ? QStringList() : QStringList { text });
    }
};

// SessionTest has Q_OBJECT in a .cpp file, so its generated code is included below, after the
// class is complete.
LUMARO_TEST_MAIN(SessionTest)
#include "sessiontest.moc"
