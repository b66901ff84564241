#pragma once

#include <QString>

// Installs the table of the given interface language ("fr"). English sentences are the
// keys; its table holds only the singular forms of the sentences that count ("1 tool").
// Returns whether a table was installed.
bool installTranslations(const QString &language);
