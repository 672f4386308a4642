// The real date and time on the instrument's own definition: the six fields are
// pseudo parameters over one broken-down time, read from and committed to a clock
// the test fixes; the small one-shot commands and the filter length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "constraints/powerup_lists/powerup_lists_constraints.h"
#include "constraints/pseudo_set_relative.h"
#include "timebase_fixture.h"

namespace {

using namespace tbtest;

// A command parameter is written with kStart and reads kDone once its work is finished.
constexpr uint32_t kStart = 0x002B4004, kDone = 0x000B8004;

constexpr uint32_t kSecond = 0x01480050, kMinute = 0x01478050, kHour = 0x01474050;
constexpr uint32_t kDay = 0x01470050, kMonth = 0x0147C050, kYear = 0x014880D0;
constexpr uint32_t kGetDateTime = 0x0160C070, kSetNow = 0x01484070, kNewGMT = 0x01274054;
constexpr uint32_t kTimeZone = 0x0127C050, kGMT = 0x01270054, kOffset = 0x01278054, kLocal = 0x014C8054;
constexpr uint32_t kHistoReset = 0x00EF4070, kWavelength = 0x01BE8070, kCalStart = 0x01B6C070;
constexpr uint32_t kFilterLength = 0x01AAC154;
constexpr uint32_t kWavelength1310 = 0x00EAC004;   // OPTwavelen1310

int32_t fixedClock() { return 1700000000; }   // 2023-11-14 22:13:20 GMT

// Replaces the clock behind the date functions with a fixed one, so the tests can expect exact
// seconds.
class RealDateTime : public TimeBase {
protected:
    void SetUp() override
    {
        TimeBase::SetUp();
        realDateTimeClock = &fixedClock;
        setenv("TZ", "Asia/Kolkata", 1);   // the host's zone must not matter
        tzset();
    }
    void TearDown() override
    {
        // The zone is process-wide, and tzset() is needed for the C library to take up the change.
        unsetenv("TZ");
        tzset();
        realDateTimeClock = savedClock;
        TimeBase::TearDown();
    }
    int16_t field(uint32_t id) { return value<int16_t>(id); }

    // Initialised when the fixture is constructed, before SetUp replaces the clock, so it holds
    // the original function.
    int32_t (*savedClock)() = realDateTimeClock;
};

}  // namespace

TEST_F(RealDateTime, DirectWritesAreClampedToEachFieldsRange)
{
    // Both ends of a range are tried where they matter: years stop at 1980 and 2037, months at 1
    // and 12. Values in between pass unchanged.
    const struct {
        uint32_t id;
        int16_t written, read;
    } cases[] = {
        {kMonth, 0, 1},    {kMonth, 13, 12},  {kMonth, 7, 7},      {kYear, 2040, 2037}, {kYear, 1970, 1980},
        {kYear, 2001, 2001}, {kDay, 0, 1},    {kDay, 32, 31},      {kHour, 24, 23},     {kMinute, -1, 0},
        {kSecond, 75, 59},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(transaction(c.id, c.written), 0) << std::hex << c.id;
        EXPECT_EQ(field(c.id), c.read) << std::hex << c.id << std::dec << " written " << c.written;
    }
    ASSERT_EQ(transaction(kMonth, int16_t{1}), 0);
    EXPECT_EQ(DbTimeAggregate.month, 0) << "January is stored as 0";
    ASSERT_EQ(transaction(kYear, int16_t{2040}), 0);
    // 2040 is first limited to 2037 and then stored as years since 1900, 137.
    EXPECT_EQ(DbTimeAggregate.year, 137);
}

TEST_F(RealDateTime, KnobStepsMoveTheStoredFieldAndStopAtTheRange)
{
    ASSERT_EQ(transaction(kYear, int16_t{1985}), 0);
    // 1985 - 10 would be 1975, so the step stops at 1980; the fine step then counts from there to
    // 1983.
    ASSERT_EQ(transaction({step(kYear, -10, setRelative)}), 0);
    EXPECT_EQ(field(kYear), 1980);
    ASSERT_EQ(transaction({step(kYear, 3, setRelativeFine)}), 0);
    EXPECT_EQ(field(kYear), 1983);
    ASSERT_EQ(transaction(kMonth, int16_t{11}), 0);
    // 11 + 5 stops at 12 and does not wrap round to April.
    ASSERT_EQ(transaction({step(kMonth, 5, setRelative)}), 0);
    EXPECT_EQ(field(kMonth), 12);

    // A list-position write is no knob step: the write fails, "tmgr" goes on.
    int16_t requested = 5;
    void* args[] = {&requested};
    // Set by hand, as no transaction is running; cfPendingStep() reports this type as
    // cfStepUnhandled. The word is shared, so it goes back to directSet after the call.
    DBMS_PSEUDO_SETREL_IN_PROGRESS = setListIndex;
    EXPECT_EQ(realDateTimeValueSetPseudo(1, args), 1);
    DBMS_PSEUDO_SETREL_IN_PROGRESS = directSet;
    EXPECT_EQ(field(kMonth), 12);
}

TEST_F(RealDateTime, TheClockIsReadAsLocalTimeAndTheFieldsCommittedAsGMT)
{
    // The zone is the number of minutes to add to local time to reach GMT, hence the negative
    // value for a zone ahead of it.
    ASSERT_EQ(transaction(kTimeZone, int16_t{-60}), 0);   // local time is GMT + 1 h
    EXPECT_EQ(value<int32_t>(kGMT), 1700000000);
    EXPECT_EQ(value<int32_t>(kLocal), 1700000000 + 3600);

    ASSERT_EQ(transaction(kGetDateTime, kStart), 0);
    EXPECT_EQ(value<uint32_t>(kGetDateTime), kDone);
    // 22:13:20 GMT plus the hour from the zone gives 23:13:20; month and year read back as people
    // write them.
    const struct {
        uint32_t id;
        int16_t read;
    } fields[] = {{kYear, 2023}, {kMonth, 11}, {kDay, 14}, {kHour, 23}, {kMinute, 13}, {kSecond, 20}};
    for (const auto& f : fields)
        EXPECT_EQ(field(f.id), f.read) << std::hex << f.id;

    // Day 31 is accepted for February because the range of a field does not depend on the others;
    // the conversion carries it over. Hour, minute and second stay as read above.
    ASSERT_EQ(transaction({set(kYear, int16_t{2030}), set(kMonth, int16_t{2}), set(kDay, int16_t{31})}), 0);
    ASSERT_EQ(transaction(kSetNow, kStart), 0);
    EXPECT_EQ(value<uint32_t>(kSetNow), kDone);
    // 31 February 2030 23:13:20 local is 3 March; GMT is one hour earlier.
    EXPECT_EQ(value<int32_t>(kNewGMT), 1898810000 - 3600);

    // Setting the GMT time moves the clock offset, the clock itself stays.
    ASSERT_EQ(transaction(kGMT, int32_t{1700000100}), 0);
    // The offset is the new GMT time less the fixed clock: 1700000100 - 1700000000.
    EXPECT_EQ(value<int32_t>(kOffset), 100);
    EXPECT_EQ(value<int32_t>(kGMT), 1700000100);
    EXPECT_EQ(value<int32_t>(kNewGMT), 1700000100) << "the PC's clock follows";
    ASSERT_EQ(transaction(kGMT, int32_t{-2147483647}), 0);
    // In unsigned arithmetic 2147483649 - 1700000000 gives 447483649, which is positive although
    // the time set lies before the clock.
    EXPECT_EQ(value<int32_t>(kOffset), static_cast<int32_t>(static_cast<uint32_t>(-2147483647) - 1700000000u))
        << "a difference beyond 31 bits wraps";
}

TEST_F(RealDateTime, CommandsAreOneShotAndTheFilterLengthIsOdd)
{
    ASSERT_EQ(transaction(kHistoReset, kOn), 0);
    // The command switches itself off again, ready for the next write.
    EXPECT_EQ(value<uint32_t>(kHistoReset), kOff);
    ASSERT_EQ(transaction(kWavelength, kWavelength1310), 0);
    // Writing the wavelength also starts the calibration command.
    EXPECT_EQ(value<uint32_t>(kCalStart), kStart);
    // Even lengths go up by one, 64 to 65 and 2 to 3; the odd 65 stays.
    for (int32_t length : {64, 65, 2}) {
        ASSERT_EQ(transaction(kFilterLength, length), 0);
        EXPECT_EQ(value<int32_t>(kFilterLength), length % 2 == 0 ? length + 1 : length) << length;
    }
}
