#pragma once

#include "qmlsingleton.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class DesktopAppearance;
class QJSEngine;
class QQmlEngine;

// The colours of the interface. A two-valued colour carries a light and a dark 24-bit
// sRGB value; only the PDF edition ever shows the dark one, and only in views drawn in
// the desktop's appearance. The main window always asks for the light values.
namespace Palette {

enum class Role {
    brand,
    brandDeep,
    brandTint,
    success,
    ink,
    inkSecondary,
    inkTertiary,
    inkFaint,
    stroke,
    fill,
    fillLight,
    page,
    card
};

struct TwoValued {
    quint32 light;
    quint32 dark;
};

TwoValued value(Role role);

// sRGB, opacity 1: red in bits 16-23, green 8-15, blue 0-7.
QColor fromRgb(quint32 rgb);

// The light value, or the dark one when the colours follow a dark appearance.
QColor fromHex(quint32 light, quint32 dark, bool followAppearance, bool darkAppearance);
QColor color(Role role, bool dark);

// True exactly when the bundle's "LMURLScheme" is the text "lumaropdf".
bool colorsFollowAppearance();

// The colour of a colour family ("pdf", "word", ...); an unknown key, compared
// exactly, is the slate grey of "archive". Only "sign" has a dark value.
TwoValued familyValue(const QString &family);
QColor familyColors(const QString &family, bool dark = false);

}

// One set of palette colours with the appearance it is drawn in: `dark` is true only
// when the colours follow the desktop (PDF edition) and the desktop prefers dark.
class Colors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Read through the Color singleton")
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor brandDeep READ brandDeep CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor brandTint READ brandTint NOTIFY darkChanged)
    Q_PROPERTY(QColor ink READ ink NOTIFY darkChanged)
    Q_PROPERTY(QColor inkSecondary READ inkSecondary NOTIFY darkChanged)
    Q_PROPERTY(QColor inkTertiary READ inkTertiary NOTIFY darkChanged)
    Q_PROPERTY(QColor inkFaint READ inkFaint NOTIFY darkChanged)
    Q_PROPERTY(QColor stroke READ stroke NOTIFY darkChanged)
    Q_PROPERTY(QColor fill READ fill NOTIFY darkChanged)
    Q_PROPERTY(QColor fillLight READ fillLight NOTIFY darkChanged)
    Q_PROPERTY(QColor page READ page NOTIFY darkChanged)
    Q_PROPERTY(QColor card READ card NOTIFY darkChanged)

public:
    explicit Colors(QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QColor brand() const { return get(Palette::Role::brand); }
    QColor brandDeep() const { return get(Palette::Role::brandDeep); }
    QColor success() const { return get(Palette::Role::success); }
    QColor brandTint() const { return get(Palette::Role::brandTint); }
    QColor ink() const { return get(Palette::Role::ink); }
    QColor inkSecondary() const { return get(Palette::Role::inkSecondary); }
    QColor inkTertiary() const { return get(Palette::Role::inkTertiary); }
    QColor inkFaint() const { return get(Palette::Role::inkFaint); }
    QColor stroke() const { return get(Palette::Role::stroke); }
    QColor fill() const { return get(Palette::Role::fill); }
    QColor fillLight() const { return get(Palette::Role::fillLight); }
    QColor page() const { return get(Palette::Role::page); }
    QColor card() const { return get(Palette::Role::card); }

    // A two-valued colour in this set's appearance (hex values as numbers, 0xRRGGBB).
    Q_INVOKABLE QColor fromHex(quint32 light, quint32 dark) const;
    Q_INVOKABLE QColor familyColors(const QString &family) const;

signals:
    void darkChanged();

private:
    QColor get(Palette::Role role) const { return Palette::color(role, m_dark); }

    bool m_dark = false;
};

// `Color` in QML. Its own colours are the light ones that the main window draws in
// both editions; `desktop` follows the desktop's appearance in the PDF edition, for
// the views that the desktop draws in its own appearance (the tray panel).
class Color : public Colors {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Colors *desktop READ desktop CONSTANT)
    Q_PROPERTY(bool followsAppearance READ followsAppearance CONSTANT)

public:
    // Follows `appearance` when the edition's colours follow the desktop; the caller
    // keeps the appearance alive for as long as this palette.
    explicit Color(DesktopAppearance *appearance, QObject *parent = nullptr);
    ~Color() override;

    Colors *desktop() { return &m_desktop; }
    bool followsAppearance() const { return m_follows; }

    static Color &shared();
    static void setShared(Color *color);
    static Color *create(QQmlEngine *, QJSEngine *);

private:
    Colors m_desktop;
    bool m_follows = false;
};
static_assert(QmlSingletonFromCreate<Color>);
