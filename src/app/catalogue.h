#pragma once

#include "records.h"

#include <QList>
#include <QString>

#include <optional>

// The catalogue as the model keeps it: in title order, looked up by slug.
namespace Catalogue {

// Orders by displayed title the way file managers order names: letter case ignored,
// runs of digits by their value, the user's locale; equal titles keep the service's order.
void sortTools(QList<Tool> &tools);

// The first tool with exactly this slug (letter case counts).
std::optional<Tool> tool(const QList<Tool> &tools, const QString &slug);

// The recent slugs after a job of `slug` started: moved to the front, at most 12 kept.
QStringList withRecent(QStringList recent, const QString &slug);

}
