// The instrument's generated definition after its power-up pass (the time base's
// fixture), with the trigger's identifiers and a few readers of whole records.
#pragma once
#include "constraints/trigger/trigger_constraints.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/trigger/trigger_ids.h"
#include "paramdb/dbms_records.h"
#include "timebase_fixture.h"

namespace trigtest {

using namespace trg;

class TriggerTest : public tbtest::TimeBase {
protected:
    dbmsRWEnumListType enumRecord(uint32_t id)
    {
        dbmsRWEnumListType r{};
        EXPECT_EQ(store->dbmsGetAll(36, id, &r, -1, 0), 0) << std::hex << id;
        return r;
    }
    dbmsRWLongType longRecord(uint32_t id)
    {
        dbmsRWLongType r{};
        EXPECT_EQ(store->dbmsGetAll(36, id, &r, -1, 0), 0) << std::hex << id;
        return r;
    }
    std::string text(uint32_t id)
    {
        dbmsNString s{};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, id, &s, -1), 0) << std::hex << id;
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }
    static dbmsNString nstring(const char* t)
    {
        dbmsNString s{};
        s.fillWith(t);
        return s;
    }
    // Every channel at scale V/div, position 0, offset 0.
    void channelsAt(float scale)
    {
        std::vector<Set> sets;
        for (int32_t ch = 0; ch < 4; ++ch) {
            sets.push_back(set(signalPathMgr_acqGain, scale, ch));
            sets.push_back(set(signalPathMgr_acqPosition, 0.0f, ch));
            sets.push_back(set(signalPathMgr_offset, 0.0f, ch));
        }
        ASSERT_EQ(transaction(sets), 0);
    }
};

}  // namespace trigtest
