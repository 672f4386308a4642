// The slot table: each slot id through its kind and number, its database code and
// its waveform index, the codes checked against the definition source, and the
// failed assertions of values outside the table.
#include "waveform/wfm_slot_interface.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "run_in_task.h"
#include "mvl_test_paths.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;

// Enumerator codes of the definition source by name.
std::map<std::string, uint32_t> definitionEnumerators()
{
    // If the file cannot be opened the map stays empty, and the lookup of the first row with a
    // code then stops the table test.
    std::ifstream in(MVL_DBDEF_SOURCE);
    EXPECT_TRUE(in.good()) << MVL_DBDEF_SOURCE;
    std::map<std::string, uint32_t> codes;
    std::string line;
    while (std::getline(in, line)) {
        // Words that a short or blank line lacks stay empty, so such a line fails the kind test
        // and is skipped.
        std::istringstream words(line);
        std::string kind, name, id;
        words >> kind >> name >> id;
        // Base 0 lets stoul accept decimal as well as 0x-prefixed ids. An enum line whose third
        // word is not a number throws, and a repeated name keeps its last id.
        if (kind == "enum")
            codes[name] = static_cast<uint32_t>(std::stoul(id, nullptr, 0));
    }
    return codes;
}

// One row of the table. An index of -1 means the slot has no waveform index, and a null code means
// it has no database code.
struct SlotRow {
    WfmSlotIdType slot;
    WfmSlotType type;
    int32_t number;
    const char* code;   // enumerator of the definition source, or null
    int32_t index;
};

// Measurement indexes 12-19 and 21 are ours; the others are fixed by the callers.
const SlotRow kSlots[] = {
    {0, WFM_SLOT_NONE, 0, nullptr, -1},
    {1, WFM_SLOT_CH, 1, "WFMch1", 0},        {2, WFM_SLOT_CH, 2, "WFMch2", 1},
    {3, WFM_SLOT_CH, 3, "WFMch3", 2},        {4, WFM_SLOT_CH, 4, "WFMch4", 3},
    {5, WFM_SLOT_MATH, 1, "WFMmath1", 4},    {6, WFM_SLOT_MATH, 2, "WFMmath2", 5},
    {7, WFM_SLOT_MATH, 3, "WFMmath3", 6},    {8, WFM_SLOT_MATH, 4, "WFMmath4", 7},
    {9, WFM_SLOT_REF, 1, "WFMref1", 8},      {10, WFM_SLOT_REF, 2, "WFMref2", 9},
    {11, WFM_SLOT_REF, 3, "WFMref3", 10},    {12, WFM_SLOT_REF, 4, "WFMref4", 11},
    {13, WFM_SLOT_MEAS, 0, nullptr, 21},     {14, WFM_SLOT_MEAS, 1, nullptr, 12},
    {15, WFM_SLOT_MEAS, 2, nullptr, 13},     {16, WFM_SLOT_MEAS, 3, nullptr, 14},
    {17, WFM_SLOT_MEAS, 4, nullptr, 15},     {18, WFM_SLOT_MEAS, 5, nullptr, 16},
    {19, WFM_SLOT_MEAS, 6, nullptr, 17},     {20, WFM_SLOT_MEAS, 7, nullptr, 18},
    {21, WFM_SLOT_MEAS, 8, nullptr, 19},
    {22, WFM_SLOT_HISTO, 0, "MEAShistogram", 20},
    {23, WFM_SLOT_MAX, 0, nullptr, -1},
};

TEST(WfmSlotInterface, EverySlotConvertsBothWaysAsTheTableSays)
{
    const std::map<std::string, uint32_t> enumerators = definitionEnumerators();
    // Kept across all rows to show that no two slots share a waveform index; the two rows with -1
    // are left out of that.
    std::set<int32_t> indexes;
    int withCodes = 0;
    for (const SlotRow& row : kSlots) {
        SCOPED_TRACE("slot " + std::to_string(row.slot));
        // The call must overwrite both start values: no row has number -1, and WFM_SLOT_MAX is
        // right for the last row alone.
        WfmSlotType type = WFM_SLOT_MAX;
        int32_t number = -1;
        slotIdToIdAndNumber(row.slot, &type, &number);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(number, row.number);
        // The way back uses what the call above returned, so the pair must undo each other for
        // every id from 0 to 23.
        EXPECT_EQ(slotIdFromIdAndNumber(type, number), row.slot);

        EXPECT_EQ(slotIdToWaveformIndex(row.slot), row.index);
        if (row.index >= 0) {
            EXPECT_LT(row.index, 26) << "save and recall tables have 26 entries";
            EXPECT_TRUE(indexes.insert(row.index).second) << "index " << row.index << " taken twice";
        }
        // Rows without a code are not converted here because slotIdToDbWfmEnum() asserts on them;
        // slots 0, 13 and 23 are tried in the failure test.
        if (row.code) {
            ++withCodes;
            ASSERT_EQ(enumerators.count(row.code), 1u) << row.code;
            const uint32_t code = enumerators.at(row.code);
            EXPECT_EQ(slotIdToDbWfmEnum(row.slot), code) << row.code;
            EXPECT_EQ(slotIdFromDbWfmEnum(code), row.slot) << row.code;
        }
    }
    // Four channels, four math slots, four references and the histogram make 13. The count catches
    // a row that loses its code and would otherwise be skipped silently.
    EXPECT_EQ(withCodes, 13);
    // Math 4 does not follow the step of the first three.
    EXPECT_EQ(slotIdToDbWfmEnum(8), 6995972u);
    // The literal pins this code on its own, whereas the loop takes its expected value from the
    // definition source.
    EXPECT_EQ(slotIdFromDbWfmEnum(6995972), 8);
}

TEST(WfmSlotInterface, NumberIsIgnoredForHistogramNoneAndLast)
{
    // Each number here differs from the 0 in the slot's table row, yet the slot id must come out
    // the same.
    EXPECT_EQ(slotIdFromIdAndNumber(WFM_SLOT_HISTO, 3), 22);
    EXPECT_EQ(slotIdFromIdAndNumber(WFM_SLOT_MAX, 7), 23);
    EXPECT_EQ(slotIdFromIdAndNumber(WFM_SLOT_NONE, 2), 0);
}

struct FailingCall {
    const char* what;
    std::function<void()> call;
    const char* text;
};

TEST(WfmSlotInterface, ValuesOutsideTheTableSuspendTheCallerWithTheirAssertion)
{
    // Targets for the calls that are expected to fail; the lambdas refer to them, so they are
    // declared before the table.
    WfmSlotType type = WFM_SLOT_NONE;
    int32_t number = 0;
    // The ids 24 and -1 lie just outside the valid range of 0 to 23. Slot 23 converts to a kind
    // and number but has no database code, so it fails in slotIdToDbWfmEnum() alone.
    // slotIdToWaveformIndex() must end in the same assertion as slotIdToIdAndNumber().
    const FailingCall cases[] = {
        {"slotIdToIdAndNumber(24)", [&] { slotIdToIdAndNumber(24, &type, &number); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 686\n"},
        {"slotIdToIdAndNumber(-1)", [&] { slotIdToIdAndNumber(-1, &type, &number); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 686\n"},
        {"slotIdToWaveformIndex(24)", [] { slotIdToWaveformIndex(24); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 686\n"},
        {"slotIdFromIdAndNumber(WFM_SLOT_MASK)", [] { slotIdFromIdAndNumber(WFM_SLOT_MASK, 1); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 788\n"},
        {"slotIdFromIdAndNumber(15)", [] { slotIdFromIdAndNumber(static_cast<WfmSlotType>(15), 1); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 788\n"},
        {"slotIdFromDbWfmEnum(12058628)", [] { slotIdFromDbWfmEnum(12058628); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1066\n"},
        {"slotIdToDbWfmEnum(0)", [] { slotIdToDbWfmEnum(0); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1256\n"},
        {"slotIdToDbWfmEnum(13)", [] { slotIdToDbWfmEnum(13); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1256\n"},
        {"slotIdToDbWfmEnum(23)", [] { slotIdToDbWfmEnum(23); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1256\n"},
        {"slotIdToDbWfmEnum(24)", [] { slotIdToDbWfmEnum(24); },
         "Assertion failed: 0, file ../src/WFM_Slot_Interface, line 1256\n"},
    };
    // Each call gets its own task, which the assertion suspends, and its own log capture, so the
    // one expected message must come from that call.
    for (const FailingCall& c : cases) {
        LogCapture log;
        EXPECT_EQ(runInTaskState(c.call), 1) << c.what << " did not suspend its task";
        EXPECT_EQ(log.count(c.text), 1) << c.what;
    }
}

}  // namespace
