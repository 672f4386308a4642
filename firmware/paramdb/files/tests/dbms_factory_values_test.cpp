// Factory values a user meets at power-up, as the store loads them from the
// instrument's generated definition: identifiers and enumerators are looked up by
// name in the definition source, so each row names only the setting and its value.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "instrument_definition_source.h"
#include "instrument_definition_store.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_status.h"
#include "paramdb/dbms_value_types.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

// name -> hash identifier of every "param" and "enum" statement of the source.
std::map<std::string, uint32_t> definitionIds()
{
    std::map<std::string, uint32_t> ids;
    std::istringstream text(instrumentDefinitionSource());
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string kind, name, id;
        words >> kind >> name >> id;
        if (kind == "param" || kind == "enum")
            ids[name] = static_cast<uint32_t>(std::stoul(id, nullptr, 0));
    }
    return ids;
}

class FactoryValues : public InstrumentDefinitionStore {
protected:
    uint32_t id(const std::string& name)
    {
        auto it = ids.find(name);
        EXPECT_NE(it, ids.end()) << name;
        return it == ids.end() ? 0 : it->second;
    }

    std::map<std::string, uint32_t> ids = definitionIds();
};

// The value type follows from the expected value: an enumerator name, a count
// (long or short by the identifier's type code) or a time/level (float or double).
using Expected = std::variant<const char*, int32_t, double>;

struct Row {
    const char* param;
    int32_t elem;   // -1: a scalar
    Expected value;
};

}  // namespace

TEST_F(FactoryValues, PowerUpSettingsHoldTheValuesTheirRulesGive)
{
    const Row rows[] = {
        // The display's trace set-up starts with persistence off and a 0.5 s time.
        {"dsyMgr_persistence", -1, "OFF"},
        {"dsyMgr_persistenceTime", -1, 0.5},
        // Zoom auto-scroll steps by speeds 1 to 10; the display starts at 1.
        {"zoomMgr_scrollSpeed", -1, 1},
        // The delay counter powers up at its shortest delay, 16 ns (shorter runs as 16 ns).
        {"trigMgr_delayTime", -1, 1.6e-8},
        {"trigMgr_mainTime", -1, 1.6e-8},   // choice, as the B delay
        {"trigMgr_delayEventsCount", -1, 1},   // choice: the first B event
        {"trigMgr_mainEventsCount", -1, 1},    // choice: the first event
        // Choice: as the pulse-width limits' factory 10 ns.
        {"trigMgr_widthLowLimit", -1, 1e-8},
        {"trigMgr_glitchWidth", -1, 1e-8},
        {"trigMgr_patternLessLimit", -1, 1e-8},
        {"trigMgr_patternMoreLimit", -1, 1e-8},
        {"trigMgr_timeoutWidth", -1, 1e-8},
        // The display's trigger-level record: one event on channel 1 at the main
        // level's factory 0 V; the other events have no source (no marker).
        {"trigMgr_mainTriggerLevel", -1, 0.0},
        {"trigMgr_mainSource", 0, "WFMch1"},
        {"trigMgr_mainSource", 1, "OFF"},
        {"trigMgr_mainSource", 2, "OFF"},
        {"trigMgr_mainSource", 3, "OFF"},
        {"trigMgr_mainLevel", 0, 0.0},
        {"trigMgr_mainLevel", 3, 0.0},
        // Video trigger: NTSC, whose 525 lines the line setting's range holds.
        {"trigMgr_videoFormat", -1, "TRIGvideoFormatNTSC"},
        // AUX out: the A trigger (the source word 0), rising.
        {"auxOutMgr_auxSrc", -1, "AUXmain"},
        // The stored styles behind the displayed style: vectors, as autoset sets.
        {"dsyMgr_style", -1, "DSYvectorStyle"},
        {"dsyMgr_styleET", -1, "DSYvectorStyle"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.param) + "[" + std::to_string(r.elem) + "]");
        const dbmsDbIdType param = id(r.param);
        const uint32_t typeCode = (param >> 2) & 0x1F;
        if (const char* const* name = std::get_if<const char*>(&r.value)) {
            uint32_t value = 0;
            ASSERT_EQ(store->dbmsGetFactoryValue(0, param, &value, r.elem), 0);
            EXPECT_EQ(value, id(*name)) << *name;
            uint32_t current = 0;
            ASSERT_EQ(store->dbmsGetCurrentValue(0, param, &current, r.elem), 0);
            EXPECT_EQ(current, id(*name)) << *name;
        } else if (const int32_t* count = std::get_if<int32_t>(&r.value)) {
            if (typeCode == 20) {
                int16_t value = 0;
                ASSERT_EQ(store->dbmsGetFactoryValue(0, param, &value, r.elem), 0);
                EXPECT_EQ(value, *count);
            } else {
                ASSERT_EQ(typeCode, 21u);
                int32_t value = 0;
                ASSERT_EQ(store->dbmsGetFactoryValue(0, param, &value, r.elem), 0);
                EXPECT_EQ(value, *count);
            }
        } else {
            const double expected = std::get<double>(r.value);
            if (typeCode == 23) {
                float value = -1.0f;
                ASSERT_EQ(store->dbmsGetFactoryValue(0, param, &value, r.elem), 0);
                EXPECT_FLOAT_EQ(value, static_cast<float>(expected));
            } else {
                ASSERT_EQ(typeCode, 24u);
                double value = -1.0;
                ASSERT_EQ(store->dbmsGetFactoryValue(0, param, &value, r.elem), 0);
                EXPECT_DOUBLE_EQ(value, expected);
            }
        }
    }
}

// The delayed trigger's level marker takes the same sources as the main events',
// the line input among them; a source of neither list is refused.
TEST_F(FactoryValues, DelayedSourceTakesTheLineInputAsTheMainEventsDo)
{
    for (const char* param : {"trigMgr_delaySource", "trigMgr_mainSource"}) {
        SCOPED_TRACE(param);
        const int32_t elem = std::string(param) == "trigMgr_mainSource" ? 1 : -1;
        for (const char* source : {"WFMch1", "WFMch4", "AUXtrigSrc", "LINEtrigSrc"}) {
            dbmsInOutCurrValueDataType v;
            v.enumValue = id(source);
            EXPECT_EQ(store->dbmsSet(0, id(param), &v, elem), 0) << source;
            uint32_t now = 0;
            ASSERT_EQ(store->dbmsGetCurrentValue(0, id(param), &now, elem), 0);
            EXPECT_EQ(now, id(source)) << source;
        }
        dbmsInOutCurrValueDataType v;
        v.enumValue = id("WFMmath1");
        EXPECT_NE(store->dbmsSet(0, id(param), &v, elem), 0);
        EXPECT_EQ(store->exitStatus, DBMS_ENUM_NOT_IN_LIST);
    }
}

// The autoset holds the acquisitions with acqMgr_lockAcquisitions for its whole run.
// A *RST or *RCL arriving meanwhile recalls the set-up (the factory values first):
// that must not unlock them under the running autoset, and a set-up saved while the
// lock was held must not lock them when recalled after the run.
TEST_F(FactoryValues, SetupRecallsLeaveTheAutosetsAcquisitionLockAlone)
{
    const dbmsDbIdType lock = id("acqMgr_lockAcquisitions");
    const dbmsDbIdType runStop = id("acqMgr_runStop");
    auto set = [&](dbmsDbIdType param, const char* value) {
        dbmsInOutCurrValueDataType v;
        v.enumValue = id(value);
        ASSERT_EQ(store->dbmsSet(0, param, &v, -1), 0) << value;
    };
    auto now = [&](dbmsDbIdType param) {
        uint32_t value = 0;
        EXPECT_EQ(store->dbmsGetCurrentValue(0, param, &value, -1), 0);
        return value;
    };
    auto inTransaction = [&](const std::function<void()>& body) {
        ASSERT_EQ(runInTask([&] {
                      int32_t tid = 0;
                      ASSERT_EQ(store->dbmsBegin(0x14000, &tid), 0);
                      body();
                      ASSERT_EQ(store->dbmsCommit(0x14000, tid, 0), 0);
                  }),
                  0);
    };

    // The autoset's start: stopped and locked.
    inTransaction([&] {
        set(runStop, "ACQstop");
        set(lock, "DBMStrue");
    });
    // *RST during the run: the set-up goes back to the factory's, running, while the
    // acquisitions stay the autoset's.
    inTransaction([&] {
        int32_t status = -1;
        EXPECT_EQ(store->dbmsRecallFactoryFile(&status), 0);
        EXPECT_EQ(status, 0);
    });
    EXPECT_EQ(now(runStop), id("ACQrun"));
    EXPECT_EQ(now(lock), id("DBMStrue")) << "the factory recall unlocked the acquisitions";

    // *SAV during the run (a set-up is saved as committed), *RCL of that slot after it.
    inTransaction([&] { set(runStop, "ACQstop"); });
    inTransaction([&] {
        int32_t status = -1;
        EXPECT_EQ(store->dbmsSaveSetupFile("Qrs3.DBS", &status), 0);
    });
    inTransaction([&] {
        set(runStop, "ACQrun");
        set(lock, "DBMSfalse");
    });
    inTransaction([&] {
        int32_t status = -1;
        EXPECT_EQ(store->dbmsRecallSetupFile("Qrs3.DBS", &status), 0);
    });
    EXPECT_EQ(now(runStop), id("ACQstop")) << "the slot was not recalled";
    EXPECT_EQ(now(lock), id("DBMSfalse")) << "the recalled set-up locked the acquisitions";
}
