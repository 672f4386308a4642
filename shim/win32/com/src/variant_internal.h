// Helpers shared by the VARIANT calls.
#pragma once

#include "com/oleauto.h"

namespace win32::com {

// A VARIANT that is not BYREF as itself; a BYREF one as a shallow copy of what it
// points at (it owns nothing: never clear it). False for a null reference.
bool derefView(const VARIANT& src, VARIANT& view);

// The size of a value of a base type inside a VARIANT or an array, 0 if unknown.
size_t valueSize(VARTYPE base);

}  // namespace win32::com
