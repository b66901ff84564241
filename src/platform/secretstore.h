#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

// Where the account's credentials are kept between launches: the desktop's secret
// service. When none is reachable, items live in this process's memory only; a
// credential is never written to a file in the clear.
//
// The calls are synchronous and run no event loop on the calling thread, so no timer,
// reply or coroutine of the caller resumes in the middle of one. They may take long (a
// locked keyring waits for its password), so the interface thread never makes them
// itself; every store may be called from any thread.
class SecretStore {
public:
    virtual ~SecretStore();

    // Nothing when the item is missing or cannot be read.
    virtual std::optional<QByteArray> read(const QString &service, const QString &account) = 0;
    virtual void write(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual void remove(const QString &service, const QString &account) = 0;

    // The process's store, registered by main() (see sharedinstance.h).
    static SecretStore &shared();
    static void setShared(SecretStore *store);
};

class MemorySecretStore : public SecretStore {
public:
    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    void remove(const QString &service, const QString &account) override;

private:
    QMutex m_lock;
    QHash<QString, QByteArray> m_items;
};

// One secret service, reached by blocking calls. Each call says whether it reached the
// service and did its work; a missing item is no failure.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;

    // Whether a secret service can be reached at all.
    virtual bool connect() = 0;
    virtual bool lookup(const QString &service, const QString &account, std::optional<QByteArray> &data) = 0;
    virtual bool store(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual bool clear(const QString &service, const QString &account) = 0;

    // The desktop's secret service over D-Bus.
    static std::unique_ptr<SecretBackend> desktop();
};

// The desktop's secret service. Whether it exists is asked once, at the first call:
// without one, items stay in memory for the rest of the process. Once a service was
// found, a call that fails fails on its own (a read gives nothing, a write leaves no
// item) and the next call tries the service again.
class SystemSecretStore : public SecretStore {
public:
    SystemSecretStore();
    explicit SystemSecretStore(std::unique_ptr<SecretBackend> backend);
    ~SystemSecretStore() override;

    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    void remove(const QString &service, const QString &account) override;

    // True when no secret service could be reached and items are kept in memory.
    bool usingMemory();

private:
    // The backend, or nothing when items live in memory. Callers hold m_lock.
    SecretBackend *backend();

    QMutex m_lock;
    std::unique_ptr<SecretBackend> m_backend;
    std::optional<bool> m_reachable;
    MemorySecretStore m_memory;
};
