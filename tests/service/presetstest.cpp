/*
 * Checks how presets turn into tool options: the text form of a JSON value, the choice of a preset
 * from the current options, the merge of its values into them, and the short summary of an item.
 * Most tests are tables, where the function ending in _data supplies the rows and its namesake
 * runs one of them. The sample presets and tool are built afresh by the helpers for each use, so
 * no test depends on another or on their order.
 */
#include "presets.h"
#include "records.h"
#include "testenv.h"

#include <QTest>

#include <cmath>

// These three declarations let the types be used as columns with addColumn and QFETCH.
Q_DECLARE_METATYPE(JSONValue)
Q_DECLARE_METATYPE(OptionValues)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using PresetValues = QMap<QString, JSONValue>;

JSONValue number(double value)
{
    return JSONValue::fromNumber(value);
}

JSONValue text(const char *value)
{
    return JSONValue::fromString(QString::fromUtf8(value));
}

// Members of the item that are not named here keep their defaults.
ToolPresets::Item item(const char *id, QMap<QString, JSONValue> values)
{
    return ToolPresets::Item { .id = QString::fromUtf8(id), .values = std::move(values) };
}

// An image tool's presets: "small" and "balanced" (the default), and a custom item
// whose values must never be applied.
ToolPresets imagePresets(bool withCustom, const QString &defaultId = QStringLiteral("balanced"))
{
    ToolPresets presets {
        .key = QStringLiteral("preset"),
        .defaultValue = defaultId,
        .items
        = { item("small", { { QStringLiteral("quality"), number(60) }, { QStringLiteral("maxSide"), number(1280) } }),
            item("balanced",
                 { { QStringLiteral("quality"), number(80) },
                   { QStringLiteral("strip"), JSONValue::fromBool(true) } }) },
    };
    // Quality 1 appears in no expected result, so applying the custom item by mistake would show
    // at once. Without this line the presets have no custom item, which selectedId treats
    // differently.
    if (withCustom)
        presets.custom = item("custom", { { QStringLiteral("quality"), number(1) } });
    return presets;
}

// Passing no presets gives a tool for which applyPreset has nothing to do.
Tool imageTool(std::optional<ToolPresets> presets)
{
    return Tool { .slug = QStringLiteral("compress-image"),
                  .family = QStringLiteral("image"),
                  .presets = std::move(presets) };
}

}

class PresetsTest : public QObject {
    Q_OBJECT

private slots:
    // The text form is what ends up in the options, so it is pinned exactly. Whole numbers have no
    // decimal point, fractions use the shortest digits that read back as the same double, and null
    // is empty.
    void valueText_data()
    {
        QTest::addColumn<JSONValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << text("high") << "high";
        QTest::newRow("empty text") << text("") << "";
        QTest::newRow("whole number") << number(80) << "80";
        QTest::newRow("negative whole") << number(-3) << "-3";
        // The sign of a negative zero must not reach the text.
        QTest::newRow("minus zero") << number(-0.0) << "0";
        QTest::newRow("big whole") << number(1e15) << "1000000000000000";
        QTest::newRow("fraction") << number(0.75) << "0.75";
        QTest::newRow("half") << number(0.5) << "0.5";
        QTest::newRow("negative fraction") << number(-2.5) << "-2.5";
        // In doubles 0.1 + 0.2 is not 0.3 but slightly more, and it takes all 17 digits to read
        // back as the same value.
        QTest::newRow("shortest round trip") << number(0.1 + 0.2) << "0.30000000000000004";
        // The border itself stays in plain notation; only values closer to zero switch to an
        // exponent, which has at least two digits, as in 1e-05.
        QTest::newRow("one ten-thousandth") << number(0.0001) << "0.0001";
        QTest::newRow("just above the limit") << number(0.00012) << "0.00012";
        QTest::newRow("below 0.0001") << number(0.00001) << "1e-05";
        QTest::newRow("below 0.0001 with digits") << number(0.0000125) << "1.25e-05";
        QTest::newRow("negative below 0.0001") << number(-0.00001) << "-1e-05";
        QTest::newRow("three exponent digits") << number(1e-300) << "1e-300";
        // 2^63 is one more than the largest signed 64-bit integer, so this value cannot take the
        // way through such an integer.
        QTest::newRow("2^63 and beyond") << number(std::ldexp(1.0, 63)) << "9223372036854775808";
        QTest::newRow("true") << JSONValue::fromBool(true) << "true";
        QTest::newRow("false") << JSONValue::fromBool(false) << "false";
        QTest::newRow("null") << JSONValue::null() << "";
    }

    void valueText()
    {
        QFETCH(JSONValue, value);
        QFETCH(QString, expected);
        QCOMPARE(value.text(), expected);
    }

    // The lookup goes through the list of items only. No id, an unknown id and the id of the
    // custom item all find nothing.
    void itemById()
    {
        const ToolPresets presets = imagePresets(true);
        QCOMPARE(presets.item(QStringLiteral("small"))->id, QStringLiteral("small"));
        QVERIFY(!presets.item(std::nullopt));
        QVERIFY(!presets.item(QStringLiteral("gone")));
        // The custom item stands for hand-set values; it is not one of the presets.
        QVERIFY(!presets.item(QStringLiteral("custom")));

        // With two items of the same id the first one wins: it has two values, quality and
        // maxSide, while the appended one has none.
        ToolPresets twice = presets;
        twice.items.append(item("small", {}));
        QCOMPARE(twice.item(QStringLiteral("small"))->values.size(), 2);
    }

    // A choice that names an item stands, and so does custom. Otherwise the options are compared
    // with the default item: if they agree the default is selected, if not the custom item, or the
    // default again when there is no custom one.
    void selectedId_data()
    {
        QTest::addColumn<OptionValues>("values");
        QTest::addColumn<bool>("withCustom");
        QTest::addColumn<QString>("defaultId");
        QTest::addColumn<QString>("expected");

        const QString balanced = QStringLiteral("balanced");
        QTest::newRow("nothing set") << OptionValues {} << true << balanced << "balanced";
        // Quality 80 equals the default's 80, strip is not set, and format is not part of the
        // preset, so nothing disagrees.
        QTest::newRow("no choice, values agree with the default")
            << OptionValues { { "quality", "80" }, { "format", "png" } } << true << balanced << "balanced";
        QTest::newRow("no choice, a default value unset counts as agreeing")
            << OptionValues { { "strip", "true" } } << true << balanced << "balanced";
        // 81 against the default's 80 is a difference, so the options count as set by hand.
        QTest::newRow("no choice, values differ, custom item")
            << OptionValues { { "quality", "81" } } << true << balanced << "custom";
        QTest::newRow("no choice, values differ, no custom item")
            << OptionValues { { "quality", "81" } } << false << balanced << "balanced";
        QTest::newRow("custom chosen without a custom item")
            << OptionValues { { "preset", "custom" } } << false << balanced << "custom";
        // Small has quality 60, yet the explicit choice is not checked against the 99.
        QTest::newRow("item chosen though values differ")
            << OptionValues { { "preset", "small" }, { "quality", "99" } } << true << balanced << "small";
        // An id that no longer exists is treated as no choice, so the comparison with the default
        // decides.
        QTest::newRow("chosen id gone, values agree")
            << OptionValues { { "preset", "huge" }, { "quality", "80" } } << true << balanced << "balanced";
        QTest::newRow("chosen id gone, values differ")
            << OptionValues { { "preset", "huge" }, { "strip", "false" } } << true << balanced << "custom";
        // There is no item to compare with, so the default id is returned as it is, even though a
        // custom item exists.
        QTest::newRow("default names no item") << OptionValues { { "quality", "5" } } << true << "legacy"
                                               << "legacy";
    }

    void selectedId()
    {
        QFETCH(OptionValues, values);
        QFETCH(bool, withCustom);
        QFETCH(QString, defaultId);
        QFETCH(QString, expected);
        QCOMPARE(imagePresets(withCustom, defaultId).selectedId(values), expected);
    }

    // Values are written only when the options name an existing item. In the other rows the
    // options must come back unchanged, including the unknown preset id itself.
    void applyPreset_data()
    {
        QTest::addColumn<bool>("withPresets");
        QTest::addColumn<OptionValues>("values");
        QTest::addColumn<OptionValues>("expected");

        const OptionValues userSet { { "quality", "95" }, { "format", "png" } };
        QTest::newRow("tool without presets") << false << OptionValues { { "preset", "small" }, { "quality", "95" } }
                                              << OptionValues { { "preset", "small" }, { "quality", "95" } };
        // Differs from selectedId on purpose of the rule: for these options that would report
        // custom, but a selection worked out from the values does not write anything.
        QTest::newRow("no choice: the default is not applied") << true << userSet << userSet;
        QTest::newRow("custom: its values are not applied")
            << true << OptionValues { { "preset", "custom" }, { "quality", "95" } }
            << OptionValues { { "preset", "custom" }, { "quality", "95" } };
        QTest::newRow("unknown id") << true << OptionValues { { "preset", "huge" }, { "quality", "95" } }
                                    << OptionValues { { "preset", "huge" }, { "quality", "95" } };
        // Quality goes from 95 to 60, maxSide is added as 1280, and format stays png because the
        // preset does not mention it.
        QTest::newRow("chosen item wins over the user's values")
            << true << OptionValues { { "preset", "small" }, { "quality", "95" }, { "format", "png" } }
            << OptionValues { { "preset", "small" }, { "quality", "60" }, { "maxSide", "1280" }, { "format", "png" } };
        QTest::newRow("values written as text")
            << true << OptionValues { { "preset", "balanced" } }
            << OptionValues { { "preset", "balanced" }, { "quality", "80" }, { "strip", "true" } };
    }

    void applyPreset()
    {
        QFETCH(bool, withPresets);
        QFETCH(OptionValues, values);
        QFETCH(OptionValues, expected);
        const Tool tool = imageTool(withPresets ? std::optional(imagePresets(true)) : std::nullopt);
        QCOMPARE(tool.applyPreset(values), expected);
    }

    // Options hold text, so each JSON kind goes through the same conversion as in valueText: 0.5,
    // true, an empty text for null, and 1e-05.
    void applyPresetWritesEachKindOfValue()
    {
        ToolPresets presets = imagePresets(false);
        presets.items.append(item("mixed",
                                  { { QStringLiteral("ratio"), number(0.5) },
                                    { QStringLiteral("mono"), JSONValue::fromBool(true) },
                                    { QStringLiteral("title"), JSONValue::null() },
                                    { QStringLiteral("threshold"), number(0.00001) } }));
        const OptionValues applied
            = imageTool(presets).applyPreset({ { QStringLiteral("preset"), QStringLiteral("mixed") },
                                               { QStringLiteral("title"), QStringLiteral("Holidays") } });
        QCOMPARE(applied.value(QStringLiteral("ratio")), QStringLiteral("0.5"));
        QCOMPARE(applied.value(QStringLiteral("mono")), QStringLiteral("true"));
        // Reading a missing key would also give an empty text, so presence is checked first. A
        // null in the preset clears the user's Holidays but keeps the key.
        QVERIFY(applied.contains(QStringLiteral("title")));
        QCOMPARE(applied.value(QStringLiteral("title")), QString());
        QCOMPARE(applied.value(QStringLiteral("threshold")), QStringLiteral("1e-05"));
    }

    // The first value that says something wins, in the order maxHeight, maxSide, bitrate. A whole
    // height of zero or less means the original size; one that is not a whole 64-bit number is
    // passed over in favour of the next value.
    void summary_data()
    {
        QTest::addColumn<PresetValues>("values");
        QTest::addColumn<std::optional<QString>>("expected");

        using Values = PresetValues;
        // The wrapping is needed: a bare literal would be streamed as a QString and not match the
        // optional column.
        const auto summary = [](const char *text) {
            return std::optional<QString>(QString::fromUtf8(text));
        };
        QTest::newRow("height 0") << Values { { "maxHeight", number(0) } } << summary("original size");
        QTest::newRow("negative height") << Values { { "maxHeight", text("-1") } } << summary("original size");
        QTest::newRow("height 1080") << Values { { "maxHeight", number(1080) } } << summary("1080p");
        // The text is read as a number and written anew, so the plus sign here and the leading
        // zero in the next row are gone from 720p.
        QTest::newRow("height +720") << Values { { "maxHeight", text("+720") } } << summary("720p");
        QTest::newRow("height 0720") << Values { { "maxHeight", text("0720") } } << summary("720p");
        QTest::newRow("height wins over side and bit rate")
            << Values { { "maxHeight", number(480) }, { "maxSide", number(2048) }, { "bitrate", number(96) } }
            << summary("480p");
        QTest::newRow("height auto, side 2048")
            << Values { { "maxHeight", text("auto") }, { "maxSide", number(2048) } } << summary("2048 px");
        // 720.5 is not a whole number, so the side decides; its +640 is read like a height and
        // gives 640 px.
        QTest::newRow("fractional height passes on")
            << Values { { "maxHeight", number(720.5) }, { "maxSide", text("+640") } } << summary("640 px");
        // Twenty digits do not fit a signed 64-bit integer, whose maximum has nineteen. With no
        // side or bit rate to fall back on, there is no summary.
        QTest::newRow("height beyond 64 bits passes on")
            << Values { { "maxHeight", text("99999999999999999999") } } << std::optional<QString>();
        QTest::newRow("height with a space passes on")
            << Values { { "maxHeight", text(" 720") } } << std::optional<QString>();
        // Unlike a height of 0, a side of 0 does not mean the original size; it is skipped and the
        // bit rate gets its turn.
        QTest::newRow("side 0 without bit rate") << Values { { "maxSide", number(0) } } << std::optional<QString>();
        QTest::newRow("side 0 with bit rate")
            << Values { { "maxSide", number(0) }, { "bitrate", number(128) } } << summary("128 kbps");
        QTest::newRow("bit rate mono") << Values { { "bitrate", number(96) }, { "mono", JSONValue::fromBool(true) } }
                                       << summary("96 kbps mono");
        QTest::newRow("bit rate, mono as text true")
            << Values { { "bitrate", text("96") }, { "mono", text("true") } } << summary("96 kbps mono");
        QTest::newRow("bit rate, mono false")
            << Values { { "bitrate", number(96) }, { "mono", JSONValue::fromBool(false) } } << summary("96 kbps");
        // Mono counts when its text is true, whether it came as a boolean or as text. The number 1
        // has the text 1 and does not.
        QTest::newRow("bit rate, mono 1")
            << Values { { "bitrate", number(96) }, { "mono", number(1) } } << summary("96 kbps");
        // The bit rate is not parsed as a number, unlike height and side, so any text goes in
        // front of kbps unchanged.
        QTest::newRow("bit rate text kept as is") << Values { { "bitrate", text("vbr") } } << summary("vbr kbps");
        QTest::newRow("nothing to say") << Values { { "quality", number(80) } } << std::optional<QString>();
    }

    // The id is arbitrary, since the summary is expected to follow from the values alone.
    void summary()
    {
        QFETCH(PresetValues, values);
        QFETCH(std::optional<QString>, expected);
        const ToolPresets::Item preset { .id = QStringLiteral("x"), .values = values };
        QCOMPARE(preset.summary(), expected);
    }
};

LUMARO_TEST_MAIN(PresetsTest)
#include "presetstest.moc"
