/*
 * Converts between the text in which option values are kept and what the form's controls work
 * with. startValues fills a page's values from the stored ones and the defaults; stepText and
 * hexTextOfColor write a control's value as text, and sliderValue and colorFromHexText read it
 * back, falling back to a fixed result on unreadable text. rowKind and rangeBounds settle which
 * control an option gets and how far it reaches. No state is kept between calls.
 */
#include "optionrules.h"

#include "texts.h"
#include "valuetexts.h"

#include <QLocale>

#include <cmath>

namespace OptionRules {

QString defaultText(const ToolOption &option)
{
    if (option.defaultValue)
        return option.defaultValue->text();
    if (option.choices && !option.choices->isEmpty())
        return option.choices->constFirst();
    return QString();
}

OptionValues startValues(const Tool &tool, OptionValues current, const OptionValues &stored)
{
    for (const ToolOption &option : tool.options) {
        // Presence decides, not content: a text the user has emptied stays empty and is not
        // replaced by the stored value or the default.
        if (current.contains(option.key))
            continue;
        const auto storedValue = stored.constFind(option.key);
        current.insert(option.key, storedValue != stored.cend() ? *storedValue : defaultText(option));
    }
    if (tool.presets && !current.contains(tool.presets->key))
        current.insert(tool.presets->key, tool.presets->selectedId(stored));
    return current;
}

QString stepText(double value, std::optional<double> step)
{
    double size = step.value_or(1);
    if (!std::isfinite(size) || size <= 0)
        size = 1;
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // 0.349 with a step of 0.05 is 6.98 steps, rounded to 7, which gives 0.35.
    double rounded = std::round(value / size) * size;
    // A huge step over a small value can still overflow to infinity.
    if (!std::isfinite(rounded))
        rounded = value;
    // This also catches negative zero: -0.3 with a step of 1 rounds to -0, which is written as
    // "0".
    if (rounded == 0)
        return QStringLiteral("0");
    if (std::round(rounded) == rounded) {
        // The limit is 2 to the power 63. Casting a double at or above it to qint64 is undefined,
        // so larger numbers are formatted as doubles without decimals.
        if (std::abs(rounded) < 9223372036854775808.0)
            return QString::number(static_cast<qint64>(rounded));
        return QString::number(rounded, 'f', 0);
    }
    // "%.2f" in the C locale: a dot whatever the user's language.
    const QString text = QString::asprintf("%.2f", rounded);
    // A step finer than two decimals can leave a small negative number: -0.004 with a step of
    // 0.001 prints as "-0.00".
    return text == QLatin1String("-0.00") ? QStringLiteral("0.00") : text;
}

QColor colorFromHexText(const QString &text)
{
    QString digits = text;
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#')))
        digits.chop(1);
    bool ok = false;
    // Empty text leaves ok false, as does a number too long for 64 bits; both end as black.
    const qulonglong number = digits.isEmpty() ? 0 : digits.toULongLong(&ok, 16);
    // toULongLong takes a sign or a "0x"; the stored text is hexadecimal digits only.
    bool plain = ok;
    for (const QChar c : digits)
        plain = plain && std::isxdigit(static_cast<unsigned char>(c.toLatin1())) && c.unicode() < 128;
    const qulonglong value = plain ? number : 0;
    // "#1A5CFF" splits into 26, 92 and 255. The short "#fff" is not doubled: it is 0x000FFF, so
    // red 0, green 15 and blue 255.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QString hexTextOfColor(const QColor &color)
{
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    const auto part = [](double component) {
        // Truncated, not rounded: 0.5 gives 127.5, then 127, written "7f".
        return int(std::trunc(component * 255));
    };
    return QString::asprintf("#%02x%02x%02x", part(rgb.redF()), part(rgb.greenF()), part(rgb.blueF()));
}

QString numberFilter(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        // Characters are dropped one by one with no check of the whole: "-3px" becomes "-3", but
        // "1-2" passes although it is no number.
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-'))
            kept.append(c);
    }
    return kept;
}

RowKind rowKind(const ToolOption &option, qsizetype optionCount)
{
    const QString &type = option.type;
    if (type == QLatin1String("select")) {
        // A select without a choice list counts as having none, so it shows radio cards in a form
        // of up to three options.
        const qsizetype choices = option.choices ? option.choices->size() : 0;
        return choices <= 4 && optionCount <= 3 ? RowKind::radios : RowKind::menu;
    }
    if (type == QLatin1String("checkbox"))
        return RowKind::checkbox;
    if (type == QLatin1String("range"))
        return RowKind::range;
    if (type == QLatin1String("number"))
        return RowKind::number;
    if (type == QLatin1String("color"))
        return RowKind::color;
    if (type == QLatin1String("textarea"))
        return RowKind::textarea;
    if (type == QLatin1String("password"))
        return RowKind::password;
    // A type not named above becomes a plain text row.
    return RowKind::text;
}

QString rowKindName(RowKind kind)
{
    switch (kind) {
    case RowKind::radios:
        return QStringLiteral("radios");
    case RowKind::menu:
        return QStringLiteral("menu");
    case RowKind::checkbox:
        return QStringLiteral("checkbox");
    case RowKind::range:
        return QStringLiteral("range");
    case RowKind::number:
        return QStringLiteral("number");
    case RowKind::color:
        return QStringLiteral("color");
    case RowKind::textarea:
        return QStringLiteral("textarea");
    case RowKind::password:
        return QStringLiteral("password");
    case RowKind::text:
        break;
    }
    return QStringLiteral("text");
}

RangeBounds rangeBounds(const ToolOption &option)
{
    const double lower = option.min.value_or(0);
    const double top = option.max.value_or(100);
    // A min of 10 with a max of 5 gives 10 to 11, and a max of 0.5 over a min of 0 is raised to 1.
    return { lower, top > lower + 1 ? top : lower + 1 };
}

QString optionsTitle(const Tool &tool)
{
    if (tool.presets)
        return tool.presets->label.value_or(Texts::tr("Options"));
    if (tool.options.size() == 1) {
        const ToolOption &option = tool.options.constFirst();
        return option.label.value_or(choiceLabel(option.key));
    }
    return Texts::tr("Options");
}

double sliderValue(const QString &text, const RangeBounds &bounds)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : bounds.lower;
}

}
