#include "servicefixture.h"

#include "api.h"

ServiceFixture::ServiceFixture(const QVariantMap &info)
    : m_info(info)
{
}

bool ServiceFixture::start(QString *error)
{
    m_config.emplace(m_info, QUrl(QStringLiteral("https://service.example")));
    AppConfig::setShared(&*m_config);
    m_defaults = std::make_unique<UserDefaults>(m_dir.filePath(QStringLiteral("defaults.json")));
    UserDefaults::setShared(m_defaults.get());
    DevService::Options options;
    options.dataFolder = m_dir.filePath(QStringLiteral("service"));
    m_service = std::make_unique<DevService>(options);
    if (!m_service->start()) {
        *error = m_service->errorString();
        return false;
    }
    m_defaults->setValue(QStringLiteral("LMBaseURL"), m_service->baseUrl().toString());
    API::setNetwork(&m_network);
    return true;
}
