#pragma once

#include <QString>

// Installs the table of the given interface language ("fr"); English needs none, its
// sentences are the keys. Returns whether a table was installed.
bool installTranslations(const QString &language);
