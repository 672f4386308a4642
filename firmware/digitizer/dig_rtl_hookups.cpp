#include "digitizer/dig_rtl_hookups.h"

void rtlAcquireHookup() {}
void rtlTrevanishHookup() {}
void rtlZvhHookup() {}
