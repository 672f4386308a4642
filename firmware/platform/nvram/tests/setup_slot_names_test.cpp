// Set-up slot file names by the enumerator codes of the slot selection.
#include "platform/setup_slot_names.h"

#include <gtest/gtest.h>

#include <cstring>

#include "nvram_test_support.h"

namespace {

struct SlotCase {
    uint32_t code;
    int slot;
    const char* name;
};

const SlotCase kSlots[] = {
    {0xA38004, 0, "Qrs0.DBS"}, {0x280004, 1, "Qrs1.DBS"}, {0x288004, 2, "Qrs2.DBS"},
    {0x28C004, 3, "Qrs3.DBS"}, {0x290004, 4, "Qrs4.DBS"}, {0x294004, 5, "Qrs5.DBS"},
    {0x298004, 6, "Qrs6.DBS"}, {0x29C004, 7, "Qrs7.DBS"}, {0x2A0004, 8, "Qrs8.DBS"},
    {0x2A4004, 9, "Qrs9.DBS"}, {0x284004, 10, "Qrs10.DBS"},
};

TEST(SetupSlotNamesTest, EveryCodeNamesItsSlot)
{
    for (const SlotCase& c : kSlots) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot, setupEnum2ArrayPos(c.code));
        char name[SETUP_SLOT_NAME_MAX + 6];
        std::memset(name, 'X', sizeof name);
        setupGetName(c.code, name);
        EXPECT_STREQ(c.name, name);
    }
}

TEST(SetupSlotNamesTest, OtherCodesAreRefused)
{
    semInitForQueueCheckLogMsg();
    for (uint32_t code : {0x18004u, 0x2AC004u, 0u, 0xA38000u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(1, nvramtest::runTask([code] { setupEnum2ArrayPos(code); }));
        char name[32] = "untouched";
        EXPECT_EQ(1, nvramtest::runTask([&] { setupGetName(code, name); }));
        EXPECT_STREQ("untouched", name);
    }
}

}  // namespace
