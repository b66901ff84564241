#include "look.h"

#include "symbols.h"

#include <QQmlEngine>

Look::Look(QObject *parent)
    : QObject(parent)
{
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
    return new Look(nullptr);
}
