// Test support for the horizontal library: the acquisition board the inventory
// reports, read-only views whose enumerators the test sets, and assertions run in
// a task of their own.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "constraints/horizontal/horz_cons_utility.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "run_in_task.h"

namespace horztest {

constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004;
constexpr uint32_t kDigSample = 0x000AC004, kDigHiRes = 0x000A4004, kDigPkDetect = 0x000A8004;
constexpr uint32_t kAcqRt = 0x006C0004, kAcqEt = 0x006B0004, kAcqTrevanish = 0x006B4004;
constexpr uint32_t kAcqModeParam = 0x00194170, kRepetParam = 0x0000C270;

// A view answering the enumerators set in it, the default otherwise.
class EnumView : public IsdbFacade {
public:
    explicit EnumView(uint32_t accessWord) : IsdbFacade(nullptr, accessWord) {}
    uint32_t getEnum(uint32_t paramId, dbErrorBehavior, uint32_t dflt) override
    {
        auto it = enums.find(paramId);
        return it == enums.end() ? dflt : it->second;
    }
    std::map<uint32_t, uint32_t> enums;
};

// Board 5 (configuration 0) unless a test picks another; the views installed.
class HorzLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedBoard_ = hwAccount.Acq_boardID;
        savedDirty_ = dbDirty;
        savedCheckPoint_ = dbCheckPoint;
        dbDirty = &dirty;
        dbCheckPoint = &checkPoint;
        board(5);
        horzSPCcontext(0);
    }
    void TearDown() override
    {
        horzSPCcontext(0);
        hwAccount.Acq_boardID = savedBoard_;
        dbDirty = savedDirty_;
        dbCheckPoint = savedCheckPoint_;
    }
    void board(int32_t id) { hwAccount.Acq_boardID = id; }

    EnumView dirty{ISDB_DIRTY_ACCESS_WORD};
    EnumView checkPoint{ISDB_CHECKPOINT_ACCESS_WORD};

private:
    int32_t savedBoard_ = 0;
    IsdbFacade* savedDirty_ = nullptr;
    IsdbFacade* savedCheckPoint_ = nullptr;
};

// True when body stops its task on an assertion whose log line holds text.
inline bool failsWith(std::function<void()> body, const std::string& text)
{
    fwtest::LogCapture log;
    return fwtest::runInTaskState(std::move(body)) == 1 && log.count(text) == 1;
}

}  // namespace horztest
