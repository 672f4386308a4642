#include "vertical/vert_rtl_hookups.h"

void rtlVertHookup() {}
void rtlSpcHookup() {}
void calStatusMonitorHookup() {}
void probeMonitorHookup() {}
void calStatusMonitorStartup() {}
void rtlVertOverdriveStartup() {}
