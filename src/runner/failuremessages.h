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

}
