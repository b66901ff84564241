#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include "updater.h"

// The two update switches of Settings and the account screen. A change of either
// value, whether the user's or the load's, runs its action once: `automatic` writes
// the automatic-download setting, `beta` calls Updater::setBeta. Setting a value it
// already has runs nothing.
class UpdateToggles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Updater *updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY automaticChanged)
    Q_PROPERTY(bool beta READ beta WRITE setBeta NOTIFY betaChanged)

public:
    using QObject::QObject;

    Updater *updater() const { return m_updater; }
    void setUpdater(Updater *updater);
    bool automatic() const { return m_automatic; }
    void setAutomatic(bool on);
    bool beta() const { return m_beta; }
    void setBeta(bool on);

    // When the switches come into view: the automatic-download setting, then the
    // stored beta choice.
    Q_INVOKABLE void load();

signals:
    void updaterChanged();
    void automaticChanged();
    void betaChanged();

private:
    QPointer<Updater> m_updater;
    bool m_automatic = true;
    bool m_beta = false;
};
