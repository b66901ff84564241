#pragma once

#include "jsonread.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// A whole decimal number as the catalogue writes sizes: an optional sign, then ASCII
// digits only, within 64 bits. Anything else ("auto", "720.5", " 720") is not one.
std::optional<qint64> wholeNumberText(const QString &text);

// An option's value read as a number, the one reading that the option check, the size
// estimate and the tools share, so that a value the check lets through is the value a
// run uses: the whole text in the C locale ("1.5", "1e3", "nan", "-2"); blanks around
// it, group separators ("1,000") or anything after the number make it none.
std::optional<double> decimalNumberText(const QString &text);

// Tool presets and option values: the named sets of option values that a tool offers,
// the scalar values they hold, and the rules that pick and apply one. The tool itself
// (`Tool::applyPreset`) and the other records are in records.h; like them, these are
// read strictly from the catalogue (see jsonread.h) and never changed once read; their
// reading and hashing sit with the other records' in records.cpp.
//
// "default" is a C++ keyword, so `ToolPresets::defaultValue` keeps the JSON key
// "default" under another name.

// A run's option values: option key to value text; an absent key is an unset option.
using OptionValues = QMap<QString, QString>;

// One JSON scalar of the catalogue (an option's default, a preset's value). JSON
// numbers, whole or not, are all numbers: the number 1 is never the flag true.
class JSONValue {
public:
    enum class Case { String, Number, Bool, Null };

    // The null case.
    JSONValue() = default;
    static JSONValue fromString(QString text);
    static JSONValue fromNumber(double number);
    static JSONValue fromBool(bool flag);
    static JSONValue null() { return JSONValue(); }

    Case kind() const { return static_cast<Case>(m_value.index()); }
    bool isString() const { return kind() == Case::String; }
    bool isNumber() const { return kind() == Case::Number; }
    bool isBool() const { return kind() == Case::Bool; }
    bool isNull() const { return kind() == Case::Null; }
    std::optional<QString> stringValue() const;
    std::optional<double> numberValue() const;
    std::optional<bool> boolValue() const;

    // The value as option-value text: a string unchanged; a whole number in plain
    // decimal ("80", minus zero "0"); a fraction in its shortest exact decimal ("0.75"),
    // in exponent form below 0.0001 ("1e-05"); "true"/"false"; null as empty text.
    QString text() const;

    // Null is the null case (an optional field that holds null is absent before it
    // gets here); an array or an object fails.
    static JSONValue fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    // The same for a member or element read in place (see jsonread.h).
    static JSONValue fromJson(QJsonValueConstRef value, const JsonPath &path);

    bool operator==(const JSONValue &) const = default;

private:
    std::variant<QString, double, bool, std::monostate> m_value { std::in_place_index<3> };
};

struct ToolPresets {
    struct Item {
        QString id;
        std::optional<QString> label;
        std::optional<QString> hint;
        QMap<QString, JSONValue> values;

        // What the item does to size or sound, for the run bar ("720p", "2048 px",
        // "96 kbps mono", "original size"); none when it says nothing of that.
        std::optional<QString> summary() const;

        static Item fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
        bool operator==(const Item &) const = default;
    };

    // The option key under which the chosen item's id (or "custom") is kept.
    QString key;
    std::optional<QString> label;
    // JSON key "default": the id of the item chosen when the option values choose none.
    QString defaultValue;
    // The size-estimate model: "image", "video", "audio", "pages" or "dimensions".
    std::optional<QString> estimate;
    QList<Item> items;
    // Stands for options set one by one; never looked up by `item` nor applied.
    std::optional<Item> custom;

    // The first of `items` with this id; none without an id.
    std::optional<Item> item(const std::optional<QString> &id) const;
    // The preset that the option values select: their choice when it is "custom" or
    // names an item, else the default — or "custom" when the values stray from the
    // default item and the presets have a custom item.
    QString selectedId(const OptionValues &values) const;
    // The values with the chosen item's values written over them. Only a choice that
    // names an item applies: no choice, "custom" or an unknown id change nothing.
    OptionValues apply(OptionValues values) const;

    static ToolPresets fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const ToolPresets &) const = default;
};

// Hashes agree with ==: minus zero hashes as zero, a map's hash ignores its order.
size_t qHash(const JSONValue &value, size_t seed = 0) noexcept;
size_t qHash(const ToolPresets::Item &item, size_t seed = 0) noexcept;
size_t qHash(const ToolPresets &presets, size_t seed = 0) noexcept;
