/*
 * Checks the rules that turn a tool's options into texts, numbers, colours, row kinds and titles,
 * one call at a time. A slot ending in _data fills a table, and Qt Test then runs the slot of the
 * same name once per row, which fetches the cells by column name and compares the result. The
 * helpers in the unnamed namespace build small options and presets, so that a row shows just what
 * its rule reads. The slots share no members and can run in any order; the default locale, which
 * one of them changes, is put back within that slot.
 */
#include "optionrules.h"
#include "testenv.h"

#include <QColor>
#include <QRegularExpression>

#include <cmath>
#include <limits>

using namespace OptionRules;

// Qt Test stores table cells by meta type, and addColumn() rejects a type that Qt has not been
// told about, so the optionals used as columns are declared here.
Q_DECLARE_METATYPE(std::optional<JSONValue>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Sets the key and type and leaves the other fields at ToolOption's own defaults, so a test adds
// just the field its rule depends on.
ToolOption option(const QString &key, const QString &type = QStringLiteral("text"))
{
    ToolOption o;
    o.key = key;
    o.type = type;
    return o;
}

// The number of choices is what matters here, not their text: 3 gives c0, c1 and c2.
ToolOption selectOption(const QString &key, int choices)
{
    ToolOption o = option(key, QStringLiteral("select"));
    QStringList list;
    for (int i = 0; i < choices; ++i)
        list.append(QStringLiteral("c%1").arg(i));
    o.choices = list;
    return o;
}

// Builds the two ordinary presets and the custom one. The default id is taken as given and is not
// checked against the items.
ToolPresets presets(const QString &defaultId)
{
    ToolPresets p;
    p.key = QStringLiteral("preset");
    p.defaultValue = defaultId;
    ToolPresets::Item small;
    small.id = QStringLiteral("small");
    ToolPresets::Item tiny;
    tiny.id = QStringLiteral("tiny");
    p.items = { small, tiny };
    // The custom preset is held in its own member and is not part of items, so code that walks the
    // items alone doesn't meet it.
    ToolPresets::Item custom;
    custom.id = QStringLiteral("custom");
    p.custom = custom;
    return p;
}

}

// Several slots carry the name of the function they test and hide it inside the class, in spite of
// the using directive. Their calls therefore need the OptionRules:: prefix; without it
// defaultText(o) would look up the slot, which takes no argument. The colour functions have no
// slot of the same name and go without the prefix.
class OptionRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultText_data()
    {
        // Column names and types must agree exactly with the QFETCH lines of the test slot, since
        // Qt Test checks both while running, not while compiling.
        QTest::addColumn<std::optional<JSONValue>>("value");
        QTest::addColumn<bool>("choices");
        QTest::addColumn<QString>("text");
        QTest::newRow("80") << std::optional(JSONValue::fromNumber(80)) << false << "80";
        QTest::newRow("-3") << std::optional(JSONValue::fromNumber(-3)) << false << "-3";
        QTest::newRow("2.5") << std::optional(JSONValue::fromNumber(2.5)) << false << "2.5";
        QTest::newRow("0.5") << std::optional(JSONValue::fromNumber(0.5)) << false << "0.5";
        QTest::newRow("true") << std::optional(JSONValue::fromBool(true)) << false << "true";
        // A default that is present wins over the choices, even when it is false: the result is
        // "false", not the first choice "low".
        QTest::newRow("false") << std::optional(JSONValue::fromBool(false)) << true << "false";
        // A JSON null is a present default and gives empty text. Only a missing default, two rows
        // further down, falls back to the first choice.
        QTest::newRow("null with choices") << std::optional(JSONValue::null()) << true << "";
        QTest::newRow("string") << std::optional(JSONValue::fromString("high")) << true << "high";
        QTest::newRow("missing with choices") << std::optional<JSONValue>() << true << "low";
        QTest::newRow("missing without choices") << std::optional<JSONValue>() << false << "";
        // 2^63 is one more than the largest signed 64-bit integer, so this number has to be
        // written without a cast to that type, which would overflow.
        QTest::newRow("2^63") << std::optional(JSONValue::fromNumber(9223372036854775808.0)) << false
                              << "9223372036854775808";
        // -2^63 is exactly the lowest signed 64-bit integer: the range reaches one further below
        // zero than above it.
        QTest::newRow("-2^63") << std::optional(JSONValue::fromNumber(-9223372036854775808.0)) << false
                               << "-9223372036854775808";
        // Too large for 64 bits, and still expected as plain digits rather than in exponent form.
        QTest::newRow("1e20") << std::optional(JSONValue::fromNumber(1e20)) << false << "100000000000000000000";
    }

    void defaultText()
    {
        QFETCH(std::optional<JSONValue>, value);
        QFETCH(bool, choices);
        QFETCH(QString, text);
        ToolOption o = option(QStringLiteral("q"));
        // The optional is handed over as it is, which keeps "no default" apart from "a default
        // that is null".
        o.defaultValue = value;
        // "low" comes first, so it shows up when the fallback is used, while "high" in the table
        // shows that a given default is not replaced by the first choice.
        if (choices)
            o.choices = QStringList { QStringLiteral("low"), QStringLiteral("high") };
        QCOMPARE(OptionRules::defaultText(o), text);
    }

    void defaultTextEmptyChoices()
    {
        ToolOption o = option(QStringLiteral("q"));
        // A list without entries has no first choice to fall back to, so the rule must test for
        // emptiness before reading it. The expected result is empty text.
        o.choices = QStringList();
        QCOMPARE(OptionRules::defaultText(o), QString());
    }

    // The rows fix the order of precedence for each key: the value already present, then the
    // stored one, then the default. With 12 present, 55 stored and 80 as default, quality stays
    // 12.
    void startValues_data()
    {
        QTest::addColumn<OptionValues>("current");
        QTest::addColumn<OptionValues>("stored");
        QTest::addColumn<bool>("withPresets");
        QTest::addColumn<OptionValues>("expected");
        QTest::newRow("defaults") << OptionValues() << OptionValues() << false
                                  << OptionValues { { "quality", "80" }, { "format", "jpg" } };
        QTest::newRow("stored wins") << OptionValues() << OptionValues { { "quality", "55" } } << false
                                     << OptionValues { { "quality", "55" }, { "format", "jpg" } };
        QTest::newRow("present kept") << OptionValues { { "quality", "12" } } << OptionValues { { "quality", "55" } }
                                      << false << OptionValues { { "quality", "12" }, { "format", "jpg" } };
        // An empty stored text is still a stored value. The rule has to ask whether the key
        // exists, not whether its text is empty, or format would become "jpg" here.
        QTest::newRow("stored empty text wins") << OptionValues() << OptionValues { { "format", "" } } << false
                                                << OptionValues { { "quality", "80" }, { "format", "" } };
        // The chosen preset lives in the same map as the options, under the presets' key, and is
        // filled in only when the tool has presets.
        QTest::newRow("preset default") << OptionValues() << OptionValues() << true
                                        << OptionValues { { "quality", "80" },
                                                          { "format", "jpg" },
                                                          { "preset", "small" } };
        QTest::newRow("preset from stored")
            << OptionValues() << OptionValues { { "preset", "tiny" } } << true
            << OptionValues { { "quality", "80" }, { "format", "jpg" }, { "preset", "tiny" } };
        // The same precedence holds for the preset: "custom" is present, "tiny" is stored and
        // "small" is the default, so "custom" stays.
        QTest::newRow("preset present kept")
            << OptionValues { { "preset", "custom" } } << OptionValues { { "preset", "tiny" } } << true
            << OptionValues { { "quality", "80" }, { "format", "jpg" }, { "preset", "custom" } };
        // The result is built from the tool's own keys, so a value stored for an option that no
        // longer exists does not come back.
        QTest::newRow("stored keys of no option left out")
            << OptionValues() << OptionValues { { "gone", "x" } } << false
            << OptionValues { { "quality", "80" }, { "format", "jpg" } };
    }

    void startValues()
    {
        QFETCH(OptionValues, current);
        QFETCH(OptionValues, stored);
        QFETCH(bool, withPresets);
        QFETCH(OptionValues, expected);
        Tool tool;
        tool.slug = QStringLiteral("compress-image");
        ToolOption quality = option(QStringLiteral("quality"), QStringLiteral("range"));
        quality.defaultValue = JSONValue::fromNumber(80);
        // Format gets no default on purpose: its "jpg" in the expected maps comes from the first
        // choice, while quality's "80" comes from a default.
        ToolOption format = option(QStringLiteral("format"), QStringLiteral("select"));
        format.choices = QStringList { QStringLiteral("jpg"), QStringLiteral("png") };
        tool.options = { quality, format };
        if (withPresets)
            tool.presets = presets(QStringLiteral("small"));
        QCOMPARE(OptionRules::startValues(tool, current, stored), expected);
    }

    void stepText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<double>>("step");
        QTest::addColumn<QString>("text");
        // The value is rounded to a whole number of steps: 0.3512 / 0.05 is 7.024, which gives 7
        // steps, and 7 * 0.05 is written "0.35".
        QTest::newRow("0.3512 by 0.05") << 0.3512 << std::optional(0.05) << "0.35";
        // 19.8 steps round to 20, and 20 * 0.05 is written "1", with no trailing zeros.
        QTest::newRow("0.99 by 0.05") << 0.99 << std::optional(0.05) << "1";
        QTest::newRow("0.024 by 0.05") << 0.024 << std::optional(0.05) << "0";
        // Exactly half a step goes up to a full one, while 0.024 in the row above is 0.48 of a
        // step and goes down to 0.
        QTest::newRow("0.025 by 0.05") << 0.025 << std::optional(0.05) << "0.05";
        QTest::newRow("12.4 by 5") << 12.4 << std::optional(5.0) << "10";
        QTest::newRow("12.5 by 5") << 12.5 << std::optional(5.0) << "15";
        // Halves move away from zero on both sides: -2.5 steps become -3 and give -15, not -10.
        QTest::newRow("-12.5 by 5") << -12.5 << std::optional(5.0) << "-15";
        QTest::newRow("7.5 no step") << 7.5 << std::optional<double>() << "8";
        QTest::newRow("7.49 no step") << 7.49 << std::optional<double>() << "7";
        // The text carries at most two decimals, even for a finer step: 123 steps of 0.001 are
        // 0.123, written "0.12".
        QTest::newRow("0.1234 by 0.001") << 0.1234 << std::optional(0.001) << "0.12";
        // Rounding -0.3 yields a negative zero in floating point, which must not show up as "-0".
        QTest::newRow("-0.3 no step") << -0.3 << std::optional<double>() << "0";
        // A step of 0 cannot be divided by. It counts as 1, as do the negative, NaN and infinite
        // steps in the next rows, so 7.5 becomes "8".
        QTest::newRow("step 0 counts as 1") << 7.5 << std::optional(0.0) << "8";
        QTest::newRow("step -1 counts as 1") << 7.49 << std::optional(-1.0) << "7";
        QTest::newRow("step NaN counts as 1") << 2.6 << std::optional(std::nan("")) << "3";
        QTest::newRow("step infinite counts as 1")
            << 2.4 << std::optional(std::numeric_limits<double>::infinity()) << "2";
        // A huge but finite step is used as it stands: 5 / 1e300 rounds to 0 steps, and the result
        // is 0.
        QTest::newRow("step 1e300") << 5.0 << std::optional(1e300) << "0";
        QTest::newRow("value 2^63") << 9223372036854775808.0 << std::optional<double>() << "9223372036854775808";
        QTest::newRow("value -2^63") << -9223372036854775808.0 << std::optional<double>() << "-9223372036854775808";
        // Doubles of this size lie 1024 apart, so this is the last one below 2^63 and the largest
        // that still fits a signed 64-bit integer.
        QTest::newRow("value just below 2^63")
            << 9223372036854774784.0 << std::optional<double>() << "9223372036854774784";
        // NaN has no nearest step and is written as "0".
        QTest::newRow("value NaN") << std::nan("") << std::optional<double>() << "0";
    }

    void stepText()
    {
        QFETCH(double, value);
        QFETCH(std::optional<double>, step);
        QFETCH(QString, text);
        QCOMPARE(OptionRules::stepText(value, step), text);
    }

    // Beyond the 64-bit range a whole result is written digit for digit, never through
    // an integer cast, and reads back as the same number.
    void stepTextBeyondIntegers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<std::optional<double>>("step");
        QTest::newRow("1e300 by 1e300") << 1e300 << std::optional(1e300);
        QTest::newRow("-1e300 no step") << -1e300 << std::optional<double>();
        // Here the number of steps alone, 2^64 / 2 = 2^63, is already too large for a signed
        // 64-bit integer, not just the result.
        QTest::newRow("2^64 by 2") << 18446744073709551616.0 << std::optional(2.0);
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << std::optional<double>();
    }

    void stepTextBeyondIntegers()
    {
        QFETCH(double, value);
        QFETCH(std::optional<double>, step);
        const QString text = OptionRules::stepText(value, step);
        // Asks for at least 19 digits with no leading zero, decimal point or exponent, so a text
        // such as "1e+300" fails. The pattern stands in for expected texts that would run to
        // hundreds of digits.
        QVERIFY2(QRegularExpression(QStringLiteral("^-?[1-9][0-9]{18,}$")).match(text).hasMatch(), qPrintable(text));
        bool ok = false;
        QCOMPARE(QLocale::c().toDouble(text, &ok), value);
        QVERIFY(ok);
    }

    void stepTextIgnoresLocale()
    {
        const QLocale before;
        // French writes a decimal comma, so a conversion that followed the default locale would
        // give "0,35".
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QString text = OptionRules::stepText(0.3512, 0.05);
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would then run in French.
        QLocale::setDefault(before);
        QCOMPARE(text, QStringLiteral("0.35"));
    }

    void colorIn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("upper case") << "#1A5CFF" << QColor(0x1A, 0x5C, 0xFF);
        QTest::newRow("lower case") << "#0b7a43" << QColor(11, 122, 67);
        QTest::newRow("no sign") << "0b7a43" << QColor(11, 122, 67);
        // The sign is optional and is stripped from both ends, not just the front.
        QTest::newRow("signs at both ends") << "##0b7a43#" << QColor(11, 122, 67);
        // Three digits are read as one number, without the doubling known from CSS: 0xfff is
        // 0x000fff, which is red 0, green 15, blue 255.
        QTest::newRow("three digits") << "#fff" << QColor(0, 15, 255);
        QTest::newRow("three digits no sign") << "fff" << QColor(0, 15, 255);
        QTest::newRow("not hexadecimal") << "zz" << QColor(0, 0, 0);
        QTest::newRow("empty") << "" << QColor(0, 0, 0);
        QTest::newRow("only signs") << "###" << QColor(0, 0, 0);
        // Only the low 24 bits are used: of ff1a5cff the leading ff is dropped, and it is not
        // taken as alpha.
        QTest::newRow("eight digits keep the low six") << "#ff1a5cff" << QColor(0x1A, 0x5C, 0xFF);
        // More digits than 64 bits can hold make the reading fail, which gives black like other
        // unreadable text, not the low six digits.
        QTest::newRow("beyond 64 bits") << "#1ffffffffffffffffff" << QColor(0, 0, 0);
        // Number parsers often accept a minus, a 0x prefix or blanks. In this row and the next two
        // such text counts as unreadable and gives black.
        QTest::newRow("a sign inside") << "#-1" << QColor(0, 0, 0);
        QTest::newRow("0x prefix") << "0x10" << QColor(0, 0, 0);
        QTest::newRow("blank inside") << "#12 34" << QColor(0, 0, 0);
    }

    void colorIn()
    {
        QFETCH(QString, text);
        QFETCH(QColor, color);
        const QColor read = colorFromHexText(text);
        QCOMPARE(read.rgb(), color.rgb());
        // rgb() reports an opaque alpha whatever the colour holds, so the comparison above can't
        // notice a transparent result and alpha is checked by itself.
        QCOMPARE(read.alpha(), 255);
    }

    void colorOut_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("text");
        QTest::newRow("brand") << QColor(0x1A, 0x5C, 0xFF) << "#1a5cff";
        QTest::newRow("black") << QColor(0, 0, 0) << "#000000";
        QTest::newRow("white") << QColor(255, 255, 255) << "#ffffff";
        // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 7f and 0.999 * 255 = 254.7 gives
        // fe. Rounding would give 80 and ff.
        QTest::newRow("fraction cut toward zero") << QColor::fromRgbF(0.5f, 0.999f, 0.0f) << "#7ffe00";
        QTest::newRow("alpha ignored") << QColor(11, 122, 67, 10) << "#0b7a43";
        // A colour held as hue, saturation and value must be converted before its red, green and
        // blue are written.
        QTest::newRow("hsv converted") << QColor::fromHsv(0, 255, 255) << "#ff0000";
        QTest::newRow("invalid is black") << QColor() << "#000000";
    }

    void colorOut()
    {
        QFETCH(QColor, color);
        QFETCH(QString, text);
        QCOMPARE(hexTextOfColor(color), text);
    }

    void colorRoundTrip()
    {
        // Text survives the round trip only in the form the writer uses: a sign and six lower-case
        // digits. "#000001" also shows that leading zeros are kept.
        for (const QString &text : { QStringLiteral("#1a5cff"), QStringLiteral("#000001"), QStringLiteral("#fefefe") })
            QCOMPARE(hexTextOfColor(colorFromHexText(text)), text);
    }

    void numberFilter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letter dropped") << "12a"
                                        << "12";
        QTest::newRow("negative fraction") << "-3.5"
                                           << "-3.5";
        // A comma is dropped, not turned into a point, so "1,5" becomes 15.
        QTest::newRow("comma dropped") << "1,5"
                                       << "15";
        // The filter looks at single characters, not at the whole: digits, points and minus signs
        // stay wherever they are, so what it keeps need not be a valid number.
        QTest::newRow("dots anywhere") << "1.2.3"
                                       << "1.2.3";
        QTest::newRow("minus anywhere") << "5-"
                                        << "5-";
        QTest::newRow("nothing left") << "abc"
                                      << "";
        QTest::newRow("blanks dropped") << " 4 2 "
                                        << "42";
        // Only the digits 0 to 9 count. A test by Unicode digit class would also keep the
        // Arabic-Indic three in front of the 4.
        QTest::newRow("other digits dropped") << QString::fromUtf8("٣4") << "4";
        QTest::newRow("plus and exponent dropped") << "+1e5"
                                                   << "15";
    }

    void numberFilter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(OptionRules::numberFilter(typed), kept);
    }

    void rowKind_data()
    {
        QTest::addColumn<ToolOption>("option");
        QTest::addColumn<int>("optionCount");
        QTest::addColumn<QString>("kind");
        // Radio buttons need at most 4 choices and fewer than 4 options on the page. This row sits
        // on both limits, and the next two each step over one of them.
        QTest::newRow("4 choices, 3 options") << selectOption("s", 4) << 3 << "radios";
        QTest::newRow("5 choices, 3 options") << selectOption("s", 5) << 3 << "menu";
        QTest::newRow("4 choices, 4 options") << selectOption("s", 4) << 4 << "menu";
        QTest::newRow("1 choice, 1 option") << selectOption("s", 1) << 1 << "radios";
        // A select without choices counts as having none, so the number of options alone decides
        // between radios and menu.
        QTest::newRow("no choices") << option("s", "select") << 2 << "radios";
        QTest::newRow("no choices, 4 options") << option("s", "select") << 4 << "menu";
        // The number of options matters for selects; a checkbox stays a checkbox even among 9.
        QTest::newRow("checkbox") << option("c", "checkbox") << 9 << "checkbox";
        QTest::newRow("range") << option("r", "range") << 1 << "range";
        QTest::newRow("number") << option("n", "number") << 1 << "number";
        QTest::newRow("color") << option("c", "color") << 1 << "color";
        QTest::newRow("textarea") << option("t", "textarea") << 1 << "textarea";
        QTest::newRow("password") << option("p", "password") << 1 << "password";
        // A type the rules don't know falls back to a plain text row, and so does "Select" below,
        // because case counts.
        QTest::newRow("unknown type") << option("u", "dial") << 1 << "text";
        QTest::newRow("type compared exactly") << option("u", "Select") << 1 << "text";
    }

    void rowKind()
    {
        QFETCH(ToolOption, option);
        QFETCH(int, optionCount);
        QFETCH(QString, kind);
        // Kinds are compared by name, so a failure prints words such as "menu" rather than enum
        // numbers.
        QCOMPARE(rowKindName(OptionRules::rowKind(option, optionCount)), kind);
    }

    void rangeBounds_data()
    {
        QTest::addColumn<std::optional<double>>("min");
        QTest::addColumn<std::optional<double>>("max");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        // Without limits the range is 0 to 100.
        QTest::newRow("none") << std::optional<double>() << std::optional<double>() << 0.0 << 100.0;
        QTest::newRow("min 10 no max") << std::optional(10.0) << std::optional<double>() << 10.0 << 100.0;
        // The upper bound is always at least the lower plus 1, so the slider has a width: 5 to 5
        // becomes 5 to 6.
        QTest::newRow("min 5 max 5") << std::optional(5.0) << std::optional(5.0) << 5.0 << 6.0;
        QTest::newRow("min 0 max 0.5") << std::optional(0.0) << std::optional(0.5) << 0.0 << 1.0;
        QTest::newRow("max below min") << std::optional(50.0) << std::optional(10.0) << 50.0 << 51.0;
        QTest::newRow("min 0 max 1.5") << std::optional(0.0) << std::optional(1.5) << 0.0 << 1.5;
        // The default maximum of 100 lies below this minimum, so the same rule lifts it to 201.
        QTest::newRow("min 200 no max") << std::optional(200.0) << std::optional<double>() << 200.0 << 201.0;
    }

    void rangeBounds()
    {
        QFETCH(std::optional<double>, min);
        QFETCH(std::optional<double>, max);
        QFETCH(double, lower);
        QFETCH(double, upper);
        ToolOption o = option("r", "range");
        o.min = min;
        o.max = max;
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braces at their comma and see too many macro arguments.
        QCOMPARE(OptionRules::rangeBounds(o), (RangeBounds { lower, upper }));
    }

    void optionsTitle_data()
    {
        QTest::addColumn<bool>("withPresets");
        QTest::addColumn<QString>("presetsLabel");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("title");
        QTest::newRow("presets label") << true << "Quality" << QStringList { "a", "b" } << ""
                                       << "Quality";
        // Once a tool has presets, its single option's label is no longer used: without a presets
        // label the title is "Options", not "Level".
        QTest::newRow("presets without label") << true << "" << QStringList { "a" } << "Level"
                                               << "Options";
        QTest::newRow("one option's label") << false << "" << QStringList { "level" } << "How strong"
                                            << "How strong";
        // With no label the title is made from the key: underscores become blanks and the first
        // letter a capital. A format name such as "pdf" in the next row is put in capitals
        // throughout.
        QTest::newRow("one option without label") << false << "" << QStringList { "high_quality" } << ""
                                                  << "High quality";
        QTest::newRow("one option, a format") << false << "" << QStringList { "pdf" } << ""
                                              << "PDF";
        QTest::newRow("two options") << false << "" << QStringList { "a", "b" } << "First"
                                     << "Options";
    }

    void optionsTitle()
    {
        QFETCH(bool, withPresets);
        QFETCH(QString, presetsLabel);
        QFETCH(QStringList, keys);
        QFETCH(QString, firstLabel);
        QFETCH(QString, title);
        Tool tool;
        for (const QString &key : keys)
            tool.options.append(option(key));
        // An empty cell means "no label set", so the field is left untouched rather than filled
        // with empty text. The same goes for the presets' label below.
        if (!firstLabel.isEmpty())
            tool.options.first().label = firstLabel;
        if (withPresets) {
            tool.presets = presets(QStringLiteral("small"));
            if (!presetsLabel.isEmpty())
                tool.presets->label = presetsLabel;
        }
        QCOMPARE(OptionRules::optionsTitle(tool), title);
    }

    void sliderValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("number") << "42.5" << 42.5;
        QTest::newRow("not a number") << "abc" << 10.0;
        QTest::newRow("empty") << "" << 10.0;
        // Numbers are read with a decimal point whatever the locale. Text that can't be read gives
        // the lower bound, here 10.
        QTest::newRow("comma is not a decimal") << "4,5" << 10.0;
        // Qt reads "inf" as a valid number, so a successful conversion isn't enough; the value
        // must be finite too.
        QTest::newRow("infinite") << "inf" << 10.0;
    }

    void sliderValue()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(OptionRules::sliderValue(text, { 10, 100 }), value);
    }
};

// The class is declared in a source file, so its moc output has to be included after it, or the
// Q_OBJECT members would have no definition.
LUMARO_TEST_MAIN(OptionRulesTest)
#include "optionrulestest.moc"
