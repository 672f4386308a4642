// The register layer's device lists; the name search and the register diagnostics
// depend on these orders (the first by name, the second by test order).
#include "platform/hw/device_table_atod.h"
#include "platform/hw/device_table_attenuator.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_demux.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_extl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_iic.h"
#include "platform/hw/device_table_pai.h"
#include "platform/hw/device_table_pll.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/device_table_softswitches.h"
#include "platform/hw/rax_init.h"

const RaxDevice* const raxDeviceList[] = {&ATOD, &Attenuator, &BTL,  &DAC,     &DEMUX,
                                          &DTC,  &Dsy,        &EXTL, &GTL,     &IIC,
                                          &PLL,  &PaiBase,    &Preamp, &SoftSwitches, nullptr};

const RaxDevice* const AllTestedDevices[] = {&ATOD, &IIC,        &BTL,    &DAC, &DEMUX,
                                             &DTC,  &Dsy,        &EXTL,   &Attenuator,
                                             &Preamp, &GTL,      &PLL,    &PaiBase, nullptr};
