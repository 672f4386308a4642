/*
 * Creates the DAC chain before the control voltages; the diagnostic commit sends nothing.
 */
#include "platform/hw/dac_device.h"

#include "platform/hw/acvs.h"
#include "platform/hw/daculator_chain.h"

void initDacDevice()
{
    initDaculator(theChains, 1);
    initACVS();
}

void specialDiagCommitter(const RaxRegister* reg, int instance) { (void)reg, (void)instance; }
