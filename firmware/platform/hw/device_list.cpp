// The register layer's device lists. Devices are added here as their tables are
// built; the name search and the register diagnostics depend on these orders.
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_init.h"

const RaxDevice* const raxDeviceList[] = {&GTL, nullptr};

const RaxDevice* const AllTestedDevices[] = {&GTL, nullptr};
