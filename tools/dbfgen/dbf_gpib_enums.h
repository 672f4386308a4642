// The remote commands' enumeration keyword table, generated from a rows file and
// the definition source so that an enumerator's value is written once: each row
// names its enumerator, whose value the definition gives.
#pragma once

#include <string>

// Generates the C++ text that defines gpibEnums from rowsText (lines
// "PARAMETER IDENTIFIER KEYWORD=ENUMERATOR ...", '#' starts a comment) and the
// definition sourceText. Refuses (false, error = "name:line: message") a parameter
// the definition lacks or whose identifier differs, an unknown enumerator, an
// enumerator outside the parameter's list, a keyword of 64 characters or more, a
// (parameter, keyword) pair given twice with different enumerators, and a row
// count other than expectedRows.
bool dbfGpibEnums(const std::string& sourceText, const std::string& sourceName,
                  const std::string& rowsText, const std::string& rowsName, int expectedRows,
                  std::string& cppOut, std::string& error);
