#include "look.h"

#include "symbols.h"

#include <QQmlEngine>

Look::Look(QObject *parent)
    : QObject(parent)
{
    m_size = {
        { QStringLiteral("brandName"), 17 },
        { QStringLiteral("barTitle"), 15 },
        { QStringLiteral("body"), 13 },
        { QStringLiteral("bodySmall"), 12 },
        { QStringLiteral("caption"), 11 },
        { QStringLiteral("captionLarge"), 11.5 },
        { QStringLiteral("keyCap"), 10.5 },
        { QStringLiteral("cardName"), 12.5 },
        { QStringLiteral("cardRemove"), 9.5 },
        { QStringLiteral("signIn"), 12.5 },
        { QStringLiteral("menuName"), 14.5 },
        { QStringLiteral("dropTitle"), 13.5 },
        { QStringLiteral("brandButton"), 15.5 },
        { QStringLiteral("modeSymbol"), 9.5 },
        { QStringLiteral("backChevron"), 11 },
        { QStringLiteral("backArrow"), 10 },
        { QStringLiteral("dropBadge"), 16 },
        { QStringLiteral("badgeSmall"), 7 },
        { QStringLiteral("badgeLarge"), 8 },
        { QStringLiteral("topBar"), 52 },
        { QStringLiteral("sidebar"), 272 },
        { QStringLiteral("avatar"), 30 },
        { QStringLiteral("menuWidth"), 304 },
        { QStringLiteral("menuRow"), 32 },
        { QStringLiteral("sidebarRow"), 28 },
        { QStringLiteral("searchMin"), 200 },
        { QStringLiteral("searchIdeal"), 290 },
        { QStringLiteral("searchHeight"), 28 },
        { QStringLiteral("thumbWidth"), 34 },
        { QStringLiteral("thumbHeight"), 44 },
        { QStringLiteral("cardControl"), 20 },
        { QStringLiteral("dropZone"), 136 },
        { QStringLiteral("dropZoneCompact"), 44 },
        { QStringLiteral("appIcon"), 32 },
        { QStringLiteral("titleBand"), 40 },
        { QStringLiteral("headerInitials"), 42 },
        { QStringLiteral("deckCard"), 58 },
    };
    m_radius = {
        { QStringLiteral("thumb"), 4 },      { QStringLiteral("keyCap"), 4 },  { QStringLiteral("sidebarRow"), 6 },
        { QStringLiteral("field"), 7 },      { QStringLiteral("menuRow"), 7 }, { QStringLiteral("softButton"), 9 },
        { QStringLiteral("bottomBox"), 11 }, { QStringLiteral("card"), 12 },   { QStringLiteral("dropZone"), 16 },
        { QStringLiteral("menu"), 16 },      { QStringLiteral("badge"), 2 },   { QStringLiteral("highlight"), 12 },
    };
    m_space = {
        { QStringLiteral("xs"), 2 },          { QStringLiteral("s"), 4 },        { QStringLiteral("m"), 8 },
        { QStringLiteral("row"), 10 },        { QStringLiteral("l"), 12 },       { QStringLiteral("xl"), 16 },
        { QStringLiteral("barLeading"), 28 }, { QStringLiteral("menuTop"), 46 }, { QStringLiteral("toolsTop"), 18 },
    };
    m_duration = {
        { QStringLiteral("profile"), 160 }, { QStringLiteral("drop"), 160 },  { QStringLiteral("reorder"), 160 },
        { QStringLiteral("deck"), 200 },    { QStringLiteral("group"), 120 }, { QStringLiteral("sway"), 5000 },
    };
    m_tint = {
        { QStringLiteral("capeTop"), QColor(0x22, 0x66, 0xFF) },
        { QStringLiteral("capeMiddle"), QColor(0x1A, 0x5C, 0xFF) },
        { QStringLiteral("capeBottom"), QColor(0x16, 0x50, 0xE6) },
        { QStringLiteral("redTop"), QColor(0xFF, 0x5A, 0x4F) },
        { QStringLiteral("redMiddle"), QColor(0xE5, 0x32, 0x2D) },
        { QStringLiteral("redBottom"), QColor(0xA3, 0x17, 0x1C) },
        { QStringLiteral("signOut"), QColor(0xC0, 0x26, 0x2D) },
        { QStringLiteral("cardShadow"), QColor(10, 30, 90, 56) },
        { QStringLiteral("menuShadow"), QColor(15, 23, 42, 56) },
        { QStringLiteral("white"), QColor(Qt::white) },
        { QStringLiteral("black"), QColor(Qt::black) },
    };
}

QString Look::fontFamily() const
{
    return Fonts::textFamily();
}

QString Look::symbolFamily() const
{
    return Fonts::symbolFamily();
}

QVariantList Look::easeOut() const
{
    return { 0.0, 0.0, 0.58, 1.0, 1.0, 1.0 };
}

QVariantList Look::easeInOut() const
{
    return { 0.42, 0.0, 0.58, 1.0, 1.0, 1.0 };
}

QString Look::glyph(const QString &symbol) const
{
    return Symbols::glyph(symbol);
}

Look *Look::create(QQmlEngine *, QJSEngine *)
{
    Fonts::install();
    return new Look;
}
