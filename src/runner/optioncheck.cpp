/*
 * Finds the first option value a tool does not allow, so that Runner::route() can refuse a local
 * run before it starts.
 */
#include "optioncheck.h"

#include <cmath>

namespace {

bool allowed(const ToolOption &option, const QString &value)
{
    // A select that lists no choices accepts whatever it is given.
    if (option.type == QLatin1String("select"))
        return !option.choices || option.choices->isEmpty() || option.choices->contains(value);
    if (option.type == QLatin1String("number") || option.type == QLatin1String("range")) {
        const std::optional<double> number = decimalNumberText(value);
        // Bounds are inclusive and each is optional: with 1 to 100, 100 passes and 100.5 does not.
        // Without bounds, only isfinite() stops an infinity or NaN.
        return number && std::isfinite(*number) && (!option.min || *number >= *option.min)
            && (!option.max || *number <= *option.max);
    }
    return true;
}

}

std::optional<QString> OptionCheck::firstInvalid(const Tool &tool, const OptionValues &values)
{
    for (const ToolOption &option : tool.options) {
        const auto it = values.constFind(option.key);
        if (it == values.cend() || it->isEmpty())
            continue;
        if (!allowed(option, *it))
            return option.key;
    }
    return std::nullopt;
}
