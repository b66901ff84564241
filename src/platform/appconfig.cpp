/*
 * Builds a configuration from an info map and reaches the process-wide one through SharedInstance.
 * compiled() gathers the build's macros into such a map, and the constructor derives the scheme
 * and keychain service from it once.
 */
#include "appconfig.h"

#include "buildconfig.h"
#include "sharedinstance.h"

using SharedConfig = SharedInstance<const AppConfig>;

AppConfig::AppConfig(QVariantMap info, QUrl builtInOrigin)
    : m_info(std::move(info))
    , m_builtInOrigin(std::move(builtInOrigin))
{
    // A scheme that is missing or not a string falls back to "lumaro".
    const QVariant scheme = m_info.value(QStringLiteral("LMURLScheme"));
    m_scheme = scheme.typeId() == QMetaType::QString ? scheme.toString() : QStringLiteral("lumaro");
    // isPdfEdition() reads m_scheme, so the scheme must be set first.
    m_keychainService = isPdfEdition() ? QStringLiteral("com.lumaro.pdf") : QStringLiteral("com.lumaro.mac");
}

AppConfig AppConfig::compiled(const QString &urlScheme)
{
    QVariantMap info {
        { QStringLiteral("LMURLScheme"), urlScheme },
        { QStringLiteral("CFBundleShortVersionString"), QStringLiteral(LUMARO_VERSION_STRING) },
        { QStringLiteral("CFBundleVersion"), QStringLiteral(LUMARO_BUILD_NUMBER) },
    };
    const QString defaultBase = QStringLiteral(LUMARO_DEFAULT_BASE_URL);
    // An empty default is left out, so infoValue() answers an invalid QVariant for it.
    if (!defaultBase.isEmpty())
        info.insert(QStringLiteral("LMDefaultBaseURL"), defaultBase);
    return AppConfig(info, QUrl(QStringLiteral(LUMARO_BUILTIN_ORIGIN)));
}

AppConfig::~AppConfig()
{
    SharedConfig::forget(this);
}

const AppConfig &AppConfig::shared()
{
    return SharedConfig::get("AppConfig");
}

void AppConfig::setShared(const AppConfig *config)
{
    SharedConfig::set(config);
}

QVariant AppConfig::infoValue(const QString &key) const
{
    return m_info.value(key);
}
