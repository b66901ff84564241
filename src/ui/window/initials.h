#pragma once

#include "records.h"

#include <QString>

namespace Initials {
// At most two letters (user-perceived characters, so an accented or emoji first
// letter stays whole) from the account's name, else from its e-mail address, else "?".
QString text(const Me &me);
// The same rule over the two fields.
QString text(const std::optional<QString> &name, const std::optional<QString> &email);
}
