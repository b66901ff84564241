#include "systemlocale.h"

#include <QLocale>
#include <QRegularExpression>

namespace {
struct Replacement {
    QStringList languages;
    std::optional<QString> region;
};
std::optional<Replacement> g_override;

QString formattingLocaleName()
{
    for (const char *variable : { "LC_ALL", "LC_NUMERIC", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

// The territory part of a locale name "language[_territory][.codeset][@modifier]".
// QLocale would fill in a likely territory for a bare language ("fr" gives France),
// so the name's own text decides.
std::optional<QString> regionOfLocaleName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z]{2,3}_([A-Za-z]{2}|[0-9]{3})(?:[.@]|$)"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toUpper();
}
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

QString SystemLocale::interfaceLanguage()
{
    const QStringList languages = preferredLanguages();
    if (!languages.isEmpty() && languages.first().startsWith(QLatin1String("fr")))
        return QStringLiteral("fr");
    return QStringLiteral("en");
}

std::optional<QString> SystemLocale::regionCode()
{
    if (g_override)
        return g_override->region;
    return regionOfLocaleName(formattingLocaleName());
}

SystemLocale::Override::Override(QStringList languages, std::optional<QString> region)
{
    g_override = Replacement { std::move(languages), std::move(region) };
}

SystemLocale::Override::~Override()
{
    g_override.reset();
}
