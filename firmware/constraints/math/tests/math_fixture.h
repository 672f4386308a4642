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
        reporter->registerAsInternalReceiver(kAccess, collect, this);
        ASSERT_EQ(run(1, {}), 0);
    }
    void TearDown() override { closeDefinition(); }

    struct Set {
        uint32_t paramId;
        int32_t elem;
        std::vector<uint8_t> bytes;
        DbmsSetCmdType setInfo;
    };
    template <typename T>
    static Set set(uint32_t paramId, T value, int32_t elem = -1)
    {
        Set s{paramId, elem, std::vector<uint8_t>(sizeof(T)), directSet};
        std::memcpy(s.bytes.data(), &value, sizeof(T));
        return s;
    }
    static Set text(uint32_t paramId, const char* value, int32_t elem)
    {
        dbmsNString s = {};
        s.fillWith(value);
        return set(paramId, s, elem);
    }
    static Set step(uint32_t paramId, int32_t clicks, DbmsSetCmdType kind, int32_t elem)
    {
        Set s = set(paramId, clicks, elem);
        s.setInfo = kind;
        return s;
    }

    int32_t run(int32_t mode, std::vector<Set> sets)
    {
        changes.clearList();
        errors.clear();
        int32_t transId = 0;
        EXPECT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        std::vector<ParamIdAndDataType> entries;
        for (Set& s : sets)
            entries.push_back({s.paramId, s.elem, static_cast<uint32_t>(s.bytes.size()), s.bytes.data(),
                               s.setInfo});
        int32_t result = -1;
        int ended = storetest::runInTask([&] {
            result = mgr->evaluateConstraints(mode, 0, mode == 0 ? 255 : 0,
                                              static_cast<int32_t>(entries.size()),
                                              entries.empty() ? nullptr : entries.data());
        });
        if (ended != 0)
            return -1;
        if (result == 1 || result == 0x1002)
            EXPECT_EQ(store->dbmsRollback(kAccess, transId), 0);
        else
            EXPECT_EQ(store->dbmsCommit(kAccess, transId, 0), 0);
        reporter->distributeErrors(kAccess);
        return result;
    }
    int32_t transaction(std::vector<Set> sets) { return run(0, std::move(sets)); }

    template <typename T>
    T value(uint32_t paramId, int32_t elem = -1)
    {
        T v{};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &v, elem), 0) << std::hex << paramId;
        return v;
    }
    std::string string(uint32_t paramId, int32_t elem)
    {
        dbmsNString s = {};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &s, elem), 0) << std::hex << paramId;
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }
    uint8_t resourceCell(int row, int column)
    {
        dbmsBlock b{0, nullptr};   // the store hands over a malloc'ed copy
        EXPECT_EQ(store->dbmsGetCurrentValue(36, kResourceTable, &b, -1), 0);
        const int offset = row * 18 + column;
        const uint8_t cell = offset < b.length && b.data != nullptr ? b.data[offset] : 0;
        std::free(b.data);
        return cell;
    }

    static void collect(void* self, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<MathDefinition*>(self)->errors.insert(errorId);
    }
    std::set<uint32_t> errors;
};

}  // namespace mathtest
