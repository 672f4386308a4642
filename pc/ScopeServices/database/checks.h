// The identifier check every parameter method makes first, and the texts of the
// failed checks.
#pragma once

#include <string>

#include "redirection.h"

namespace osv {

// Text 101 with the check number and the identifier (hexadecimal).
std::string IdErrorText(int check, int32_t id);
void SetLastErrorText(const std::string& text);
// Each resolved identifier whose row number is 1 ... 2047 must be that row's
// identifier; false (with the last-error text set) when one is not.
bool CheckPairs(const ResolvedPairs& pairs, int check);

}  // namespace osv
