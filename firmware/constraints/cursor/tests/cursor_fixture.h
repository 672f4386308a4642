// The instrument's generated definition after its power-up pass, with the cursor
// manager's identifiers and readers of values, units and strings.
#pragma once
#include <string>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "constraints/cursor/cursor_ids.h"
#include "paramdb/dbms_records.h"
#include "timebase_fixture.h"

namespace cursortest {

using namespace cursor_ids;

constexpr uint32_t CURSORindependent = 0x00060004;
constexpr uint32_t cursorMgr_trackMode = 0x000B0070;
constexpr uint32_t cursorMgr_snapToDataStartStop = 0x00DB8070;
constexpr uint32_t cursorMgr_deltaTReadOut = 0x00098060;
constexpr uint32_t cursorMgr_deltaVReadOut = 0x0009C060;
constexpr uint32_t cursorMgr_oneOverDeltaTReadOut = 0x010FC060;
constexpr uint32_t cursorMgr_deltaVoverDeltaTReadOut = 0x000A8060;
constexpr uint32_t horzCmdr_mainRLen = 0x009D8054;
constexpr uint32_t acqMgr_mainViewSize = 0x009CC0E0;
constexpr uint32_t saveRecallWfm_dataStart = 0x00C58054;
constexpr uint32_t saveRecallWfm_dataStop = 0x00F040D4;
constexpr uint32_t dsyMgr_format = 0x00124070;
constexpr uint32_t DSYxyFormat = 0x000DC004;
constexpr uint32_t measMgr_gating = 0x007A4170;
constexpr uint32_t measMgr_startGate = 0x007B0060;
constexpr uint32_t measMgr_endGate = 0x00750060;

// Test fixtures derive from this to use its helpers on the inherited store. The helpers that write
// do so in a single transaction, so changed() then answers for that whole write.
class CursorTest : public tbtest::TimeBase {
protected:
    // The zeroed buffer has room for the terminator. A failed call is recorded with the id in hex
    // but the test runs on, since ASSERT_EQ cannot be used in a function that returns a value.
    std::string units(uint32_t id)
    {
        unsigned char u[DBMS_UNITS_LEN + 1] = {};
        EXPECT_EQ(store->dbmsGetCurrentUnits(36, id, u, -1), 0) << std::hex << id;
        return reinterpret_cast<const char*>(u);
    }
    // Whether the last transaction changed or force-set the parameter.
    bool changed(uint32_t id)
    {
        std::vector<dbmsParameterChangeNoticeType> entries(static_cast<size_t>(changes.getListSize()));
        changes.getEntries(entries.data());
        // Only the id is compared, not the element: a change to one channel's gain also answers
        // for the other channels.
        for (const dbmsParameterChangeNoticeType& e : entries)
            if (e.paramId == id)
                return true;
        return false;
    }
    static dbmsNString nstring(const char* t)
    {
        dbmsNString s{};
        s.fillWith(t);
        return s;
    }
    // Channel ch (0-3) at scale per division, position 0, offset 0, with units.
    void channel(int32_t ch, float scale, const char* unitsText)
    {
        // A failed ASSERT_EQ leaves only this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_EQ(transaction({set(signalPathMgr_gain, scale, ch), set(signalPathMgr_position, 0.0f, ch),
                               set(signalPathMgr_offset, 0.0f, ch), set(signalPathMgr_units, nstring(unitsText), ch)}),
                  0);
    }
    void bars(uint32_t first, uint32_t second, double c1, double c2)
    {
        // The caller's two ids decide whether the horizontal or the vertical pair moves. Both go
        // in one transaction, as changed() would otherwise see only the second write.
        ASSERT_EQ(transaction({set(first, c1), set(second, c2)}), 0);
    }
};

}  // namespace cursortest
