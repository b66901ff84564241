/*
 * Reads the tool list from a JSON file, checks its outer shape and gives it out per language.
 * load() works on local values and assigns the two members only after the last check has passed,
 * so a failed load leaves an earlier catalogue in place. Notes on tools are dropped once, at load
 * time, while notes among the messages are dropped on each toolList() call.
 */
#include "catalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QJsonObject withoutNotes(const QJsonObject &object)
{
    // Only the top level is filtered: a "_" key inside a nested object or array is copied along
    // with its parent value.
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.key().startsWith(QLatin1Char('_')))
            result.insert(it.key(), it.value());
    }
    return result;
}

}

bool Catalogue::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the catalogue %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the catalogue %1 is not JSON: %2 at offset %3")
                     .arg(path, parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    const QJsonObject object = document.object();
    const QJsonValue tools = object.value(QStringLiteral("tools"));
    const QJsonValue errors = object.value(QStringLiteral("errors"));
    // A document that is an array gives an empty object above, so the lookups find nothing and
    // both faults end in this one message.
    if (!document.isObject() || !tools.isArray()) {
        *error = QStringLiteral("the catalogue %1 has no \"tools\" list").arg(path);
        return false;
    }
    // A missing "errors" is allowed and becomes an empty object below; an explicit null is not
    // undefined and is refused.
    if (!errors.isUndefined() && !errors.isObject()) {
        *error = QStringLiteral("the catalogue %1 has an \"errors\" member that is not an object").arg(path);
        return false;
    }
    QJsonArray stripped;
    for (const QJsonValue &tool : tools.toArray()) {
        if (!tool.isObject()) {
            *error = QStringLiteral("the catalogue %1 lists a tool that is not an object").arg(path);
            return false;
        }
        stripped.append(withoutNotes(tool.toObject()));
    }
    m_tools = stripped;
    m_errors = errors.toObject();
    return true;
}

QJsonObject Catalogue::toolList(const QString &language) const
{
    // The comparison is exact, so "FR" and "fr-CA" get English.
    const QString lang = language == QLatin1String("fr") ? language : QStringLiteral("en");
    QJsonObject list { { QStringLiteral("count"), m_tools.size() }, { QStringLiteral("tools"), m_tools } };
    const QJsonValue messages = m_errors.value(lang);
    // Failure codes are letters only, so a "_" key in a message map can only be a note.
    if (messages.isObject())
        list.insert(QStringLiteral("errors"), withoutNotes(messages.toObject()));
    return list;
}
