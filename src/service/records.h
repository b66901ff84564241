#pragma once

#include "jsonread.h"
#include "presets.h"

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
    // the language is read at each call.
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

    // The field for the batch kind of the tool's family (see `batchKind`). The caller
    // caps it by the tool's `maxFiles` and keeps it at least 1.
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

    // The fixed list, in chip order.
    static const QList<ConvertTarget> &all();

    bool operator==(const ConvertTarget &) const = default;
};

// Hashes agree with ==: minus zero hashes as zero, a map's hash ignores its order.
size_t qHash(const ToolOption &option, size_t seed = 0) noexcept;
size_t qHash(const Tool &tool, size_t seed = 0) noexcept;
size_t qHash(const JobFile &file, size_t seed = 0) noexcept;
size_t qHash(const CloudPage::Crumb &crumb, size_t seed = 0) noexcept;
size_t qHash(const CloudFile &file, size_t seed = 0) noexcept;
size_t qHash(const CloudFolder &folder, size_t seed = 0) noexcept;
size_t qHash(const ConvertTarget &target, size_t seed = 0) noexcept;
