#include "secretstore.h"
#include "testenv.h"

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
};

LUMARO_TEST_MAIN(SecretStoreTest)
#include "secretstoretest.moc"
