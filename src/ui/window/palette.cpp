#include "palette.h"

#include "appconfig.h"
#include "desktopappearance.h"
#include "sharedinstance.h"

#include <QQmlEngine>

namespace Palette {

TwoValued value(Role role)
{
    switch (role) {
    case Role::brand:
        return { 0x1A5CFF, 0x1A5CFF };
    case Role::brandDeep:
        return { 0x0F47D6, 0x0F47D6 };
    case Role::brandTint:
        return { 0xEEF3FF, 0x1A2547 };
    case Role::success:
        return { 0x12A150, 0x12A150 };
    case Role::ink:
        return { 0x0B0B0B, 0xF3F4F6 };
    case Role::inkSecondary:
        return { 0x4A4F5C, 0xC2C6D0 };
    case Role::inkTertiary:
        return { 0x6B7180, 0x9AA1AE };
    case Role::inkFaint:
        return { 0x8A90A0, 0x7D8492 };
    case Role::stroke:
        return { 0xE6E9EF, 0x2E3138 };
    case Role::fill:
        return { 0xEEF0F4, 0x25282E };
    case Role::fillLight:
        return { 0xF1F3F7, 0x26282E };
    case Role::page:
        return { 0xF6F7FA, 0x0F1012 };
    case Role::card:
        return { 0xFFFFFF, 0x1B1D21 };
    }
    return { 0, 0 };
}

QColor fromRgb(quint32 rgb)
{
    return QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QColor fromHex(quint32 light, quint32 dark, bool followAppearance, bool darkAppearance)
{
    return fromRgb(followAppearance && darkAppearance ? dark : light);
}

QColor color(Role role, bool dark)
{
    const TwoValued v = value(role);
    return fromRgb(dark ? v.dark : v.light);
}

bool colorsFollowAppearance()
{
    // A scheme that is not text, or that differs in letter case, is the full edition.
    const QVariant scheme = AppConfig::shared().infoValue(QStringLiteral("LMURLScheme"));
    return scheme.typeId() == QMetaType::QString && scheme.toString() == QLatin1String("lumaropdf");
}

TwoValued familyValue(const QString &family)
{
    struct Row {
        const char *key;
        TwoValued value;
    };
    static constexpr Row rows[] = {
        { "pdf", { 0xE5322D, 0xE5322D } },   { "word", { 0x2B5BD7, 0x2B5BD7 } },    { "image", { 0x1F9D55, 0x1F9D55 } },
        { "ai", { 0x0E7490, 0x0E7490 } },    { "archive", { 0x475569, 0x475569 } }, { "sign", { 0x0B0B0B, 0x3A3D44 } },
        { "video", { 0x7C3AED, 0x7C3AED } }, { "audio", { 0xD97706, 0xD97706 } },
    };
    for (const Row &row : rows) {
        if (family == QLatin1String(row.key))
            return row.value;
    }
    return { 0x475569, 0x475569 };
}

QColor familyColors(const QString &family, bool dark)
{
    const TwoValued v = familyValue(family);
    return fromRgb(dark ? v.dark : v.light);
}

}

Colors::Colors(QObject *parent)
    : QObject(parent)
{
}

void Colors::setDark(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit darkChanged();
}

QColor Colors::fromHex(quint32 light, quint32 dark) const
{
    return Palette::fromHex(light, dark, true, m_dark);
}

QColor Colors::familyColors(const QString &family) const
{
    return Palette::familyColors(family, m_dark);
}

using SharedColor = SharedInstance<Color>;

Color::Color(DesktopAppearance *appearance, QObject *parent)
    : Colors(parent)
    , m_follows(Palette::colorsFollowAppearance())
{
    if (m_follows && appearance) {
        m_desktop.setDark(appearance->dark());
        connect(appearance, &DesktopAppearance::darkChanged, &m_desktop,
                [this, appearance] { m_desktop.setDark(appearance->dark()); });
    }
}

Color::~Color()
{
    SharedColor::forget(this);
}

Color &Color::shared()
{
    return SharedColor::get("Color");
}

void Color::setShared(Color *color)
{
    SharedColor::set(color);
}

Color *Color::create(QQmlEngine *, QJSEngine *)
{
    Color *color = &shared();
    QQmlEngine::setObjectOwnership(color, QQmlEngine::CppOwnership);
    return color;
}
