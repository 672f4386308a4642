// The roll shell's saved trigger state: what saveHwSettingsThenEnterRoll keeps is
// what exitRoll puts back.
#include <gtest/gtest.h>

#include "acqboard_registers.h"
#include "platform/hw/device_table_btl.h"
#include "platform/hw/device_table_gtl.h"
#include "platform/hw/rax_access.h"
#include "platform/hw/rax_init.h"

void saveHwSettingsThenEnterRoll();
void enterRoll();
void exitRoll();

namespace {

int32_t autoTrigger() { return raxRead(gtlRegister(GTL_AUTOTRIGEN), 0, 0); }
void setAutoTrigger(int32_t v) { raxWrite(gtlRegister(GTL_AUTOTRIGEN), 0, 0, v, nullptr); }
int32_t misc3() { return raxRead(btlRegister(BTL_MISC3), 0, 0); }
void setMisc3(int32_t v) { raxWrite(btlRegister(BTL_MISC3), 0, 0, v, nullptr); }

TEST(RollShell, ExitRollPutsBackTheSavedAutoTriggerAndTriggerInput)
{
    raxInit();
    acqboardRegistersInstall();
    for (int32_t before : {0, 1}) {
        SCOPED_TRACE(before);
        setAutoTrigger(before);
        setMisc3(0);
        saveHwSettingsThenEnterRoll();
        enterRoll();
        EXPECT_EQ(1, misc3());   // FEDGE while rolling
        setAutoTrigger(1 - before);
        exitRoll();
        EXPECT_EQ(before, autoTrigger());
        EXPECT_EQ(0, misc3());
    }
    // Without a saved state exitRoll leaves the auto trigger as it is.
    setAutoTrigger(1);
    enterRoll();
    exitRoll();
    EXPECT_EQ(1, autoTrigger());
    setAutoTrigger(0);
    enterRoll();
    exitRoll();
    EXPECT_EQ(0, autoTrigger());
}

}  // namespace
