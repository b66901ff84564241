/*
 * Keeps settings in a JSON file through QSettings and answers lookups from three layers:
 * command-line arguments first, then the file, then the registered defaults. Writes and removals
 * go to the file layer alone, so an argument hides a stored value with the same key. QSettings
 * calls readJson() and writeJson() to load and save, and these rely on fromJson() and toJson() as
 * a matched pair: changing a wrapper object in one means changing the other.
 */
#include "userdefaults.h"

#include "sharedinstance.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// A data value is kept as {"data": base64} so that it reads back as bytes, not text.
QJsonValue toJson(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QJsonObject { { QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()) } };
    case QMetaType::QStringList:
        // Reads back as a QVariantList of strings, because fromJson() sees only an array;
        // QVariant's toStringList() still converts that.
        return QJsonArray::fromStringList(value.toStringList());
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJson(it.value()));
        // The wrapper keeps a map with a "data" key of its own from reading back as bytes: such a
        // map is stored as {"dict": {"data": ...}}, whose outer object has no "data".
        return QJsonObject { { QStringLiteral("dict"), object } };
    }
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant fromJson(const QJsonValue &value)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.contains(QStringLiteral("data")))
            return QByteArray::fromBase64(object.value(QStringLiteral("data")).toString().toLatin1());
        QVariantMap map;
        // An object with neither wrapper key gives an empty map, not an error.
        const QJsonObject dict = object.value(QStringLiteral("dict")).toObject();
        for (auto it = dict.begin(); it != dict.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    if (value.isArray()) {
        QVariantList list;
        for (const QJsonValue &element : value.toArray())
            list.append(fromJson(element));
        return list;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // JSON has a single number type, so whole numbers are told apart by value: 3 comes back as
        // a qint64, while 0.5 would be cut to 0, differs, and stays a double.
        if (number == static_cast<double>(static_cast<qint64>(number)))
            return static_cast<qint64>(number);
        return number;
    }
    return value.toVariant();
}

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    // A blank file counts as having no settings; the parser would reject it, and returning false
    // makes QSettings report a format error.
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), fromJson(it.value()));
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return device.write(QJsonDocument(object).toJson(QJsonDocument::Indented)) >= 0;
}

QSettings::Format jsonFormat()
{
    // Registered once and kept, since every registerFormat() call takes another of the limited
    // number of custom formats QSettings offers.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

}

UserDefaults::UserDefaults(const QString &fileName, const QStringList &arguments)
    : m_settings(std::make_unique<QSettings>(fileName, jsonFormat()))
    , m_arguments(argumentDomain(arguments))
{
}

UserDefaults::~UserDefaults()
{
    SharedInstance<UserDefaults>::forget(this);
}

QString UserDefaults::standardFileName(const QString &urlScheme)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(folder).filePath(QStringLiteral("Lumaro/%1.json").arg(urlScheme));
}

UserDefaults &UserDefaults::shared()
{
    return SharedInstance<UserDefaults>::get("UserDefaults");
}

void UserDefaults::setShared(UserDefaults *defaults)
{
    SharedInstance<UserDefaults>::set(defaults);
}

QVariantMap UserDefaults::argumentDomain(const QStringList &arguments)
{
    QVariantMap domain;
    // Starts after the program name and stops before the last argument, which has no value to
    // follow it. With "app -a 1 --b -c", -a takes "1" and both are passed over, --b is skipped,
    // and the final -c is ignored. A value may itself start with a dash: "-a -5" gives a = "-5".
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.size() > 1 && argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"))) {
            domain.insert(argument.mid(1), arguments.at(i + 1));
            ++i;
        }
    }
    return domain;
}

QVariant UserDefaults::value(const QString &key) const
{
    if (m_arguments.contains(key))
        return m_arguments.value(key);
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_arguments.contains(key) || m_settings->contains(key) || m_registered.contains(key);
}

void UserDefaults::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void UserDefaults::remove(const QString &key)
{
    // The key may still have a value afterwards, from an argument or a registered default.
    m_settings->remove(key);
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    // Merges into earlier registrations: a repeated key takes the newer value, the others stay.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        m_registered.insert(it.key(), it.value());
}

void UserDefaults::sync()
{
    m_settings->sync();
}
