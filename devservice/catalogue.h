#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The tool catalogue the stand-in serves. Its file is a tool list whose "errors" holds
// one message map per language, and whose tools may carry notes for the people who
// edit it under keys that begin with "_"; clients never see those.
class Catalogue {
public:
    // Reads a catalogue file (a path on disk or a resource path). On failure returns
    // false and says why in *error.
    bool load(const QString &path, QString *error);

    // The tool list for one language ("fr" or "en"; anything else is answered in
    // English): every tool without its notes, the count, and that language's messages.
    QJsonObject toolList(const QString &language) const;

private:
    QJsonArray m_tools;
    QJsonObject m_errors;
};
