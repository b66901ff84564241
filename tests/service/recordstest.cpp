/*
 * Feeds JSON text to decodeJson and checks either the fields that come out or the path carried by
 * the DecodeError. The constants at the top are bodies that read; withChange swaps or removes one
 * value in such a body, and failurePath turns the outcome into a text that a table row can hold.
 * Many tests come as a pair: the slot ending in _data fills a table, and the slot without that
 * ending runs once for each row. The tests share no mutable state, so they can run in any order or
 * alone.
 */
#include "records.h"
#include "testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

// Qt Test keeps table cells as QVariant, so JSONValue needs a metatype before it can be a column
// or be fetched. The macro has to stay outside any namespace.
Q_DECLARE_METATYPE(JSONValue)

namespace {

// A small catalogue with every kind of field: two tools, the first with options of
// each shape and presets, the second with the least a tool can have.
const QByteArray kCatalogue = R"({
  "count": 2,
  "tools": [
    {
      "slug": "compress-image", "name": "Compress images", "nameFr": "Compresser des images",
      "desc": "Smaller images.", "descFr": "Des images plus légères.", "family": "image",
      "categories": ["compress", "popular"], "mode": "server", "accept": [".jpg", ".png"],
      "minFiles": 1, "maxFiles": 50, "output": "image",
      "options": [
        {"key": "format", "type": "select", "label": "Format", "choices": ["jpg", "png"],
         "choiceLabels": {"jpg": "JPG", "png": "PNG"}, "choiceHints": {"png": "Lossless"}, "default": "jpg"},
        {"key": "quality", "type": "range", "min": 10, "max": 100, "step": 5, "default": 80, "unit": "%",
         "required": true}
      ],
      "editor": false,
      "presets": {
        "key": "preset", "label": "Size", "default": "balanced", "estimate": "image",
        "items": [
          {"id": "small", "label": "Small", "hint": "For e-mail", "values": {"quality": 60, "maxSide": 1280}},
          {"id": "balanced", "values": {"quality": 80, "strip": null}}
        ],
        "custom": {"id": "custom", "label": "Custom", "values": {}}
      }
    },
    {
      "slug": "merge-pdf", "name": "Merge PDF", "nameFr": "Fusionner des PDF", "desc": "One PDF.",
      "descFr": "Un seul PDF.", "family": "pdf", "categories": [], "mode": "local", "accept": [".pdf"],
      "minFiles": 2, "maxFiles": 20, "output": "pdf",
      "options": [{"key": "order", "type": "text"}]
    }
  ],
  "errors": {"tooBig": "That file is too big.", "badFiles": "Those files can't be read."}
})";

// Qt's JSON containers are values, so a nested member can't be edited in place: each call copies
// one container, changes one child by calling itself, and returns the copy. For "tools/0/minFiles"
// the calls see the root, the list, the tool and at last the old number with an empty path. A
// replacement of nullopt asks for removal.
QJsonValue changed(const QJsonValue &value, QStringList path, const std::optional<QJsonValue> &replacement)
{
    // End of the path: the old value is dropped and the replacement goes up to the caller.
    // Removing a member is settled one level higher, by the object that holds it.
    if (path.isEmpty())
        return replacement.value_or(QJsonValue::Undefined);
    const QString step = path.takeFirst();
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        // The index must name an element that exists already, since operator[] on a QJsonArray
        // does not grow the list.
        const int index = step.toInt();
        array[index] = changed(array.at(index), path, replacement);
        return array;
    }
    QJsonObject object = value.toObject();
    // Only the last step may remove; earlier steps have to rebuild the objects on the way.
    // Assigning to a key that isn't there adds it, which is how ignoresUnknownMembers plants its
    // extra members.
    if (path.isEmpty() && !replacement)
        object.remove(step);
    else
        object[step] = changed(object.value(step), path, replacement);
    return object;
}

// This is not valid JSON, so it can't be confused with a replacement text that a test wants to
// insert and have read.
const QByteArray kMissing = "<missing>";
// The text must not occur in any body being changed, and must hold no character that the JSON
// writer escapes, or the search for it in withChange would miss.
const QString kPlaceholder = QStringLiteral("@@replacement@@");

// The JSON text with the value at `path` ("tools/0/minFiles", "" for the root) replaced
// by the raw JSON text `raw` (kept letter for letter, so "2.0" stays 2.0), or removed.
QByteArray withChange(const QByteArray &json, const QString &path, const QByteArray &raw)
{
    // The body has to be a JSON object. It goes through Qt's parser and writer, so the layout and
    // the order of members may change while their meaning stays; text whose exact spelling matters
    // must come in through `raw`.
    const QJsonValue root = QJsonDocument::fromJson(json).object();
    const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (raw == kMissing)
        return QJsonDocument(changed(root, steps, std::nullopt).toObject()).toJson();
    const QJsonValue marked = changed(root, steps, QJsonValue(kPlaceholder));
    const QByteArray text
        = marked.isObject() ? QJsonDocument(marked.toObject()).toJson() : QJsonDocument(marked.toArray()).toJson();
    // The quotes are replaced along with the marker, so "minFiles": "@@replacement@@" becomes
    // "minFiles": 2.0. Going through a QJsonValue instead would write 2.0 as 2 and could not
    // express 1e400 at all.
    return QByteArray(text).replace('"' + kPlaceholder.toUtf8() + '"', raw);
}

// The path of the DecodeError that reading `body` as T throws, or "(read)" when it reads.
template<typename T> QString failurePath(const QByteArray &body)
{
    // The decoded value is thrown away, as only success or the place of failure counts. Exceptions
    // of another type are not turned into a path and go on to the caller.
    try {
        decodeJson<T>(body);
    } catch (const DecodeError &error) {
        return error.path();
    }
    return QStringLiteral("(read)");
}

// Has no "error" member, which jobFields relies on when it expects that field to be absent.
const QByteArray kJob = R"({"id": "j1", "tool": "compress-image", "status": "done", "progress": 100,
  "files": [{"name": "a.jpg", "type": "image/jpeg", "size": 1200, "path": "/api/app/jobs/j1/files/0"}]})";

// The user has no "role", and accountFields checks that it reads as absent.
const QByteArray kMe = R"({
  "user": {"id": "u1", "email": "ann@example.com", "name": "Ann", "plan": "pro"},
  "limits": {"maxMb": 500, "batch": {"image": 30, "pdf": 10, "audio": 3, "video": 3, "other": 10}},
  "links": {"account": "https://lumaro.example/account", "support": "https://lumaro.example/support"},
  "device": {"id": "d1", "name": "Ann's Mac"}
})";

// The second file lacks "starred" and has a date that is no date; readsCloudPage depends on both.
const QByteArray kCloudPage = R"({
  "folders": [{"id": "f1", "name": "Invoices"}],
  "files": [
    {"id": "c1", "name": "a.pdf", "size": 10, "type": "pdf", "createdAt": "2024-05-01T12:00:00Z", "starred": true},
    {"id": "c2", "name": "b.pdf", "size": 20, "type": "pdf", "createdAt": "last Tuesday"}
  ],
  "path": [{"id": "root", "name": "My files"}],
  "quota": {"used": 30, "limit": 1000},
  "team": false
})";

}

// Qt Test runs the private slots as tests and matches a table to its test by name, so renaming one
// slot of a pair means renaming the other too.
class RecordsTest : public QObject {
    Q_OBJECT

private slots:
    // The rejecting tests below break one value of this same catalogue, so their failures point at
    // that value only as long as the unchanged text reads here.
    void readsCatalogue()
    {
        const ToolList list = decodeJson<ToolList>(kCatalogue);
        QCOMPARE(list.count, 2);
        QCOMPARE(list.tools.size(), 2);
        QCOMPARE(list.errors->value(QStringLiteral("tooBig")), QStringLiteral("That file is too big."));

        const Tool &tool = list.tools.at(0);
        // The JSON has no "id" member; the expected value is the one given as "slug".
        QCOMPARE(tool.id(), QStringLiteral("compress-image"));
        QCOMPARE(tool.descFr, QStringLiteral("Des images plus légères."));
        QCOMPARE(tool.categories, (QStringList { QStringLiteral("compress"), QStringLiteral("popular") }));
        QCOMPARE(tool.maxFiles, 50);
        // Comparing with an optional tells a stated false from an absent value. The second tool
        // leaves "editor" out and is checked for absence further down.
        QCOMPARE(tool.editor, std::optional<bool>(false));

        const ToolOption &format = tool.options.at(0);
        QCOMPARE(format.choices->size(), 2);
        QCOMPARE(format.choiceLabels->value(QStringLiteral("png")), QStringLiteral("PNG"));
        QCOMPARE(format.choiceHints->value(QStringLiteral("png")), QStringLiteral("Lossless"));
        QCOMPARE(format.defaultValue, JSONValue::fromString(QStringLiteral("jpg")));
        // "min" belongs to the range option; on this select option it is missing and must stay
        // empty instead of becoming 0.
        QVERIFY(!format.min);

        const ToolOption &quality = tool.options.at(1);
        QCOMPARE(quality.min, 10.0);
        QCOMPARE(quality.step, 5.0);
        QCOMPARE(quality.required, true);
        QVERIFY(!quality.label);

        const ToolPresets &presets = *tool.presets;
        QCOMPARE(presets.defaultValue, QStringLiteral("balanced"));
        QCOMPARE(presets.estimate, QStringLiteral("image"));
        QCOMPARE(presets.items.size(), 2);
        QCOMPARE(presets.items.at(0).values.value(QStringLiteral("maxSide")), JSONValue::fromNumber(1280));
        QCOMPARE(presets.custom->id, QStringLiteral("custom"));

        // The second tool shows what may be left out: "editor", "presets" and an option's
        // "default". Its categories are an empty list, which is a valid value and not the same as
        // a missing one.
        const Tool &bare = list.tools.at(1);
        QVERIFY(!bare.editor);
        QVERIFY(!bare.presets);
        QVERIFY(bare.categories.isEmpty());
        QVERIFY(!bare.options.at(0).defaultValue);
    }

    // Anything that does not read fails the whole answer, and the error says where.
    void rejectsCatalogue_data()
    {
        // The two path columns use different notations. `path` is for withChange and has slashes
        // throughout; `failsAt` is the decoder's form, with dots for fields, bare brackets for
        // list positions and quoted brackets for keys of a map. So "errors/tooBig" pairs with
        // errors["tooBig"].
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("failsAt");

        // "nameFr" is required, so null has to fail just like a missing member. Optional fields
        // treat the two alike as well, but read as absent.
        QTest::newRow("nameFr missing") << "tools/0/nameFr" << kMissing << "tools[0].nameFr";
        QTest::newRow("nameFr null") << "tools/0/nameFr" << QByteArray("null") << "tools[0].nameFr";
        QTest::newRow("minFiles 2.5") << "tools/0/minFiles" << QByteArray("2.5") << "tools[0].minFiles";
        QTest::newRow("minFiles as text") << "tools/0/minFiles" << QByteArray("\"2\"") << "tools[0].minFiles";
        // This is 2^63, one more than the largest qint64, 9223372036854775807.
        QTest::newRow("maxFiles beyond 64 bits")
            << "tools/0/maxFiles" << QByteArray("9223372036854775808") << "tools[0].maxFiles";
        // One less than -2^63. As a double it rounds to exactly -2^63, which would fit a qint64,
        // so a range check made after conversion to double would let it through.
        QTest::newRow("minFiles just below 64 bits")
            << "tools/0/minFiles" << QByteArray("-9223372036854775809") << "tools[0].minFiles";
        // This lies 1024 below -2^63. Doubles there are 2048 apart, so it is exactly halfway, and
        // the tie rounds to -2^63.
        QTest::newRow("minFiles below 64 bits, rounding to the minimum")
            << "tools/0/minFiles" << QByteArray("-9223372036854776832") << "tools[0].minFiles";
        // Too low by only a half. The fraction is lost in a double, so the value would look like a
        // whole number in range.
        QTest::newRow("minFiles below 64 bits with a fraction")
            << "tools/0/minFiles" << QByteArray("-9223372036854775808.5") << "tools[0].minFiles";
        // The same number as in the row above, -9223372036854775808.5, with the digits shifted by
        // the exponent. Counting the digits before the point would not be enough to find its size.
        QTest::newRow("minFiles below 64 bits with an exponent")
            << "tools/0/minFiles" << QByteArray("-9.2233720368547758085e18") << "tools[0].minFiles";
        // The largest double is about 1.8e308. This failure concerns the body as a whole, so the
        // expected path is "(answer)" and not the option's field.
        QTest::newRow("number too large for a double") << "tools/0/options/1/min" << QByteArray("1e400") << "(answer)";
        QTest::newRow("editor as text") << "tools/0/editor" << QByteArray("\"true\"") << "tools[0].editor";
        QTest::newRow("editor as 1") << "tools/0/editor" << QByteArray("1") << "tools[0].editor";
        QTest::newRow("category not text") << "tools/0/categories/1" << QByteArray("3") << "tools[0].categories[1]";
        QTest::newRow("accept not a list") << "tools/1/accept" << QByteArray("\".pdf\"") << "tools[1].accept";
        QTest::newRow("default a list") << "tools/0/options/0/default" << QByteArray("[]")
                                        << "tools[0].options[0].default";
        QTest::newRow("default an object")
            << "tools/0/options/1/default" << QByteArray("{\"v\": 1}") << "tools[0].options[1].default";
        // The first tool is sound and the fault sits in the last one, so a single bad option must
        // still fail the whole list.
        QTest::newRow("one bad option of the last tool")
            << "tools/1/options/0/key" << QByteArray("5") << "tools[1].options[0].key";
        QTest::newRow("option min as text")
            << "tools/0/options/1/min" << QByteArray("\"10\"") << "tools[0].options[1].min";
        QTest::newRow("choice label not text")
            << "tools/0/options/0/choiceLabels/jpg" << QByteArray("1") << "tools[0].options[0].choiceLabels[\"jpg\"]";
        // "presets" as a whole is optional, but once it is there its own required members must be
        // too.
        QTest::newRow("presets without default") << "tools/0/presets/default" << kMissing << "tools[0].presets.default";
        QTest::newRow("preset value a list") << "tools/0/presets/items/0/values/quality" << QByteArray("[60]")
                                             << "tools[0].presets.items[0].values[\"quality\"]";
        QTest::newRow("custom item as text")
            << "tools/0/presets/custom" << QByteArray("\"custom\"") << "tools[0].presets.custom";
        QTest::newRow("tool not an object") << "tools/1" << QByteArray("\"merge-pdf\"") << "tools[1]";
        QTest::newRow("tools missing") << "tools" << kMissing << "tools";
        QTest::newRow("count fractional") << "count" << QByteArray("2.5") << "count";
        QTest::newRow("error message not text") << "errors/tooBig" << QByteArray("false") << "errors[\"tooBig\"]";
    }

    void rejectsCatalogue()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, raw);
        QFETCH(QString, failsAt);

        const QByteArray body = withChange(kCatalogue, path, raw);
        // Decoding has to throw; if it returns, QFAIL ends the test. The message must open with
        // the same path, since that is the part a reader of a log sees.
        try {
            decodeJson<ToolList>(body);
            QFAIL("the catalogue read");
        } catch (const DecodeError &error) {
            QCOMPARE(error.path(), failsAt);
            QVERIFY2(error.message().startsWith(failsAt + QStringLiteral(": ")), qPrintable(error.message()));
        }
    }

    void ignoresUnknownMembers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("answer") << "extra";
        QTest::newRow("tool") << "tools/0/extra";
        QTest::newRow("option") << "tools/0/options/1/extra";
        QTest::newRow("presets") << "tools/0/presets/extra";
        QTest::newRow("preset item") << "tools/0/presets/items/0/extra";
        // The second tool has no "editor", and keys are matched with their case. If "Editor" were
        // taken for it, the object inserted here would fail as a boolean.
        QTest::newRow("wrong letter case of a known key") << "tools/1/Editor";
    }

    void ignoresUnknownMembers()
    {
        QFETCH(QString, path);
        // The inserted value nests a list, an object and a null, so the decoder must pass over a
        // whole subtree and not just a plain value.
        const QByteArray body = withChange(kCatalogue, path, R"({"deep": [1, "two", {"three": null}]})");
        QCOMPARE(decodeJson<ToolList>(body).tools, decodeJson<ToolList>(kCatalogue).tools);
    }

    void absentWhenMissingOrNull_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::newRow("missing") << kMissing;
        QTest::newRow("null") << QByteArray("null");
    }

    void absentWhenMissingOrNull()
    {
        QFETCH(QByteArray, raw);
        // The innermost call edits first and each outer one works on its result. The three paths
        // touch separate members, so no edit undoes another.
        const ToolList list
            = decodeJson<ToolList>(withChange(withChange(withChange(kCatalogue, QStringLiteral("tools/0/editor"), raw),
                                                         QStringLiteral("tools/0/presets"), raw),
                                              QStringLiteral("tools/0/options/0/default"), raw));
        const Tool &tool = list.tools.at(0);
        QVERIFY(!tool.editor);
        QVERIFY(!tool.presets);
        // An absent default, not the null case.
        QVERIFY(!tool.options.at(0).defaultValue);
    }

    void wholeNumbers_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<qint64>("expected");
        // What counts is the value and not the spelling: 2.0 and 2e0 carry a point or an exponent
        // but are whole, while 2.5 is refused in rejectsCatalogue.
        QTest::newRow("2") << QByteArray("2") << qint64(2);
        QTest::newRow("2.0") << QByteArray("2.0") << qint64(2);
        QTest::newRow("2e0") << QByteArray("2e0") << qint64(2);
        QTest::newRow("0") << QByteArray("0") << qint64(0);
        QTest::newRow("minus zero") << QByteArray("-0.0") << qint64(0);
        // This is 2^53 + 1, which no double can hold; read through a double it would come out as
        // 9007199254740992.
        QTest::newRow("beyond double precision") << QByteArray("9007199254740993") << qint64(9007199254740993LL);
        // The lowest qint64 is accepted, though the number one below it is rejected. C++ has no
        // plain literal for it, as the minus sign is applied to a number already too large.
        QTest::newRow("lowest") << QByteArray("-9223372036854775808") << std::numeric_limits<qint64>::min();
    }

    void wholeNumbers()
    {
        QFETCH(QByteArray, raw);
        QFETCH(qint64, expected);
        const ToolList list = decodeJson<ToolList>(withChange(kCatalogue, QStringLiteral("tools/0/minFiles"), raw));
        QCOMPARE(list.tools.at(0).minFiles, expected);
    }

    void optionDefault_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<JSONValue>("expected");
        QTest::newRow("number") << QByteArray("5") << JSONValue::fromNumber(5);
        QTest::newRow("fraction") << QByteArray("0.75") << JSONValue::fromNumber(0.75);
        QTest::newRow("true") << QByteArray("true") << JSONValue::fromBool(true);
        QTest::newRow("false") << QByteArray("false") << JSONValue::fromBool(false);
        // Quoted digits stay text, and the empty text in the next row stays a text too, neither
        // null nor absent.
        QTest::newRow("text of a number") << QByteArray("\"5\"") << JSONValue::fromString(QStringLiteral("5"));
        QTest::newRow("empty text") << QByteArray("\"\"") << JSONValue::fromString(QString());
    }

    void optionDefault()
    {
        QFETCH(QByteArray, raw);
        QFETCH(JSONValue, expected);
        const ToolList list
            = decodeJson<ToolList>(withChange(kCatalogue, QStringLiteral("tools/0/options/1/default"), raw));
        const std::optional<JSONValue> value = list.tools.at(0).options.at(1).defaultValue;
        QVERIFY(value);
        // Kind and value are checked separately, so a text "5" that was read as the number 5 shows
        // up as a wrong kind.
        QCOMPARE(value->kind(), expected.kind());
        QCOMPARE(*value, expected);
    }

    // Numbers that the JSON parser alone would get wrong: each reads as a number near its
    // value, and the rest of the answer reads as well.
    void numbersAtTheEdges_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<double>("expected");
        // The smallest positive double is about 4.9e-324, so 1e-400 can come out only as zero.
        QTest::newRow("too small for a double") << QByteArray("1e-400") << 0.0;
        QTest::newRow("negative, too small for a double") << QByteArray("-1e-400") << 0.0;
        QTest::newRow("smallest double") << QByteArray("4.9e-324") << 4.9e-324;
        // 400 zeros after the point and then a 1 make 1e-401, the same underflow but without an
        // exponent to give it away.
        QTest::newRow("written out far below one") << QByteArray("0.") + QByteArray(400, '0') + "1" << 0.0;
        // -0x1p63 is -2^63 written as a hexadecimal double. An option's "min" is a double, so this
        // number is allowed here although "minFiles" refuses it.
        QTest::newRow("just below 64 bits") << QByteArray("-9223372036854775809") << -0x1p63;
        QTest::newRow("lowest whole number") << QByteArray("-9223372036854775808") << -0x1p63;
    }
    void numbersAtTheEdges()
    {
        QFETCH(QByteArray, raw);
        QFETCH(double, expected);
        // Twice, and next to a text that looks like a number, to show that only numbers change.
        QByteArray body = withChange(kCatalogue, QStringLiteral("tools/0/options/1/min"), "987654321");
        // Each withChange call parses and rewrites the whole body, which would alter the spelling
        // of an edge number put in earlier. Harmless marker numbers hold the places until the last
        // rewrite is done.
        body = withChange(body, QStringLiteral("tools/0/options/1/max"), "987654322");
        body = withChange(body, QStringLiteral("tools/0/options/1/unit"), "\"@@unit@@\"");
        // The raw text goes in after the last call to withChange. The two markers differ in their
        // last digit so that neither is found inside the other, and "unit" gets the same
        // characters within quotes.
        body.replace("987654321", raw).replace("987654322", raw).replace("@@unit@@", raw);
        const ToolOption option = decodeJson<ToolList>(body).tools.at(0).options.at(1);
        // The tolerance below is relative. Near 2^63 it allows about 9223, enough for one step of
        // 2048; for an expected 0 it is 0, so only zero passes, with either sign.
        QVERIFY(option.min && option.max);
        // Below the 64-bit range a double lands one step away from -2^63, never on it.
        QVERIFY2(qAbs(*option.min - expected) <= qAbs(expected) * 1e-15, qPrintable(QString::number(*option.min)));
        QCOMPARE(*option.min, *option.max);
        // The unit must still read letter for letter as the raw text, which proves that digits
        // inside a JSON string were left alone.
        QCOMPARE(option.unit, std::optional<QString>(QString::fromLatin1(raw)));
    }

    void nullPresetValueIsTheNullCase()
    {
        const ToolList list = decodeJson<ToolList>(kCatalogue);
        const QMap<QString, JSONValue> values = list.tools.at(0).presets->items.at(1).values;
        // The key is checked first because value() returns a default JSONValue for a missing key,
        // and that is null as well. Without this line a dropped "strip" would pass. For an
        // option's "default", by contrast, null means absent.
        QVERIFY(values.contains(QStringLiteral("strip")));
        QVERIFY(values.value(QStringLiteral("strip")).isNull());
    }

    void memberOrderDoesNotMatter()
    {
        // The same tool with its members and its preset values written in another order.
        const QByteArray reordered = R"({"tools": [{
          "presets": {"items": [{"values": {"maxSide": 1280, "quality": 60}, "id": "small"}],
                      "default": "small", "key": "preset"},
          "options": [], "output": "image", "maxFiles": 5, "minFiles": 1, "accept": ["*"], "mode": "ai",
          "categories": ["x"], "family": "image", "descFr": "d", "desc": "d", "nameFr": "n", "name": "n", "slug": "s"
        }], "count": 1})";
        const QByteArray ordered = R"({"count": 1, "tools": [{
          "slug": "s", "name": "n", "nameFr": "n", "desc": "d", "descFr": "d", "family": "image",
          "categories": ["x"], "mode": "ai", "accept": ["*"], "minFiles": 1, "maxFiles": 5, "output": "image",
          "options": [],
          "presets": {"key": "preset", "default": "small",
                      "items": [{"id": "small", "values": {"quality": 60, "maxSide": 1280}}]}
        }]})";
        const Tool a = decodeJson<ToolList>(reordered).tools.at(0);
        const Tool b = decodeJson<ToolList>(ordered).tools.at(0);
        QCOMPARE(a, b);
        // Equal tools must have equal hashes or a QHash or QSet would hold both. The second check
        // repeats this with a seed, which has to reach both sides in the same way.
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(qHash(a, 7), qHash(b, 7));
    }

    void toolsDifferingInOneFieldAreUnequal()
    {
        const Tool tool = decodeJson<ToolList>(kCatalogue).tools.at(0);
        Tool changed = tool;
        // Only the French description changes and id() stays the same, so equality can't rest on
        // the id alone.
        changed.descFr += QLatin1Char('!');
        QVERIFY(tool != changed);
        QCOMPARE(changed.id(), tool.id());

        Tool otherOption = tool;
        // The default goes from 80 to 81, deep inside the options. Unequal values may share a hash
        // in general; the check below asks that this nested field takes part in it.
        otherOption.options[1].defaultValue = JSONValue::fromNumber(81);
        QVERIFY(tool != otherOption);
        QVERIFY(qHash(tool) != qHash(otherOption));
    }

    void jsonValueEquality_data()
    {
        QTest::addColumn<JSONValue>("a");
        QTest::addColumn<JSONValue>("b");
        QTest::addColumn<bool>("equal");
        // The two zeros compare equal as doubles but differ in their sign bit, so hashing the raw
        // bits would break the rule that equal values hash alike.
        QTest::newRow("zero and minus zero") << JSONValue::fromNumber(0.0) << JSONValue::fromNumber(-0.0) << true;
        // The kind is part of the value: 1, true and "1" are all different, and so are null,
        // false, 0 and the empty text.
        QTest::newRow("number 1 and true") << JSONValue::fromNumber(1) << JSONValue::fromBool(true) << false;
        QTest::newRow("number 1 and text 1")
            << JSONValue::fromNumber(1) << JSONValue::fromString(QStringLiteral("1")) << false;
        QTest::newRow("two nulls") << JSONValue::null() << JSONValue() << true;
        QTest::newRow("null and empty text") << JSONValue::null() << JSONValue::fromString(QString()) << false;
        QTest::newRow("false and 0") << JSONValue::fromBool(false) << JSONValue::fromNumber(0) << false;
        QTest::newRow("same text") << JSONValue::fromString(QStringLiteral("a"))
                                   << JSONValue::fromString(QStringLiteral("a")) << true;
    }

    void jsonValueEquality()
    {
        QFETCH(JSONValue, a);
        QFETCH(JSONValue, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Equal values must share a hash. The other branch is stricter than hashing demands, so a
        // new row could collide by chance; the fixed seed at least keeps the result repeatable.
        if (equal)
            QCOMPARE(qHash(a, 42), qHash(b, 42));
        else
            QVERIFY(qHash(a, 42) != qHash(b, 42));
    }

    void presetValuesHashWhateverTheirOrder()
    {
        // The items get the same two keys in opposite order, and "b" is -0.0 in one and 0.0 in the
        // other, so both differences must vanish in comparison and hash.
        ToolPresets::Item first { .id = QStringLiteral("x") };
        first.values.insert(QStringLiteral("b"), JSONValue::fromNumber(-0.0));
        first.values.insert(QStringLiteral("a"), JSONValue::fromBool(true));
        ToolPresets::Item second { .id = QStringLiteral("x") };
        second.values.insert(QStringLiteral("a"), JSONValue::fromBool(true));
        second.values.insert(QStringLiteral("b"), JSONValue::fromNumber(0.0));
        QCOMPARE(first, second);
        QCOMPARE(qHash(first, 3), qHash(second, 3));
    }

    void readsJob_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("failsAt");
        // An empty path marks the row that reads kJob as it stands; readsJob then skips
        // withChange.
        QTest::newRow("as sent") << "" << QByteArray() << "(read)";
        // An empty list is fine, but the member itself is required, as the next row shows.
        QTest::newRow("no result files yet") << "files" << QByteArray("[]") << "(read)";
        QTest::newRow("files missing") << "files" << kMissing << "files";
        // "progress" may be null, yet a text in its place is an error: being optional excuses
        // absence and not a wrong type.
        QTest::newRow("progress null") << "progress" << QByteArray("null") << "(read)";
        QTest::newRow("progress as text") << "progress" << QByteArray("\"50\"") << "progress";
        QTest::newRow("file size fractional") << "files/0/size" << QByteArray("1.5") << "files[0].size";
    }

    void readsJob()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, raw);
        QFETCH(QString, failsAt);
        const QByteArray body = path.isEmpty() ? kJob : withChange(kJob, path, raw);
        QCOMPARE(failurePath<JobView>(body), failsAt);
    }

    void jobFields()
    {
        const JobView job = decodeJson<JobView>(withChange(kJob, QStringLiteral("progress"), "null"));
        QCOMPARE(job.status, QStringLiteral("done"));
        QVERIFY(!job.progress);
        QVERIFY(!job.error);
        QCOMPARE(job.files.at(0).size, 1200);
        QCOMPARE(job.files.at(0).path, QStringLiteral("/api/app/jobs/j1/files/0"));
    }

    void readsAccount_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("failsAt");
        // "device", "limits.batch" and the user's "email" may be absent. The later rows show the
        // other side: when "batch" or "device" is sent, a member missing inside it fails with the
        // full path.
        QTest::newRow("without device") << "device" << kMissing << "(read)";
        QTest::newRow("without batch limits") << "limits/batch" << kMissing << "(read)";
        QTest::newRow("without e-mail") << "user/email" << QByteArray("null") << "(read)";
        QTest::newRow("without links") << "links" << kMissing << "links";
        QTest::newRow("without plan") << "user/plan" << kMissing << "user.plan";
        QTest::newRow("batch without video") << "limits/batch/video" << kMissing << "limits.batch.video";
        QTest::newRow("device without id") << "device/id" << kMissing << "device.id";
    }

    void readsAccount()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, raw);
        QFETCH(QString, failsAt);
        QCOMPARE(failurePath<Me>(withChange(kMe, path, raw)), failsAt);
    }

    void accountFields()
    {
        const Me me = decodeJson<Me>(kMe);
        QCOMPARE(me.user.plan, QStringLiteral("pro"));
        QVERIFY(!me.user.role);
        QCOMPARE(me.limits.batch->video, 3);
        QCOMPARE(me.links.support, QStringLiteral("https://lumaro.example/support"));
        QCOMPARE(me.device->name, QStringLiteral("Ann's Mac"));

        // Clearing one optional part must make the records unequal, so an absent device is not
        // ignored in the comparison.
        Me other = me;
        other.device.reset();
        QVERIFY(me != other);
        QVERIFY(!decodeJson<Me>(withChange(kMe, QStringLiteral("device"), kMissing)).device);
    }

    void readsCloudPage()
    {
        const CloudPage page = decodeJson<CloudPage>(kCloudPage);
        QCOMPARE(page.files.size(), 2);
        // Dates stay text as sent, whatever they say.
        QCOMPARE(page.files.at(1).createdAt, QStringLiteral("last Tuesday"));
        QVERIFY(!page.files.at(1).starred);
        QCOMPARE(page.quota->limit, 1000);
        QCOMPARE(page.path->at(0).name, QStringLiteral("My files"));
        QCOMPARE(page.folders.at(0).id, QStringLiteral("f1"));

        // A bad entry in a list fails the page with its position, here 1 for the second file.
        // "quota" is an optional part, but its "used" is required once the part is there.
        QCOMPARE(failurePath<CloudPage>(withChange(kCloudPage, QStringLiteral("files/1/size"), "\"20\"")),
                 QStringLiteral("files[1].size"));
        QCOMPARE(failurePath<CloudPage>(withChange(kCloudPage, QStringLiteral("quota/used"), kMissing)),
                 QStringLiteral("quota.used"));
    }

    void readsListOfMacs()
    {
        // The root is a list, which withChange can't start from, so these bodies are written out
        // by hand. The second entry lacks "name" and "current" and still reads.
        const QByteArray macs = R"([
          {"id": "m1", "name": "Studio", "current": true, "lastSeenAt": "2024-05-01T12:00:00Z"},
          {"id": "m2", "os": "macOS 15.1"}
        ])";
        const QList<OtherMac> list = decodeJson<QList<OtherMac>>(macs);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).current, true);
        QVERIFY(!list.at(1).name);

        const QByteArray oneBad = R"([{"id": "m1"}, {"id": "m2", "current": "yes"}])";
        // With a list at the root the path starts at the index, with no name or dot before it.
        QCOMPARE(failurePath<QList<OtherMac>>(oneBad), QStringLiteral("[1].current"));
    }

    void readsErrorBody()
    {
        const APIErrorBody body = decodeJson<APIErrorBody>(R"({"error": "tooBig", "maxMb": 100, "limit": 3})");
        QCOMPARE(body.error, QStringLiteral("tooBig"));
        QCOMPARE(body.maxMb, 100);
        QVERIFY(!body.message);
        // "error" is the one member this body lacks, so a message alone is not enough. The line
        // after it shows that an optional number still fails when sent as text.
        QCOMPARE(failurePath<APIErrorBody>(R"({"message": "Oops"})"), QStringLiteral("error"));
        QCOMPARE(failurePath<APIErrorBody>(R"({"error": "tooBig", "maxMb": "100"})"), QStringLiteral("maxMb"));
    }

    void rejectsBodiesThatAreNoRecord_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("empty") << QByteArray();
        // The closing brace is missing, as when a transfer stops early; the member that did arrive
        // must not be returned.
        QTest::newRow("cut short") << QByteArray(R"({"error": "tooBig")");
        QTest::newRow("html") << QByteArray("<html>Bad gateway</html>");
        // This one is valid JSON, but its root is a list where a record is expected, so it is
        // reported like the unreadable bodies.
        QTest::newRow("a list for a record") << QByteArray(R"([{"error": "tooBig"}])");
    }

    void rejectsBodiesThatAreNoRecord()
    {
        QFETCH(QByteArray, body);
        // No member can be blamed when the body itself is wrong, so every row expects the same
        // path for the whole answer.
        QCOMPARE(failurePath<APIErrorBody>(body), QStringLiteral("(answer)"));
    }

    void errorNamesPathAndProblem()
    {
        try {
            decodeJson<ToolList>(withChange(kCatalogue, QStringLiteral("tools/1/minFiles"), "2.5"));
            QFAIL("the catalogue read");
        } catch (const DecodeError &error) {
            // The full text is fixed here: the path, a colon, what was expected and the number
            // found. Rewording the decoder's message means changing this line. what() has to carry
            // the same text as UTF-8.
            QCOMPARE(error.message(),
                     QStringLiteral("tools[1].minFiles: expected a whole number, found the number 2.5"));
            QCOMPARE(QString::fromUtf8(error.what()), error.message());
        }
    }
};

LUMARO_TEST_MAIN(RecordsTest)
#include "recordstest.moc"
