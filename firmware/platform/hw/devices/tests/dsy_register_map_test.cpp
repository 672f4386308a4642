// The display controller's register table on the simulated controller: power-on
// values written by the device initialisation, the interrupt word left alone, shadowed
// fields, read-only status and the write-1-to-clear interrupt status.
#include <gtest/gtest.h>

#include <string>

#include "dsy_sim.h"
#include "platform/tests/run_in_task.h"
#include "platform/hw/bus_access.h"
#include "platform/hw/device_table_dsy.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"
#include "serial_trace.h"

namespace {

uint32_t wordAddress(int word) { return ACQBOARD_DSY_BASE + 4u * static_cast<uint32_t>(word); }

int32_t get(DsyRegisterIndex r) { return raxRead(dsyRegister(r), 0, 0); }
void set(DsyRegisterIndex r, int32_t v) { raxWrite(dsyRegister(r), 0, 0, v, nullptr); }

class DsyRegisterMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        hwtest::prepareBoard();
        dsySimReset();
    }
};

TEST_F(DsyRegisterMap, DeviceInitialisationWritesThePowerOnValuesAndLeavesTheInterruptWord)
{
    storeToPCI(wordAddress(0x03), 0x005A);   // a mask the initialisation must keep
    storeToPCI(wordAddress(0x31), 0xFFFF);   // DSClrPix (no power-on value) and DSIntenPix
    storeToPCI(wordAddress(0x72), 0x0000);
    raxInitDevice(&Dsy, true, false);
    const struct {
        DsyRegisterIndex reg;
        int32_t value;
    } cases[] = {
        {DSY_TRRecSizeLwr, 499}, {DSY_TRTopClip, 399},  {DSY_DSWfmPosCol, 24},  {DSY_DSWfmPosRow, 42},
        {DSY_BLTRasOp0, 3},      {DSY_BLTRasOp3, 3},    {DSY_BLTSrc, 1},        {DSY_DGCRCSel, 4},
        {DSY_DGGenSqrWid, 20},   {DSY_DSDcySel, 255},   {DSY_DSDcyVal, 1},      {DSY_DSTextCtrl, 2},
        {DSY_DSClrPix, 0},       {DSY_DSIntenPix, 255}, {DSY_PXAPlaneSel, 2},   {DSY_SORNELPtComp, 9},
        {DSY_TFTHSyncStop, 111}, {DSY_VGAVLen, 524},    {DSY_TRWfmSel, 8},      {DSY_TRXVertScaMant, 16384},
        {DSY_RTCLnOnCnt, 6},     {DSY_RTCLnOffCnt, 4},  {DSY_DSWfmRowExt, 6},   {DSY_PRELLUXChan4Display, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, get(c.reg)) << dsyRegister(c.reg)->name;
    // The controller's own words hold them (TRRecSizeLwr is word 0x71, the window
    // position word 0x3C).
    EXPECT_EQ(499, dsySimRegister(0x71));
    EXPECT_EQ(42 << 8 | 24, dsySimRegister(0x3C));
    EXPECT_EQ(0x5A, dsySimRegister(0x03) & 0xFF);
}

TEST_F(DsyRegisterMap, ShadowedFieldsReadTheLastValueWrittenNotTheController)
{
    set(DSY_TRPriority, 3);
    set(DSY_TRWfmSel, 9);
    storeToPCI(wordAddress(0x60), 0);   // behind the layer's back
    EXPECT_EQ(9, get(DSY_TRWfmSel));
    EXPECT_EQ(3, get(DSY_TRPriority));
    EXPECT_EQ(0, dsySimRegister(0x60));
    set(DSY_TRFormat, 2);   // the slot is written whole again from the shadow
    EXPECT_EQ(9 << 5 | 2 << 3 | 3, dsySimRegister(0x60) & 0x1FF);
}

TEST_F(DsyRegisterMap, ReadOnlyStatusFollowsTheControllerAndRefusesStores)
{
    fwtest::LogCapture log;
    dsySimSetMaskId(0x0123);
    EXPECT_EQ(0x0123, get(DSY_DGMask));
    EXPECT_EQ(1, get(DSY_PTAFifoEmp));
    EXPECT_EQ(0, get(DSY_PTASTActiveWfmPl));
    set(DSY_DSSelAtVTI, 3);   // UPDATE: swap at the next vertical interval
    set(DSY_DSSwAtVTI, 1);
    dsySimVerticalInterval();
    EXPECT_EQ(1, get(DSY_PTASTActiveWfmPl));
    EXPECT_EQ(0, get(DSY_DSSwAtVTI));   // taken by the vertical interval
    set(DSY_PTASTActiveWfmPl, 0);
    set(DSY_DGMask, 7);
    EXPECT_EQ(1, get(DSY_PTASTActiveWfmPl));
    EXPECT_EQ(0x0123, get(DSY_DGMask));
    EXPECT_EQ(DSY_SIM_WFM1, dsySimDisplayedPlane());
    int refused = 0;
    for (const std::string& line : log.lines())
        refused += line.rfind("Attempt to write to read-only ", 0) == 0;
    EXPECT_EQ(2, refused);
}

TEST_F(DsyRegisterMap, InterruptStatusClearsTheSourcesWrittenAsOneAndSetsTheMask)
{
    dsySimRaiseSources(DSY_SIM_VTI | DSY_SIM_CCD_DONE | DSY_SIM_TRACE_DONE);
    EXPECT_EQ(0xD000, get(DSY_PTAIMIntrMask_R));
    set(DSY_PTAIMIntrMask_W, 0x500F);   // clears 0x40 and 0x10; 0x80 stays
    EXPECT_EQ(0x800F, get(DSY_PTAIMIntrMask_R));
    EXPECT_EQ(0x500F, get(DSY_PTAIMIntrMask_W));   // the shadow
    set(DSY_PTAIMIntrMask_W, 0xFF00);
    EXPECT_EQ(0, get(DSY_PTAIMIntrMask_R));
}

}  // namespace
