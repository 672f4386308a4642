// Autoset's changes: written through the table at the value's width, the old value
// handed back, filed by mode into lists that drop what does not fit; an empty
// table entry is never written through.
#include "diagnostics/autoset_changes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "diagnostics/autoset_request.h"
#include "mapper/acq_rtl_data.h"
#include "mapper/cpp_net_mgr.h"

namespace {

// The parameter table and both lists are globals, so every test starts with them empty. The table
// is cleared again afterwards because its entries point at local variables of the test that has
// just ended.
class AutosetChanges : public ::testing::Test {
protected:
    void SetUp() override
    {
        autosetClearParamTable();
        autosetClearUndoList();
        autosetClearTempList();
    }
    void TearDown() override { autosetClearParamTable(); }

    // Everything but the named fields starts at zero. The pattern in "spare" lets a test see that
    // a change leaves that field alone.
    static AutosetChangeRecord change(int32_t slot, int32_t type, int32_t element = -1)
    {
        AutosetChangeRecord r{};
        r.slot = slot;
        r.element = element;
        r.type = type;
        r.spare = 0x5a5a;
        return r;
    }
};

}  // namespace

TEST_F(AutosetChanges, EachTypeIsWrittenAtItsWidthAndTheOldValueComesBack)
{
    // The byte sits between guard bytes. A write wider than one byte would change guardAfter[0]
    // from 0xEE.
    struct {
        uint8_t guardBefore[8];
        uint8_t byteValue;
        uint8_t guardAfter[7];
    } bytes{};
    std::memset(&bytes, 0xEE, sizeof bytes);
    bytes.byteValue = 7;
    int16_t shortValue = -3;
    uint32_t enumValue = 0x00264004;
    float floatValue = 2.5f;
    int32_t longValue = 500;
    int64_t longLongValue = 0x0102030405060708;
    double doubleValue = 1e-6;
    // The table holds bare addresses without a type, so the type given in each record below has to
    // match the variable behind its slot.
    Autoset_pparam_table[14] = &bytes.byteValue;
    Autoset_pparam_table[1] = &shortValue;
    Autoset_pparam_table[2] = &enumValue;
    Autoset_pparam_table[9] = &floatValue;
    Autoset_pparam_table[12] = &longValue;
    Autoset_pparam_table[5] = &longLongValue;
    Autoset_pparam_table[13] = &doubleValue;

    AutosetChangeRecord r = change(14, autosetTypeByte);
    r.value.bytes[0] = 9;
    r.value.bytes[1] = 0x77;   // beyond the width: never written
    // The record works in both directions: it brings the new value 9 and leaves with the old value
    // 7. The result 1 says that the two differed.
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 1);
    EXPECT_EQ(bytes.byteValue, 9);
    EXPECT_EQ(bytes.guardAfter[0], 0xEE);
    EXPECT_EQ(bytes.guardBefore[7], 0xEE);
    EXPECT_EQ(r.value.bytes[0], 7);
    EXPECT_EQ(r.value.bytes[1], 0) << "the old value at its own width";
    EXPECT_EQ(r.spare, 0x5a5a);

    r = change(1, autosetTypeShort);
    r.value.shortValue = 12;
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 1);
    EXPECT_EQ(shortValue, 12);
    EXPECT_EQ(r.value.shortValue, -3);

    r = change(2, autosetTypeEnum);
    r.value.enumValue = 0x00268004;
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 1);
    EXPECT_EQ(enumValue, 0x00268004u);
    EXPECT_EQ(r.value.enumValue, 0x00264004u);

    r = change(12, autosetTypeLong);
    // Writing 500 over 500 returns 0, and the record still holds 500 as the old value.
    r.value.longValue = 500;
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 0) << "the same value";
    EXPECT_EQ(r.value.longValue, 500);

    r = change(5, autosetTypeLongLong);
    r.value.longLongValue = 0x0102030405060709;
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 1);
    EXPECT_EQ(r.value.longLongValue, 0x0102030405060708);

    // Floats compare as numbers: minus zero is no change.
    floatValue = 0.0f;
    // 0.0f and -0.0f differ in their bits, so a bytewise comparison would report a change here.
    r = change(9, autosetTypeFloat);
    r.value.floatValue = -0.0f;
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 0);
    r = change(13, autosetTypeDouble);
    r.value.doubleValue = 0.01;
    EXPECT_EQ(autoset_change_setting(&r, autosetRecordNothing), 1);
    EXPECT_EQ(doubleValue, 0.01);
    EXPECT_EQ(r.value.doubleValue, 1e-6);
}

TEST_F(AutosetChanges, AnElementAboveZeroIsThatManyValuesOn)
{
    float scales[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    Autoset_pparam_table[18] = scales;
    // Elements -1 and 0 both mean the first value. Element 2 lies two floats on, so scales[2]
    // changes and its neighbours stay.
    for (int32_t element : {-1, 0, 2}) {
        AutosetChangeRecord r = change(18, autosetTypeFloat, element);
        r.value.floatValue = 9.0f;
        autoset_change_setting(&r, autosetRecordNothing);
    }
    EXPECT_EQ(scales[0], 9.0f);
    EXPECT_EQ(scales[1], 2.0f);
    EXPECT_EQ(scales[2], 9.0f);
    EXPECT_EQ(scales[3], 4.0f);
}

TEST_F(AutosetChanges, RecordsAreFiledByModeAndWhetherTheyChanged)
{
    int32_t value = 0;
    Autoset_pparam_table[12] = &value;
    // "undo" and "temp" are the expected list indexes after one change. An index names the last
    // record filed, so -1 is an empty list and 0 is one record. The "Always" modes file a record
    // even when the value stays the same.
    const struct {
        int32_t mode;
        bool changes;
        int32_t undo, temp;
    } cases[] = {
        {autosetUndoIfChanged, true, 0, -1},  {autosetUndoIfChanged, false, -1, -1},
        {autosetTempIfChanged, true, -1, 0},  {autosetTempIfChanged, false, -1, -1},
        {autosetUndoAlways, false, 0, -1},    {autosetTempAlways, false, -1, 0},
        {autosetRecordNothing, true, -1, -1},
    };
    for (const auto& c : cases) {
        autosetClearUndoList();
        autosetClearTempList();
        // The variable goes back to 1 for each case, so writing 2 is a change and writing 1 is
        // none.
        value = 1;
        AutosetChangeRecord r = change(12, autosetTypeLong);
        r.value.longValue = c.changes ? 2 : 1;
        EXPECT_EQ(autoset_change_setting(&r, c.mode), c.changes ? 1 : 0) << c.mode;
        EXPECT_EQ(Autoset_undo_array_index, c.undo) << c.mode << " " << c.changes;
        EXPECT_EQ(Autoset_temp_changes_index, c.temp) << c.mode << " " << c.changes;
        if (c.undo == 0) {
            EXPECT_EQ(AUTOSET_UNDO_ARRAY[0].value.longValue, 1) << "the record holds the old value";
        }
        if (c.temp == 0) {
            EXPECT_EQ(AUTOSET_TEMPORARY_CHANGES[0].value.longValue, 1);
        }
    }
}

TEST_F(AutosetChanges, FullListsDropFurtherRecords)
{
    int32_t value = 0;
    Autoset_pparam_table[12] = &value;
    // In pass i the undo change moves the value from i - 1 to i, and the temp change then writes
    // the same i again. The undo record therefore holds i - 1, the temp record i. Pass 128 fills
    // undo element 127 with 127, and pass 16 fills temp element 15 with 16.
    for (int32_t i = 1; i <= 130; ++i) {
        AutosetChangeRecord undo = change(12, autosetTypeLong);
        undo.value.longValue = i;
        autoset_change_setting(&undo, autosetUndoAlways);
        AutosetChangeRecord temp = change(12, autosetTypeLong);
        temp.value.longValue = i;
        autoset_change_setting(&temp, autosetTempAlways);
    }
    // The index stays on the last element once a list is full; it neither wraps nor runs past the
    // end.
    EXPECT_EQ(Autoset_undo_array_index, AUTOSET_UNDO_ARRAY_SIZE - 1);
    EXPECT_EQ(Autoset_temp_changes_index, AUTOSET_TEMP_CHANGES_SIZE - 1);
    EXPECT_EQ(AUTOSET_UNDO_ARRAY[127].value.longValue, 127) << "the value before the 128th change";
    EXPECT_EQ(AUTOSET_TEMPORARY_CHANGES[15].value.longValue, 16);
    EXPECT_EQ(value, 130) << "changes still apply once the lists are full";
}

TEST_F(AutosetChanges, AnEmptyEntryOrASlotOutsideTheTableIsNeverWrittenThrough)
{
    // Slot 12 is inside the table but was emptied by SetUp, -1 lies before the table and
    // AUTOSET_NUM_PPARAMS is the first slot behind it.
    for (int32_t slot : {12, -1, AUTOSET_NUM_PPARAMS}) {
        AutosetChangeRecord r = change(slot, autosetTypeLong);
        r.value.longValue = 501;
        EXPECT_EQ(autoset_change_setting(&r, autosetUndoAlways), 0) << slot;
        EXPECT_EQ(r.value.longValue, 501) << "the record is left as it came";
    }
    // Even the mode that files unchanged values files nothing here, as there is no old value to
    // keep.
    EXPECT_EQ(Autoset_undo_array_index, -1);
}

namespace {
// The starter is a plain function and can capture nothing, so its calls are counted in a variable
// outside the test.
int startsCalled = 0;
void countStart() { ++startsCalled; }
}  // namespace

TEST(AutosetReceiver, TheRequestIsKeptInTheExecutorsPass)
{
    // The real-time autoset's own start needs the whole block: counted instead.
    autosetSetStarter(&countStart);
    acqCppNetMgrInit(nullptr);
    rtlAutosetHookup();
    TheAcqConsFuncDataDispatcher.optimize();
    // Mask 0x000A has bits 1 and 3 set, which agrees with a channel count of 2.
    AutosetRequest request{0x000A, 2, 2};
    TheAcqCppNetMgr.handleDataElementSent(AUTOSET_REQUEST_ITEM, sizeof request, &request);
    // The sent element is only pending so far. The consumer runs in acqProcessChanges, so nothing
    // may be counted before that call.
    EXPECT_EQ(autosetRequestReceived().deliveries, 0u);
    acqProcessChanges();
    const AutosetRequestReceived got = autosetRequestReceived();
    EXPECT_EQ(got.deliveries, 1u);
    EXPECT_EQ(got.request.channelMask, 0x000A);
    EXPECT_EQ(got.request.trigChannel, 2);
    EXPECT_EQ(got.request.channelCount, 2);
    EXPECT_EQ(startsCalled, 1) << "the consumer starts the autoset once it has kept the request";
}
