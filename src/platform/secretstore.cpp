#include "secretstore.h"

#include <QEventLoop>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcSecrets, "lumaro.platform.secrets", QtWarningMsg)

namespace {

SecretStore *g_shared = nullptr;

QString itemKey(const QString &service, const QString &account)
{
    return service + QChar(0x1f) + account;
}

// The keychain calls of the application are synchronous; qtkeychain's are not, so each
// job is awaited in a local loop that leaves user input for later.
void runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool isUnreachable(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented
        || error == QKeychain::OtherError;
}

}

SecretStore &SecretStore::shared()
{
    if (!g_shared) {
        static SystemSecretStore fallback;
        g_shared = &fallback;
    }
    return *g_shared;
}

void SecretStore::setShared(SecretStore *store)
{
    g_shared = store;
}

std::optional<QByteArray> MemorySecretStore::read(const QString &service, const QString &account)
{
    const auto it = m_items.constFind(itemKey(service, account));
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::write(const QString &service, const QString &account, const QByteArray &data)
{
    m_items.insert(itemKey(service, account), data);
}

void MemorySecretStore::remove(const QString &service, const QString &account)
{
    m_items.remove(itemKey(service, account));
}

std::optional<QByteArray> SystemSecretStore::read(const QString &service, const QString &account)
{
    if (m_unreachable)
        return m_memory.read(service, account);
    QKeychain::ReadPasswordJob job(service);
    job.setInsecureFallback(false);
    job.setKey(account);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return job.binaryData();
    if (isUnreachable(job.error())) {
        qCInfo(lcSecrets) << "secret service unreachable, keeping credentials in memory:" << job.error();
        m_unreachable = true;
    }
    return m_unreachable ? m_memory.read(service, account) : std::nullopt;
}

void SystemSecretStore::write(const QString &service, const QString &account, const QByteArray &data)
{
    if (m_unreachable) {
        m_memory.write(service, account, data);
        return;
    }
    QKeychain::WritePasswordJob job(service);
    job.setInsecureFallback(false);
    job.setKey(account);
    job.setBinaryData(data);
    runJob(job);
    if (job.error() != QKeychain::NoError && isUnreachable(job.error())) {
        qCInfo(lcSecrets) << "secret service unreachable, keeping credentials in memory:" << job.error();
        m_unreachable = true;
        m_memory.write(service, account, data);
    }
}

void SystemSecretStore::remove(const QString &service, const QString &account)
{
    if (m_unreachable) {
        m_memory.remove(service, account);
        return;
    }
    QKeychain::DeletePasswordJob job(service);
    job.setInsecureFallback(false);
    job.setKey(account);
    runJob(job);
}
