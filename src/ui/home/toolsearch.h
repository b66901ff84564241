#pragma once

#include "records.h"

#include <QList>
#include <QPair>
#include <QString>

// The tool finder's search and its two orderings. Pure functions of their arguments;
// the interface language is handed in so that both languages can be asked for at once.
namespace Home {

enum class Language { en, fr };

// The language the interface shows now.
Language currentLanguage();
// The tool's title in that language.
QString titleIn(const Tool &tool, Language language);

// The tools whose texts (both names, both descriptions and the slug) hold every word of
// the query, best first. Words are split at spaces only; no word finds nothing.
QList<Tool> searchTools(const QString &query, const QList<Tool> &tools, Language language);

// Highest score first; equal scores by the code points of the composed titles, then in
// their given order.
void sortSearchResults(QList<QPair<Tool, int>> &scored, Language language);

// By title as people sort names in that language: case ignored, numbers as numbers;
// equal titles keep their order.
void sortToolsByTitle(QList<Tool> &tools, Language language);

}
