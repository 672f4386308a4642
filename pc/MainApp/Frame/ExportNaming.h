// The file name of a screen export the instrument asked for, and the check that a
// name given by a client of the instrument stays inside the program's data folders.
#pragma once

#include <ctime>
#include <functional>
#include <vector>

#include "mfc/string.h"

// given: the instrument's file name (may be empty). Empty: "yymmdd-hhmmss" of the
// local time now, a second later while that name exists. A name without '.' gets
// the extension. exists: whether a file of that name is there.
CString MakeExportFileName(const CString& given, const char* extension, std::time_t now,
                           const std::function<bool(const CString&)>& exists);

// Whether a name from the instrument may be written: no "..", and a name with a
// folder only inside one of the folders (compared without case, '\' or '/').
bool ExportNameAllowed(const CString& name, const std::vector<CString>& folders);
