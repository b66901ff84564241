#include "systemlocale.h"

#include <QLocale>

namespace {
struct Replacement {
    QStringList languages;
    std::optional<QString> region;
};
std::optional<Replacement> g_override;
}

QStringList SystemLocale::preferredLanguages()
{
    if (g_override)
        return g_override->languages;
    QStringList languages = QLocale::system().uiLanguages();
    // The C locale is no choice of the user's.
    languages.removeAll(QStringLiteral("C"));
    return languages;
}

std::optional<QString> SystemLocale::regionCode()
{
    if (g_override)
        return g_override->region;
    const QLocale::Territory territory = QLocale::system().territory();
    if (territory == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(territory);
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

SystemLocale::Override::Override(QStringList languages, std::optional<QString> region)
{
    g_override = Replacement { std::move(languages), std::move(region) };
}

SystemLocale::Override::~Override()
{
    g_override.reset();
}
