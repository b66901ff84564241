/*
 * Builds the service's records from parsed JSON and hashes them, beside a few lookups on tools,
 * batch limits and conversion targets. Each record reader first demands an object, then fills its
 * fields through the JsonRead field readers; nested records, lists and maps come back into the
 * `fromJson` of their element type, and the path handed down names the place of a failure. A
 * failure leaves by exception, so no half-read record reaches a caller. The hash functions feed a
 * record's fields to a local `Hasher`, which calls `qHash` again for nested records.
 */
#include "records.h"

#include "config.h"
#include "filekinds.h"

using namespace JsonRead;

// ---- Members

QString Tool::title() const
{
    // The language is asked for on each call, so a title fetched earlier does not follow a later
    // change; any answer other than "fr" gives `name`.
    return interfaceLanguage() == QLatin1String("fr") ? nameFr : name;
}

QString Tool::about() const
{
    return interfaceLanguage() == QLatin1String("fr") ? descFr : desc;
}

OptionValues Tool::applyPreset(OptionValues values) const
{
    // The move happens only in the branch that has presets; without them `values` is still intact
    // and is returned unchanged.
    return presets ? presets->apply(std::move(values)) : values;
}

qint64 BatchLimits::limit(const Tool &tool) const
{
    // The limit follows the kind that `batchKind` gives for the family, not the family itself. A
    // kind that matches none of the four names below gets `other`.
    const QString kind = batchKind(tool.family);
    if (kind == QLatin1String("image"))
        return image;
    if (kind == QLatin1String("video"))
        return video;
    if (kind == QLatin1String("audio"))
        return audio;
    if (kind == QLatin1String("pdf"))
        return pdf;
    return other;
}

const QList<ConvertTarget> &ConvertTarget::all()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid and callers can hold on to it.
    static const QList<ConvertTarget> targets = [] {
        const auto target = [](const char *id, const char *label, const char *slug, OptionValues options) {
            return ConvertTarget { QLatin1String(id), QLatin1String(label), QLatin1String(slug), std::move(options) };
        };
        // Four targets pass their format in the "to" option; three of them share the slug
        // "convert-image" and differ there by that option. The targets with empty options are told
        // apart by slug alone.
        const auto to = [](const char *format) {
            return OptionValues { { QStringLiteral("to"), QLatin1String(format) } };
        };
        return QList<ConvertTarget> {
            target("jpg", "JPG", "convert-image", to("jpg")),
            target("png", "PNG", "convert-image", to("png")),
            target("webp", "WebP", "convert-image", to("webp")),
            target("avif", "AVIF", "avif-converter", to("avif")),
            target("pdf", "PDF", "jpg-to-pdf", {}),
            target("svg", "SVG", "png-to-svg", {}),
            target("gif", "GIF", "images-to-gif", {}),
            target("ico", "ICO", "favicon-generator", {}),
        };
    }();
    return targets;
}

// ---- Reading

namespace {
// One body serves both a QJsonValue and a reference into an object or array, so the two `fromJson`
// overloads below cannot drift apart.
template<typename Value> JSONValue readScalar(const Value &value, const JsonPath &path)
{
    switch (value.type()) {
    case QJsonValue::Null:
        // Reached for a null inside a map or list, such as a preset's `values`, whose elements are
        // read without a null check. `optionalMember` turns a null member into an absent one
        // before it gets here.
        return JSONValue();
    case QJsonValue::Bool:
        return JSONValue::fromBool(value.toBool());
    case QJsonValue::Double:
        // Whole numbers become doubles too, so beyond 2^53 neighbours can merge: 9007199254740993
        // is held as 9007199254740992.
        return JSONValue::fromNumber(value.toDouble());
    case QJsonValue::String:
        return JSONValue::fromString(value.toString());
    default:
        break;
    }
    // `failType` does not return, which is why no value follows it. A reference is copied into a
    // QJsonValue only here, on failure.
    failType(path, "a string, a number, true, false or null", value);
}
}

JSONValue JSONValue::fromJson(const QJsonValue &value, const JsonPath &path)
{
    return readScalar(value, path);
}

// The generic `Reader` passes references on to `fromJson`, and this overload takes them as they
// are; without it each scalar would first be copied into a QJsonValue.
JSONValue JSONValue::fromJson(QJsonValueConstRef value, const JsonPath &path)
{
    return readScalar(value, path);
}

ToolOption ToolOption::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // The braces evaluate their fields from top to bottom, so when several are wrong the error
    // names the first in this order. The same holds for the other records here.
    return ToolOption {
        .key = requiredText(o, "key", path),
        .type = requiredText(o, "type", path),
        .label = optionalText(o, "label", path),
        .choices = optionalList<QString>(o, "choices", path),
        .choiceLabels = optionalMap<QString>(o, "choiceLabels", path),
        .choiceHints = optionalMap<QString>(o, "choiceHints", path),
        .defaultValue = optionalMember<JSONValue>(o, "default", path),
        .min = optionalNumber(o, "min", path),
        .max = optionalNumber(o, "max", path),
        .step = optionalNumber(o, "step", path),
        .unit = optionalText(o, "unit", path),
        .required = optionalFlag(o, "required", path),
    };
}

ToolPresets::Item ToolPresets::Item::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // `values` must be present but may be empty. A list in it fails with a path such as
    // `tools[3].presets.items[0].values["maxHeight"]`.
    return Item {
        .id = requiredText(o, "id", path),
        .label = optionalText(o, "label", path),
        .hint = optionalText(o, "hint", path),
        .values = requiredMap<JSONValue>(o, "values", path),
    };
}

ToolPresets ToolPresets::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // `custom` goes through the same `Item` reader, so when present it needs an "id" and "values"
    // like any other item.
    return ToolPresets {
        .key = requiredText(o, "key", path),
        .label = optionalText(o, "label", path),
        .defaultValue = requiredText(o, "default", path),
        .estimate = optionalText(o, "estimate", path),
        .items = requiredList<Item>(o, "items", path),
        .custom = optionalMember<Item>(o, "custom", path),
    };
}

Tool Tool::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // An absent or null "presets" leaves the tool without any, and `applyPreset` then hands values
    // back untouched. A "presets" object that is present but malformed fails the tool instead.
    return Tool {
        .slug = requiredText(o, "slug", path),
        .name = requiredText(o, "name", path),
        .nameFr = requiredText(o, "nameFr", path),
        .desc = requiredText(o, "desc", path),
        .descFr = requiredText(o, "descFr", path),
        .family = requiredText(o, "family", path),
        .categories = requiredList<QString>(o, "categories", path),
        .mode = requiredText(o, "mode", path),
        .accept = requiredList<QString>(o, "accept", path),
        .minFiles = requiredWhole(o, "minFiles", path),
        .maxFiles = requiredWhole(o, "maxFiles", path),
        .output = requiredText(o, "output", path),
        .options = requiredList<ToolOption>(o, "options", path),
        .editor = optionalFlag(o, "editor", path),
        .presets = optionalMember<ToolPresets>(o, "presets", path),
    };
}

ToolList ToolList::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // One unreadable tool fails the whole list. `count` is kept as sent and is not derived from
    // `tools`.
    return ToolList {
        .count = requiredWhole(o, "count", path),
        .tools = requiredList<Tool>(o, "tools", path),
        .errors = optionalMap<QString>(o, "errors", path),
    };
}

JobFile JobFile::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // In these initialisers `.path` is the record's field, while the bare `path` is the parameter,
    // the place in the answer; the parameter hides the member of the same name.
    return JobFile {
        .name = requiredText(o, "name", path),
        .type = requiredText(o, "type", path),
        .size = requiredWhole(o, "size", path),
        .path = requiredText(o, "path", path),
    };
}

JobView JobView::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // "files" must be there even when a job has none, as an empty list; "progress" and "error" may
    // be left out.
    return JobView {
        .id = requiredText(o, "id", path),
        .tool = requiredText(o, "tool", path),
        .status = requiredText(o, "status", path),
        .progress = optionalNumber(o, "progress", path),
        .error = optionalText(o, "error", path),
        .files = requiredList<JobFile>(o, "files", path),
    };
}

APIErrorBody APIErrorBody::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // Only "error" is demanded; a body without it throws `DecodeError` rather than giving an empty
    // record.
    return APIErrorBody {
        .error = requiredText(o, "error", path),
        .message = optionalText(o, "message", path),
        .maxMb = optionalWhole(o, "maxMb", path),
    };
}

BatchLimits BatchLimits::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // All five limits are required: `{"image": 10}` alone fails, and fails the `Limits` around it,
    // although a missing "batch" would be accepted there.
    return BatchLimits {
        .image = requiredWhole(o, "image", path),
        .pdf = requiredWhole(o, "pdf", path),
        .audio = requiredWhole(o, "audio", path),
        .video = requiredWhole(o, "video", path),
        .other = requiredWhole(o, "other", path),
    };
}

Me::User Me::User::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // Only the id and the plan are required; the other fields stay absent rather than becoming
    // empty text, so a user without a name differs from one whose name is "".
    return User {
        .id = requiredText(o, "id", path),
        .email = optionalText(o, "email", path),
        .name = optionalText(o, "name", path),
        .image = optionalText(o, "image", path),
        .plan = requiredText(o, "plan", path),
        .role = optionalText(o, "role", path),
    };
}

Me::Limits Me::Limits::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    return Limits {
        .maxMb = requiredWhole(o, "maxMb", path),
        .batch = optionalMember<BatchLimits>(o, "batch", path),
    };
}

Me::Links Me::Links::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    return Links {
        .account = requiredText(o, "account", path),
        .support = requiredText(o, "support", path),
    };
}

Me::Device Me::Device::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    return Device {
        .id = requiredText(o, "id", path),
        .name = optionalText(o, "name", path),
    };
}

Me Me::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // Nested readers extend the path, so a user without an id reports `user.id: required value is
    // missing`. "device" may be absent, but one that is present must have its own id.
    return Me {
        .user = requiredMember<User>(o, "user", path),
        .limits = requiredMember<Limits>(o, "limits", path),
        .links = requiredMember<Links>(o, "links", path),
        .device = optionalMember<Device>(o, "device", path),
    };
}

OtherMac OtherMac::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // `lastSeenAt` stays the text the service sent; no date is parsed, so an odd format does not
    // fail the read. An absent `current` stays distinct from false.
    return OtherMac {
        .id = requiredText(o, "id", path),
        .name = optionalText(o, "name", path),
        .os = optionalText(o, "os", path),
        .lastSeenAt = optionalText(o, "lastSeenAt", path),
        .current = optionalFlag(o, "current", path),
    };
}

CloudFile CloudFile::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // The size is required as a whole number, while a missing "createdAt" or "starred" is kept as
    // absent.
    return CloudFile {
        .id = requiredText(o, "id", path),
        .name = requiredText(o, "name", path),
        .size = requiredWhole(o, "size", path),
        .type = requiredText(o, "type", path),
        .createdAt = optionalText(o, "createdAt", path),
        .starred = optionalFlag(o, "starred", path),
    };
}

CloudFolder CloudFolder::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    return CloudFolder {
        .id = requiredText(o, "id", path),
        .name = requiredText(o, "name", path),
    };
}

CloudPage::Quota CloudPage::Quota::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // Neither number has a default, so a quota that is present with one half missing fails the
    // page.
    return Quota {
        .used = requiredWhole(o, "used", path),
        .limit = requiredWhole(o, "limit", path),
    };
}

CloudPage::Crumb CloudPage::Crumb::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    return Crumb {
        .id = requiredText(o, "id", path),
        .name = requiredText(o, "name", path),
    };
}

CloudPage CloudPage::fromJson(const QJsonValue &value, const JsonPath &path)
{
    const QJsonObject o = object(value, path);
    // Both lists are required, so an empty folder has to send `[]` twice. An absent "path" stays
    // distinct from an empty one.
    return CloudPage {
        .folders = requiredList<CloudFolder>(o, "folders", path),
        .files = requiredList<CloudFile>(o, "files", path),
        .path = optionalList<Crumb>(o, "path", path),
        .quota = optionalMember<Quota>(o, "quota", path),
        .team = optionalFlag(o, "team", path),
    };
}

// ---- Hashing

namespace {
// Feeds fields in declaration order, mirroring the defaulted equality.
class Hasher {
public:
    // The seed starts the running hash and is also kept unchanged for hashing each field, so
    // another seed alters both.
    explicit Hasher(size_t seed)
        : m_seed(seed)
        , m_hash(seed)
    {
    }

    size_t result() const { return m_hash; }

    Hasher &operator<<(const QString &text)
    {
        mix(qHash(text, m_seed));
        return *this;
    }
    Hasher &operator<<(qint64 whole)
    {
        mix(qHash(whole, m_seed));
        return *this;
    }
    Hasher &operator<<(double number)
    {
        // Minus zero equals zero, so it must hash like it.
        mix(qHash(number == 0 ? 0.0 : number, m_seed));
        return *this;
    }
    Hasher &operator<<(bool flag)
    {
        // False mixes 2 rather than 0, the value that marks an absent optional.
        mix(flag ? 1 : 2);
        return *this;
    }
    // The leading mark separates absent from present but empty: absent text mixes 0, while empty
    // text mixes 1 and then its own hash.
    template<typename T> Hasher &operator<<(const std::optional<T> &value)
    {
        if (value) {
            mix(1);
            *this << *value;
        } else {
            mix(0);
        }
        return *this;
    }
    template<typename T> Hasher &operator<<(const QList<T> &list)
    {
        // The length marks where a list ends. Without it, adjacent lists [a], [b, c] and [a, b],
        // [c] would feed the same sequence.
        mix(size_t(list.size()));
        for (const T &element : list)
            *this << element;
        return *this;
    }
    template<typename T> Hasher &operator<<(const QMap<QString, T> &map)
    {
        // A sum does not depend on the order in which the entries are visited.
        size_t sum = 0;
        for (auto it = map.cbegin(), end = map.cend(); it != end; ++it) {
            // Each entry gets a hasher of its own, which ties the key to its value: {a: 1, b: 2}
            // and {a: 2, b: 1} give different terms to the sum. Overflow of the unsigned sum
            // simply wraps.
            Hasher entry(m_seed);
            entry << it.key() << it.value();
            sum += entry.result();
        }
        mix(size_t(map.size()));
        mix(sum);
        return *this;
    }
    // Takes what the overloads above do not. Lists, maps and optionals prefer their own templates
    // as the more specialised ones; a record is hashed by its own `qHash` and mixed in as a single
    // value.
    template<typename Record> Hasher &operator<<(const Record &record)
    {
        mix(qHash(record, m_seed));
        return *this;
    }

private:
    // The shifted running hash makes order count, so swapping two different fields normally
    // changes the result. The added constant lets a zero value alter a hash of zero, which would
    // otherwise stay zero.
    void mix(size_t value) { m_hash ^= value + size_t(0x9e3779b97f4a7c15ULL) + (m_hash << 6) + (m_hash >> 2); }

    size_t m_seed;
    size_t m_hash;
};
}

size_t qHash(const JSONValue &value, size_t seed) noexcept
{
    Hasher hasher(seed);
    // The kind goes in first, keeping the number 1 apart from the flag true. The cast selects the
    // whole-number overload; the bare enum would match the catch-all record template.
    hasher << qint64(value.kind());
    switch (value.kind()) {
    case JSONValue::Case::String:
        // Dereferencing is sound because the switch has already settled which accessor holds a
        // value.
        hasher << *value.stringValue();
        break;
    case JSONValue::Case::Number:
        hasher << *value.numberValue();
        break;
    case JSONValue::Case::Bool:
        hasher << *value.boolValue();
        break;
    case JSONValue::Case::Null:
        break;
    }
    return hasher.result();
}

size_t qHash(const ToolOption &option, size_t seed) noexcept
{
    Hasher hasher(seed);
    // A field belongs in this chain only if equality compares it; feeding anything else could give
    // equal options different hashes.
    hasher << option.key << option.type << option.label << option.choices << option.choiceLabels << option.choiceHints
           << option.defaultValue << option.min << option.max << option.step << option.unit << option.required;
    return hasher.result();
}

size_t qHash(const ToolPresets::Item &item, size_t seed) noexcept
{
    Hasher hasher(seed);
    // `values` uses the map overload, whose entries come back through the `qHash` of JSONValue
    // above.
    hasher << item.id << item.label << item.hint << item.values;
    return hasher.result();
}

size_t qHash(const ToolPresets &presets, size_t seed) noexcept
{
    Hasher hasher(seed);
    // Items are hashed in list order, as list equality demands, so the same items rearranged count
    // as different presets.
    hasher << presets.key << presets.label << presets.defaultValue << presets.estimate << presets.items
           << presets.custom;
    return hasher.result();
}

size_t qHash(const Tool &tool, size_t seed) noexcept
{
    Hasher hasher(seed);
    // Each element of `options` and the optional `presets` reach their own `qHash` through the
    // catch-all overload.
    hasher << tool.slug << tool.name << tool.nameFr << tool.desc << tool.descFr << tool.family << tool.categories
           << tool.mode << tool.accept << tool.minFiles << tool.maxFiles << tool.output << tool.options << tool.editor
           << tool.presets;
    return hasher.result();
}

size_t qHash(const JobFile &file, size_t seed) noexcept
{
    Hasher hasher(seed);
    hasher << file.name << file.type << file.size << file.path;
    return hasher.result();
}

size_t qHash(const CloudPage::Crumb &crumb, size_t seed) noexcept
{
    Hasher hasher(seed);
    // A crumb and a folder with the same id and name hash alike, as both feed the same two texts.
    hasher << crumb.id << crumb.name;
    return hasher.result();
}

size_t qHash(const CloudFile &file, size_t seed) noexcept
{
    Hasher hasher(seed);
    // An absent `starred` mixes 0, while false mixes 1 and then 2, so the two stay distinct as
    // they are in equality.
    hasher << file.id << file.name << file.size << file.type << file.createdAt << file.starred;
    return hasher.result();
}

size_t qHash(const CloudFolder &folder, size_t seed) noexcept
{
    Hasher hasher(seed);
    hasher << folder.id << folder.name;
    return hasher.result();
}

size_t qHash(const ConvertTarget &target, size_t seed) noexcept
{
    Hasher hasher(seed);
    // `options` is a map, so its entries count regardless of the order in which they are visited.
    hasher << target.id << target.label << target.slug << target.options;
    return hasher.result();
}
