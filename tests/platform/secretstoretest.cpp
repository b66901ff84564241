#include "secretstore.h"
#include "testenv.h"

#include <QTimer>
#include <QUuid>

// Runs against the desktop's secret service when one is reachable (the test script
// starts one); LUMARO_EXPECT_SECRET_SERVICE=1 makes its absence a failure.
class SecretStoreTest : public QObject {
    Q_OBJECT
private:
    SystemSecretStore m_store;
    // A service name of this run only, so that no item of a real edition is touched.
    const QString m_service = QStringLiteral("com.lumaro.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString m_otherService = m_service + QStringLiteral(".other");

private Q_SLOTS:
    void cleanup()
    {
        for (const QString &account : { QStringLiteral("token"), QStringLiteral("device") }) {
            m_store.remove(m_service, account);
            m_store.remove(m_otherService, account);
        }
    }

    void roundTripKeepsBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("ascii") << QByteArray("tok-123");
        QTest::newRow("non-ascii") << QStringLiteral("jeton-été-🔑").toUtf8();
        QTest::newRow("empty") << QByteArray();
    }
    void roundTripKeepsBytes()
    {
        QFETCH(QByteArray, data);
        m_store.write(m_service, QStringLiteral("token"), data);
        const auto read = m_store.read(m_service, QStringLiteral("token"));
        QVERIFY(read.has_value());
        QCOMPARE(*read, data);
        if (qEnvironmentVariable("LUMARO_EXPECT_SECRET_SERVICE") == QLatin1String("1"))
            QVERIFY2(!m_store.usingMemory(), "the secret service was expected to be reachable");
    }

    void removeDeletesAndMissingIsNothing()
    {
        QVERIFY(!m_store.read(m_service, QStringLiteral("device")).has_value());
        m_store.remove(m_service, QStringLiteral("device"));
        m_store.write(m_service, QStringLiteral("device"), "D1");
        m_store.remove(m_service, QStringLiteral("device"));
        QVERIFY(!m_store.read(m_service, QStringLiteral("device")).has_value());
    }

    void servicesDoNotShareItems()
    {
        m_store.write(m_service, QStringLiteral("token"), "full");
        QVERIFY(!m_store.read(m_otherService, QStringLiteral("token")).has_value());
        m_store.write(m_otherService, QStringLiteral("token"), "pdf");
        QCOMPARE(*m_store.read(m_service, QStringLiteral("token")), QByteArray("full"));
        QCOMPARE(*m_store.read(m_otherService, QStringLiteral("token")), QByteArray("pdf"));
    }

    // A keychain call must not run the caller's event loop: a timer, a network reply or
    // a coroutine resuming in the middle of it would find half-changed state.
    void callsRunNoEventLoop_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("read") << QStringLiteral("read");
        QTest::newRow("write") << QStringLiteral("write");
        QTest::newRow("remove") << QStringLiteral("remove");
    }
    void callsRunNoEventLoop()
    {
        QFETCH(QString, call);
        m_store.write(m_service, QStringLiteral("token"), "before");
        // A new store, so that finding the secret service happens inside the call too.
        SystemSecretStore store;
        bool fired = false;
        QTimer::singleShot(0, this, [&fired] { fired = true; });
        if (call == QLatin1String("read"))
            QCOMPARE(store.read(m_service, QStringLiteral("token")), std::optional<QByteArray>("before"));
        else if (call == QLatin1String("write"))
            store.write(m_service, QStringLiteral("token"), "after");
        else
            store.remove(m_service, QStringLiteral("token"));
        QVERIFY2(!fired, "the timer fired inside the keychain call");
        // The timer is live: the test's own loop runs it.
        QTRY_VERIFY(fired);
    }

    void nothingBelowHomeHoldsTheSecret()
    {
        const QByteArray secret = "store-secret-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        m_store.write(m_service, QStringLiteral("token"), secret);
        QCOMPARE(m_store.read(m_service, QStringLiteral("token")), std::optional<QByteArray>(secret));
        QCOMPARE(TestEnv::filesHolding(secret), QStringList());
    }
};

LUMARO_TEST_MAIN(SecretStoreTest)
#include "secretstoretest.moc"
