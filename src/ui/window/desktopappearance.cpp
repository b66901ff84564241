/*
 * Tracks the desktop's colour scheme over D-Bus and exposes it as one boolean. The constructor
 * subscribes to the change signal first and then sends an asynchronous read, so a change in
 * between is not missed. Both paths go through prefersDark, which unwraps the value, and end in
 * setDark, which alone writes m_dark.
 */
#include "desktopappearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Read answers a variant that holds the value's variant; peel every layer.
QVariant unwrap(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // A nested value can also arrive still marshalled. It is extracted only when it holds a
    // variant, and the content is unwrapped again.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        const QDBusArgument arg = value.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            arg >> inner;
            return unwrap(inner.variant());
        }
    }
    return value;
}
}

DesktopAppearance::DesktopAppearance(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // Without a bus there is nothing to follow, and m_dark keeps its initial false.
    if (!m_bus.isConnected())
        return;
    // QtDBus finds the slot's argument types by name, and matches the signature as
    // written, without spaces: the first connection of the process fails otherwise.
    qRegisterMetaType<QDBusVariant>();
    // clang-format off
    m_bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString,QString,QDBusVariant)));
    // clang-format on
    QDBusMessage read
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // The watcher is a child of this object, so it goes too if the object is destroyed before the
    // answer arrives.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        // A change signal that came first is newer than this answer.
        if (m_changedBeforeRead || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        setDark(prefersDark(reply.arguments().constFirst()));
    });
}

bool DesktopAppearance::prefersDark(const QVariant &colorScheme)
{
    const QVariant value = unwrap(colorScheme);
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // 0, 2 and a value that does not convert to a number all give false.
    return ok && scheme == 1;
}

void DesktopAppearance::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    // Set even if the value leaves m_dark as it was, so that a late answer to the read cannot
    // overwrite it.
    m_changedBeforeRead = true;
    setDark(prefersDark(value.variant()));
}

void DesktopAppearance::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}
