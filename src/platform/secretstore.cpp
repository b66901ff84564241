#include "secretstore.h"

#include "sharedinstance.h"

#include <QLoggingCategory>
#include <QMutexLocker>

// GLib's headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

Q_LOGGING_CATEGORY(lcSecrets, "lumaro.platform.secrets", QtWarningMsg)

namespace {

QString itemKey(const QString &service, const QString &account)
{
    return service + QChar(0x1f) + account;
}

// Items are found by the edition's service name and the item's name; the schema name
// keeps them apart from other applications' items with the same attribute names.
const SecretSchema &itemSchema()
{
    static const SecretSchema schema = {
        "com.lumaro.Keychain",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
    };
    return schema;
}

// Reports and frees a libsecret error; true when there was one. The message names the
// call and the D-Bus failure, never an item's value.
bool failed(GError *error, const char *what)
{
    if (!error)
        return false;
    qCInfo(lcSecrets) << what << "failed:" << error->message;
    g_error_free(error);
    return true;
}

// libsecret's blocking calls wait in a main context of their own, pushed for the
// duration of the call, so the sources of the thread's own loop (where Qt's timers,
// sockets and posted events live) are not dispatched meanwhile.
class DesktopSecretBackend : public SecretBackend {
public:
    bool connect() override
    {
        GError *error = nullptr;
        SecretService *service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (failed(error, "connecting to the secret service"))
            return false;
        g_object_unref(service);
        return true;
    }

    bool lookup(const QString &service, const QString &account, std::optional<QByteArray> &data) override
    {
        const QByteArray serviceName = service.toUtf8();
        const QByteArray accountName = account.toUtf8();
        GError *error = nullptr;
        SecretValue *value
            = secret_password_lookup_binary_sync(&itemSchema(), nullptr, &error, "service", serviceName.constData(),
                                                 "account", accountName.constData(), nullptr);
        if (failed(error, "reading an item"))
            return false;
        data.reset();
        if (value) {
            gsize length = 0;
            const gchar *bytes = secret_value_get(value, &length);
            data = QByteArray(bytes, static_cast<qsizetype>(length));
            secret_value_unref(value);
        }
        return true;
    }

    bool store(const QString &service, const QString &account, const QByteArray &data) override
    {
        const QByteArray serviceName = service.toUtf8();
        const QByteArray accountName = account.toUtf8();
        const QByteArray label = serviceName + ' ' + accountName;
        SecretValue *value = secret_value_new(data.constData(), data.size(), "application/octet-stream");
        GError *error = nullptr;
        secret_password_store_binary_sync(&itemSchema(), SECRET_COLLECTION_DEFAULT, label.constData(), value, nullptr,
                                          &error, "service", serviceName.constData(), "account",
                                          accountName.constData(), nullptr);
        secret_value_unref(value);
        return !failed(error, "writing an item");
    }

    bool clear(const QString &service, const QString &account) override
    {
        const QByteArray serviceName = service.toUtf8();
        const QByteArray accountName = account.toUtf8();
        GError *error = nullptr;
        secret_password_clear_sync(&itemSchema(), nullptr, &error, "service", serviceName.constData(), "account",
                                   accountName.constData(), nullptr);
        return !failed(error, "removing an item");
    }
};

}

SecretStore::~SecretStore()
{
    SharedInstance<SecretStore>::forget(this);
}

SecretStore &SecretStore::shared()
{
    return SharedInstance<SecretStore>::get("SecretStore");
}

void SecretStore::setShared(SecretStore *store)
{
    SharedInstance<SecretStore>::set(store);
}

std::optional<QByteArray> MemorySecretStore::read(const QString &service, const QString &account)
{
    const QMutexLocker locker(&m_lock);
    const auto it = m_items.constFind(itemKey(service, account));
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::write(const QString &service, const QString &account, const QByteArray &data)
{
    const QMutexLocker locker(&m_lock);
    m_items.insert(itemKey(service, account), data);
}

void MemorySecretStore::remove(const QString &service, const QString &account)
{
    const QMutexLocker locker(&m_lock);
    m_items.remove(itemKey(service, account));
}

std::unique_ptr<SecretBackend> SecretBackend::desktop()
{
    return std::make_unique<DesktopSecretBackend>();
}

SystemSecretStore::SystemSecretStore()
    : SystemSecretStore(SecretBackend::desktop())
{
}

SystemSecretStore::SystemSecretStore(std::unique_ptr<SecretBackend> backend)
    : m_backend(std::move(backend))
{
}

SystemSecretStore::~SystemSecretStore() = default;

SecretBackend *SystemSecretStore::backend()
{
    if (!m_reachable) {
        m_reachable = m_backend->connect();
        if (!*m_reachable)
            qCInfo(lcSecrets) << "no secret service, keeping credentials in memory for this session";
    }
    return *m_reachable ? m_backend.get() : nullptr;
}

bool SystemSecretStore::usingMemory()
{
    const QMutexLocker locker(&m_lock);
    return !backend();
}

std::optional<QByteArray> SystemSecretStore::read(const QString &service, const QString &account)
{
    const QMutexLocker locker(&m_lock);
    SecretBackend *secrets = backend();
    if (!secrets)
        return m_memory.read(service, account);
    std::optional<QByteArray> data;
    if (!secrets->lookup(service, account, data))
        return std::nullopt;
    return data;
}

void SystemSecretStore::write(const QString &service, const QString &account, const QByteArray &data)
{
    const QMutexLocker locker(&m_lock);
    SecretBackend *secrets = backend();
    if (!secrets) {
        m_memory.write(service, account, data);
        return;
    }
    // A write that did not complete must not leave an older value behind for the next
    // read to mistake for the new one.
    if (!secrets->store(service, account, data))
        secrets->clear(service, account);
}

void SystemSecretStore::remove(const QString &service, const QString &account)
{
    const QMutexLocker locker(&m_lock);
    SecretBackend *secrets = backend();
    if (!secrets) {
        m_memory.remove(service, account);
        return;
    }
    secrets->clear(service, account);
}
