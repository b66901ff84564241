#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the desktop says about the user's languages and region. Tests replace it for
// the life of a test with `SystemLocale::Override`.
namespace SystemLocale {

// Language tags in the user's order of preference ("fr-FR", "en-US").
QStringList preferredLanguages();

// The language the interface speaks: "fr" when the first preferred language is French,
// else "en".
QString interfaceLanguage();

// The region that the user's formatting locale names ("GB" for LANG=en_GB.UTF-8), or
// nothing when it names none ("C", "fr"). The formatting locale is LC_ALL, else
// LC_NUMERIC, else LANG, as for QLocale::system(); the list of preferred languages
// plays no part.
std::optional<QString> regionCode();

class Override {
public:
    Override(QStringList languages, std::optional<QString> region);
    ~Override();
    Override(const Override &) = delete;
    Override &operator=(const Override &) = delete;
};

}
