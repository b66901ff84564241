/*
 * Converts remembered tool options between three forms: the table in memory, the JSON text kept
 * locally, and the service's "tool:" entries. Everything inside the table is text, so values of
 * other types from the service are turned into text on the way in. read() drops bad entries one by
 * one, whereas merged() refuses a malformed answer as a whole. What comes from the service passes
 * through allowed() before it enters the table, which keeps passwords out.
 */
#include "toolprefs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1String toolPrefix("tool:");

std::optional<ToolPrefs::Values> textObject(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    ToolPrefs::Values values;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value that is not text rejects the tool's whole entry: {"a":"1","b":2} gives
        // nothing, not just "a". An empty object is accepted and gives empty values.
        if (!it.value().isString())
            return std::nullopt;
        values.insert(it.key(), it.value().toString());
    }
    return values;
}

// Values from the service are pushed as texts; anything else is kept as its JSON text.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // toInteger() gives 0 for a number that is no whole qint64, so comparing back tells the
        // cases apart: 3.0 becomes "3", while 2.5 yields 0, differs, and is written as "2.5".
        // Seventeen digits are enough to read the same double back.
        const qint64 whole = value.toInteger();
        if (double(whole) == number)
            return QString::number(whole);
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

}

ToolPrefs::Table ToolPrefs::read(const QString &stored)
{
    Table table;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (auto values = textObject(it.value()))
            table.insert(it.key(), *values);
    }
    return table;
}

QString ToolPrefs::write(const Table &table)
{
    QJsonObject object;
    for (auto tool = table.begin(); tool != table.end(); ++tool) {
        QJsonObject values;
        for (auto it = tool->begin(); it != tool->end(); ++it)
            values.insert(it.key(), it.value());
        object.insert(tool.key(), values);
    }
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

ToolPrefs::Values ToolPrefs::allowed(const Tool &tool, const Values &values)
{
    Values kept;
    // Going through the tool's options rather than the values drops keys the tool no longer has.
    for (const ToolOption &option : tool.options) {
        if (option.type == QLatin1String("password"))
            continue;
        const auto it = values.constFind(option.key);
        if (it != values.constEnd())
            kept.insert(option.key, it.value());
    }
    // The chosen preset is no option of its own; keeping it lets "custom" survive a relaunch.
    if (tool.presets) {
        const auto it = values.constFind(tool.presets->key);
        if (it != values.constEnd())
            kept.insert(tool.presets->key, it.value());
    }
    return kept;
}

QByteArray ToolPrefs::pushBody(const QString &slug, const Values &values)
{
    QJsonObject value;
    for (auto it = values.begin(); it != values.end(); ++it)
        value.insert(it.key(), it.value());
    // For "merge-pdf" the key is "tool:merge-pdf", the form merged() looks for. The values go out
    // as given; filtering them with allowed() is the caller's part.
    const QJsonObject body { { QStringLiteral("key"), toolPrefix + slug }, { QStringLiteral("value"), value } };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<ToolPrefs::Table> ToolPrefs::merged(const Table &table, const QByteArray &answer,
                                                  const QList<Tool> &catalogue)
{
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue prefsValue = document.object().value(QStringLiteral("prefs"));
    if (!prefsValue.isObject())
        return std::nullopt;
    const QJsonObject prefs = prefsValue.toObject();
    // All entries are checked before any is merged, including those without the "tool:" prefix, so
    // a bad answer never leads to a partly merged table.
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
    }

    Table result = table;
    for (auto it = prefs.begin(); it != prefs.end(); ++it) {
        if (!it.key().startsWith(toolPrefix))
            continue;
        const QString slug = it.key().mid(toolPrefix.size());
        // Local values win for the whole tool: an option that only the service has is not added to
        // a tool already in the table.
        if (result.contains(slug))
            continue;
        const auto tool = std::find_if(catalogue.begin(), catalogue.end(),
                                       [&](const Tool &candidate) { return candidate.slug == slug; });
        // Without the tool there is no telling which of its options are secrets.
        if (tool == catalogue.end())
            continue;
        Values values;
        const QJsonObject object = it.value().toObject();
        for (auto value = object.begin(); value != object.end(); ++value)
            values.insert(value.key(), textOf(value.value()));
        values = allowed(*tool, values);
        // An empty entry would count as local values in the next merge and block what the service
        // sends then.
        if (!values.isEmpty())
            result.insert(slug, values);
    }
    return result;
}
