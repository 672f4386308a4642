// The simulated board for the trigger supervisor's tests: the register layer with
// the BTL, GTL, comparators, preamplifiers and DAC chain initialised, and short
// readers of the registers the tests look at.
#pragma once
#include <gtest/gtest.h>

#include "acqproc_sim.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_dac.h"
#include "platform/hw/device_table_dtc.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/device_table_preamp.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"

namespace trigtest {

class BoardEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        hwtest::prepareBoard();
        acqprocSimInstall();
        acqprocSimReset();
        raxRequireInitOf(&GTL);   // installs the co-processor link
        raxRequireInitOf(&BTL);
        raxRequireInitOf(&DTC);
        raxRequireInitOf(&Preamp);
        raxRequireInitOf(&DAC);
    }
};

inline int32_t btl(BtlRegisterIndex r, int member = 0) { return raxRead(btlRegister(r), 0, member); }
inline int32_t gtl(GtlRegisterIndex r, int member = 0) { return raxRead(gtlRegister(r), 0, member); }
inline int32_t dtc(DtcRegisterIndex r, int chip) { return raxRead(dtcRegister(r), 0, chip); }
inline int32_t dac(DacRegisterIndex r, int element) { return raxRead(dacRegister(r), 0, element); }

inline void setBtl(BtlRegisterIndex r, int32_t v, int member = 0)
{
    raxWrite(btlRegister(r), 0, member, v, nullptr);
}
inline void setGtl(GtlRegisterIndex r, int32_t v, int member = 0)
{
    raxWrite(gtlRegister(r), 0, member, v, nullptr);
}
inline void setDac(DacRegisterIndex r, int element, int32_t v)
{
    raxWrite(dacRegister(r), 0, element, v, nullptr);
}

}  // namespace trigtest
