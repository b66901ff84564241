#include "secretstore.h"
#include "testenv.h"

// Started without a session bus: the secret service cannot be reached.
class SecretFallbackTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsItemsInMemoryAndNeverOnDisk()
    {
        const QByteArray secret = "fallback-secret-7f3a9c";
        {
            SystemSecretStore store;
            store.write(QStringLiteral("com.lumaro.mac"), QStringLiteral("token"), secret);
            QVERIFY(store.usingMemory());
            QCOMPARE(*store.read(QStringLiteral("com.lumaro.mac"), QStringLiteral("token")), secret);
            store.remove(QStringLiteral("com.lumaro.mac"), QStringLiteral("token"));
            QVERIFY(!store.read(QStringLiteral("com.lumaro.mac"), QStringLiteral("token")).has_value());
            store.write(QStringLiteral("com.lumaro.mac"), QStringLiteral("device"), secret);
        }

        QCOMPARE(TestEnv::filesHolding(secret), QStringList());

        // A new process (here: a new store) starts without the items.
        SystemSecretStore next;
        QVERIFY(!next.read(QStringLiteral("com.lumaro.mac"), QStringLiteral("device")).has_value());
    }
};

LUMARO_TEST_MAIN(SecretFallbackTest)
#include "secretfallbacktest.moc"
