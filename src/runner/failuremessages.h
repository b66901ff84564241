#pragma once

#include <QMap>
#include <QString>

#include <optional>

// The sentence a user reads for a failure code of a run. The service's own table
// (the tool list's "errors") wins over the built-in sentences, except for
// "alreadySmall"; an unknown code gets the table's "generic" entry, else a sentence
// that names it.
namespace FailureMessages {

QString message(const std::optional<QString> &code, const QMap<QString, QString> &serverMessages);

// The sentence for a run refused on this computer before it starts because the option
// named `option` (its label as the tool shows it) holds a value the tool cannot use.
// The service's sentence for "badOptions" is about its own runs and names no option,
// so it does not stand in for this one.
QString invalidOption(const QString &option);

}
