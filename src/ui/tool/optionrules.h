#pragma once

#include "records.h"

#include <QColor>
#include <QString>

#include <optional>

// The rules of the options form: how each option's value is written as text, which
// control shows it, and what the page starts with. Pure functions, any thread.
namespace OptionRules {

// The text of an option's catalogue default: a string as it stands, a whole number in
// plain decimal (also beyond the 64-bit range), a fraction in its shortest form,
// "true"/"false", null as empty text; without a default the first choice, else empty.
QString defaultText(const ToolOption &option);

// What the page's values hold when it is shown: every option key gets the value the
// page already holds, else the stored one, else its default; the preset key gets the
// page's choice, else the preset the stored values select.
OptionValues startValues(const Tool &tool, OptionValues current, const OptionValues &stored);

// A slider's value rounded to a multiple of `step` (1 when absent; a step of 0,
// negative or not finite counts as 1), halves away from zero: whole results without
// decimals ("25", "-15", digit for digit beyond the 64-bit range), others with two
// ("0.35"). A value that is not finite is written as "0".
QString stepText(double value, std::optional<double> step);

// "#1A5CFF", "1a5cff", "#fff" (the number FFF): the sRGB colour of the hexadecimal
// number's low 24 bits; anything unreadable is black.
QColor colorFromHexText(const QString &text);
// "#" and six lower-case hexadecimal digits of the colour in sRGB; invalid is black.
QString hexTextOfColor(const QColor &color);

// The typed text of a "number" option reduced to the characters "0123456789.-".
QString numberFilter(const QString &text);

enum class RowKind { radios, menu, checkbox, range, number, color, textarea, password, text };
// The row of an option in a form of `optionCount` options: a "select" with at most 4
// choices in a form of at most 3 options shows radio cards, otherwise a menu.
RowKind rowKind(const ToolOption &option, qsizetype optionCount);
QString rowKindName(RowKind kind);

struct RangeBounds {
    double lower = 0;
    double upper = 100;
    bool operator==(const RangeBounds &) const = default;
};
// min (0) to max (100), the top raised to min + 1 when it is not above it.
RangeBounds rangeBounds(const ToolOption &option);
// The title of the options card of a tool with options: the presets' label ("Options"
// without one); a lone option's label (its key as a label without one); else "Options".
QString optionsTitle(const Tool &tool);

// Where the slider stands for a stored text: the number, or the lower bound.
double sliderValue(const QString &text, const RangeBounds &bounds);

}
