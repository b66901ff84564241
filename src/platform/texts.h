#pragma once

#include <QCoreApplication>

// Every sentence shown to users is looked up in one translation context with the
// English sentence as its key, so the French table reads as a plain list of sentences.
//
// How a view's sentence gets translated: the sentence is written once, in C++, as
// `Texts::tr("English sentence")` (or QT_TRANSLATE_NOOP("Lumaro", ...) in a table that
// is translated when read), and reaches QML through its area's C++ side: a CONSTANT
// property of the area's texts object (`WindowRules.texts.clear`), or the return value
// of a rule that fills in numbers and names (`WindowRules.deckHeader(deck)`). QML binds
// to that text and never writes a sentence itself. Do not call qsTr() in QML: its
// context is the file's name ("Sidebar"), which the table never holds, so the sentence
// would stay English in a French interface (translationstest fails on any sentence
// outside this context). Add the French translation to translations/lumaro_fr.ts in the
// same change.
class Texts {
    Q_DECLARE_TR_FUNCTIONS(Lumaro)
};
