#pragma once

#include "presets.h"
#include "records.h"

#include <optional>

// Option values measured against what the tool's catalogue entry allows, before a run
// on this computer reads anything: the service checks its own runs, but the engine and
// the native code take a value as it comes, and a choice that is not one of a tool's
// would run as if it were.
namespace OptionCheck {

// The key of the first value in `values` that `tool`'s options do not allow: a choice
// outside a select's choices, or for a number or a range a text that is not a finite
// number or lies outside its minimum and maximum. Keys that name no option (a preset's
// key) and empty values (an option left unset) are not checked.
std::optional<QString> firstInvalid(const Tool &tool, const OptionValues &values);

}
