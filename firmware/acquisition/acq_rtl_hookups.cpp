#include "acquisition/acq_rtl_hookups.h"

void rtlHorizHookup() {}
void rtlTimeSyncHookup() {}
