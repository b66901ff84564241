#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <exception>
#include <optional>

// Strict reading of the service's JSON answers.
//
// The rules every reader here keeps:
// - keys match letter for letter; members a record does not name are ignored;
// - a required field that is missing or null fails, an optional one is then absent;
//   a value of the wrong JSON type fails in both cases (it never becomes absent);
// - text takes only a JSON string, a flag only true/false, a number any JSON number,
//   a whole number only a number without fraction that fits in 64 signed bits
//   (2.0 reads as 2; 2.5 and "2" fail);
// - a list or map fails as a whole when one element fails.
// Nothing is filled in or skipped: a failure anywhere throws `DecodeError` and fails the
// whole answer.
//
// A record reads itself with a static `T fromJson(const QJsonValue &, const JsonPath &)`
// built from the field readers below, for example:
//
//     Token Token::fromJson(const QJsonValue &value, const JsonPath &path)
//     {
//         const QJsonObject object = JsonRead::object(value, path);
//         return Token{
//             .token = JsonRead::requiredText(object, "token", path),
//             .device = JsonRead::optionalText(object, "device", path),
//         };
//     }
//
// and a whole answer is read with `decodeJson<Token>(body)`; `decodeJson<QList<T>>` reads
// an answer that is a bare array.
//
// Field readers (namespace JsonRead), each given the object, the key (an ASCII literal)
// and the record's own path: requiredText / optionalText, requiredWhole / optionalWhole
// (qint64), requiredNumber / optionalNumber (double), requiredFlag / optionalFlag,
// requiredList<T> / optionalList<T>, requiredMap<T> / optionalMap<T> (keys are text), and
// requiredMember<T> / optionalMember<T> for a nested record or any other readable type.

// A failed read: where in the answer it failed (`path`, like `tools[3].options[0].default`)
// and what was wrong there.
class DecodeError : public std::exception {
public:
    DecodeError(QString path, QString problem);

    QString path() const { return m_path; }
    QString problem() const { return m_problem; }
    // "<path>: <problem>"
    QString message() const;
    const char *what() const noexcept override;

private:
    QString m_path;
    QString m_problem;
    QByteArray m_what;
};

// Where a value sits in the answer being read. Each frame lives on the stack of the
// reader that descends into a member or element and points at its parent, so naming
// the place costs nothing unless a read fails and the error spells the path out.
// Frames are never copied: a copy would outlive the parent it points to.
class JsonPath {
public:
    // The answer itself.
    JsonPath() = default;
    // A member named in code; `key` must outlive the frame (a literal does).
    JsonPath(const JsonPath &parent, const char *key)
        : m_parent(&parent)
        , m_step(Step::Member)
        , m_member(key)
    {
    }
    // A member of a map, named by the answer; `key` must outlive the frame.
    JsonPath(const JsonPath &parent, QStringView key)
        : m_parent(&parent)
        , m_step(Step::MapKey)
        , m_mapKey(key)
    {
    }
    JsonPath(const JsonPath &parent, qsizetype index)
        : m_parent(&parent)
        , m_step(Step::Index)
        , m_index(index)
    {
    }
    JsonPath(const JsonPath &) = delete;
    JsonPath &operator=(const JsonPath &) = delete;

    // "tools[3].options[0].default", `errors["tooBig"]`; the answer itself is "(answer)".
    QString toString() const;

private:
    enum class Step { Root, Member, MapKey, Index };
    const JsonPath *m_parent = nullptr;
    Step m_step = Step::Root;
    const char *m_member = nullptr;
    QStringView m_mapKey;
    qsizetype m_index = 0;
};

namespace JsonRead {

// Throws the `DecodeError` for `path`. Kept out of line: only failures pay for the text.
[[noreturn]] void fail(const JsonPath &path, const QString &problem);
[[noreturn]] void failType(const JsonPath &path, const char *expected, const QJsonValue &found);

// The value as an object (for a record), else fails.
QJsonObject object(const QJsonValue &value, const JsonPath &path);

// The scalar readers take a QJsonValue, or a QJsonValueConstRef into an object or array
// being read: the reference reads the element in place, without the copy and reference
// counting of a QJsonValue, which matters for the tool catalogue's thousands of members.
template<typename Value> QString readText(const Value &value, const JsonPath &path)
{
    if (!value.isString())
        failType(path, "a string", value);
    return value.toString();
}

template<typename Value> qint64 readWhole(const Value &value, const JsonPath &path)
{
    if (!value.isDouble())
        failType(path, "a whole number", value);
    // toInteger() answers only for a number that is exactly a 64-bit whole number (the
    // parser keeps integers exact, and 2.0 converts); for anything else it gives back the
    // fallback, and a real zero is told apart from that by its value.
    const qint64 whole = value.toInteger(0);
    if (whole == 0 && value.toDouble() != 0)
        failType(path, "a whole number", value);
    return whole;
}

template<typename Value> double readNumber(const Value &value, const JsonPath &path)
{
    if (!value.isDouble())
        failType(path, "a number", value);
    return value.toDouble();
}

template<typename Value> bool readFlag(const Value &value, const JsonPath &path)
{
    if (!value.isBool())
        failType(path, "true or false", value);
    return value.toBool();
}

// How one JSON value becomes a T. Records provide `T::fromJson`; text, whole numbers
// (qint64), numbers (double), flags, lists and maps from text are built in.
template<typename T> struct Reader {
    static T read(const QJsonValue &value, const JsonPath &path) { return T::fromJson(value, path); }
    // A record without an overload for references gets the value copied out.
    static T read(QJsonValueConstRef value, const JsonPath &path) { return T::fromJson(value, path); }
};
template<> struct Reader<QString> {
    template<typename Value> static QString read(const Value &value, const JsonPath &path)
    {
        return readText(value, path);
    }
};
template<> struct Reader<qint64> {
    template<typename Value> static qint64 read(const Value &value, const JsonPath &path)
    {
        return readWhole(value, path);
    }
};
template<> struct Reader<double> {
    template<typename Value> static double read(const Value &value, const JsonPath &path)
    {
        return readNumber(value, path);
    }
};
template<> struct Reader<bool> {
    template<typename Value> static bool read(const Value &value, const JsonPath &path)
    {
        return readFlag(value, path);
    }
};
template<typename T> struct Reader<QList<T>> {
    template<typename Value> static QList<T> read(const Value &value, const JsonPath &path)
    {
        if (!value.isArray())
            failType(path, "a list", value);
        const QJsonArray array = value.toArray();
        QList<T> list;
        list.reserve(array.size());
        qsizetype index = 0;
        for (auto it = array.constBegin(), end = array.constEnd(); it != end; ++it, ++index)
            list.append(Reader<T>::read(QJsonValueConstRef(*it), JsonPath(path, index)));
        return list;
    }
};
template<typename T> struct Reader<QMap<QString, T>> {
    template<typename Value> static QMap<QString, T> read(const Value &value, const JsonPath &path)
    {
        if (!value.isObject())
            failType(path, "an object", value);
        const QJsonObject object = value.toObject();
        QMap<QString, T> map;
        for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
            const QString key = it.key();
            // The members come in key order, so the end is nearly always the right place.
            map.insert(map.cend(), key, Reader<T>::read(it.value(), JsonPath(path, QStringView(key))));
        }
        return map;
    }
};

template<typename T> T read(const QJsonValue &value, const JsonPath &path)
{
    return Reader<T>::read(value, path);
}

// The member `key` of a record: missing or null fails.
template<typename T> T requiredMember(const QJsonObject &object, const char *key, const JsonPath &path)
{
    const auto it = object.constFind(QLatin1StringView(key));
    const JsonPath at(path, key);
    if (it == object.constEnd())
        fail(at, QStringLiteral("required value is missing"));
    const QJsonValueConstRef value = it.value();
    if (value.isNull())
        fail(at, QStringLiteral("required value is null"));
    return Reader<T>::read(value, at);
}

// The member `key` of a record: missing or null is absent; any other value must read.
template<typename T> std::optional<T> optionalMember(const QJsonObject &object, const char *key, const JsonPath &path)
{
    const auto it = object.constFind(QLatin1StringView(key));
    if (it == object.constEnd())
        return std::nullopt;
    const QJsonValueConstRef value = it.value();
    if (value.isNull())
        return std::nullopt;
    return Reader<T>::read(value, JsonPath(path, key));
}

inline QString requiredText(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return requiredMember<QString>(object, key, path);
}
inline std::optional<QString> optionalText(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return optionalMember<QString>(object, key, path);
}
inline qint64 requiredWhole(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return requiredMember<qint64>(object, key, path);
}
inline std::optional<qint64> optionalWhole(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return optionalMember<qint64>(object, key, path);
}
inline double requiredNumber(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return requiredMember<double>(object, key, path);
}
inline std::optional<double> optionalNumber(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return optionalMember<double>(object, key, path);
}
inline bool requiredFlag(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return requiredMember<bool>(object, key, path);
}
inline std::optional<bool> optionalFlag(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return optionalMember<bool>(object, key, path);
}
template<typename T> QList<T> requiredList(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return requiredMember<QList<T>>(object, key, path);
}
template<typename T>
std::optional<QList<T>> optionalList(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return optionalMember<QList<T>>(object, key, path);
}
template<typename T> QMap<QString, T> requiredMap(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return requiredMember<QMap<QString, T>>(object, key, path);
}
template<typename T>
std::optional<QMap<QString, T>> optionalMap(const QJsonObject &object, const char *key, const JsonPath &path)
{
    return optionalMember<QMap<QString, T>>(object, key, path);
}

// Parses a body; bytes that are not JSON fail with the parser's complaint.
QJsonValue parse(const QByteArray &body);

}

// Reads a whole answer as a T (a record, or a list or map of them).
template<typename T> T decodeJson(const QByteArray &body)
{
    return JsonRead::read<T>(JsonRead::parse(body), JsonPath());
}
