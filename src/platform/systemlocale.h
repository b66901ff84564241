#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the desktop says about the user's languages and region. Tests replace it for
// the life of a test with `SystemLocale::Override`.
namespace SystemLocale {

// Language tags in the user's order of preference ("fr-FR", "en-US").
QStringList preferredLanguages();

// The region of the user's current locale as its two-letter code ("FR"), or nothing
// when the locale names no region.
std::optional<QString> regionCode();

class Override {
public:
    Override(QStringList languages, std::optional<QString> region);
    ~Override();
    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;
};

}
