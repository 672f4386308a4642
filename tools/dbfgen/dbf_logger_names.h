// The set logger's name tables, generated from the definition source so that a
// name is written once: a C++ source defining loggerParamStrings and
// loggerEnumStrings, each sorted by the whole 32-bit identifier.
#pragma once

#include <string>

// Generates the C++ text of both tables from sourceText (named sourceName in
// messages). On failure returns false with error = "sourceName:line: message".
bool dbfLoggerNames(const std::string& sourceText, const std::string& sourceName,
                    std::string& cppOut, std::string& error);
