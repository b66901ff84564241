/*
 * Keeps two switch values and passes each change on to the updater, after storing and announcing
 * it. Without an updater the setters still keep their values, and load does nothing.
 */
#include "updatetoggles.h"

#include "updater.h"

void UpdateToggles::setUpdater(Updater *updater)
{
    if (m_updater == updater)
        return;
    m_updater = updater;
    emit updaterChanged();
}

void UpdateToggles::setAutomatic(bool on)
{
    if (m_automatic == on)
        return;
    m_automatic = on;
    emit automaticChanged();
    if (m_updater)
        m_updater->setAutomaticDownloads(on);
}

void UpdateToggles::setBeta(bool on)
{
    if (m_beta == on)
        return;
    m_beta = on;
    emit betaChanged();
    if (m_updater)
        m_updater->setBeta(on);
}

void UpdateToggles::load()
{
    if (!m_updater)
        return;
    setAutomatic(m_updater->automaticDownloads());
    setBeta(m_updater->beta());
}
