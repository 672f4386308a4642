// The server's value texts: engineering notation with the units for numbers,
// bounded by a maximum length.
#pragma once

#include <cstdint>
#include <string>

#include "param_info_record.h"

namespace osv {

std::string FormatDouble(double value, const std::string& units, long maxLength);
// Decimal, unless the value has more digits than maxLength (then FormatDouble).
std::string FormatLong(int32_t value, const std::string& units, long maxLength);
std::string FormatLongLong(int64_t value, const std::string& units, long maxLength);

// The value text of a record by its kind; enumerations as their display text, or
// their short text when shortForm. "" for a kind without a value.
std::string ValueText(const ParamInfoRecord& record, long maxLength, bool shortForm);

}  // namespace osv
