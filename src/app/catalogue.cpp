/*
 * Stateless helpers over lists of tools and slugs: one sorts in place, one returns a copy of the
 * match, one hands back the updated recent list.
 */
#include "catalogue.h"

#include <QCollator>

#include <algorithm>

namespace {
constexpr qsizetype recentLimit = 12;
}

void Catalogue::sortTools(QList<Tool> &tools)
{
    // The C locale collates byte by byte and ignores the numeric mode.
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(tools.begin(), tools.end(),
                     [&](const Tool &a, const Tool &b) { return collator.compare(a.title(), b.title()) < 0; });
}

std::optional<Tool> Catalogue::tool(const QList<Tool> &tools, const QString &slug)
{
    for (const Tool &candidate : tools) {
        if (candidate.slug == slug)
            return candidate;
    }
    return std::nullopt;
}

QStringList Catalogue::withRecent(QStringList recent, const QString &slug)
{
    // Removing the slug before prepending it keeps it unique: b started with a, b, c kept gives b,
    // a, c; a new slug on a full list of 12 pushes out the last.
    recent.removeAll(slug);
    recent.prepend(slug);
    while (recent.size() > recentLimit)
        recent.removeLast();
    return recent;
}
