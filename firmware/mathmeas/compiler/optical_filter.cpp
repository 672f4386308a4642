#include "mathmeas/compiler/optical_filter.h"

namespace {

// No standard of this instrument allows optical filtering.
bool isFilterAllowedOnStd() { return false; }

}  // namespace

bool isORR_OKnow()
{
    // The loopback adaptor on channel 1 would be the second condition.
    return isFilterAllowedOnStd();
}
