// Heskavel: engineering-format numbers, parameter labels and enumerator labels
// and icons for the client library and the user-interface programs.
#pragma once

#include "com/oleauto.h"
#include "mfc/string.h"

// The value in engineering notation without units: "0.0", "2.5m", "1.234k".
CString EngFormat(double value);
// The value followed directly by the units; other variant types give "".
CString EngFormat(const VARIANT& value, const CString& units);
// The value as display text by its value type code; "Error" when formatting fails.
CString GetEngFormat(long& type, VARIANT& value, CString& units, long maxLength);
// Non-zero with the value stored when the text holds a number.
int ParseEngFormat(const CString& text, double& value);
// The string resource of that number (labels from 5001, short then long).
CString GetLabel(long number);
CString GetEnumLabel(long& enumId);
long GetIconId(long enumId);

namespace heskavel {
// Digits after the point of a value shown for editing: 11 for the delayed
// trigger position, 4 for every other parameter. (The client library has its
// own table under this name for the readouts.)
long GetParamDigitsRightOfRadix(long id);
}  // namespace heskavel
