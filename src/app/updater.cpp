/*
 * Keeps what is known about newer versions and notifies the views when a value really changes.
 * startChecks() creates the feed reader and the checker, which writes its findings back through
 * the setters here. The two stored settings can be read and changed without them.
 */
#include "updater.h"

#include "config.h"
#include "updatechecker.h"
#include "updatefeedreader.h"

// The website's page stands in until setDownloadURL() accepts another address.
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
    if (m_downloadURL == url || !UpdateChecker::isUsableDownload(url))
        return;
    m_downloadURL = url;
    emit downloadURLChanged();
}

Updater::~Updater()
{
    // The checker goes before the reader it uses.
    m_checker.reset();
    m_reader.reset();
}

void Updater::startChecks()
{
    if (m_checker)
        return;
    m_reader = std::make_unique<UpdateFeedReader>();
    // The checker keeps references to both arguments, so the reader has to exist first.
    m_checker = std::make_unique<UpdateChecker>(*this, *m_reader);
    m_checker->start();
}

UpdatePrompt *Updater::prompt() const
{
    return m_reader ? m_reader->prompt() : nullptr;
}

void Updater::checkForUpdates()
{
    if (m_checker)
        m_checker->checkForUpdates();
}

void Updater::setBeta(bool on)
{
    // Compared before storing, since beta() reads the stored value and would already equal `on`
    // afterwards.
    const bool changed = beta() != on;
    if (m_checker)
        m_checker->setBeta(on);
    else
        UpdateChecker::storeBetaChannel(on);
    if (changed)
        emit betaChanged();
}

bool Updater::beta() const
{
    return UpdateChecker::betaChannel();
}

bool Updater::automaticDownloads() const
{
    return UpdateFeedReader::storedAutomaticDownloads();
}

void Updater::setAutomaticDownloads(bool on)
{
    if (on == automaticDownloads())
        return;
    // Going through the reader lets it emit its own change signal as well; the static call only
    // stores the value.
    if (m_reader)
        m_reader->setAutomaticallyDownloadsUpdates(on);
    else
        UpdateFeedReader::storeAutomaticDownloads(on);
    emit automaticDownloadsChanged();
}

QCoro::Task<> Updater::checkVersion()
{
    if (!m_checker)
        co_return;
    co_await m_checker->checkVersion();
}
