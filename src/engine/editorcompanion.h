#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The PDF edition, installed beside the full edition, takes the PDF editor's files.
namespace EditorCompanion {

// The program of the PDF edition: the one its desktop entry starts
// ("com.lumaro.pdf.desktop" or "lumaro-pdf.desktop" among the applications), else a
// "lumaro-pdf" beside this executable; none when neither is there and executable.
std::optional<QString> find();

// The program that a desktop entry's "Exec" line starts (its first word, field codes
// and arguments left out); none when the entry names none.
std::optional<QString> programOfDesktopEntry(const QString &path);

// Starts the program on its own with exactly these arguments; no shell reads them.
bool start(const QString &program, const QStringList &arguments);

}
