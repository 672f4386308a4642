// The instrument's generated definition with its constraint manager; the power-up
// pass has run. Transactions run in a kernel task as in "tmgr" (a failed
// assertion shows as result -1) and commit, or roll back on a refusal.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "definition_store_fixture.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "paramdb/tmgr_request_message.h"
#include "store_test_support.h"

namespace mathtest {

constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004;
constexpr uint32_t kTrue = 0x008B4004, kFalse = 0x008B0004;
constexpr uint32_t kSample = 0x000AC004, kWfmDB = 0x010F0004;
constexpr uint32_t kSpectralMag = 0x00AF4004, kTime = 0x00AF0004;
constexpr uint32_t kYt = 0x000E0004, kXy = 0x000DC004, kXyz = 0x0058C004;

constexpr uint32_t kExprMath = 0x01658068, kUIexprMath = 0x0157C068, kProgram = 0x00C08054;
constexpr uint32_t kTokenStack = 0x00C0C054;   // mathWfmMgr_tokenStackPtr
constexpr uint32_t kWfmState = 0x003C8070, kActivation = 0x00C14050, kZvhMode = 0x00934070;
constexpr uint32_t kResourceTable = 0x00BEC06C, kAcqMode = 0x00194170;
constexpr uint32_t kVertPosition = 0x00B700E0, kVertScale = 0x00B740E0, kVertOffset = 0x00B6C060;
constexpr uint32_t kBaseType = 0x01398070, kVertUnits = 0x00C04068;
constexpr uint32_t kViewSize = 0x01A8C054, kSampleDensity = 0x01A88054, kRecordLength = 0x00BF8054;
constexpr uint32_t kUIvertPosition = 0x01DA8060;
constexpr uint32_t kScaleFromAutoscale = 0x013A4060, kLeavePosAlone = 0x013A8070;

class MathDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        collectErrors();
        ASSERT_EQ(run(1, {}), 0);
    }
    void TearDown() override { closeDefinition(); }

    uint8_t resourceCell(int row, int column)
    {
        dbmsBlock b{0, nullptr};   // the store hands over a malloc'ed copy
        EXPECT_EQ(store->dbmsGetCurrentValue(36, kResourceTable, &b, -1), 0);
        const int offset = row * 18 + column;
        const uint8_t cell = offset < b.length && b.data != nullptr ? b.data[offset] : 0;
        std::free(b.data);
        return cell;
    }
};

}  // namespace mathtest
