/*
 * Connects the diagnostic result tree and the event log to the parameter store. A bound function
 * first checks that its argument list is long enough, then picks typed pointers out of it and
 * writes its results straight through them; 0 accepts the write and a nonzero return refuses it.
 * Selections must pass a level test and a validator before the last selection and the dependent
 * names are written, so a refused value leaves those as they were. Nothing is kept here between
 * calls: lasting state sits in the tree and abort flag behind the calDiag calls, in EventLoggerPtr
 * and in RecallInProgress.
 */
#include "constraints/diagnostics/diag_constraints.h"

#include <cstring>

#include "diagnostics/cal_diag_db.h"
#include "diagnostics/event_logger.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "platform/sys_assert.h"

using namespace diagenum;

namespace {

// Argument i (after the trigger count and the notices for constraints) as T.
template <typename T>
T* arg(void** args, int32_t i)
{
    // Neither index nor type is checked here. Callers compare argCount with their highest index
    // first, and T must match the width of the bound parameter, since shorts, longs and enums all
    // arrive as bare addresses.
    return static_cast<T*>(args[i]);
}

// Elements 1-15 of the diagnostics table's name arrays; element 0 is its header.
constexpr int kTableNames = 15;

// A function bound with fewer arguments than it reads refuses instead of reading
// past the list.
constexpr int32_t kRefuse = 1;

// Constant false condition for the assertion in diagUIupdateTableHeader, which is reached only
// with a level that is none of the three known ones.
const bool illegalDiagTableLevel = false;

}  // namespace

// With no request both flags go off. Any other request turns both on, but only one from the UI can
// write the start index; other kinds run with the index already stored.
int32_t calDiagDoDiagRequest(int32_t argCount, void** args)
{
    // The highest index read is 12, so 13 arguments are needed. The limits in the other functions
    // follow from their highest index in the same way and must grow with it.
    if (argCount < 13)
        return kRefuse;
    uint32_t* run = arg<uint32_t>(args, 2);
    int32_t* startIndex = arg<int32_t>(args, 3);
    uint32_t* active = arg<uint32_t>(args, 4);
    const uint32_t request = *arg<uint32_t>(args, 5);
    const int16_t subsys = *arg<int16_t>(args, 6);
    const int16_t subsysCount = *arg<int16_t>(args, 7);
    const int16_t area = *arg<int16_t>(args, 8);
    const int16_t areaCount = *arg<int16_t>(args, 9);
    const int16_t test = *arg<int16_t>(args, 10);
    const int16_t testCount = *arg<int16_t>(args, 11);
    const uint32_t level = *arg<uint32_t>(args, 12);

    if (request == DIAGnoRequest) {
        *run = OFF;
        *active = OFF;
        return 0;
    }
    *active = ON;
    // With 7 areas, a selected area 2 starts at 2, and area 0 starts at 7 - 1 = 6. A level outside
    // the three leaves the index alone, yet the run flag is still set.
    if (request == DIAGrequestFromUI) {
        // Nothing selected at the level: start from the last item but one.
        if (level == DIAGarea)
            *startIndex = area != 0 ? area : areaCount - 1;
        else if (level == DIAGsubsystem)
            *startIndex = subsys != 0 ? subsys : subsysCount - 1;
        else if (level == DIAGtest)
            *startIndex = test != 0 ? test : testCount - 1;
    }
    *run = ON;
    return 0;
}

int32_t calDiagPropagateChanges(int32_t argCount, void** args)
{
    if (argCount < 4)
        return kRefuse;
    const uint32_t value = *arg<uint32_t>(args, 3);
    // Checked before the copy, so a refused value leaves the output untouched.
    if (value != ON && value != OFF)
        return kRefuse;
    *arg<uint32_t>(args, 2) = value;
    return 0;
}

int32_t calDiagRequestTest(int32_t argCount, void** args)
{
    if (argCount < 3)
        return kRefuse;
    // The validator's result is passed on as the constraint's own: 0 accepts the key, anything
    // else refuses it.
    return calDiagISDBvalidateTestKey(arg<dbmsNString>(args, 2));
}

// Lists the items at the current level. The tree fills local arrays, and the rows are then spread
// over the element arguments, whose addresses need not be adjacent.
int32_t calDiagSetDiagLevel(int32_t argCount, void** args)
{
    // The item arrays arrive element by element: the store hands a constraint
    // one element of an array parameter per argument.
    constexpr int kItems = CAL_DIAG_MAX_TESTS;
    // Trigger count and notices, the item count, four arrays of kItems elements, two more outputs
    // and five inputs. With 15 items that is 2 + 1 + 60 + 2 + 5 = 70.
    constexpr int32_t kArgs = 2 + 1 + 4 * kItems + 2 + 5;
    if (argCount < kArgs)
        return kRefuse;
    // k walks the list in binding order, so the order of the reads below is the argument layout.
    // Moving one read shifts all later ones onto the wrong parameters.
    int32_t k = 2;
    int32_t* numItems = arg<int32_t>(args, k++);
    dbmsNString* nameOut[kItems];
    dbmsNString* resultOut[kItems];
    int32_t* failureOut[kItems];
    int32_t* subItemOut[kItems];
    for (int i = 0; i < kItems; ++i)
        nameOut[i] = arg<dbmsNString>(args, k++);
    for (int i = 0; i < kItems; ++i)
        resultOut[i] = arg<dbmsNString>(args, k++);
    for (int i = 0; i < kItems; ++i)
        failureOut[i] = arg<int32_t>(args, k++);
    for (int i = 0; i < kItems; ++i)
        subItemOut[i] = arg<int32_t>(args, k++);
    int32_t* selected = arg<int32_t>(args, k++);
    int32_t* changeCounter = arg<int32_t>(args, k++);
    const uint32_t level = *arg<uint32_t>(args, k++);
    const int32_t subsys = *arg<int32_t>(args, k++);
    const int32_t area = *arg<int32_t>(args, k++);
    const int32_t test = *arg<int32_t>(args, k++);
    const uint32_t option = *arg<uint32_t>(args, k++);

    // Zeroed so that a field the update leaves alone is passed on as empty or 0 and not as stack
    // contents.
    dbmsNString names[kItems] = {}, results[kItems] = {};
    int32_t failures[kItems] = {}, subItems[kItems] = {};
    int32_t count = 0;
    calDiagISDBupdateLevel(level, subsys, area, test, selected, &count, names, results, failures,
                           subItems, option);
    *numItems = count;
    // Rows from count onwards keep what they held from an earlier call, so a reader has to stop at
    // the item count.
    for (int i = 0; i < count && i < kItems; ++i) {
        *nameOut[i] = names[i];
        *resultOut[i] = results[i];
        *failureOut[i] = failures[i];
        *subItemOut[i] = subItems[i];
    }
    // A new value on every call, so that clients re-read the lists.
    *changeCounter = *changeCounter == 15 ? 16 : 15;
    return 0;
}

int32_t calDiagSetDiagSelectSubsys(int32_t argCount, void** args)
{
    if (argCount < 10)
        return kRefuse;
    int32_t* selection = arg<int32_t>(args, 2);
    int32_t* last = arg<int32_t>(args, 8);
    const uint32_t level = *arg<uint32_t>(args, 9);

    // Runs before the level test because the validator logs a bad index at any level; away from
    // the subsystem level its result is then ignored. Moving it below the test would lose that log
    // line.
    const int invalid = calDiagISDBvalidateSubsys(*selection);
    if (level != DIAGsubsystem)
        return 0;
    if (invalid)
        return kRefuse;
    *last = *selection;
    calDiagISDBupdateSubsysSel(*selection, arg<dbmsNString>(args, 3), arg<int32_t>(args, 4),
                               arg<dbmsNString>(args, 5), arg<int32_t>(args, 6), arg<dbmsNString>(args, 7));
    return 0;
}

int32_t calDiagSetDiagSelectArea(int32_t argCount, void** args)
{
    if (argCount < 9)
        return kRefuse;
    int32_t* area = arg<int32_t>(args, 2);
    int32_t* test = arg<int32_t>(args, 3);
    int32_t* last = arg<int32_t>(args, 4);
    const int32_t subsys = *arg<int32_t>(args, 7);
    const uint32_t level = *arg<uint32_t>(args, 8);

    // Unlike for the subsystem, the level is tested first, so at another level even an
    // out-of-range area is accepted without a check and nothing is written.
    if (level != DIAGarea)
        return 0;
    if (calDiagISDBvalidateArea(subsys, *area) != 0)
        return kRefuse;
    *last = *area;
    calDiagISDBupdateAreaSel(subsys, *area, arg<dbmsNString>(args, 5), test, arg<dbmsNString>(args, 6));
    return 0;
}

int32_t calDiagSetDiagSelectTest(int32_t argCount, void** args)
{
    if (argCount < 9)
        return kRefuse;
    int32_t* test = arg<int32_t>(args, 2);
    int32_t* last = arg<int32_t>(args, 3);
    const int32_t subsys = *arg<int32_t>(args, 5);
    const int32_t area = *arg<int32_t>(args, 6);
    const uint32_t option = *arg<uint32_t>(args, 7);
    const uint32_t level = *arg<uint32_t>(args, 8);

    if (level != DIAGtest)
        return 0;
    // option goes to the validator alone; the name update further down relies on the number having
    // passed here.
    if (calDiagISDBvalidateTest(subsys, area, *test, option) != 0)
        return kRefuse;
    *last = *test;
    calDiagISDBupdateTestSel(subsys, area, *test, arg<dbmsNString>(args, 4));
    return 0;
}

int32_t calDiagSetDiagSelectLast(int32_t argCount, void** args)
{
    if (argCount < 8)
        return kRefuse;
    const int32_t last = *arg<int32_t>(args, 2);
    const uint32_t level = *arg<uint32_t>(args, 3);
    const int32_t subsys = *arg<int32_t>(args, 4);
    const int32_t area = *arg<int32_t>(args, 5);
    const uint32_t option = *arg<uint32_t>(args, 7);
    // The constant 0 takes the place of the test, so args[6] is bound but has no influence.
    // Nothing is written.
    return calDiagISDBvalidateLast(level, subsys, area, 0, last, option);
}

// The requested level is copied unchecked, and the force flag becomes 1 even when the level is the
// same as before.
int32_t calDiagSetLevelReq(int32_t argCount, void** args)
{
    if (argCount < 5)
        return kRefuse;
    *arg<uint32_t>(args, 2) = *arg<uint32_t>(args, 3);
    *arg<int32_t>(args, 4) = 1;
    return 0;
}

int32_t calDiagSubsystemReqForce(int32_t argCount, void** args)
{
    if (argCount < 5)
        return kRefuse;
    *arg<int32_t>(args, 2) = *arg<int32_t>(args, 3);
    *arg<int32_t>(args, 4) = 1;
    return 0;
}

int32_t diagAbortByQuery(int32_t argCount, void** args)
{
    if (argCount < 1)
        return kRefuse;
    // Each read raises the flag and nothing here lowers it again, so a later run depends on other
    // code to reset it.
    calDiagSetAbortFlag(1);
    *arg<int16_t>(args, 0) = 0;
    return 0;
}

int32_t diagErrLogClearLog(int32_t argCount, void** args)
{
    if (argCount < 5)
        return kRefuse;
    uint32_t* request = arg<uint32_t>(args, 2);
    // Any value but START returns at once. That includes the DONE written below, so the function's
    // own write cannot clear the log again.
    if (*request != START)
        return 0;
    // Without a logger there is nothing to clear, but the request still ends as DONE, so a client
    // waiting for that value gets its answer.
    if (EventLoggerPtr != nullptr)
        EventLoggerPtr->clearLog();
    *request = DONE;
    *arg<int16_t>(args, 3) = 0;
    *arg<int32_t>(args, 4) = -9;
    return 0;
}

int32_t diagErrLogEntryGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    dbmsNString* entry = arg<dbmsNString>(args, 0);
    const int16_t index = *arg<int16_t>(args, 1);
    // Stays empty when there is no logger or the record has no time stamp. fillWith then still
    // runs and replaces whatever the entry held before.
    char text[DBMS_NSTRING_MAX_CHARS] = {};
    if (EventLoggerPtr != nullptr) {
        const EveLogEvent& event = EventLoggerPtr->logEntryAt(index);
        // A position past the log gives the empty entry (time stamp 0): no text,
        // not a conversion of an empty record.
        if (event.timeStamp != 0)
            EventLoggerPtr->logEntryAsString(event, text, sizeof text);
    }
    entry->fillWith(text);
    return 0;
}

int32_t diagErrLogNumEntriesGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 1)
        return kRefuse;
    *arg<int16_t>(args, 0) =
        static_cast<int16_t>(EventLoggerPtr != nullptr ? EventLoggerPtr->numberOfLogEntries() : 0);
    return 0;
}

int32_t diagModeChange(int32_t argCount, void** args)
{
    if (argCount < 7)
        return kRefuse;
    // During a recall the mode change is accepted, but it asks for no save or recall of its own
    // and leaves the force flag alone.
    if (RecallInProgress)
        return 0;
    // The user's set-up goes to the SPC slot while diagnostics run, and back after.
    if (*arg<uint32_t>(args, 5) == ON)
        *arg<uint32_t>(args, 2) = SETUPspc;
    else
        *arg<uint32_t>(args, 3) = SETUPspc;
    *arg<int32_t>(args, 6) = -9;
    return 0;
}

int32_t diagUIselectArea(int32_t argCount, void** args)
{
    if (argCount < 8)
        return kRefuse;
    int32_t* selection = arg<int32_t>(args, 2);
    uint32_t* level = arg<uint32_t>(args, 4);
    const int16_t test = *arg<int16_t>(args, 5);
    const int16_t area = *arg<int16_t>(args, 6);

    *arg<int16_t>(args, 3) = 0;
    // Area 0 means nothing is selected, so only the reset above takes place. Otherwise area 2 with
    // test 3 gives the test level and selection 3, and area 2 with test 0 gives the area level and
    // selection 1.
    if (area == 0)
        return 0;
    if (test != 0) {
        *level = DIAGtest;
        *selection = test;
    } else {
        *level = DIAGarea;
        *selection = 1;
    }
    *arg<int32_t>(args, 7) = 1;
    return 0;
}

int32_t diagUIselectSubsystem(int32_t argCount, void** args)
{
    if (argCount < 9)
        return kRefuse;
    int32_t* selection = arg<int32_t>(args, 3);
    uint32_t* level = arg<uint32_t>(args, 4);
    const int16_t area = *arg<int16_t>(args, 6);

    *arg<int16_t>(args, 2) = 0;
    if (RecallInProgress) {
        // A recalled set-up may name other selections: the tree starts over.
        ++*arg<int32_t>(args, 5);
        calDiagDBinit();
        *arg<int32_t>(args, 8) = 1;
    }
    // Area 3 gives the area level with selection 3; area 0 gives the subsystem level with
    // selection 1. The recall step above does not affect this choice.
    if (area != 0) {
        *level = DIAGarea;
        *selection = area;
    } else {
        *level = DIAGsubsystem;
        *selection = 1;
    }
    *arg<int32_t>(args, 7) = 1;
    return 0;
}

int32_t diagUIselectTest(int32_t argCount, void** args)
{
    if (argCount < 4)
        return kRefuse;
    const int16_t test = *arg<int16_t>(args, 3);
    *arg<int32_t>(args, 2) = test != 0 ? test : 1;
    return 0;
}

int32_t diagUIupdateTableHeader(int32_t argCount, void** args)
{
    if (argCount < 11)
        return kRefuse;
    dbmsNString* subsysNames = arg<dbmsNString>(args, 2);
    int16_t* subsysPos = arg<int16_t>(args, 3);
    dbmsNString* areaNames = arg<dbmsNString>(args, 4);
    int16_t* areaPos = arg<int16_t>(args, 5);
    dbmsNString* testNames = arg<dbmsNString>(args, 6);
    int16_t* testPos = arg<int16_t>(args, 7);
    const uint32_t level = *arg<uint32_t>(args, 8);
    // The position is the selected index plus one: index 2 becomes position 3.
    const int16_t position = static_cast<int16_t>(*arg<int32_t>(args, 9) + 1);
    const dbmsNString* names = arg<dbmsNString>(args, 10);

    dbmsNString* target;
    switch (level) {
    case DIAGsubsystem:
        // A choice at one level puts the positions of the levels below it back to 1, while those
        // above it are left alone.
        target = subsysNames;
        *subsysPos = position;
        *areaPos = 1;
        *testPos = 1;
        break;
    case DIAGarea:
        target = areaNames;
        *areaPos = position;
        *testPos = 1;
        break;
    case DIAGtest:
        target = testNames;
        *testPos = position;
        break;
    default:
        // diag_level lists only the three levels: a programming error.
        SYS_ASSERT(illegalDiagTableLevel);
        return kRefuse;
    }
    // names[0] goes to target[1] and names[14] to target[15], so the target needs 16 elements. The
    // tables of the other two levels keep their names.
    for (int i = 0; i < kTableNames; ++i) {
        target[i + 1].numChars = names[i].numChars;
        std::memcpy(target[i + 1].chars, names[i].chars, sizeof names[i].chars);
    }
    return 0;
}
