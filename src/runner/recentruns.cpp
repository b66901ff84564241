/*
 * Turns finished runs into the JSON text kept between launches and reads them back, with the path
 * and time conversions the records need. Writing joins each object by hand, because a QJsonObject
 * would sort the keys by name; QJsonDocument supplies only the escaping. Reading parses the whole
 * text first and then checks it record by record. It is strict: one record with a wrong or missing
 * value makes the whole array unreadable, so a caller gets either every record or nothing.
 */
#include "recentruns.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace {

const QDateTime &referenceDate()
{
    // Fixed to UTC, so that stored seconds mean the same moment whatever time zone the machine is
    // in when they are read.
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}

QByteArray jsonText(const QString &text)
{
    // An array of one string serialises the string with every escape JSON needs.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    // Cuts off the array's two brackets: the five bytes ["a"] become the three bytes "a", quotes
    // included.
    return array.mid(1, array.size() - 2);
}

QByteArray jsonTexts(const QStringList &texts)
{
    return QJsonDocument(QJsonArray::fromStringList(texts)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> texts(const QJsonValue &value)
{
    // A missing key arrives here as an undefined value and fails too, so a record must have both
    // lists. An empty array passes.
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

// Saved by later versions only: a record without the key has no failed input.
std::optional<QList<RecentRuns::Failure>> failures(const QJsonValue &value)
{
    // Null counts as absent; both give an empty list, which is a success, unlike the nullopt below
    // that rejects the record.
    if (value.isUndefined() || value.isNull())
        return QList<RecentRuns::Failure>();
    if (!value.isArray())
        return std::nullopt;
    QList<RecentRuns::Failure> result;
    for (const QJsonValue &element : value.toArray()) {
        const QJsonObject object = element.toObject();
        const QJsonValue input = object.value(QStringLiteral("input"));
        const QJsonValue message = object.value(QStringLiteral("message"));
        // An element that is no object was read as an empty one above, so testing it only now does
        // no harm.
        if (!element.isObject() || !input.isString() || !message.isString())
            return std::nullopt;
        result.append({ input.toString(), message.toString() });
    }
    return result;
}

std::optional<RecentRuns::Record> recordOf(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue slug = object.value(QStringLiteral("slug"));
    const auto inputs = texts(object.value(QStringLiteral("inputs")));
    const auto outputs = texts(object.value(QStringLiteral("outputs")));
    const QJsonValue started = object.value(QStringLiteral("started"));
    const QJsonValue kept = object.value(QStringLiteral("kept"));
    const QJsonValue error = object.value(QStringLiteral("error"));
    const QJsonValue title = object.value(QStringLiteral("title"));
    const auto failed = failures(object.value(QStringLiteral("failed")));
    // JSON has one number type, so a whole `kept` must be checked by value: 3 passes, while 2.5
    // has no integer form, comes back as 0 and differs.
    if (!slug.isString() || !inputs || !outputs || !started.isDouble() || !kept.isDouble()
        || kept.toDouble() != double(kept.toInteger()) || !failed)
        return std::nullopt;
    // These two may be absent or null, but any other type that is not a string rejects the record.
    if (!(error.isUndefined() || error.isNull() || error.isString())
        || !(title.isUndefined() || title.isNull() || title.isString()))
        return std::nullopt;
    RecentRuns::Record record;
    record.slug = slug.toString();
    record.inputs = *inputs;
    record.outputs = *outputs;
    if (error.isString())
        record.error = error.toString();
    record.started = started.toDouble();
    record.kept = kept.toInteger();
    if (title.isString())
        record.title = title.toString();
    record.failed = *failed;
    return record;
}

}

QString RecentRuns::homeRelative(const QUrl &file)
{
    const QString path = file.toLocalFile();
    // The slash at the end keeps a neighbour apart: with the home /Users/a, the path /Users/ab/x
    // does not match and stays absolute.
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (path.startsWith(home))
        return QStringLiteral("~/") + path.mid(home.size());
    return path;
}

QUrl RecentRuns::fromHomeRelative(const QString &path)
{
    // The inverse of homeRelative. It uses the home folder of now, so a record still finds its
    // files after the home folder has moved.
    if (path.startsWith(QLatin1String("~/")))
        return QUrl::fromLocalFile(QDir::homePath() + QLatin1Char('/') + path.mid(2));
    return QUrl::fromLocalFile(path);
}

double RecentRuns::secondsSince2001(const QDateTime &date)
{
    // Milliseconds are kept as the fraction: 1500 ms after the reference is 1.5. Earlier dates
    // come out negative.
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime RecentRuns::dateFromSeconds2001(double seconds)
{
    // The cast drops what is below a millisecond. Going to local time changes how the moment is
    // shown, not the moment.
    return referenceDate().addMSecs(qint64(seconds * 1000.0)).toLocalTime();
}

QByteArray RecentRuns::encodeRecord(const Record &record)
{
    QByteArray text = "{\"slug\":" + jsonText(record.slug) + ",\"inputs\":" + jsonTexts(record.inputs)
        + ",\"outputs\":" + jsonTexts(record.outputs);
    // Tests whether there is a message, not whether it has text: an empty one is still written and
    // so still marks the run as failed when it is read.
    if (record.error)
        text += ",\"error\":" + jsonText(*record.error);
    // The shortest digits that read back as the same double, so the time does not drift when a
    // record is loaded and saved again.
    text += ",\"started\":" + QByteArray::number(record.started, 'g', QLocale::FloatingPointShortest);
    text += ",\"kept\":" + QByteArray::number(record.kept);
    if (record.title)
        text += ",\"title\":" + jsonText(*record.title);
    if (!record.failed.isEmpty()) {
        text += ",\"failed\":[";
        for (qsizetype i = 0; i < record.failed.size(); ++i) {
            if (i > 0)
                text += ',';
            text += "{\"input\":" + jsonText(record.failed.at(i).input)
                + ",\"message\":" + jsonText(record.failed.at(i).message) + "}";
        }
        text += "]";
    }
    return text + "}";
}

QByteArray RecentRuns::encode(const QList<QByteArray> &encodedRecords)
{
    // The elements are joined unchecked, so each must already be valid JSON. No records give "[]",
    // which decodes to an empty list and not to nothing.
    QByteArray text = "[";
    for (qsizetype i = 0; i < encodedRecords.size(); ++i) {
        if (i > 0)
            text += ',';
        text += encodedRecords.at(i);
    }
    return text + "]";
}

std::optional<QList<RecentRuns::Record>> RecentRuns::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Empty bytes are a parse error, so a default that was never stored also ends here.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Record> records;
    for (const QJsonValue &value : document.array()) {
        const auto record = recordOf(value);
        if (!record)
            return std::nullopt;
        records.append(*record);
    }
    return records;
}

std::optional<QList<QByteArray>> RecentRuns::rawRecords(const QByteArray &bytes)
{
    // The elements pass through Record, so keys it does not hold are gone from the result and the
    // rest take encodeRecord's order.
    const auto records = decode(bytes);
    if (!records)
        return std::nullopt;
    QList<QByteArray> raw;
    for (const Record &record : *records)
        raw.append(encodeRecord(record));
    return raw;
}
