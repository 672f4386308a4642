// The argument object base: character classes, kind codes and downcasts, the
// lock with its wait for an earlier response's free request, the 440 check of
// format, the end-of-unit check, and a lending formatter's object living until
// its free request comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "memory_driver_srun.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "run_in_task.h"
#include "test_dto_kinds.h"

using parsertest::MemoryDriverSrun;
using namespace dtotest;

namespace {

// Runs the body in a task and returns its result, 0 being what the tests expect. The lock tests
// use it because a lock may have to wait within a task.
int runs(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

// The rows pick out single bytes from the lower half. Note that line feed does not share the value
// of space and tab, which fits the end-of-unit check below, where blanks are passed but a line
// feed stays in the input.
TEST(ParserCharacterSets, ClassBitsOfEachByteAndTheUpperHalfRepeatsTheLower)
{
    struct Row {
        int byte;
        uint8_t bits;
    } rows[] = {
        {' ', 0x21},  {'\t', 0x21}, {0, 0x21},    {'\n', 0x01}, {11, 0x21},   {'A', 0x03},
        {'z', 0x03},  {'0', 0x05},  {'9', 0x05},  {'*', 0x09},  {':', 0x09},  {'?', 0x09},
        {'_', 0x09},  {'+', 0x11},  {'-', 0x11},  {'.', 0x11},  {'#', 0x01},  {'"', 0x01},
        {';', 0x01},  {',', 0x01},  {127, 0x01},  {'@', 0x01},  {'[', 0x01},  {'`', 0x01},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.byte);
        EXPECT_EQ(ParserCharacterSetsSrun[r.byte], r.bits);
    }
    // This ties entry i + 128 to entry i for the whole table, so a byte with its top bit set is
    // classed like its low seven bits.
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(ParserCharacterSetsSrun[i + 128], ParserCharacterSetsSrun[i]) << i;
}

// Which downcasts answer, as a string of the 19 in slot order.
std::string downcasts(DTO& o)
{
    // The order is the contract: position in this array is position in the expected strings.
    // Counting from 0, asNrfDTO is 10 and asNumericDTO is 11, so a numeric object reads as ten
    // dots, two ones and seven dots.
    const bool answers[] = {
        o.asBlockDTO() != nullptr,      o.asBlockWfmInDTO() != nullptr, o.asBoolDTO() != nullptr,
        o.asBoolOnceDTO() != nullptr,   o.asChannelListDTO() != nullptr, o.asCharDTO() != nullptr,
        o.asEnumDTO() != nullptr,       o.asIntSetDTO() != nullptr,     o.asMeasureDTO() != nullptr,
        o.asNonDecimalDTO() != nullptr, o.asNrfDTO() != nullptr,        o.asNumericDTO() != nullptr,
        o.asStringBufDTO() != nullptr,  o.asStringConstDTO() != nullptr, o.asSuffixDTO() != nullptr,
        o.asArbAsciiDTO() != nullptr,   o.asTagDTO() != nullptr,        o.asNrfArrayDTO() != nullptr,
        o.asNrfWfmInDTO() != nullptr,
    };
    std::string s;
    for (bool a : answers)
        s += a ? '1' : '.';
    return s;
}

TEST(DTOKinds, CodesAndDowncastsKeepTheirBasesAndAnswerNullOtherwise)
{
    NumericDTO numeric;
    NrfDTO nrf;
    NonDecimalDTO nonDecimal(16, 1);
    NrfArrayDTO array(2, IntegerOutputSrun);
    StringBufDTO string(256, TrueSrun);
    BlockDTO block(nullptr, 4, TrueSrun, TrueSrun);
    BlockWfmInDTO blockIn(16);
    ArbAsciiDTO ascii("ID");
    NrfWfmInDTO curveIn(4, EngineeringOutputSrun);
    BoolDTO boolean(FalseSrun);
    EnumDTO word("ON");
    Counts counts;
    // Declared after the counters it points to, so it is destroyed before them.
    NumberKind own(&counts);
    struct Row {
        DTO* object;
        DTOClassSrun code;
        const char* casts;
    } rows[] = {
        {&numeric, numericDTO, "..........11......."},
        {&nrf, nrfDTO, "..........1........"},
        {&nonDecimal, nonDecimalDTO, ".........1........."},
        {&array, nrfArrayDTO, "..........1......1."},
        {&string, stringDTO, "............1......"},
        {&block, blockDTO, "1.................."},
        {&blockIn, blockDTO, "11................."},
        {&ascii, arbAsciiDTO, "...............1..."},
        {&curveIn, nrfArrayDTO, "..........1......11"},
        {&boolean, boolDTO, "..1................"},
        {&word, enumDTO, "......1............"},
        {&own, numericDTO, "..................."},   // the base answers null for each
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // The code alone does not identify a kind: a BlockWfmInDTO reports blockDTO just like a
        // BlockDTO, and an NrfWfmInDTO reports nrfArrayDTO. Only the downcasts tell them apart.
        EXPECT_EQ(r.object->classType(), r.code);
        EXPECT_EQ(downcasts(*r.object), r.casts);
        // Neither makeStatic nor makeDynamic has been called on these objects, so this is the
        // state a constructor leaves.
        EXPECT_TRUE(r.object->isPredefined());
        EXPECT_EQ(r.object->isBusy(), FalseSrun);
    }
    // These two enumerators are pinned by value, so inserting a kind ahead of asyncDTO without an
    // explicit value fails here.
    EXPECT_EQ(asyncDTO, 16);
    EXPECT_EQ(suffixDTO, 0);
}

TEST(DTOLock, ADynamicObjectNeverTakesTheLockAndAStaticOneCountsItsTakes)
{
    EXPECT_EQ(runs([] {
                  Counts counts;
                  MemoryDriverSrun driver;
                  // Must come from the heap, because freeSelf deletes a dynamic object.
                  auto* dynamic = new NumberKind(&counts);
                  dynamic->makeDynamic();
                  ParseStatusSrun status;
                  // An old error is planted to prove that lock sets the status itself, even on the
                  // path that takes no lock.
                  status.setError(999, "stale", nullptr);
                  dynamic->lock(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(dynamic->isBusy(), TrueSrun);
                  // Busy and locked are separate: a dynamic object is marked busy while its count
                  // stays at 0.
                  EXPECT_EQ(dynamic->lockCount(), 0);
                  // The pointer is dead from here on; only the counters, which live outside the
                  // object, may be read.
                  dynamic->freeSelf();
                  EXPECT_EQ(counts.deleted, 1);

                  // Lives on the stack, which is possible only because freeSelf on a static object
                  // unlocks it and does not delete it.
                  NumberKind shared(&counts);
                  shared.makeStatic();
                  shared.lock(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(shared.isBusy(), TrueSrun);
                  EXPECT_EQ(shared.lockCount(), 1);
                  shared.freeSelf();
                  EXPECT_EQ(shared.isBusy(), FalseSrun);
                  EXPECT_EQ(shared.lockCount(), 0);
                  EXPECT_EQ(counts.deleted, 1) << "a static object is only unlocked";
                  EXPECT_EQ(driver.primitiveCalls(), 0) << "no wait without an earlier response";
              }),
              0);
}

// A static object whose response is still queued in the driver (its formatter
// lent the driver its storage) is locked again by the same task.
TEST(DTOLock, WaitsForTheEarlierResponsesFreeRequestAndThenHoldsTheLockOnce)
{
    EXPECT_EQ(runs([] {
                  Counts counts;
                  MemoryDriverSrun driver(MemoryDriverSrun::Writer::Task, 2);
                  LendingKind shared(&counts);
                  shared.makeStatic();
                  shared.text = "ABC";
                  ParseStatusSrun status;
                  shared.lock(&driver, status);
                  shared.format(&driver, status);
                  ASSERT_TRUE(status.isSuccess());
                  // Queued only after a successful format, as the driver then still refers to the
                  // object's own text and the first hold has to last until those bytes are
                  // written.
                  driver.queueDTO(&shared);
                  driver.outputCompleted();
                  EXPECT_EQ(shared.isBusy(), TrueSrun) << "its bytes still wait";

                  // The same task already holds the object, so this call can finish only once the
                  // driver gives the first hold back. The count then goes from 1 to 0 and up to 1
                  // again, not to 2.
                  shared.lock(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(shared.isBusy(), TrueSrun);
                  EXPECT_EQ(shared.lockCount(), 1) << "the earlier response's hold was given back";
                  EXPECT_EQ(counts.freed, 0) << "the waiting object is kept, not released";
                  shared.freeSelf();
                  EXPECT_EQ(shared.lockCount(), 0);
                  EXPECT_EQ(driver.bytes(), "ABC");
              }),
              0);
}

TEST(DTOLock, ADeviceClearDuringTheWaitBecomesTheStatusAndTheLockIsNotHeld)
{
    EXPECT_EQ(runs([] {
                  Counts counts;
                  // With free requests held back, the wait below can end only through the injected
                  // event.
                  MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                  LendingKind shared(&counts);
                  shared.makeStatic();
                  shared.text = "X";
                  ParseStatusSrun status;
                  shared.lock(&driver, status);
                  shared.format(&driver, status);
                  driver.queueDTO(&shared);
                  driver.outputCompleted();
                  // Injected before the second lock, so the event is already pending when the wait
                  // starts.
                  driver.inject(DCLMsgSrun);

                  shared.lock(&driver, status);
                  EXPECT_TRUE(status.isEvent());
                  // The caller learns of the clear from the status alone and must not call
                  // freeSelf for this attempt: the one hold left belongs to the earlier response.
                  EXPECT_EQ(status.eventCode(), DCLMsgSrun);
                  EXPECT_EQ(shared.isBusy(), TrueSrun) << "busy flag unchanged";
                  EXPECT_EQ(shared.lockCount(), 1) << "only the earlier response still holds it";

                  // The free request releases the earlier response's hold.
                  driver.returnFreeRequests();
                  DriverMsgSrun msg;
                  // The check is made before the counters are read. Its False result also shows
                  // that the device clear was used up by the wait and is not reported twice.
                  EXPECT_EQ(driver.checkForHighPriorityEvent(msg), FalseSrun);
                  EXPECT_EQ(counts.freed, 1);
                  EXPECT_EQ(shared.isBusy(), FalseSrun);
                  EXPECT_EQ(shared.lockCount(), 0);
              }),
              0);
}

TEST(DTOLock, TwoTasksFetchingOneStaticObjectGetItOneAfterTheOther)
{
    Counts counts;
    NumberKind shared(&counts);
    shared.makeStatic();
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> uses{0};
    // Both tasks run this one function object. Driver and status are local to each run, while the
    // shared object and the atomic counters are common to both.
    std::function<void()> body = [&] {
        MemoryDriverSrun driver;
        for (int i = 0; i < 50; ++i) {
            ParseStatusSrun status;
            shared.lock(&driver, status);
            // fetch_add returns the value before the addition, so anything but 0 means the other
            // task is between its lock and its freeSelf.
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            // Gives up the processor while the lock is held, so the other task gets a chance to
            // break in; without it the two might never meet.
            taskDelay(0);
            ++uses;
            // Has to come before freeSelf. Once the object is released the other task may enter at
            // once, and a late decrement would be counted as an overlap.
            inside.fetch_sub(1);
            shared.freeSelf();
        }
    };
    TASK_ID a = fwtest::spawnFunction("tLockA", &body);
    TASK_ID b = fwtest::spawnFunction("tLockB", &body);
    ASSERT_NE(a, ERROR);
    ASSERT_NE(b, ERROR);
    // The tasks use this function's locals by reference, so both must have ended before the
    // results are read and the locals disappear.
    EXPECT_EQ(vxsimTaskWait(a, 10000), 0);
    EXPECT_EQ(vxsimTaskWait(b, 10000), 0);
    // Two tasks with 50 rounds each.
    EXPECT_EQ(uses.load(), 100);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(shared.isBusy(), FalseSrun);
    EXPECT_EQ(shared.lockCount(), 0);
}

TEST(DTOFormat, AfterArbitraryDataItIs440AndWritesNothing)
{
    Counts counts;
    MemoryDriverSrun driver;
    NumberKind n(&counts);
    n.text = "12";
    ParseStatusSrun status;
    n.format(&driver, status);
    EXPECT_TRUE(status.isSuccess());
    // The same object and driver are used on both sides of this call, so the changed driver state
    // is the only reason for the second format to fail.
    driver.arbDataNLRequired();
    n.format(&driver, status);
    EXPECT_TRUE(status.isErrorType(440));
    EXPECT_STREQ(status.secondaryString(), "No further parameters allowed following output of arbitrary data");
    // Still the first response alone: the refused one added neither its text nor a separator.
    EXPECT_EQ(driver.bytes(), "12");
}

TEST(DTOParseToPDUS, SeparatorsPassALetterIsTheKindsErrorAndAnEventIsConsumed)
{
    // An expected code of -1 stands for an event, which carries no error number and is compared
    // with the injected message instead.
    struct Row {
        const char* input;
        MsgTypeSrun inject;
        int code;          // 0 success, -1 event
        char next;         // what stays in the input (0: nothing checked)
    } rows[] = {
        {"  ;", NoMsgSrun, 0, ';'},
        {"\t,", NoMsgSrun, 0, ','},
        {"   \n", NoMsgSrun, 0, '\n'},
        {" x", NoMsgSrun, 121, 'x'},
        {"", DCLMsgSrun, -1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        Counts counts;
        MemoryDriverSrun driver;
        driver.input(r.input);
        if (r.inject != NoMsgSrun)
            driver.inject(r.inject);
        NumberKind n(&counts);
        ParseStatusSrun status;
        n.parseToPDUS(&driver, status);
        if (r.code == 0) {
            // Blanks are passed over but the separator is left for the caller: "  ;" leaves ';' as
            // the next character. The 'x' of the failing row stays unread too.
            EXPECT_TRUE(status.isSuccess());
        } else if (r.code > 0) {
            EXPECT_TRUE(status.isErrorType(r.code));
            EXPECT_STREQ(status.secondaryString(), "Unexpected input following numeric data");
        } else {
            EXPECT_TRUE(status.isEvent());
            EXPECT_EQ(status.eventCode(), r.inject);
            DriverMsgSrun msg;
            // A second look finds nothing, so the event lives on only in the status, and a caller
            // that ignores the status loses it.
            EXPECT_EQ(driver.checkForHighPriorityEvent(msg), FalseSrun) << "the event was consumed";
        }
        if (r.next != 0) {
            EXPECT_TRUE(driver.peek().isChar(r.next));
        }
    }
}

// A response an action made for one use is dynamic and never locked; when its
// formatter lends its storage it must still wait in the driver's queue.
TEST(DTOLentOutput, ADynamicLendingObjectLivesUntilItsFreeRequestComesBack)
{
    EXPECT_EQ(runs([] {
                  Counts counts;
                  // Holding the free request back makes the time between writing and release
                  // visible to the checks.
                  MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                  auto* lent = new LendingKind(&counts);
                  lent->makeDynamic();
                  lent->text = "LENT";
                  auto* copied = new NumberKind(&counts);
                  copied->makeDynamic();
                  copied->text = "7";
                  DTOListSrun results;
                  // Added first, so the output shows "7" before "LENT", with the list supplying
                  // the comma.
                  results.add(copied);
                  results.add(lent);
                  ParseStatusSrun status;
                  results.format(nullptr, &driver, status, nullptr);
                  EXPECT_TRUE(status.isSuccess());
                  // The list lets go of both objects, though one is still alive; from here the
                  // lent object is owned by its pending free request.
                  EXPECT_EQ(results.size(), 0);
                  EXPECT_EQ(driver.bytes(), "7,LENT");
                  EXPECT_EQ(counts.deleted, 1) << "the copied one is released at once";
                  // Reading through this pointer is valid only because the free request has not
                  // come back yet.
                  EXPECT_EQ(lent->isBusy(), TrueSrun);

                  driver.returnFreeRequests();
                  DriverMsgSrun msg;
                  EXPECT_EQ(driver.checkForHighPriorityEvent(msg), FalseSrun);
                  // One deletion for the copied object and one for the lent object, whose pointer
                  // must not be used any more.
                  EXPECT_EQ(counts.deleted, 2) << "released by its free request";
              }),
              0);
}

}  // namespace
