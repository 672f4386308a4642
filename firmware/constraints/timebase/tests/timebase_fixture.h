// The store on the instrument's own generated definition, with its constraint
// manager, views and an error reporter whose errors the test collects; the
// power-up pass has run. Transactions run in a kernel task as in "tmgr", so a
// failed assertion shows as a stopped task (result -1).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "constraints/horizontal/horz_cons_utility.h"
#include "constraints/timebase/timebase_constraints.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "definition_store_fixture.h"
#include "store_test_support.h"

namespace tbtest {

// Enumerators.
constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004;
constexpr uint32_t kAcqRt = 0x006C0004, kAcqEt = 0x006B0004, kAcqIt = 0x016DC004;
constexpr uint32_t kSample = 0x000AC004, kAverage = 0x0009C004, kEnvelope = 0x000A0004;
constexpr uint32_t kHiRes = 0x000A4004, kPkDetect = 0x000A8004, kWfmDB = 0x010F0004;
constexpr uint32_t kYt = 0x000E0004, kXy = 0x000DC004, kXyz = 0x0058C004;
constexpr uint32_t kTrue = 0x008B4004, kFalse = 0x008B0004;

// Parameters.
constexpr uint32_t kTDiv = 0x009E4260, kRLen = 0x009D8054, kNodeBlock = 0x009E0058;
constexpr uint32_t kActivation = 0x00C14050, kWfmState = 0x003C8070;
constexpr uint32_t kTrevanishMode = 0x00078070, kRepet = 0x0000C270, kAcqMode = 0x00194170;
constexpr uint32_t kFormat = 0x00124070, kFilter = 0x01BC80F0;
constexpr uint32_t kDeskew = 0x00D08160, kUIdeskew = 0x01F30060;
constexpr uint32_t kQueueDuration = 0x01C980E0, kAvailableAcqLen = 0x01494054;
constexpr uint32_t kTPos = 0x009E8060, kTrigPosition = 0x009F0060;
constexpr uint32_t kHRef = 0x00D141E0, kDelayHRef = 0x00D0C160;
constexpr uint32_t kRestricted = 0x01138070, kGateWidth = 0x01098060;
constexpr uint32_t kZvhState = 0x01118070;

class TimeBase : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        hwAccount.Acq_boardID = 5;   // configuration 0: four pipes interleave
        horzSPCcontext(0);
        rlTrigger = tdTrigger = chTrigger = 1;   // as at load
        collectErrors();
        ASSERT_EQ(run(1, {}), 0);
        ASSERT_EQ(horzInstConfig(), 0);
    }

    void TearDown() override
    {
        closeDefinition();
        horzSPCcontext(0);
    }

    uint32_t byte(int b) { return horzNodeBlockByte(value<int64_t>(kNodeBlock), b); }
};

}  // namespace tbtest
