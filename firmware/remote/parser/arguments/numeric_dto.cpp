/*
 * Extends the decimal number with keywords and non-decimal input. parse tries three readers in
 * turn, decimal, non-decimal and keyword, and moves on only after a failure status; an error or an
 * event ends it at once. The type and the inherited value form a pair that selfCheck verifies:
 * NAN, INF and NINF carry their constants, the other keywords carry 0. setNumericType and the
 * typed setters overridden here change the type, and the getters overridden here demand an
 * ordinary number, so callers test the type first.
 */
#include "remote/parser/arguments/numeric_dto.h"

#include <cctype>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/non_decimal_dto.h"
#include "remote/parser/arguments/number_reading.h"
#include "remote/parser/arguments/suffix_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// The length of "NINFINITY", the longest word in the table; a longer entry could not match unless
// this grows too.
constexpr int kMaxKeywordLetters = 9;

// Words match whole, in short or long form, so "MINI" is refused. Entries must be upper case,
// because parse converts the input to that before comparing.
const struct {
    const char* word;
    NumericTypesSrun type;
} kNumericKeywords[] = {
    {"MIN", MinNumericSrun},  {"MINIMUM", MinNumericSrun}, {"MAX", MaxNumericSrun},
    {"MAXIMUM", MaxNumericSrun}, {"DEF", DefNumericSrun},  {"DEFAULT", DefNumericSrun},
    {"DOWN", DownNumericSrun}, {"UP", UpNumericSrun},      {"NAN", NanNumericSrun},
    {"INF", InfNumericSrun},  {"INFINITY", InfNumericSrun}, {"NINF", NinfNumericSrun},
    {"NINFINITY", NinfNumericSrun},
};

// The short keyword a type without a value writes.
const char* keywordOf(NumericTypesSrun type)
{
    switch (type) {
    case MinNumericSrun: return "MIN";
    case MaxNumericSrun: return "MAX";
    case DefNumericSrun: return "DEF";
    case UpNumericSrun: return "UP";
    case DownNumericSrun: return "DOWN";
    // NAN, INF, NINF and ordinary numbers have no keyword here and are written as numbers from the
    // stored value.
    default: return nullptr;
    }
}

bool isLetterMsg(const DriverMsgSrun& msg)
{
    // isalpha is undefined for negative values, hence the cast. An event or terminator is no
    // letter, so it ends the keyword loop.
    return msg.getType() == CharMsgSrun && std::isalpha(static_cast<unsigned char>(msg.getChar())) != 0;
}

}  // namespace

// The value must match the NAN type that the member starts with, or selfCheck would stop.
NumericDTO::NumericDTO() : NrfDTO(NANREPRESENTATION_SRUN, EngineeringOutputSrun) {}

NumericDTO::NumericDTO(double value, NumericOutputTypesSrun format)
    : NrfDTO(value, format), numericType(RealNumericSrun)
{
}

void NumericDTO::setNumericType(NumericTypesSrun type)
{
    // The base setter is named explicitly because the override here would mark the object as an
    // ordinary number. MIN, MAX, DEF, UP and DOWN leave the value alone, while selfCheck expects 0
    // with them; parse therefore zeroes it beforehand.
    switch (type) {
    case NanNumericSrun: NrfDTO::setDoubleValue(NANREPRESENTATION_SRUN); break;
    case InfNumericSrun: NrfDTO::setDoubleValue(INFREPRESENTATION_SRUN); break;
    case NinfNumericSrun: NrfDTO::setDoubleValue(NINFREPRESENTATION_SRUN); break;
    default: break;
    }
    numericType = type;
}

void NumericDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    // Starts from a matching pair of type and value, so a reading broken off before any number is
    // converted leaves a proper NAN.
    setNumericType(NanNumericSrun);
    NrfDTO::parse(driver, status, suffix);
    if (status.isSuccess()) {
        // Exact comparison works because the reader assigns these very constants when it limits a
        // number: "1E50" ends as 9.9E37 and becomes INF. The type has to be set here, since
        // without a unit the base class stores the value without touching it.
        const double v = fetchValue();
        if (v == INFREPRESENTATION_SRUN)
            numericType = InfNumericSrun;
        else if (v == NINFREPRESENTATION_SRUN)
            numericType = NinfNumericSrun;
        else if (v == NANREPRESENTATION_SRUN)
            numericType = NanNumericSrun;
        else
            numericType = RealNumericSrun;
        return;
    }
    if (!status.isFailure())
        return;

    // Reached only with the input still at its first character. The unit object is not passed on,
    // so none is read after a non-decimal number.
    NonDecimalDTO nonDecimal(0, 0);
    nonDecimal.parse(driver, status, nullptr);
    if (status.isSuccess()) {
        uint32_t bits = 0;
        nonDecimal.getValue(bits);
        numericType = RealNumericSrun;
        // The 32 bits are taken as signed: "#HFFFFFFFF" gives -1, not 4294967295.
        setIntValue(static_cast<int32_t>(bits));
        return;
    }
    if (!status.isFailure())
        return;

    // Clears the failure of the two readers before. A matching keyword returns below without
    // setting the status again, so this is the success it reports.
    status.setSuccess();
    if (!isLetterMsg(driver->peek())) {
        // Nothing has been consumed yet, hence a failure. Once letters are taken below, a wrong
        // word is an error.
        status.setFailure(104, "Unrecognized numeric data", nullptr);
        return;
    }
    // The value that goes with MIN, MAX, DEF, UP and DOWN; for NAN, INF and NINF setNumericType
    // replaces it.
    setDoubleValue(0.0);
    char word[kMaxKeywordLetters + 1];
    int n = 0;
    while (n < kMaxKeywordLetters && isLetterMsg(driver->peek())) {
        word[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(driver->peek().getChar())));
        driver->consumeMsg();
    }
    word[n] = '\0';
    if (numreading::takeEvent(driver, status))
        return;
    // A tenth letter. Without this test "NINFINITYX" would pass as "NINFINITY" with the X left in
    // the input.
    if (isLetterMsg(driver->peek())) {
        status.setError(120, "Unrecognized numeric character data", nullptr);
        return;
    }
    for (const auto& k : kNumericKeywords) {
        if (std::strcmp(k.word, word) == 0) {
            setNumericType(k.type);
            return;
        }
    }
    status.setError(120, "Unrecognized numeric character data", nullptr);
}

void NumericDTO::generateHelpString(HelpBufferSrun& help) { help << "<numeric_value>"; }

void NumericDTO::selfCheck() const
{
    checkWithClass(numericDTO);
    const double v = fetchValue();
    // Exact comparison is right here, as setNumericType stores the same constants. An ordinary
    // number may hold any value, even one equal to a constant.
    switch (numericType) {
    case NanNumericSrun: SYS_ASSERT(v == NANREPRESENTATION_SRUN && "NAN without its value"); break;
    case InfNumericSrun: SYS_ASSERT(v == INFREPRESENTATION_SRUN && "INF without its value"); break;
    case NinfNumericSrun: SYS_ASSERT(v == NINFREPRESENTATION_SRUN && "NINF without its value"); break;
    case RealNumericSrun: break;
    default: SYS_ASSERT(v == 0.0 && "a numeric keyword with a value"); break;
    }
}

void NumericDTO::format(std::string& out) const
{
    // A keyword is written whatever the output form; the form matters only for the types that fall
    // through to the number.
    if (const char* keyword = keywordOf(numericType)) {
        out += keyword;
        return;
    }
    NrfDTO::format(out);
}

// The base version calls the virtual format, so keywords are sent by the same path.
void NumericDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) { NrfDTO::dtoFormatter(driver, status); }

void NumericDTO::getIntValue(int32_t& out) const
{
    // INF, NINF and NAN are refused as well, although they hold a value; fetchValue reads it
    // without this check.
    SYS_ASSERT(isReal() && "value of a numeric keyword asked for");
    NrfDTO::getIntValue(out);
}

void NumericDTO::getLongValue(int32_t& out) const
{
    SYS_ASSERT(isReal() && "value of a numeric keyword asked for");
    NrfDTO::getLongValue(out);
}

void NumericDTO::getLongLongValue(int64_t& out) const
{
    SYS_ASSERT(isReal() && "value of a numeric keyword asked for");
    NrfDTO::getLongLongValue(out);
}

void NumericDTO::getFloatValue(float& out) const
{
    SYS_ASSERT(isReal() && "value of a numeric keyword asked for");
    NrfDTO::getFloatValue(out);
}

void NumericDTO::getDoubleValue(double& out) const
{
    SYS_ASSERT(isReal() && "value of a numeric keyword asked for");
    NrfDTO::getDoubleValue(out);
}

void NumericDTO::setIntValue(int32_t v)
{
    NrfDTO::setIntValue(v);
    // Without this an object that held MAX would still be written as "MAX" after a number was
    // stored.
    numericType = RealNumericSrun;
}

void NumericDTO::setLongValue(int32_t v)
{
    NrfDTO::setLongValue(v);
    numericType = RealNumericSrun;
}

void NumericDTO::setLongLongValue(int64_t v)
{
    NrfDTO::setLongLongValue(v);
    numericType = RealNumericSrun;
}

void NumericDTO::setFloatValue(float v)
{
    NrfDTO::setFloatValue(v);
    numericType = RealNumericSrun;
}

void NumericDTO::setDoubleValue(double v)
{
    // The type becomes an ordinary number even for 9.9E37; only parse and setNumericType produce
    // INF, NINF or NAN.
    NrfDTO::setDoubleValue(v);
    numericType = RealNumericSrun;
}
