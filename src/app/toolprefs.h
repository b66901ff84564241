#pragma once

#include "records.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// The option values each tool was last run with, as kept in the user defaults
// ("toolPrefs", one JSON object text) and mirrored to the service.
namespace ToolPrefs {

using Values = QMap<QString, QString>;
using Table = QMap<QString, Values>;

// Reads the stored text entry by entry: a tool whose entry is not an object of texts
// is dropped, the others are kept. Anything that is no JSON object gives nothing.
Table read(const QString &stored);
QString write(const Table &table);

// The values a tool may keep: those of its options that are not passwords, and the
// chosen preset.
Values allowed(const Tool &tool, const Values &values);

// The body of the push of one tool's values.
QByteArray pushBody(const QString &slug, const Values &values);

// Merges the answer of a fetch into `table`: tools that have local values keep them,
// values of tools the catalogue does not know or of their password options are not
// taken. Nothing when the answer is not the expected JSON.
std::optional<Table> merged(const Table &table, const QByteArray &answer, const QList<Tool> &catalogue);

}
