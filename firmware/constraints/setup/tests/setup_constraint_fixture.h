// A store on a definition with the set-up manager's parameters and the constraint
// records of mvlscope.dbdef itself, a constraint manager on it, an error
// reporter whose errors the test collects, and the set-up functions installed in
// the function table (with call counts); transactions run in a kernel task, as in
// "tmgr", so that a failed assertion shows as a stopped task.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "constraints/cfunction_jump_table.h"
#include "constraints/setup/setup_constraints.h"
#include "dbf_functions.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "ioLib.h"
#include "store_test_support.h"
#include "mvl_test_paths.h"

namespace setupcontest {

// Enumerators.
constexpr uint32_t kDone = 0x000B8004, kAll = 0x00018004, kStart = 0x002B4004;
// Test expectations compare these numbers with what the store returns, so each must equal the
// value given for its enumerator in enumerators(). Enumerators without a constant, such as SETUP2,
// appear only in the definition text.
constexpr uint32_t kSetup1 = 0x00280004, kSetup3 = 0x0028C004, kSetup4 = 0x00290004;
constexpr uint32_t kSetup9 = 0x002A4004, kSetup10 = 0x00284004, kSetupSpc = 0x00A38004, kSetupFile = 0x002AC004;
constexpr uint32_t kUser = 0x002B0004, kFactory = 0x002A8004;
constexpr uint32_t kSecure1 = 0x00CB4004, kSecure2 = 0x00CB8004;
constexpr uint32_t kSuccess = 0x00C28004, kFailure = 0x00C24004;
constexpr uint32_t kCalInitialized = 0x00030004, kCalRun = 0x00C8C004;
constexpr uint32_t kTrigDc = 0x002EC004, kTrigAc = 0x002D4004;
constexpr uint32_t kByAuto = 0x00EC0004, kRandom = 0x00E60004;
constexpr uint32_t k1Mohm = 0x00410004, k50ohm = 0x00414004;
constexpr uint32_t kTrue = 0x008B4004, kFalse = 0x008B0004;
// When a recall is done, setupRecall2 turns a current kGatingZoom into kZoom1. The older-values
// test looks for that replacement.
constexpr uint32_t kGatingZoom = 0x00C60004, kGatingOff = 0x00C5C004, kZoom1 = 0x01704004;
constexpr uint32_t kOff = 0x00264004, kOn = 0x00268004;
// Of these, kAcqAuto is let in only while a recall is pending. Afterwards setupRecall2 replaces it
// with kAcqEt, and a current kOff with kAcqIt.
constexpr uint32_t kAcqAuto = 0x00C74004, kAcqIt = 0x016DC004, kAcqEt = 0x006B0004, kAcqRt = 0x006C0004;

// Parameters.
constexpr uint32_t kLabels = 0x00490068, kDelete = 0x004F8070, kFactoryInit = 0x004FC070;
constexpr uint32_t kRecall = 0x00500070, kSave = 0x00504070, kStates = 0x00508070;
constexpr uint32_t kFileName = 0x011D0068, kSaveStatus = 0x015F4070, kStateChange = 0x016F0070;
// With kRecall, this is one of the two notices setupRecall accepts. A complete recall shows up in
// recallNotices as kRecall followed by kRecallInProgress.
constexpr uint32_t kRecallInProgress = 0x0182C070, kSecure = 0x00578070;
constexpr uint32_t kLevelLabels = 0x01444068, kLevels = 0x0144805C;
constexpr uint32_t kCoupling = 0x01A5C070, kHoldoffBy = 0x01284270, kHoldoffTime = 0x012880E0;
constexpr uint32_t kInputR = 0x013E00DC, kTermReq = 0x0056C0F0, kTerm = 0x005640F0;
constexpr uint32_t kCalState = 0x0006C070, kPalette = 0x00F08070, kRefScale = 0x00B24160;
// The first index picks the quantity and the element passed to the store picks the channel. The
// secure-erase test fills and checks its 3 by 4 table of kept values in that order.
constexpr uint32_t kRefVert[3] = {kRefScale, 0x00B1C060, 0x00B20060};   // scale, offset, position
constexpr uint32_t kDeletion = 0x014E4070, kGating = 0x007A4170, kRepet = 0x0000C270;
constexpr uint32_t kUIrepet = 0x01D88170, kCommStandard = 0x01A582F0, kUserValue = 0x00044054;

// Gives the definition its enumerator lines, one name and value each. The lists in parameters()
// refer to these names, so a name used there needs its line here.
inline std::string enumerators()
{
    return "enum DONE 0x000B8004\n"
           "enum ALL 0x00018004\n"
           "enum START 0x002B4004\n"
           "enum SETUP1 0x00280004\n"
           "enum SETUP2 0x00288004\n"
           "enum SETUP3 0x0028C004\n"
           "enum SETUP4 0x00290004\n"
           "enum SETUP5 0x00294004\n"
           "enum SETUP6 0x00298004\n"
           "enum SETUP7 0x0029C004\n"
           "enum SETUP8 0x002A0004\n"
           "enum SETUP9 0x002A4004\n"
           "enum SETUP10 0x00284004\n"
           "enum SETUPspc 0x00A38004\n"
           "enum SETUPfile 0x002AC004\n"
           "enum SETUPuser 0x002B0004\n"
           "enum SETUPfactory 0x002A8004\n"
           "enum MVLSECURE1 0x00CB4004\n"
           "enum MVLSECURE2 0x00CB8004\n"
           "enum ERRSYSsuccess 0x00C28004\n"
           "enum ERRSYSfailure 0x00C24004\n"
           "enum CALinitialized 0x00030004\n"
           "enum CALrun 0x00C8C004\n"
           "enum TRIGdc 0x002EC004\n"
           "enum TRIGac 0x002D4004\n"
           "enum TRIGholdoffByAuto 0x00EC0004\n"
           "enum TRIGrandom 0x00E60004\n"
           "enum VERT1Mohm 0x00410004\n"
           "enum VERT50ohm 0x00414004\n"
           "enum DBMStrue 0x008B4004\n"
           "enum DBMSfalse 0x008B0004\n"
           "enum MEASgatingZoom 0x00C60004\n"
           "enum MEASgatingOff 0x00C5C004\n"
           "enum MEASgatingCursor 0x00C58004\n"
           "enum ZOOM1 0x01704004\n"
           "enum OFF 0x00264004\n"
           "enum ON 0x00268004\n"
           "enum ACQauto 0x00C74004\n"
           "enum ACQit 0x016DC004\n"
           "enum ACQet 0x006B0004\n"
           "enum ACQrt 0x006C0004\n";
}

// A macro rather than a constant, because it is joined to the neighbouring string literals by the
// compiler. It holds the eleven slots only; DONE, ALL and SETUPfile are added by each list that
// offers them.
#define SETUP_SLOTS "SETUP1,SETUP2,SETUP3,SETUP4,SETUP5,SETUP6,SETUP7,SETUP8,SETUP9,SETUP10,SETUPspc"

// Tests edit this text through replaced(), which looks for exact substrings, one of them running
// from the end of the acqMgr_repet line into the acqMgr_UIrepet line. Changing the spacing, the
// values or the order of those lines makes such a test fail at the search.
inline std::string parameters()
{
    // There are eleven states but ten labels, as position 0 (SETUPspc) has no label: saving SETUP3
    // changes state 3 and label 2. Both terminations start at VERT50ohm, so a 1 Mohm reading after
    // a recall of an empty slot shows that the input defaults were written over the factory
    // values.
    return "param setupMgr_setupLabels 0x00490068 string elems=10 persist=only maxlen=127 value=\"Factory\"\n"
           "param setupMgr_delete 0x004F8070 enum list=DONE," SETUP_SLOTS ",ALL,SETUPfile value=DONE constraint=0x9F00\n"
           "param setupMgr_factoryInit 0x004FC070 enum list=DONE,START value=DONE constraint=0x9F80\n"
           "param setupMgr_recall 0x00500070 enum list=DONE," SETUP_SLOTS ",SETUPfile value=DONE constraint=0xA000\n"
           "param setupMgr_save 0x00504070 enum list=DONE," SETUP_SLOTS ",SETUPfile value=DONE constraint=0xA080\n"
           "param setupMgr_status 0x00508070 enum elems=11 persist=only list=SETUPfactory,SETUPuser value=SETUPfactory\n"
           "param setupMgr_filename 0x011D0068 string maxlen=127 value=\"\"\n"
           "param setupMgr_errorState 0x015F4070 enum list=DONE,ERRSYSsuccess,ERRSYSfailure value=DONE\n"
           "param setupMgr_stateChange 0x016F0070 enum list=DONE,SETUPfactory,SETUPfile,SETUPuser value=DONE\n"
           "param setupMgr_recallInProgress 0x0182C070 enum list=OFF,ON value=OFF constraint=0x30580\n"
           "param mvlSecureMgr_makeScopeSecure 0x00578070 enum list=DONE,START,MVLSECURE1,MVLSECURE2 value=DONE constraint=0xAF00\n"
           "param preferenceMgr_trigLevelLabel 0x01444068 string elems=3 persist=only maxlen=32 value=\"TTL\",\"ECL\",\"\"\n"
           "param preferenceMgr_trigLevelValue 0x0144805C float elems=3 persist=only value=1.4,-1.3,0 min=-12 max=12\n"
           "param trigMgr_commClockCoupling 0x01A5C070 enum list=TRIGdc,TRIGac value=TRIGdc\n"
           "param trigMgr_holdoffBy 0x01284270 enum persist=setup list=TRIGrandom,TRIGholdoffByAuto value=TRIGrandom\n"
           "param trigMgr_holdoffDefaultTime 0x012880E0 double persist=setup value=0 min=0 max=1000\n"
           "param signalPathMgr_probeInputR 0x013E00DC float elems=4 persist=setup value=0\n"
           "param signalPathMgr_terminationReq 0x0056C0F0 enum elems=4 list=VERT1Mohm,VERT50ohm value=VERT50ohm\n"
           "param signalPathMgr_termination 0x005640F0 enum elems=4 list=VERT50ohm,VERT1Mohm value=VERT50ohm\n"
           "param calMgr_cvrCalStatus 0x0006C070 enum list=CALinitialized,CALrun value=CALrun\n"
           "param optRefRcvrCal_status 0x01B78054 long value=0\n"
           "param dsyMgr_selectedPalette 0x00F08070 enum persist=setup list=OFF,ON value=OFF\n"
           "param refMgr_vertScale 0x00B24160 double elems=4 persist=setup value=1 min=0 max=1000\n"
           "param refMgr_vertOffset 0x00B1C060 double elems=4 persist=setup value=0 min=-100 max=100\n"
           "param refMgr_vertPosition 0x00B20060 double elems=4 persist=setup value=0 min=-100 max=100\n"
           "param saveRecallWfm_deletionList 0x014E4070 enum elems=4 list=DBMSfalse,DBMStrue value=DBMSfalse\n"
           "param measMgr_gating 0x007A4170 enum elems=9 persist=setup list=MEASgatingOff,MEASgatingCursor,ZOOM1,MEASgatingZoom value=MEASgatingOff disable=MEASgatingZoom\n"
           "param acqMgr_repet 0x0000C270 enum persist=setup list=ACQrt,ACQet,ACQit,OFF,ACQauto value=ACQrt disable=OFF,ACQauto\n"
           "param acqMgr_UIrepet 0x01D88170 enum list=ACQrt,ACQit,ACQet value=ACQrt\n"
           "param trigMgr_commStandard 0x01A582F0 enum persist=setup list=OFF,ON value=OFF disable=ON\n"
           "param trigMgr_serialStandard 0x01A78270 enum persist=setup list=OFF,ON value=OFF\n"
           "param trigMgr_UIcommStandard 0x01A182F0 enum list=OFF,ON value=OFF\n"
           "param user_value 0x00044054 long persist=setup value=1 max=1000\n";
}

// The set-up records of the instrument's own definition (the lines after its
// "Set-up manager constraints" heading up to the next blank line).
inline std::string records()
{
    std::ifstream in(MVL_DBDEF_PATH);
    std::string line, text;
    // Turns true at the heading and stays so until the loop ends, so lines of other sections are
    // not taken even if they look like set-up records.
    bool inside = false;
    while (std::getline(in, line)) {
        // The heading must match to the last character. The test for an empty line comes before
        // the look at line[0], so a blank line ends the section instead of being read as a record.
        if (line == "# ---- Set-up manager constraints ----")
            inside = true;
        else if (inside && line.empty())
            break;
        else if (inside && line[0] != '#')
            text += line + "\n";
    }
    // A file that cannot be opened or a reworded heading leaves the text empty and is reported
    // here with the path, not as a puzzling failure in a later test. It is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(text.find("queue setupMgr_recall"), std::string::npos) << MVL_DBDEF_PATH;
    return text;
}

// The default argument is the database line alone; a test passes another id to play a store whose
// set-up files come from a different definition.
inline std::string definition(const std::string& database = "database signature=SETUPCON id=SetupCons version=1.0.1")
{
    // Every part ends in a newline, so a test can append a further record directly, as the
    // power-up test does with an extra queue line.
    return database + "\n" + enumerators() + parameters() + records();
}

// Calls of each installed function, and of setupRecall by the notice it got.
struct Calls {
    // Counts of calls made through the function table. Calling setupRecall directly, as the
    // two-notice test does, leaves them unchanged.
    int save = 0, recall2 = 0, remove = 0, factoryInit = 0, secure2 = 0;
    std::vector<uint32_t> recallNotices;
    std::vector<uint32_t> secureStates;   // the state setupMvlSecure found, per call
};

inline Calls& calls()
{
    // The table takes plain function pointers, which cannot carry the fixture, so the counts live
    // in one static object shared by all tests of the program. restart() clears it, which keeps
    // one test's calls out of the next.
    static Calls c;
    return c;
}

// The wrappers count before they call on, so a call that stops its task on an assertion is still
// counted.
inline int32_t countSave(int32_t n, void** a) { ++calls().save; return setupSave(n, a); }
inline int32_t countRecall(int32_t n, void** a)
{
    // Records the first notice only, which is enough for the usual single-notice call.
    calls().recallNotices.push_back(static_cast<dbmsParameterChangeNoticeType*>(a[1])->paramId);
    return setupRecall(n, a);
}
inline int32_t countRecall2(int32_t n, void** a) { ++calls().recall2; return setupRecall2(n, a); }
inline int32_t countDelete(int32_t n, void** a) { ++calls().remove; return setupDelete(n, a); }
inline int32_t countFactoryInit(int32_t n, void** a) { ++calls().factoryInit; return setupFactoryInit(n, a); }
inline int32_t countSecure(int32_t n, void** a)
{
    // Read before the call, so it is the state the function was given and not one it leaves
    // behind. A complete erase is expected to give kStart, kSecure1, kSecure2 and kDone.
    calls().secureStates.push_back(*static_cast<uint32_t*>(a[2]));
    return setupMvlSecure(n, a);
}
inline int32_t countSecure2(int32_t n, void** a) { ++calls().secure2; return setupMvlSecure2(n, a); }

class SetupConstraints : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relative names are on the boot disk, as on the board.
        ASSERT_EQ(ioDefPathSet("C:\\vxBoot"), OK);
        // The wrappers go in before useDefinition(), because that already runs a power-up pass
        // through the table.
        install("setupSave", countSave);
        install("setupRecall", countRecall);
        install("setupRecall2", countRecall2);
        install("setupDelete", countDelete);
        install("setupFactoryInit", countFactoryInit);
        install("setupMvlSecure", countSecure);
        install("setupMvlSecure2", countSecure2);
        useDefinition(definition());
    }

    void TearDown() override
    {
        // The manager goes before the table entries are put back, so it never sees the table
        // change under it.
        dropStore();
        // Walked backwards so that an entry installed twice ends with its first saved function:
        // the second save holds the first wrapper, and restoring it last would leave that wrapper
        // in the table.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            dbmsCFunctionJumpTable[it->first] = it->second;
    }

    // In place of the table's own entry, which the wrapper calls.
    void install(const char* name, dbmsCFunctionType fn)
    {
        int32_t index = dbfgen::functionIndexOf(name);
        // Stops only install(), before the table is touched; SetUp() goes on with the next
        // function.
        ASSERT_GT(index, 0) << name;
        // The old function must be saved before the next line overwrites it, as TearDown() has no
        // other source for it.
        saved_.push_back({index, dbmsCFunctionJumpTable[index]});
        dbmsCFunctionJumpTable[index] = fn;
    }

    // Replaces the definition but keeps the disks, so a file saved under one definition can be
    // recalled under the next. With powerUpPass false the new manager has not evaluated anything
    // yet, which lets a test store values that the pass would replace.
    void useDefinition(const std::string& source, bool powerUpPass = true)
    {
        // The running store is closed before its definition file is overwritten.
        dropStore();
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(source));
        restart(powerUpPass);
    }

    // A new start on the same disks with its power-up pass (a new manager's first).
    void restart(bool powerUpPass = true)
    {
        dropStore();
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        // The set-up functions reach the store through this global. It does not own the store, so
        // dropStore() has to clear it.
        DbmsInterfaceLibPtr = store.get();
        reporter = std::make_unique<ErrorReporter>();
        ErrorReporterPtr = reporter.get();
        // Passes this fixture as the context that collect() casts back, so reported errors land in
        // the errors set.
        reporter->registerAsInternalReceiver(0x14000, collect, this);
        mgr = std::make_unique<TmgrConstraintMgr>(0x14000, store.get(), &changes);
        calls() = Calls{};
        if (!powerUpPass)
            return;
        ASSERT_EQ(powerUp(), 0);
        // Clears the calls of the pass just run, so a test counts only its own. A test about the
        // pass itself asks for no pass here and calls powerUp().
        calls() = Calls{};
    }

    // Can be called with nothing running, as on the first useDefinition() and again from
    // restart(), since resetting an empty pointer does nothing.
    void dropStore()
    {
        // The manager was given raw pointers to the store and the change list, so it goes first.
        // Each global is then cleared before the object it points to is destroyed.
        mgr.reset();
        ErrorReporterPtr = nullptr;
        reporter.reset();
        DbmsInterfaceLibPtr = nullptr;
        storetest::dropStore(store);
    }

    // One transaction as "tmgr" runs it: the set list (enumerators by identifier,
    // the file name set first when given), then commit, or roll back on a refusal.
    // Returns the evaluation's result; -1 when the task stopped on an assertion.
    int32_t transaction(uint32_t paramId, uint32_t value, int32_t elem = -1, const char* fileName = nullptr)
    {
        // Cleared at the start, not at the end, so that after the call a test can still read the
        // changes and errors of this transaction alone.
        changes.clearList();
        errors.clear();
        int32_t transId = 0;
        EXPECT_EQ(store->dbmsBegin(0x14000, &transId), 0);
        // Set inside the open transaction, so a refusal rolls the file name back together with the
        // command.
        if (fileName != nullptr)
            setString(kFileName, fileName);
        // The entry holds the address of this local, which therefore has to live until the task
        // has ended.
        uint32_t data = value;
        ParamIdAndDataType entry = {paramId, elem, 4, &data, directSet};
        int32_t result = -1;
        int ended = storetest::runInTask([&] { result = mgr->evaluateConstraints(0, 0, 255, 1, &entry); });
        // A stopped task skips finish(), so the transaction stays open, neither committed nor
        // rolled back.
        if (ended != 0)
            return -1;
        // Runs before the return because it also delivers the errors, which tests compare right
        // after the call.
        finish(transId, result);
        return result;
    }

    // The power-up pass of a new start.
    int32_t powerUp()
    {
        changes.clearList();
        errors.clear();
        int32_t transId = 0;
        EXPECT_EQ(store->dbmsBegin(0x14000, &transId), 0);
        int32_t result = -1;
        // Differs from transaction() in its first argument and in having no set list: nothing was
        // changed by a client.
        int ended = storetest::runInTask([&] { result = mgr->evaluateConstraints(1, 0, 0, 0, nullptr); });
        if (ended != 0)
            return -1;
        finish(transId, result);
        return result;
    }

    void finish(int32_t transId, int32_t result)
    {
        // Only 1 and 0x1002 undo the transaction. A failed save returns 0x100 and is committed,
        // which is how its kFailure status and the command back at kDone stay readable afterwards.
        if (result == 1 || result == 0x1002)
            EXPECT_EQ(store->dbmsRollback(0x14000, transId), 0);
        else
            EXPECT_EQ(store->dbmsCommit(0x14000, transId, 0), 0);
        // Done after a rollback too, so a refused request still delivers its error.
        reporter->distributeErrors(0x14000);
    }

    // Values outside a transaction's set list, each in a committed transaction of its own.
    void setString(uint32_t paramId, const std::string& text, int32_t elem = -1)
    {
        // Opens no transaction itself: transaction() and commitString() call it inside theirs.
        dbmsNString s = {};
        s.fillWith(text.c_str());
        ASSERT_EQ(store->dbmsSetCurrentValue(0x14000, paramId, &s, elem), 0) << std::hex << paramId;
    }
    void setValue(uint32_t paramId, uint32_t value, int32_t elem = -1)
    {
        // Goes straight to the store without the manager, so no constraint function runs. Tests
        // use this to prepare values, even a kUser state or a disabled enumerator, without setting
        // off other changes.
        int32_t transId = 0;
        ASSERT_EQ(store->dbmsBegin(0x14000, &transId), 0);
        dbmsInOutCurrValueDataType v;
        v.enumValue = value;
        ASSERT_EQ(store->dbmsSet(0x14000, paramId, &v, elem), 0) << std::hex << paramId;
        ASSERT_EQ(store->dbmsCommit(0x14000, transId, 0), 0);
    }
    // Only the address of the value reaches the store, so T must be the parameter's own type.
    // Tests name it explicitly, such as float for kInputR, where a plain 50.0 would be deduced as
    // double.
    template <typename T>
    void setTyped(uint32_t paramId, T value, int32_t elem = -1)
    {
        int32_t transId = 0;
        ASSERT_EQ(store->dbmsBegin(0x14000, &transId), 0);
        ASSERT_EQ(store->dbmsSetCurrentValue(0x14000, paramId, &value, elem), 0) << std::hex << paramId;
        ASSERT_EQ(store->dbmsCommit(0x14000, transId, 0), 0);
    }
    void commitString(uint32_t paramId, const std::string& text, int32_t elem = -1)
    {
        int32_t transId = 0;
        ASSERT_EQ(store->dbmsBegin(0x14000, &transId), 0);
        // A failed ASSERT in setString() returns only from that function, so the commit below
        // still closes the transaction.
        setString(paramId, text, elem);
        ASSERT_EQ(store->dbmsCommit(0x14000, transId, 0), 0);
    }

    uint32_t value(uint32_t paramId, int32_t elem = -1)
    {
        // Starts at a value that is none of the constants above, so a failed read cannot pass as
        // an expected enumerator.
        uint32_t v = 0xDEADBEEF;
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &v, elem), 0) << std::hex << paramId;
        return v;
    }
    template <typename T>
    T typed(uint32_t paramId, int32_t elem = -1)
    {
        T v{};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &v, elem), 0) << std::hex << paramId;
        return v;
    }
    std::string text(uint32_t paramId, int32_t elem = -1)
    {
        dbmsNString s = {};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &s, elem), 0) << std::hex << paramId;
        // The length comes from numChars, not from a terminating zero.
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }
    // Reads the whole record, because whether an enumerator is offered is kept beside the current
    // value and value() does not show it.
    bool enabled(uint32_t paramId, uint32_t enumerator, int32_t elem = -1)
    {
        dbmsRWEnumListType all = {};
        EXPECT_EQ(store->dbmsGetAll(36, paramId, &all, elem, 0), 0) << std::hex << paramId;
        return all.getEnable(enumerator);
    }

    // Static, since the reporter takes a plain function with a context pointer. Errors are kept as
    // a set, so a repeated error counts once and their order is lost.
    static void collect(void* self, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<SetupConstraints*>(self)->errors.insert(errorId);
    }

    // Declared first and so destroyed last: the directories outlive the store that works in them.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<ErrorReporter> reporter;
    // Declared before the manager, which keeps its address. It survives restart(), so each
    // transaction clears it.
    TmgrParameterChangeList changes;
    std::unique_ptr<TmgrConstraintMgr> mgr;
    std::set<uint32_t> errors;

private:
    // Table index and previous function, in order of installation; TearDown() depends on that
    // order.
    std::vector<std::pair<int32_t, dbmsCFunctionType>> saved_;
};

}  // namespace setupcontest
