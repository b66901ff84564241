#pragma once

#include "jsonread.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The records the service sends. They are plain values: read once from an answer
// (strictly, see jsonread.h), then only read and replaced by a newer answer, never
// changed or written back. Field names are the JSON keys, letter for letter; optional
// fields are absent when the service leaves them out or sends null, with no default
// filled in — each reader decides what an absent field means.
//
// Each record read from the service has `static T fromJson(const QJsonValue &, const JsonPath &)`,
// which throws `DecodeError`; `decodeJson<T>(body)` reads a whole answer.
//
// "default" is a C++ keyword, so the two fields of that name are `defaultValue`
// (`ToolOption::defaultValue`, `ToolPresets::defaultValue`); their JSON key stays "default".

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

struct ToolOption {
    QString key;
    // "select", "checkbox", "range", "number", "color", "textarea", "password"; anything
    // else is shown as a one-line text field.
    QString type;
    std::optional<QString> label;
    std::optional<QStringList> choices;
    std::optional<QMap<QString, QString>> choiceLabels;
    std::optional<QMap<QString, QString>> choiceHints;
    std::optional<JSONValue> defaultValue; // JSON key "default"
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> step;
    std::optional<QString> unit;
    std::optional<bool> required;

    static ToolOption fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const ToolOption &) const = default;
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

    static ToolPresets fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const ToolPresets &) const = default;
};

// One tool of the catalogue. Its identity is its slug; equality covers every field, so
// the same tool from a newer catalogue with any change is a different value.
struct Tool {
    QString slug;
    QString name;
    QString nameFr;
    QString desc;
    QString descFr;
    QString family;
    QStringList categories;
    // "server", "ai"; any other value is a tool of this machine.
    QString mode;
    // Lower-case name endings (".pdf"), or "*" for any file.
    QStringList accept;
    qint64 minFiles = 0;
    qint64 maxFiles = 0;
    QString output;
    QList<ToolOption> options;
    std::optional<bool> editor;
    std::optional<ToolPresets> presets;

    QString id() const { return slug; }

    // `nameFr` / `descFr` when the interface language is French, else `name` / `desc`;
    // the language is read at each call (defined with the file-kind helpers).
    QString title() const;
    QString about() const;

    // The values with the chosen preset item's values written over them. Only a choice
    // that names an item applies: no choice, "custom" or an unknown id change nothing.
    OptionValues applyPreset(OptionValues values) const;

    static Tool fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const Tool &) const = default;
};

struct ToolList {
    qint64 count = 0;
    QList<Tool> tools;
    // Messages by failure code; they win over the built-in failure messages.
    std::optional<QMap<QString, QString>> errors;

    static ToolList fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
};

struct JobFile {
    QString name;
    QString type;
    qint64 size = 0;
    // A path under the base URL, or a complete URL.
    QString path;

    static JobFile fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const JobFile &) const = default;
};

struct JobView {
    QString id;
    QString tool;
    // "queued" and "running" while it runs, "done" with results; anything else failed.
    QString status;
    // In percent, 0 to 100.
    std::optional<double> progress;
    std::optional<QString> error;
    QList<JobFile> files;

    static JobView fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
};

// The body of a failed call.
struct APIErrorBody {
    QString error;
    std::optional<QString> message;
    std::optional<qint64> maxMb;

    static APIErrorBody fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
};

// How many files of each batch kind one run takes.
struct BatchLimits {
    qint64 image = 0;
    qint64 pdf = 0;
    qint64 audio = 0;
    qint64 video = 0;
    qint64 other = 0;

    // The field for the batch kind of the tool's family (defined with the file-kind
    // helpers). The caller caps it by the tool's `maxFiles` and keeps it at least 1.
    qint64 limit(const Tool &tool) const;

    static BatchLimits fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const BatchLimits &) const = default;
};

// The signed-in account.
struct Me {
    struct User {
        QString id;
        std::optional<QString> email;
        std::optional<QString> name;
        std::optional<QString> image;
        QString plan;
        std::optional<QString> role;

        static User fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
        bool operator==(const User &) const = default;
    };
    struct Limits {
        qint64 maxMb = 0;
        std::optional<BatchLimits> batch;

        static Limits fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
        bool operator==(const Limits &) const = default;
    };
    struct Links {
        QString account;
        QString support;

        static Links fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
        bool operator==(const Links &) const = default;
    };
    struct Device {
        QString id;
        std::optional<QString> name;

        static Device fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
        bool operator==(const Device &) const = default;
    };

    User user;
    Limits limits;
    Links links;
    std::optional<Device> device;

    static Me fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const Me &) const = default;
};

// A Mac signed in to the account; its identity is `id`.
struct OtherMac {
    QString id;
    std::optional<QString> name;
    std::optional<QString> os;
    // ISO 8601 text, kept as sent; read with parseISODate when shown.
    std::optional<QString> lastSeenAt;
    std::optional<bool> current;

    static OtherMac fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const OtherMac &) const = default;
};

// A stored file; its identity is `id`.
struct CloudFile {
    QString id;
    QString name;
    qint64 size = 0;
    QString type;
    // ISO 8601 text, kept as sent; read with parseISODate when shown.
    std::optional<QString> createdAt;
    std::optional<bool> starred;

    static CloudFile fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const CloudFile &) const = default;
};

// Its identity is `id`, which is also what lists it.
struct CloudFolder {
    QString id;
    QString name;

    static CloudFolder fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    bool operator==(const CloudFolder &) const = default;
};

// One listing of the cloud file store.
struct CloudPage {
    struct Quota {
        // Bytes.
        qint64 used = 0;
        qint64 limit = 0;

        static Quota fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
    };
    struct Crumb {
        QString id;
        QString name;

        static Crumb fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
        bool operator==(const Crumb &) const = default;
    };

    QList<CloudFolder> folders;
    QList<CloudFile> files;
    std::optional<QList<Crumb>> path;
    std::optional<Quota> quota;
    std::optional<bool> team;

    static CloudPage fromJson(const QJsonValue &value, const JsonPath &path = JsonPath());
};

// A quick conversion offered for the files on deck; built in code, never read from
// the service. Its identity is `id`.
struct ConvertTarget {
    // A format word ("jpg").
    QString id;
    QString label;
    // The tool that converts.
    QString slug;
    OptionValues options;

    // The fixed list, in chip order (defined with the file-kind helpers).
    static const QList<ConvertTarget> &all();

    bool operator==(const ConvertTarget &) const = default;
};

// Hashes agree with ==: minus zero hashes as zero, a map's hash ignores its order.
size_t qHash(const JSONValue &value, size_t seed = 0) noexcept;
size_t qHash(const ToolOption &option, size_t seed = 0) noexcept;
size_t qHash(const ToolPresets::Item &item, size_t seed = 0) noexcept;
size_t qHash(const ToolPresets &presets, size_t seed = 0) noexcept;
size_t qHash(const Tool &tool, size_t seed = 0) noexcept;
size_t qHash(const JobFile &file, size_t seed = 0) noexcept;
size_t qHash(const CloudPage::Crumb &crumb, size_t seed = 0) noexcept;
size_t qHash(const CloudFile &file, size_t seed = 0) noexcept;
size_t qHash(const CloudFolder &folder, size_t seed = 0) noexcept;
size_t qHash(const ConvertTarget &target, size_t seed = 0) noexcept;
