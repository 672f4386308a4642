// Numbers read from a driver: the decimal reader's canonical form and limits,
// numeric keywords, non-decimal numbers, integer conversions, the three response
// forms and number arrays over a repetition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "memory_driver_srun.h"
#include "remote/parser/arguments/non_decimal_dto.h"
#include "remote/parser/arguments/nrf_array_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/arguments/numeric_dto.h"
#include "remote/parser/arguments/suffix_dto.h"
#include "remote/parser/ee_info_srun.h"

using parsertest::MemoryDriverSrun;

namespace {

// Checks the number arguments in both directions. For reading, text is queued in a
// MemoryDriverSrun, parse fills the object and a status, and the tests look at the value, the next
// unread character and any attached unit. Where the rest of the unit matters, parseToPDUS is
// called after a successful parse. For writing, format sends the text to a driver, from which
// written collects it. Arrays combine both, with one parse and one store for each element between
// the start and the end of a repetition.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Outcome {
    int code;             // 0 success; > 0 error; < 0 failure with -code
    const char* text;     // the status text when not success
};

void expectOutcome(const ParseStatusSrun& status, const Outcome& want)
{
    if (want.code == 0) {
        EXPECT_TRUE(status.isSuccess()) << status.errorCode() << " " << status.secondaryString();
        return;
    }
    // The sign selects the kind of result: 120 expects an error with code 120, while -104 expects
    // a failure whose errorCode() is 104.
    if (want.code > 0)
        EXPECT_TRUE(status.isErrorType(want.code)) << status.errorCode();
    else
        EXPECT_TRUE(status.isFailure() && status.errorCode() == -want.code) << status.errorCode();
    EXPECT_STREQ(status.secondaryString(), want.text);
}

// Whatever the object wrote through its formatter.
template <typename Object>
std::string written(Object& object)
{
    MemoryDriverSrun driver;
    ParseStatusSrun status;
    object.format(&driver, status);
    EXPECT_TRUE(status.isSuccess());
    const auto out = driver.output();
    // The whole text must arrive as one output. EXPECT is used because gtest's ASSERT macros need
    // a function returning void, so the access to out[0] has its own guard.
    EXPECT_EQ(out.size(), 1u);
    if (!out.empty()) {
        EXPECT_TRUE(out[0].copied) << "numbers go out as a copy";
    }
    return driver.bytes();
}

TEST(NrfDTOParse, ForwardsCanonicalFormsLimitsAndErrors)
{
    // These strings probe two separate limits. 255 significant digits are read and limited to
    // 9.9e37, and one more gives error 124. Leading zeros do not count towards the 255, but they
    // do count towards the total length: 359 characters still read as 1, and 360 give error 120.
    const std::string digits255(255, '7');
    const std::string digits256(256, '7');
    const std::string zeros359 = std::string(358, '0') + "1";
    const std::string chars360 = std::string(359, '0') + "1";
    // An exponent of 32000 is accepted and the value is then limited, so 1E32000 gives 9.9e37 and
    // 1E-32000 gives 0; 32001 is error 123. In 5E the mark stays in the input, but 1E+ or 1E
    // before a blank is error 120.
    struct Row {
        std::string input;
        Outcome outcome;
        double value;
        char next;   // what stays in the input (0: not checked)
    } rows[] = {
        {"1.5\n", {0, nullptr}, 1.5, '\n'},
        {"+.5\n", {0, nullptr}, 0.5, '\n'},
        {"-2.\n", {0, nullptr}, -2.0, '\n'},
        {"0007;", {0, nullptr}, 7.0, ';'},
        {"00.5,", {0, nullptr}, 0.5, ','},
        {"1E3\n", {0, nullptr}, 1000.0, '\n'},
        {"1e-3\n", {0, nullptr}, 0.001, '\n'},
        {"1 E 3\n", {0, nullptr}, 1000.0, '\n'},
        {"1E+00032\n", {0, nullptr}, 1e32, '\n'},
        {"1E32000\n", {0, nullptr}, 9.9e37, '\n'},
        {"1E-32000\n", {0, nullptr}, 0.0, '\n'},
        {"1E38\n", {0, nullptr}, 9.9e37, '\n'},
        {"-1E38\n", {0, nullptr}, -9.9e37, '\n'},
        {"5E\n", {0, nullptr}, 5.0, 'E'},   // the mark may begin a unit
        {"5 V\n", {0, nullptr}, 5.0, 'V'},
        {digits255 + "\n", {0, nullptr}, 9.9e37, '\n'},
        {zeros359 + "\n", {0, nullptr}, 1.0, '\n'},
        {"1 2\n", {120, "Unrecognized NRf data"}, 0, 0},
        {"1.2.3\n", {120, "Unrecognized NRf data"}, 0, 0},
        {"- 1\n", {120, "Unrecognized NRf data"}, 0, 0},
        {"+\n", {120, "Unrecognized NRf data"}, 0, 0},
        {".\n", {121, "No digits encountered before or after decimal point"}, 0, 0},
        {"+.\n", {121, "No digits encountered before or after decimal point"}, 0, 0},
        {"1E+\n", {120, "Unrecognized NRf data"}, 0, 0},
        {"1E \n", {120, "Unrecognized NRf data"}, 0, 0},
        {"1E123456\n", {123, "Exceeds +/-32000"}, 0, 0},
        {"1E32001\n", {123, "Exceeds +/-32000"}, 0, 0},
        {digits256 + "\n", {124, "Exceeds 255 characters"}, 0, 0},
        {chars360 + "\n", {120, "Number exceeds device capabilities"}, 0, 0},
        {"abc\n", {-104, "Unrecognized NRf data"}, 0, 'a'},
        {"\n", {-104, "Unrecognized NRf data"}, 0, '\n'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input.substr(0, 20));
        MemoryDriverSrun driver;
        driver.input(r.input);
        NrfDTO n;
        ParseStatusSrun status;
        n.parse(&driver, status, nullptr);
        expectOutcome(status, r.outcome);
        if (r.outcome.code == 0) {
            EXPECT_EQ(n.fetchValue(), r.value);
            // The comparison above cannot tell -0.0 from 0.0, since the two are equal, so the sign
            // bit is tested separately.
            EXPECT_FALSE(std::signbit(n.fetchValue()) && r.value == 0.0) << "minus zero is stored as plus zero";
        }
        if (r.next != 0) {
            // peek leaves the character in the driver, so this shows where reading stopped.
            EXPECT_TRUE(driver.peek().isChar(r.next));
        }
    }
}

TEST(NrfDTOParse, MinusZeroIsPlusZeroAndTheEndOfUnitCheckSeesALeftOverMark)
{
    MemoryDriverSrun driver;
    driver.input("-0,5E\n");
    NrfDTO n;
    ParseStatusSrun status;
    n.parse(&driver, status, nullptr);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_EQ(n.fetchValue(), 0.0);
    EXPECT_FALSE(std::signbit(n.fetchValue()));
    // A separator ends the unit as well. It is not consumed here, which is why the test takes the
    // "," away before the next parse.
    n.parseToPDUS(&driver, status);
    EXPECT_TRUE(status.isSuccess());
    driver.consumeMsg();   // the ","

    n.parse(&driver, status, nullptr);
    ASSERT_TRUE(status.isSuccess());
    // parse accepted the 5 and left the E for a possible unit. No unit was asked for, so this
    // later check is what reports the leftover mark.
    n.parseToPDUS(&driver, status);
    EXPECT_TRUE(status.isErrorType(121));
    EXPECT_STREQ(status.secondaryString(), "Unexpected input following numeric data");
}

TEST(NrfDTOParse, AnEventBeforeOrInsideTheNumberBecomesTheStatus)
{
    // The event comes once in place of a number and once after its first digits. In the second
    // case the 12 already read does not make the parse a success.
    for (const char* before : {"", "12"}) {
        SCOPED_TRACE(before);
        MemoryDriverSrun driver;
        driver.input(before);
        driver.inputMsg(GETMsgSrun);
        NrfDTO n;
        ParseStatusSrun status;
        n.parse(&driver, status, nullptr);
        EXPECT_TRUE(status.isEvent());
        EXPECT_EQ(status.eventCode(), GETMsgSrun);
    }
}

TEST(NrfDTOParse, AUnitMultipliesTheValueAndStaysAttachedUntilReleased)
{
    struct Row {
        const char* input;
        Outcome outcome;
        double value;
        // Null for a plain number and for both suffix errors: in those cases the number does not
        // keep the unit it was given.
        const char* unit;   // the attached unit's name; null: none attached
    } rows[] = {
        {"5 mV\n", {0, nullptr}, 5e-3, "V"},
        {"2KHZ\n", {0, nullptr}, 2e3, "HZ"},
        {"1.5MHZ\n", {0, nullptr}, 1.5e6, "HZ"},
        {"-4V\n", {0, nullptr}, -4.0, "V"},
        {"5\n", {0, nullptr}, 5.0, nullptr},   // no unit: the number alone
        {"5W\n", {130, "Unrecognized suffix"}, 0, nullptr},
        {"3 XV\n", {102, "Invalid Suffix Multiplier"}, 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        MemoryDriverSrun driver;
        driver.input(r.input);
        // Dynamic: released by the number, it deletes itself.
        auto* unit = new SuffixDTO("V", "HZ");
        unit->makeDynamic();
        NrfDTO n;
        ParseStatusSrun status;
        n.parse(&driver, status, unit);
        expectOutcome(status, r.outcome);
        if (r.unit == nullptr) {
            // The dynamic unit has already deleted itself in these rows, so the local pointer must
            // not be used in this branch.
            EXPECT_EQ(n.fetchSuffix(), nullptr);
        } else {
            ASSERT_EQ(n.fetchSuffix(), unit);
            EXPECT_STREQ(unit->getSuffix(), r.unit);
            n.selfCheck();
        }
        if (r.outcome.code == 0) {
            // Compared within a few units in the last place, because the value is a product, as in
            // 5 times 1e-3 for "5 mV".
            EXPECT_DOUBLE_EQ(n.fetchValue(), r.value);
            n.parseToPDUS(&driver, status);
            EXPECT_TRUE(status.isSuccess());
        }
        // Also called when no unit is attached, so it has to accept that case. Where one is
        // attached, this call deletes it and unit dangles afterwards.
        n.deleteDynamicSubDTOs();
        EXPECT_EQ(n.fetchSuffix(), nullptr);
    }

    // A second reading releases the unit of the first.
    MemoryDriverSrun driver;
    driver.input("1V,2\n");
    auto* first = new SuffixDTO("V");
    first->makeDynamic();
    NumericDTO n;
    ParseStatusSrun status;
    n.parse(&driver, status, first);
    ASSERT_EQ(n.fetchSuffix(), first);
    // Takes the "," so that the next parse starts at the 2.
    driver.consumeMsg();
    // Passing no unit still releases the earlier one. From here on first points to a deleted
    // object and must not be used.
    n.parse(&driver, status, nullptr);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(n.fetchSuffix(), nullptr);
    EXPECT_TRUE(n.isReal());
    EXPECT_EQ(n.fetchValue(), 2.0);
}

TEST(NrfDTOConversions, RoundHalfAwayFromZeroAndSaturateOutsideTheType)
{
    struct Row {
        double value;
        int64_t longLong;
        int32_t asLong;   // also the int form
        // The 8-bit forms keep the low byte of the 32-bit result: 300 is 256 + 44 and gives 44,
        // and 200 gives 200 - 256 = -56 when signed. INT32_MAX ends in 0xFF, which reads as -1 or
        // 255, and INT32_MIN ends in 0.
        int charBits;     // signed char
        int ucharBits;    // unsigned char
    } rows[] = {
        {2.5, 3, 3, 3, 3},
        {-2.5, -3, -3, -3, 253},
        {2.4, 2, 2, 2, 2},
        {-2.4, -2, -2, -2, 254},
        {0.49, 0, 0, 0, 0},
        {300.0, 300, 300, 44, 44},
        {200.0, 200, 200, -56, 200},
        // Outside 32 bits the 32-bit forms stop at the limits, the 8-bit forms
        // keep the low bits of that.
        {2147483647.4, 2147483647, INT32_MAX, -1, 255},
        {2147483647.5, 2147483648LL, INT32_MAX, -1, 255},
        {-2147483648.5, -2147483649LL, INT32_MIN, 0, 0},
        {3e9, 3000000000LL, INT32_MAX, -1, 255},
        {1e19, INT64_MAX, INT32_MAX, -1, 255},
        {-1e19, INT64_MIN, INT32_MIN, 0, 0},
        {9.9e37, INT64_MAX, INT32_MAX, -1, 255},
        {kNaN, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        NrfDTO n(r.value, IntegerOutputSrun);
        // The starting values 7 and -7 are not expected in any row, so a getter that fails to
        // write its result is noticed.
        int64_t ll = -7;
        int32_t l = -7, i = -7;
        signed char c = 7;
        unsigned char uc = 7;
        n.getLongLongValue(ll);
        n.getLongValue(l);
        n.getIntValue(i);
        n.getCharValue(c);
        n.getUcharValue(uc);
        EXPECT_EQ(ll, r.longLong);
        EXPECT_EQ(l, r.asLong);
        EXPECT_EQ(i, r.asLong);
        EXPECT_EQ(c, r.charBits);
        EXPECT_EQ(uc, r.ucharBits);
    }
    NrfDTO f(0.1, FixedOutputSrun);
    float single = 0;
    f.getFloatValue(single);
    // Narrowing the double 0.1 gives the same float as the literal 0.1f, so an exact comparison is
    // right here.
    EXPECT_EQ(single, 0.1f);
}

TEST(NrfDTOFormat, TheThreeResponseForms)
{
    // The integer form rounds halves away from zero and writes -0.4 as 0 without a sign. The
    // engineering form uses exponents that are multiples of three: 0.5 becomes 500.0000E-3 and
    // 1500 becomes 1.5000E+3. NaN and the infinities are written as 9.91E37 and plus or minus
    // 9.9E37.
    struct Row {
        double value;
        NumericOutputTypesSrun format;
        const char* text;
    } rows[] = {
        {7.5, IntegerOutputSrun, "8"},
        {-7.5, IntegerOutputSrun, "-8"},
        {-0.4, IntegerOutputSrun, "0"},
        {1e10, IntegerOutputSrun, "10000000000"},
        {1.0, FixedOutputSrun, "1.0000"},
        {12.34, FixedOutputSrun, "12.3400"},
        {kNaN, FixedOutputSrun, "9.9100E+37"},
        {kInf, FixedOutputSrun, "9.9000E+37"},
        {-kInf, FixedOutputSrun, "-9.9000E+37"},
        {0.0, EngineeringOutputSrun, "0.0000"},
        {0.0015, EngineeringOutputSrun, "1.5000E-3"},
        {0.5, EngineeringOutputSrun, "500.0000E-3"},
        {12.34, EngineeringOutputSrun, "12.3400"},
        {999.5, EngineeringOutputSrun, "999.5000E+0"},
        {1500.0, EngineeringOutputSrun, "1.5000E+3"},
        {kNaN, EngineeringOutputSrun, "9.9100E+37"},
        {-kInf, EngineeringOutputSrun, "-9.9000E+37"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        NrfDTO n(r.value, r.format);
        EXPECT_EQ(written(n), r.text);
        // The text went out as a copy, so the driver holds nothing of the object and no unlock is
        // needed.
        EXPECT_EQ(n.isBusy(), FalseSrun);
    }
}

TEST(NumericDTOParse, KeywordsNonDecimalNumbersAndTheirErrors)
{
    struct Row {
        const char* input;
        Outcome outcome;
        // Keywords match in their short or long form only, so MAXI is an error. A plain number
        // that reaches 9.9e37 in size changes type as well: 9.9E37 reads as InfNumericSrun and
        // -1E40 as NinfNumericSrun.
        NumericTypesSrun type;
        // MIN, MAX, DEF, UP and DOWN leave 0.0 as the value, while NAN and the infinities carry
        // their substitute numbers. #HFFFFFFFF gives -1 because the 32 bits are taken as signed.
        double value;
    } rows[] = {
        {"max\n", {0, nullptr}, MaxNumericSrun, 0.0},
        {"MAXIMUM\n", {0, nullptr}, MaxNumericSrun, 0.0},
        {"Min\n", {0, nullptr}, MinNumericSrun, 0.0},
        {"DEFAULT\n", {0, nullptr}, DefNumericSrun, 0.0},
        {"up\n", {0, nullptr}, UpNumericSrun, 0.0},
        {"DOWN\n", {0, nullptr}, DownNumericSrun, 0.0},
        {"nan\n", {0, nullptr}, NanNumericSrun, 9.91e37},
        {"inf\n", {0, nullptr}, InfNumericSrun, 9.9e37},
        {"NINFINITY\n", {0, nullptr}, NinfNumericSrun, -9.9e37},
        {"#H1F\n", {0, nullptr}, RealNumericSrun, 31.0},
        {"#B101\n", {0, nullptr}, RealNumericSrun, 5.0},
        {"#HFFFFFFFF\n", {0, nullptr}, RealNumericSrun, -1.0},
        {"2.5\n", {0, nullptr}, RealNumericSrun, 2.5},
        {"9.9E37\n", {0, nullptr}, InfNumericSrun, 9.9e37},
        {"-1E40\n", {0, nullptr}, NinfNumericSrun, -9.9e37},
        {"MAXI\n", {120, "Unrecognized numeric character data"}, RealNumericSrun, 0},
        {"MAXIMUMS\n", {120, "Unrecognized numeric character data"}, RealNumericSrun, 0},
        {"NINFINITYX\n", {120, "Unrecognized numeric character data"}, RealNumericSrun, 0},
        {"ABCDEFGHIJKL\n", {120, "Unrecognized numeric character data"}, RealNumericSrun, 0},
        {"1E123456\n", {123, "Exceeds +/-32000"}, RealNumericSrun, 0},
        {"#B\n", {120, "Unexpected termination"}, RealNumericSrun, 0},
        {"#X\n", {-104, "Unrecognized numeric data"}, RealNumericSrun, 0},
        {"\"a\"\n", {-104, "Unrecognized numeric data"}, RealNumericSrun, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        MemoryDriverSrun driver;
        driver.input(r.input);
        NumericDTO n;
        ParseStatusSrun status;
        n.parse(&driver, status, nullptr);
        expectOutcome(status, r.outcome);
        // The type and value in failing rows are only fillers and are not compared.
        if (r.outcome.code != 0)
            continue;
        EXPECT_EQ(n.getNumericType(), r.type);
        EXPECT_EQ(n.fetchValue(), r.value);
        n.selfCheck();
        n.parseToPDUS(&driver, status);
        EXPECT_TRUE(status.isSuccess()) << "the whole unit was read";
    }
}

TEST(NumericDTOFormat, ValuesInTheirFormAndKeywordsAsTheirNames)
{
    struct Row {
        NumericTypesSrun type;
        // 9.91e37 is written with an exponent divisible by three, hence 99.1000E+36. This differs
        // from the 9.9100E+37 that NrfDTO writes for a NaN double.
        const char* text;
    } rows[] = {
        {NanNumericSrun, "99.1000E+36"}, {InfNumericSrun, "99.0000E+36"}, {NinfNumericSrun, "-99.0000E+36"},
        // A query echoing its arguments writes these after the response header.
        {MinNumericSrun, "MIN"},         {MaxNumericSrun, "MAX"},         {DefNumericSrun, "DEF"},
        {UpNumericSrun, "UP"},           {DownNumericSrun, "DOWN"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        NumericDTO n;
        n.setDoubleValue(0.0);   // as reading a keyword leaves it
        // Must follow setDoubleValue, because a typed setter turns the object back into an
        // ordinary number and would discard the keyword.
        n.setNumericType(r.type);
        n.selfCheck();
        EXPECT_EQ(written(n), r.text);
    }
    NumericDTO real(0.5, EngineeringOutputSrun);
    EXPECT_TRUE(real.isReal());
    EXPECT_EQ(written(real), "500.0000E-3");
    real.setNumericType(InfNumericSrun);
    real.setFloatValue(2.0f);
    EXPECT_TRUE(real.isReal()) << "a typed setter makes an ordinary number";
}

TEST(NonDecimalDTOParse, BasesDigitsAndWhatGoesBackIntoTheInput)
{
    struct Row {
        const char* input;
        Outcome outcome;
        uint32_t base;
        uint32_t value;
        // Tells failure from error: with #X the "#" is back in the input, so another reader can
        // try it. After a valid base letter nothing is put back, and a missing digit is an error,
        // as with #Q8, which leaves the 8.
        char next;
    } rows[] = {
        {"#B101\n", {0, nullptr}, 2, 5, '\n'},
        {"#q17,", {0, nullptr}, 8, 15, ','},
        {"#hfF;", {0, nullptr}, 16, 255, ';'},
        {"#B1012\n", {0, nullptr}, 2, 5, '2'},
        {"#H123456789\n", {0, nullptr}, 16, 0x23456789, '\n'},   // the top digit is shifted out
        {"#B\n", {120, "Unexpected termination"}, 2, 0, '\n'},
        {"#Q8\n", {120, "Unexpected termination"}, 8, 0, '8'},
        {"#X1\n", {-120, "Invalid character after number sign"}, 0, 0, '#'},
        {"#;", {-120, "Unexpected termination"}, 0, 0, '#'},
        {"#\n", {-120, "Unexpected termination"}, 0, 0, '#'},
        {"12\n", {-104, "Unrecognized non-decimal data"}, 0, 0, '1'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        MemoryDriverSrun driver;
        driver.input(r.input);
        NonDecimalDTO n(0, 0);
        ParseStatusSrun status;
        n.parse(&driver, status, nullptr);
        expectOutcome(status, r.outcome);
        // 99 is neither a base nor a value of any row, so it shows whether the getters wrote
        // anything.
        uint32_t base = 99, value = 99;
        n.getBase(base);
        n.getValue(value);
        // The base is not compared in rows that expect a failure, but the value must be 0 there
        // too.
        if (r.outcome.code >= 0) {
            EXPECT_EQ(base, r.base);
        }
        EXPECT_EQ(value, r.value);
        EXPECT_TRUE(driver.peek().isChar(r.next));
    }

    // A driver that cannot take the "#" back turns the failure into an error.
    MemoryDriverSrun refusing;
    refusing.refusePushBack = true;
    refusing.input("#X\n");
    NonDecimalDTO n(0, 0);
    ParseStatusSrun status;
    n.parse(&refusing, status, nullptr);
    // The same #X was a failure in the table above; only the refused push back makes the
    // difference.
    EXPECT_TRUE(status.isErrorType(120));
}

// Only binary is filled up: 5 becomes thirteen zeros and 101. Sixteen is a minimum and not a
// limit, as 0x1FFFF keeps its 17 ones. Octal and hexadecimal are written without leading zeros,
// and 0 as a single digit.
TEST(NonDecimalDTOFormat, DigitsOfTheBaseWithBinaryFilledTo16)
{
    struct Row {
        uint32_t base;
        uint32_t value;
        const char* text;
    } rows[] = {
        {2, 5, "#B0000000000000101"},   {2, 0x1FFFF, "#B11111111111111111"}, {8, 8, "#Q10"},
        {16, 0x8B4004, "#H8B4004"},      {16, 0, "#H0"},                      {16, 0xFFFFFFFF, "#HFFFFFFFF"},
    };
    for (const Row& r : rows) {
        NonDecimalDTO n(r.base, r.value);
        EXPECT_EQ(written(n), r.text);
    }
}

TEST(NrfArrayDTO, StoresUpToItsCapacityThenTooMuchDataAndWritesEveryElement)
{
    NrfArrayDTO array(3, IntegerOutputSrun);
    // Writing needs no repetition beforehand, and the separators come from the array itself.
    EXPECT_EQ(written(array), "0,0,0") << "elements never stored write 0";

    MemoryDriverSrun driver;
    driver.input("1.5,-2.5,7,9\n");
    // Begins the repetition and must come before the first store; the state turns to filling once
    // an element is stored.
    array.initializeForRepetition();
    EXPECT_EQ(array.arrayState(), ArrayInitializedSrun);
    ParseStatusSrun status;
    // Four numbers for three places: the fourth is still parsed without error, and only storing it
    // fails. The status checked after the loop comes from that last store.
    for (int i = 0; i < 4; ++i) {
        array.parse(&driver, status, nullptr);
        ASSERT_TRUE(status.isSuccess());
        driver.consumeMsg();   // the separator
        array.storeForRepetition(status);
        if (i < 3) {
            EXPECT_TRUE(status.isSuccess());
            EXPECT_EQ(array.arrayState(), ArrayFillingSrun);
        }
    }
    EXPECT_TRUE(status.isErrorType(100));
    EXPECT_STREQ(status.secondaryString(), "Too much data");
    // The refused 9 neither raised the count nor replaced an element.
    EXPECT_EQ(array.storedCount(), 3);
    // The elements are rounded when stored, not just when written: 1.5 is held as 2 and -2.5 as
    // -3.
    EXPECT_EQ(array.data()[0], 2.0f);   // rounded in the integer form
    EXPECT_EQ(array.data()[1], -3.0f);
    EXPECT_EQ(array.data()[2], 7.0f);
    array.terminateFromRepetition();
    EXPECT_EQ(written(array), "2,-3,7");
    EXPECT_EQ(array.arrayState(), ArrayTerminatedSrun);
    EXPECT_EQ(array.isBusy(), FalseSrun);

    NrfArrayDTO partly(3, EngineeringOutputSrun);
    MemoryDriverSrun one;
    one.input("0.0015\n");
    partly.initializeForRepetition();
    partly.parse(&one, status, nullptr);
    partly.storeForRepetition(status);
    // Written while the repetition is still open. The two places without data appear as 0.0000, so
    // the response has as many elements as the array's capacity.
    EXPECT_EQ(written(partly), "1.5000E-3,0.0000,0.0000");

    NrfArrayDTO fixed(2, FixedOutputSrun);
    // Filled directly through data(), without parse or store; format writes these elements just
    // the same, the NaN as 9.9100E+37.
    fixed.data()[0] = 1.25f;
    fixed.data()[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(written(fixed), "1.2500,9.9100E+37");
    // Returns the array to idle, unlike terminateFromRepetition, after which the state stays
    // terminated even once the array has been written.
    fixed.prematureParameterTermination();
    EXPECT_EQ(fixed.arrayState(), ArrayIdleSrun);
}

}  // namespace
