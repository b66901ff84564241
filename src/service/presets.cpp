/*
 * Turns one JSON scalar into option-value text and back into typed reads, finds and applies the
 * preset item that a set of option values chooses, and parses option text as numbers. Choosing and
 * applying meet in `text()`: `apply` writes an item's values in that form and `selectedId`
 * compares in the same form, so values just written count as agreeing. Both look items up through
 * `item`, and work on the caller's option map without keeping anything between calls.
 */
#include "presets.h"

#include "texts.h"

#include <QLocale>

#include <cmath>

namespace {
// A reserved choice: `apply` returns on it before any lookup, so an item with this id would not be
// written.
const QString kCustom = QStringLiteral("custom");

std::optional<QString> valueText(const ToolPresets::Item &item, const QString &key)
{
    // A key holding null still gives a value, the empty text; only a missing key gives none.
    const auto it = item.values.constFind(key);
    if (it == item.values.cend())
        return std::nullopt;
    return it->text();
}
}

JSONValue JSONValue::fromString(QString text)
{
    JSONValue value;
    // Emplacing by index fixes the case, which `kind()` later reads straight from that index;
    // `Case` and the variant's alternatives must therefore stay in the same order.
    value.m_value.emplace<0>(std::move(text));
    return value;
}

JSONValue JSONValue::fromNumber(double number)
{
    JSONValue value;
    value.m_value.emplace<1>(number);
    return value;
}

JSONValue JSONValue::fromBool(bool flag)
{
    JSONValue value;
    value.m_value.emplace<2>(flag);
    return value;
}

std::optional<QString> JSONValue::stringValue() const
{
    if (const auto *text = std::get_if<0>(&m_value))
        return *text;
    return std::nullopt;
}

std::optional<double> JSONValue::numberValue() const
{
    if (const auto *number = std::get_if<1>(&m_value))
        return *number;
    return std::nullopt;
}

std::optional<bool> JSONValue::boolValue() const
{
    if (const auto *flag = std::get_if<2>(&m_value))
        return *flag;
    return std::nullopt;
}

QString JSONValue::text() const
{
    switch (kind()) {
    case Case::String:
        return std::get<0>(m_value);
    case Case::Number: {
        const double number = std::get<1>(m_value);
        // 80.0 becomes "80", while 1e20 skips the cast, which would be undefined for it, and
        // prints all 21 digits.
        if (std::round(number) == number) {
            // 2^63 and beyond have no 64-bit form; they are written out digit for digit.
            if (std::abs(number) < 9223372036854775808.0)
                return QString::number(static_cast<qint64>(number));
            return QString::number(number, 'f', 0);
        }
        // Zero has already left as a whole number. 0.0001 itself is not below the bound and stays
        // "0.0001".
        if (std::abs(number) < 1e-4)
            return QString::number(number, 'e', QLocale::FloatingPointShortest);
        return QString::number(number, 'f', QLocale::FloatingPointShortest);
    }
    case Case::Bool:
        return std::get<2>(m_value) ? QStringLiteral("true") : QStringLiteral("false");
    case Case::Null:
        break;
    }
    return QString();
}

// ---- Presets

std::optional<ToolPresets::Item> ToolPresets::item(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    // The first match wins when ids repeat, and the caller gets a copy.
    for (const Item &candidate : items) {
        if (candidate.id == *id)
            return candidate;
    }
    return std::nullopt;
}

QString ToolPresets::selectedId(const OptionValues &values) const
{
    const auto chosen = values.constFind(key);
    if (chosen != values.cend()) {
        // An id that names no item is not returned; it falls through to the comparison with the
        // default item.
        if (*chosen == kCustom || item(*chosen))
            return *chosen;
    }

    const std::optional<Item> fallback = item(defaultValue);
    if (!fallback)
        return defaultValue;

    // Values that stray from the default item mean the user set options by hand; an
    // option the values leave unset still counts as agreeing.
    for (auto it = fallback->values.cbegin(), end = fallback->values.cend(); it != end; ++it) {
        const auto set = values.constFind(it.key());
        // The comparison is by text: against an item value of 0.5, "0.5" agrees but "0.50" strays.
        if (set != values.cend() && *set != it->text())
            return custom ? kCustom : defaultValue;
    }
    return defaultValue;
}

std::optional<QString> ToolPresets::Item::summary() const
{
    // The first key that yields a size wins: a height of 720 gives "720p" and 0 gives "original
    // size", while "auto" falls through to the next key.
    if (const auto maxHeight = valueText(*this, QStringLiteral("maxHeight"))) {
        if (const auto height = wholeNumberText(*maxHeight)) {
            if (*height <= 0)
                return Texts::tr("original size");
            return QString::number(*height) + QLatin1Char('p');
        }
    }
    if (const auto maxSide = valueText(*this, QStringLiteral("maxSide"))) {
        if (const auto side = wholeNumberText(*maxSide); side && *side > 0)
            return QString::number(*side) + QStringLiteral(" px");
    }
    if (const auto bitrate = valueText(*this, QStringLiteral("bitrate"))) {
        // An absent "mono" compares unequal, and a JSON flag true and the string "true" both
        // match.
        if (valueText(*this, QStringLiteral("mono")) == QStringLiteral("true"))
            return *bitrate + QStringLiteral(" kbps mono");
        return *bitrate + QStringLiteral(" kbps");
    }
    return std::nullopt;
}

OptionValues ToolPresets::apply(OptionValues values) const
{
    const auto chosen = values.constFind(key);
    // The custom item stands for hand-set values, so it has nothing to write.
    if (chosen == values.cend() || *chosen == kCustom)
        return values;
    const std::optional<Item> found = item(*chosen);
    if (!found)
        return values;
    // Overwrites the item's own keys; other options, and the choice itself, stay.
    for (auto it = found->values.cbegin(), end = found->values.cend(); it != end; ++it)
        values.insert(it.key(), it->text());
    return values;
}

std::optional<double> decimalNumberText(const QString &text)
{
    // Checked by hand because QLocale ignores blanks around a number.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    QLocale c = QLocale::c();
    // Without this option the C locale would accept "1,000" as 1000.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double number = c.toDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return number;
}

std::optional<qint64> wholeNumberText(const QString &text)
{
    qsizetype start = 0;
    if (!text.isEmpty() && (text.front() == QLatin1Char('+') || text.front() == QLatin1Char('-')))
        start = 1;
    // Catches both empty text and a lone sign.
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    // Only digits after an optional sign get here, so a failure means overflow, as with
    // "9223372036854775808".
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}
