#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Where the account's credentials are kept between launches: the desktop's secret
// service. When none is reachable, items live in this process's memory only; a
// credential is never written to a file in the clear.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Nothing when the item is missing or cannot be read.
    virtual std::optional<QByteArray> read(const QString &service, const QString &account) = 0;
    virtual void write(const QString &service, const QString &account, const QByteArray &data) = 0;
    virtual void remove(const QString &service, const QString &account) = 0;

    static SecretStore &shared();
    static void setShared(SecretStore *store);
};

class MemorySecretStore : public SecretStore {
public:
    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    void remove(const QString &service, const QString &account) override;

private:
    QHash<QString, QByteArray> m_items;
};

// The secret service through qtkeychain. The first time the service cannot be
// reached, it switches to memory for the rest of the process.
class SystemSecretStore : public SecretStore {
public:
    std::optional<QByteArray> read(const QString &service, const QString &account) override;
    void write(const QString &service, const QString &account, const QByteArray &data) override;
    void remove(const QString &service, const QString &account) override;

    bool usingMemory() const { return m_unreachable; }

private:
    bool m_unreachable = false;
    MemorySecretStore m_memory;
};
