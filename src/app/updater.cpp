#include "updater.h"

#include "config.h"

Updater::Updater(QObject *parent)
    : QObject(parent)
    , m_downloadURL(siteURL(QStringLiteral("/app/mac")))
{
}

void Updater::setAvailable(const QString &version)
{
    if (m_available == version)
        return;
    m_available = version;
    emit availableChanged();
}

void Updater::setRequired(bool required)
{
    if (m_required == required)
        return;
    m_required = required;
    emit requiredChanged();
}

void Updater::setDownloadURL(const QUrl &url)
{
    if (m_downloadURL == url)
        return;
    m_downloadURL = url;
    emit downloadURLChanged();
}
