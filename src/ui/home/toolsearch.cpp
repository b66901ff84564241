/*
 * Finds tools by typed words and orders them by score or by title. A search folds the query and
 * each tool's texts in the same way, drops the tools that miss a word, scores the others and
 * passes them to the score ordering. Both orderings compute their keys once, sort a list of
 * positions by them, and then rebuild the caller's list in that order.
 */
#include "toolsearch.h"

#include "config.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace Home {

namespace {

// Canonically equivalent spellings ("é" typed as one or two code points) must match
// each other, so every text is compared in its composed form.
QString folded(const QString &text)
{
    // QString::toLower() does not depend on the system locale, so a text folds the same on every
    // machine.
    return text.toLower().normalized(QString::NormalizationForm_C);
}

}

Language currentLanguage()
{
    // Any interface language other than French counts as English.
    return interfaceLanguage() == QLatin1String("fr") ? Language::fr : Language::en;
}

QString titleIn(const Tool &tool, Language language)
{
    return language == Language::fr ? tool.nameFr : tool.name;
}

QList<Tool> searchTools(const QString &query, const QList<Tool> &tools, Language language)
{
    const QStringList words = folded(query).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Without this check an empty query would match every tool, as all_of() is true for no words,
    // and constFirst() below would have no word to return.
    if (words.isEmpty() || tools.isEmpty())
        return {};
    const QChar space(QLatin1Char(' '));
    QList<QPair<Tool, int>> scored;
    for (const Tool &tool : tools) {
        const QString nameText = folded(tool.name + space + tool.nameFr);
        const QString searchText = nameText + space + folded(tool.desc + space + tool.descFr + space + tool.slug);
        // A word may match in the middle of another one. The spaces put between the joined texts
        // keep a word from matching across the end of one text and the start of the next, since
        // the words themselves hold no space.
        const bool all
            = std::all_of(words.cbegin(), words.cend(), [&](const QString &word) { return searchText.contains(word); });
        if (!all)
            continue;
        // Only names earn points; a match in a description or the slug merely keeps the tool in.
        // For the query "merge pdf", a tool named "Merge PDF" gets 4 + 2 + 2 = 8, while one named
        // "PDF Merge" gets 2 + 2 = 4, provided their French names add no match.
        int score = nameText.startsWith(words.constFirst()) ? 4 : 0;
        for (const QString &word : words) {
            if (nameText.contains(word))
                score += 2;
        }
        scored.append({ tool, score });
    }
    sortSearchResults(scored, language);
    QList<Tool> found;
    found.reserve(scored.size());
    for (const auto &entry : std::as_const(scored))
        found.append(entry.first);
    return found;
}

void sortSearchResults(QList<QPair<Tool, int>> &scored, Language language)
{
    // QString::compare orders UTF-16 units, which puts characters beyond the first
    // plane before some of the first plane; titles are compared by code point.
    QList<QList<uint>> titles;
    titles.reserve(scored.size());
    for (const auto &entry : std::as_const(scored))
        titles.append(titleIn(entry.first, language).normalized(QString::NormalizationForm_C).toUcs4());
    QList<qsizetype> order(scored.size());
    std::iota(order.begin(), order.end(), 0);
    // Positions are sorted rather than the entries themselves, so that `titles` and `scored` keep
    // matching indexes throughout the sort.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        if (scored[a].second != scored[b].second)
            return scored[a].second > scored[b].second;
        return std::lexicographical_compare(titles[a].cbegin(), titles[a].cend(), titles[b].cbegin(), titles[b].cend());
    });
    QList<QPair<Tool, int>> sorted;
    sorted.reserve(scored.size());
    for (qsizetype index : std::as_const(order))
        sorted.append(scored[index]);
    // Replaced only now, because the comparisons and the copying above read the list in its given
    // order.
    scored = std::move(sorted);
}

void sortToolsByTitle(QList<Tool> &tools, Language language)
{
    QCollator collator(QLocale(language == Language::fr ? QLocale::French : QLocale::English));
    // Digits compare by value, which puts "Page 2" before "Page 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<QCollatorSortKey> keys;
    keys.reserve(tools.size());
    // A sort key holds the collation work for one title, so it is done once per tool and not again
    // at each comparison.
    for (const Tool &tool : std::as_const(tools))
        keys.append(collator.sortKey(titleIn(tool, language)));
    QList<qsizetype> order(tools.size());
    std::iota(order.begin(), order.end(), 0);
    // Titles the collator holds equal, such as two that differ only in case, compare as 0 and stay
    // in their given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return keys[a].compare(keys[b]) < 0; });
    QList<Tool> sorted;
    sorted.reserve(tools.size());
    for (qsizetype index : std::as_const(order))
        sorted.append(tools[index]);
    tools = std::move(sorted);
}

}
