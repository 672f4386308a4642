// The calibration pseudo parameters and calibration manager constraints as the
// instrument's definition binds them, on a started store with the calibration-
// constant store published in "Rtl_Dll" as the start-up script does: constants read
// and written by name, a refusing store logged and never a refused transaction,
// and the SPC and skew-adjustment runs with their set-up save and recall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "constraints/calibration/cal_constraints.h"
#include "constraints/horizontal/horz_cons_utility.h"
#include "diagnostics/cal_bank_store.h"
#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_const_store.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "platform/dl_lib.h"
#include "run_in_task.h"
#include "definition_store_fixture.h"
#include "store_test_support.h"

namespace {

constexpr uint32_t kName = 0x00BF4068;         // calConst_calConstString
constexpr uint32_t kFloat = 0x00BFC05C;        // calConst_floatConstant
constexpr uint32_t kLong = 0x00C00054;         // calConst_longConstant
constexpr uint32_t kWord = 0x00C10050;         // calConst_wordConstant
constexpr uint32_t kUWord = 0x010F8050;        // calConst_uWordConstant
constexpr uint32_t kBlock = 0x00BE406C;        // calConst_blockConstant
constexpr uint32_t kStore = 0x0007C054;        // calMgr_store
constexpr uint32_t kCalibrate = 0x00068070;    // calMgr_calibrate
constexpr uint32_t kAdjustSkew = 0x01D04070;   // calMgr_adjustSkew
constexpr uint32_t kWarmUp = 0x00074070;       // calMgr_internalCalStatus
constexpr uint32_t kInSpc = 0x00088070;        // calMgr_inSPC
constexpr uint32_t kNoisyGain = 0x01320070;    // calMgr_noisyGain
constexpr uint32_t kColdStart = 0x005F4070;    // utilityMgr_coldStart
constexpr uint32_t kMeta = 0x00494070;         // meta_inProgress
constexpr uint32_t kSetupSave = 0x00504070;    // setupMgr_save
constexpr uint32_t kSetupRecall = 0x00500070;  // setupMgr_recall
constexpr uint32_t kSetupStates = 0x00508070;  // setupMgr_status (the SPC slot first)
constexpr uint32_t kWorking = 40;
constexpr uint32_t kClient = 0x5000;

constexpr uint32_t START = 0x002B4004;
constexpr uint32_t STARTgpib = 0x01558004;
constexpr uint32_t CALrun = 0x00C8C004;
constexpr uint32_t CALrunGPIB = 0x0155C004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t CALidle = 0x00C88004;
constexpr uint32_t CALwarmUp = 0x00040004;
constexpr uint32_t CALpass = 0x00034004;
constexpr uint32_t CALinitialized = 0x00030004;
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t DBMStrue = 0x008B4004;
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t SETUPuser = 0x002B0004;

const char kGetFailed[] = "CalConst Get failed!!!!";
const char kSetFailed[] = "CalConst Set failed!!!!";

struct StoreOp {
    const char* name;
    void* fn;
};

// The store's operations in a fresh "Rtl_Dll", as the start-up script enters them;
// one name can be left out.
void publishStore(const char* leaveOut = nullptr)
{
    const StoreOp ops[] = {
        {"cc_getFloat", reinterpret_cast<void*>(&cc_getFloat)},
        {"cc_setFloat", reinterpret_cast<void*>(&cc_setFloat)},
        {"cc_getLong", reinterpret_cast<void*>(&cc_getLong)},
        {"cc_setLong", reinterpret_cast<void*>(&cc_setLong)},
        {"cc_getUWord", reinterpret_cast<void*>(&cc_getUWord)},
        {"cc_setUWord", reinterpret_cast<void*>(&cc_setUWord)},
        {"cc_getWord", reinterpret_cast<void*>(&cc_getWord)},
        {"cc_setWord", reinterpret_cast<void*>(&cc_setWord)},
        {"cc_getBlock", reinterpret_cast<void*>(&cc_getBlock)},
        {"cc_setBlock", reinterpret_cast<void*>(&cc_setBlock)},
        {"cc_getSizeByString", reinterpret_cast<void*>(&cc_getSizeByString)},
        {"cc_extendedCommit", reinterpret_cast<void*>(&cc_extendedCommit)},
    };
    ASSERT_EQ(0, dlLibInit());
    SYMTAB_ID rtl = dlReg("Rtl_Dll", 4);
    ASSERT_NE(nullptr, rtl);
    for (const StoreOp& op : ops) {
        if (leaveOut == nullptr || std::string(op.name) != leaveOut) {
            ASSERT_EQ(0, dlAdd(rtl, op.name, op.fn)) << op.name;
        }
    }
}

dbmsNString nameOf(const char* text)
{
    dbmsNString s = {};
    s.fillWith(text);
    return s;
}

class CalDefinition : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        ASSERT_EQ(0, store->dbmsBegin(kAccess, &transId));
        reporter->registerAsInternalReceiver(kClient, &recordError, &errors);
        publishStore();
        toFactory();
    }
    void TearDown() override
    {
        RecallInProgress = 0;
        horzSPCcontext(0);
        toFactory();
        closeDefinition();
    }

    // A factory reset keeps the service banks; a test starts from their factory
    // values too (the calibration date an earlier test's store wrote is in one).
    static void toFactory()
    {
        cc_toFactory();
        for (int32_t bank = 0; bank < CC_BANKS; ++bank)
            if (isExtBank(bank))
                cc_toFactoryBank(bank, 0);
    }

    static void recordError(void* argument, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<std::vector<uint32_t>*>(argument)->push_back(errorId);
    }
    std::vector<uint32_t> reportedErrors()
    {
        reporter->distributeErrors(kClient);
        return errors;
    }

    // One transaction's set list, run through the constraints.
    int32_t setEnum(uint32_t id, uint32_t value)
    {
        ParamIdAndDataType e{id, -1, 4, &value, directSet};
        return mgr->evaluateConstraints(0, 0, 255, 1, &e);
    }
    template <typename T>
    int32_t setValue(uint32_t id, T value)
    {
        ParamIdAndDataType e{id, -1, sizeof value, &value, directSet};
        return mgr->evaluateConstraints(0, 0, 255, 1, &e);
    }
    int32_t setName(const char* text)
    {
        dbmsNString s = nameOf(text);
        ParamIdAndDataType e{kName, -1, sizeof s, &s, directSet};
        return mgr->evaluateConstraints(0, 0, 255, 1, &e);
    }
    template <typename T>
    T read(uint32_t id, int32_t elem = -1)
    {
        T v{};
        EXPECT_EQ(0, store->dbmsGetCurrentValue(kWorking, id, &v, elem)) << std::hex << id;
        return v;
    }
    std::vector<uint8_t> readBlock()
    {
        dbmsBlock b = {};
        EXPECT_EQ(0, store->dbmsGetCurrentValue(kWorking, kBlock, &b, -1));
        std::vector<uint8_t> bytes(b.data, b.data + (b.length > 0 ? b.length : 0));
        std::free(b.data);
        return bytes;
    }

    std::vector<uint32_t> errors;
    int32_t transId = 0;
};

}  // namespace

// Each value type read and written by name through its pseudo parameter: the word
// set takes its value first, the others the name first.
TEST_F(CalDefinition, ConstantsOfEveryTypeAreReadAndWrittenByName)
{
    fwtest::LogCapture log;
    ASSERT_EQ(0, setName("CC_CVR_100mVFULLSCALE"));
    EXPECT_FLOAT_EQ(0.1f, read<float>(kFloat));
    EXPECT_EQ(0, setValue(kFloat, 0.0999f));
    float f = 0;
    ASSERT_EQ(1, cc_getFloat("CC_CVR_100mVFULLSCALE", &f));
    EXPECT_FLOAT_EQ(0.0999f, f);
    EXPECT_FLOAT_EQ(0.0999f, read<float>(kFloat));

    ASSERT_EQ(0, setName("CC_ACQTI_MAIN_ET_RANGE"));
    EXPECT_EQ(800, read<int32_t>(kLong));
    EXPECT_EQ(0, setValue(kLong, int32_t{850}));
    EXPECT_EQ(850, read<int32_t>(kLong));

    ASSERT_EQ(0, setName("CC_ACQADG_1WAY_ATOD1A"));
    EXPECT_EQ(3072, read<int16_t>(kUWord));
    EXPECT_EQ(0, setValue(kUWord, int16_t{4000}));
    uint16_t u = 0;
    ASSERT_EQ(1, cc_getUWord("CC_ACQADG_1WAY_ATOD1A", &u));
    EXPECT_EQ(4000, u);

    ASSERT_EQ(0, setName("CC_SPCTEMP"));
    EXPECT_EQ(20, read<int16_t>(kWord));
    EXPECT_EQ(0, setValue(kWord, int16_t{-12}));
    EXPECT_EQ(-12, read<int16_t>(kWord));

    EXPECT_EQ(0, log.count(kGetFailed));
    EXPECT_EQ(0, log.count(kSetFailed));
}

// The output keeps what it held when the store does not know the name or has it
// under another type; each failure is logged once.
TEST_F(CalDefinition, UnknownConstantKeepsThePreviousValueAndLogs)
{
    struct Case {
        int32_t (*get)(int32_t, void**);
        const char* name;
    };
    const Case cases[] = {
        {calConstFloatGetPseudo, "CC_NO_SUCH_CONSTANT"},
        {calConstFloatGetPseudo, "CC_SPCDATE"},   // a long
        {calConstLongGetPseudo, "CC_NO_SUCH_CONSTANT"},
        {calConstUwordGetPseudo, "CC_SPCTEMP"},   // signed
        {calConstWordGetPseudo, "CC_NO_SUCH_CONSTANT"},
    };
    for (const Case& c : cases) {
        fwtest::LogCapture log;
        union {
            float f;
            int32_t l;
            int16_t w;
        } out;
        out.l = 0x11223344;
        dbmsNString name = nameOf(c.name);
        void* args[] = {&out, &name};
        EXPECT_EQ(0, c.get(2, args)) << c.name;
        EXPECT_EQ(0x11223344, out.l) << c.name;
        EXPECT_EQ(1, log.count(kGetFailed)) << c.name;
    }

    // Through the database: a constant it knows, then one it does not.
    fwtest::LogCapture log;
    ASSERT_EQ(0, setName("CC_ACQSKEW_CH1"));
    EXPECT_EQ(0.0f, read<float>(kFloat));
    ASSERT_EQ(0, setName("CC_NO_SUCH_CONSTANT"));
    read<float>(kFloat);
    EXPECT_EQ(1, log.count(kGetFailed));
}

// The store clips or refuses, the write still succeeds: the failure is in the log.
TEST_F(CalDefinition, RefusedSetIsLoggedAndTheTransactionGoesOn)
{
    fwtest::LogCapture log;
    ASSERT_EQ(0, setName("CC_CVRCALSTAT"));
    EXPECT_EQ(0, setValue(kUWord, int16_t{7}));   // limits 1 to 3
    uint16_t status = 0;
    cc_getUWord("CC_CVRCALSTAT", &status);
    EXPECT_EQ(3, status);
    EXPECT_EQ(1, log.count(kSetFailed));

    EXPECT_EQ(0, setValue(kFloat, 1.0f));   // not a float constant
    EXPECT_EQ(2, log.count(kSetFailed));
    EXPECT_EQ(0, setName("CC_NO_SUCH_CONSTANT"));
    EXPECT_EQ(0, setValue(kWord, int16_t{5}));
    EXPECT_EQ(3, log.count(kSetFailed));
}

// A block goes to the store whole and reads back at the constant's size, not the
// parameter's 256 bytes; a block of another length is refused by the pseudo and
// leaves the constant as it was.
TEST_F(CalDefinition, BlockConstantReadsBackAtItsStoredSize)
{
    fwtest::LogCapture log;
    ASSERT_EQ(0, setName("CC_PROBESLOT0"));
    std::vector<uint8_t> slot(236);
    for (size_t i = 0; i < slot.size(); ++i)
        slot[i] = static_cast<uint8_t>(255 - i);
    dbmsBlock written = {236, slot.data()};
    ASSERT_EQ(0, store->dbmsSetCurrentValue(kWorking, kBlock, &written, -1));
    EXPECT_EQ(slot, readBlock());
    EXPECT_EQ(0, log.count(kSetFailed));

    std::vector<uint8_t> shortBlock(10, 0x5A);
    dbmsBlock wrong = {10, shortBlock.data()};
    ASSERT_EQ(0, store->dbmsSetCurrentValue(kWorking, kBlock, &wrong, -1));
    EXPECT_EQ(1, log.count(kSetFailed));
    EXPECT_EQ(slot, readBlock());

    ASSERT_EQ(0, setName("CC_PROBECATALOG"));
    EXPECT_EQ(std::vector<uint8_t>(256, 0), readBlock());
    ASSERT_EQ(0, setName("CC_NO_SUCH_CONSTANT"));
    EXPECT_TRUE(readBlock().empty());
    EXPECT_EQ(1, log.count(kGetFailed));
}

TEST_F(CalDefinition, ReadingTheStoreParameterCommitsTheCalibration)
{
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    EXPECT_EQ(0, read<int32_t>(kStore));
    int32_t date = 0;
    ASSERT_EQ(1, cc_getLong("CC_FACTORYCALDATE", &date));
    EXPECT_GE(date, before);
}

TEST_F(CalDefinition, SpcDuringWarmUpReportsErrorThreeAndStaysIdle)
{
    ASSERT_EQ(0, setEnum(kWarmUp, CALwarmUp));
    EXPECT_EQ(0, setEnum(kCalibrate, START));
    EXPECT_EQ(CALidle, read<uint32_t>(kCalibrate));
    EXPECT_EQ(std::vector<uint32_t>{3}, reportedErrors());
    EXPECT_EQ(OFF, read<uint32_t>(kMeta));
    EXPECT_EQ(DBMSfalse, read<uint32_t>(kInSpc));
    EXPECT_FALSE(changed(kSetupSave));
    EXPECT_EQ(0, horzConsImInSPC);
}

// START moves on to CALrun in the same transaction; that pass saves the set-up
// into the SPC slot and selects the SPC horizontal configuration, so look-ups use
// configuration 1. DONE recalls the slot and returns to the board's configuration.
TEST_F(CalDefinition, SpcRunSavesAndRecallsTheSpcSetupAroundTheSpcConfiguration)
{
    ASSERT_EQ(0, setEnum(kWarmUp, CALpass));
    const int32_t normalConfig = horzInstConfig();
    EXPECT_EQ(0, setEnum(kCalibrate, START));
    EXPECT_EQ(CALrun, read<uint32_t>(kCalibrate));
    EXPECT_EQ(ON, read<uint32_t>(kMeta));
    EXPECT_EQ(DBMStrue, read<uint32_t>(kInSpc));
    EXPECT_TRUE(changed(kSetupSave));
    EXPECT_EQ(DONE, read<uint32_t>(kSetupSave)) << "the save ran";
    EXPECT_EQ(SETUPuser, read<uint32_t>(kSetupStates, 0)) << "the SPC slot holds the user's set-up";
    EXPECT_EQ(1, horzInstConfig());
    EXPECT_TRUE(reportedErrors().empty());

    EXPECT_EQ(0x1000, setEnum(kCalibrate, DONE));
    EXPECT_EQ(CALidle, read<uint32_t>(kCalibrate));
    EXPECT_EQ(DONE, read<uint32_t>(kSetupRecall)) << "the recall ran";
    EXPECT_EQ(OFF, read<uint32_t>(kMeta));
    EXPECT_EQ(DBMSfalse, read<uint32_t>(kInSpc));
    EXPECT_EQ(normalConfig, horzInstConfig());
    int32_t date = -1;
    ASSERT_EQ(1, cc_getLong("CC_FACTORYCALDATE", &date));
    EXPECT_EQ(0, date) << "a recall must not read calMgr_store, whose read commits the calibration";
}

// States outside the constraint's list change nothing.
TEST_F(CalDefinition, CalibrateLeavesOtherStatesAlone)
{
    for (uint32_t state : {CALrunGPIB, STARTgpib, CALidle}) {
        ASSERT_EQ(0, setEnum(kCalibrate, state == CALidle ? STARTgpib : CALidle));
        EXPECT_EQ(0, setEnum(kCalibrate, state));
        EXPECT_EQ(state, read<uint32_t>(kCalibrate));
        for (uint32_t id : {kMeta, kSetupSave, kSetupRecall, kInSpc})
            EXPECT_FALSE(changed(id)) << std::hex << state << " " << id;
        EXPECT_EQ(0, horzConsImInSPC);
    }
}

TEST_F(CalDefinition, SkewAdjustmentRunsLocallyAndRemotely)
{
    struct Case {
        uint32_t start, run;
    };
    for (const Case& c : {Case{START, CALrun}, Case{STARTgpib, CALrunGPIB}}) {
        EXPECT_EQ(0, setEnum(kAdjustSkew, c.start));
        EXPECT_EQ(c.run, read<uint32_t>(kAdjustSkew));
        EXPECT_EQ(ON, read<uint32_t>(kMeta));
        EXPECT_EQ(DBMStrue, read<uint32_t>(kInSpc));
        EXPECT_EQ(SETUPuser, read<uint32_t>(kSetupStates, 0));
        EXPECT_EQ(1, horzConsImInSPC);

        EXPECT_EQ(0x1000, setEnum(kAdjustSkew, DONE));
        EXPECT_EQ(CALidle, read<uint32_t>(kAdjustSkew));
        EXPECT_EQ(OFF, read<uint32_t>(kMeta));
        EXPECT_EQ(DBMSfalse, read<uint32_t>(kInSpc));
        EXPECT_EQ(0, horzConsImInSPC);
    }
}

// Cold start and a gain-policy change raise the meta-command indicator; the cold
// start's end lowers it, a CALinitialized policy leaves it.
TEST_F(CalDefinition, ColdStartAndGainPolicyRaiseTheIndicator)
{
    EXPECT_EQ(0, setEnum(kColdStart, START));
    EXPECT_EQ(ON, read<uint32_t>(kMeta));
    EXPECT_EQ(0, setEnum(kColdStart, DONE));
    EXPECT_EQ(OFF, read<uint32_t>(kMeta));

    EXPECT_EQ(0, setEnum(kNoisyGain, ON));
    EXPECT_EQ(ON, read<uint32_t>(kMeta));
    ASSERT_EQ(0, setEnum(kMeta, OFF));
    EXPECT_EQ(0, setEnum(kNoisyGain, OFF));
    EXPECT_EQ(ON, read<uint32_t>(kMeta));
    ASSERT_EQ(0, setEnum(kMeta, OFF));
    EXPECT_EQ(0, setEnum(kNoisyGain, CALinitialized));
    EXPECT_EQ(OFF, read<uint32_t>(kMeta));
}

// A phone book without the table or without the operation stops the calling task
// with an assertion that names what is missing.
TEST_F(CalDefinition, MissingStoreEntryIsAnAssertionNamingIt)
{
    struct Case {
        bool withTable;
        const char* leaveOut;
        const char* named;
    };
    for (const Case& c : {Case{true, "cc_getFloat", "rtl_cc_getFloat"},
                          Case{true, "cc_extendedCommit", "rtl_cc_extendedCommit"},
                          Case{false, nullptr, "symLib"}}) {
        if (c.withTable)
            publishStore(c.leaveOut);
        else
            ASSERT_EQ(0, dlLibInit());
        fwtest::LogCapture log;
        float out = 0;
        int32_t commit = 0;
        dbmsNString name = nameOf("CC_ACQSKEW_CH1");
        int state = fwtest::runInTaskState([&] {
            void* getArgs[] = {&out, &name};
            calConstFloatGetPseudo(2, getArgs);
            void* storeArgs[] = {&commit};
            calMgrCalibrateStoreGetPseudo(1, storeArgs);
        });
        EXPECT_EQ(1, state) << c.named;
        EXPECT_EQ(1, log.count(std::string("Assertion failed: ") + c.named + ",")) << c.named;
    }
    publishStore();
}
