#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

// Whether the desktop prefers dark colours, as the desktop portal's setting
// "org.freedesktop.appearance" "color-scheme" says (1 = prefer dark). It reads the
// setting once, without blocking, and follows the portal's change signal. Without a
// portal it stays light.
class DesktopAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)

public:
    explicit DesktopAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool dark() const { return m_dark; }

    // The portal's value of "color-scheme" as a preference for dark.
    static bool prefersDark(const QVariant &colorScheme);

signals:
    void darkChanged();

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setDark(bool dark);

    QDBusConnection m_bus;
    bool m_dark = false;
    bool m_changedBeforeRead = false;
};
