/*
 * Drives SystemSecretStore through a backend that keeps its items in a hash and can be told to
 * fail one call. Each test owns a Script and gives the store a backend that refers to it, so the
 * test can still cause failures and read items and counters once the store owns the backend. The
 * Script has to be declared before the store, because the backend holds a reference to it for as
 * long as the store lives.
 */
#include "secretstore.h"
#include "testenv.h"

#include <QHash>

namespace {

// A secret service whose calls fail when told to, and which counts what was asked.
class ScriptedBackend : public SecretBackend {
public:
    struct Script {
        bool reachable = true;
        bool failNextCall = false;
        int connects = 0;
        int calls = 0;
        QHash<QString, QByteArray> items;
    };

    explicit ScriptedBackend(Script &script)
        : m_script(script)
    {
    }

    bool connect() override
    {
        ++m_script.connects;
        return m_script.reachable;
    }

    // The return value says whether the service answered, not whether the item exists. A missing
    // item gives true with data set to nullopt; a failed call gives false and leaves data
    // untouched.
    bool lookup(const QString &service, const QString &account, std::optional<QByteArray> &data) override
    {
        if (!answer())
            return false;
        const auto it = m_script.items.constFind(key(service, account));
        data = it == m_script.items.constEnd() ? std::nullopt : std::optional<QByteArray>(*it);
        return true;
    }

    bool store(const QString &service, const QString &account, const QByteArray &data) override
    {
        if (!answer())
            return false;
        m_script.items.insert(key(service, account), data);
        return true;
    }

    bool clear(const QString &service, const QString &account) override
    {
        if (!answer())
            return false;
        m_script.items.remove(key(service, account));
        return true;
    }

private:
    // The tests spell this form out as service + "/token" when they look into items, so the
    // separator has to stay the same in both places.
    static QString key(const QString &service, const QString &account) { return service + u'/' + account; }

    // Counts the call even when it fails, and uses up the flag: exchange returns the old value and
    // stores false, so one failNextCall = true fails one call and the next succeeds. connect()
    // does not pass through here, so connecting neither spends the flag nor adds to calls.
    bool answer()
    {
        ++m_script.calls;
        return !std::exchange(m_script.failNextCall, false);
    }

    Script &m_script;
};

const QString service = QStringLiteral("com.lumaro.mac");
const QString token = QStringLiteral("token");

}

// How the store treats the secret service it was given: memory only when there is no
// service at all, and a failed call that stays a failure of that call.
class SecretBackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedReadGivesNothingAndKeepsTheService()
    {
        ScriptedBackend::Script script;
        SystemSecretStore store(std::make_unique<ScriptedBackend>(script));
        store.write(service, token, "T1");

        script.failNextCall = true;
        QCOMPARE(store.read(service, token), std::nullopt);

        // The item is still read from the service, not from an empty memory store.
        QCOMPARE(store.read(service, token), std::optional<QByteArray>("T1"));
        QVERIFY(!store.usingMemory());
        // One connect for a write and two reads: the failed read did not make the store connect
        // again.
        QCOMPARE(script.connects, 1);
    }

    void failedWriteLeavesNoItemAndKeepsTheService()
    {
        ScriptedBackend::Script script;
        SystemSecretStore store(std::make_unique<ScriptedBackend>(script));
        store.write(service, token, "old");

        script.failNextCall = true;
        store.write(service, token, "new");
        // A failing store() returns before it touches items, so by itself it would leave "old" in
        // place. The item can only be gone through a clear() that succeeded, which keeps a later
        // read from returning an outdated secret.
        QVERIFY(!script.items.contains(service + QStringLiteral("/token")));
        QCOMPARE(store.read(service, token), std::nullopt);

        store.write(service, token, "again");
        QCOMPARE(script.items.value(service + QStringLiteral("/token")), QByteArray("again"));
        QCOMPARE(store.read(service, token), std::optional<QByteArray>("again"));
        QVERIFY(!store.usingMemory());
    }

    void failedRemoveKeepsTheService()
    {
        ScriptedBackend::Script script;
        SystemSecretStore store(std::make_unique<ScriptedBackend>(script));
        // Set before the store's first use, so the remove has to connect first and then meets the
        // failure.
        script.failNextCall = true;
        store.remove(service, token);
        store.write(service, token, "T2");
        QCOMPARE(script.items.value(service + QStringLiteral("/token")), QByteArray("T2"));
        QVERIFY(!store.usingMemory());
    }

    void noServiceMeansMemoryDecidedOnce()
    {
        ScriptedBackend::Script script;
        script.reachable = false;
        SystemSecretStore store(std::make_unique<ScriptedBackend>(script));
        // Building the store does not connect; the first call on it does.
        QCOMPARE(script.connects, 0);

        store.write(service, token, "T3");
        // The service appearing later changes nothing for this process.
        script.reachable = true;
        QCOMPARE(store.read(service, token), std::optional<QByteArray>("T3"));
        store.remove(service, token);
        QCOMPARE(store.read(service, token), std::nullopt);

        QVERIFY(store.usingMemory());
        // A write, two reads and a remove led to a single connection attempt, and none of them
        // reached the backend, even after it became reachable.
        QCOMPARE(script.connects, 1);
        QCOMPARE(script.calls, 0);
        QVERIFY(script.items.isEmpty());
    }
};

LUMARO_TEST_MAIN(SecretBackendTest)
#include "secretbackendtest.moc"
