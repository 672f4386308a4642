/*
 * Reads decimal numbers from the driver's message stream, keeps them as a double and writes them
 * back in one of three response forms. parse collects the raw characters, canonicalForm rewrites
 * them in place, convert turns them into the value, and a unit object, if given, then multiplies
 * it. A failure status means the input does not start a number and nothing was consumed, so a
 * caller may try another reader; an error status ends the reading. An attached unit belongs to the
 * number until releaseSuffix. Writing goes from dtoFormatter through the virtual format to
 * appendNumber, so a derived class changes the text by overriding format alone.
 */
#include "remote/parser/arguments/nrf_dto.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "acquisition/std_double_text.h"
#include "platform/sys_assert.h"
#include "remote/parser/arguments/number_reading.h"
#include "remote/parser/arguments/suffix_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// Digits, the number characters + - . and white space.
constexpr uint8_t kNumberCharacters = CC_DIGIT_SRUN | CC_NUMBER_SRUN | CC_WHITE_SRUN;
// Counted after leading zeros are dropped, on both sides of the point together; zeros behind the
// point do count.
constexpr int kMaxSignificantDigits = 255;

bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// Half away from zero: truncate, then step out when the dropped part is half or more.
double roundHalfAway(double v)
{
    // 2.5 gives t = 2 and rest = 0.5, hence 3; -2.5 gives -3 and -2.4 gives -2. Testing the
    // remainder avoids adding 0.5 to the value itself, which would carry 0.49999999999999994 up to
    // 1. A value such as -0.3 comes back as minus zero.
    const double t = std::trunc(v);
    const double rest = v - t;
    if (rest >= 0.5)
        return t + 1.0;
    if (rest <= -0.5)
        return t - 1.0;
    return t;
}

template <typename T>
T roundSaturated(double v)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(v))
        return 0;
    const double r = roundHalfAway(v);
    // 2^31 and 2^63 are exact doubles; at or beyond them the type is left.
    if (r >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    // The limits are tested after rounding, since rounding can itself reach them: 2147483646.5
    // becomes 2147483647. What is left for the cast always fits the type.
    if (r <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    return static_cast<T>(r);
}

// NaN and the infinities as the remote constants, "%.4E".
bool appendSpecial(std::string& out, double v)
{
    // Returns true when it has appended the text, so the caller must write nothing more; false
    // means v is finite and out is unchanged. NaN gives "9.9100E+37".
    double constant = 0.0;
    if (std::isnan(v))
        constant = NANREPRESENTATION_SRUN;
    else if (std::isinf(v))
        constant = v > 0 ? INFREPRESENTATION_SRUN : NINFREPRESENTATION_SRUN;
    else
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%.4E", constant);
    out += text;
    return true;
}

}  // namespace

namespace numreading {

bool isEventMsg(const DriverMsgSrun& msg)
{
    return msg.getType() != CharMsgSrun && msg.getType() != NoMsgSrun && msg.isPMT() == FalseSrun;
}

bool takeEvent(DriverSrun* driver, ParseStatusSrun& status)
{
    const DriverMsgSrun& next = driver->peek();
    if (!isEventMsg(next))
        return false;
    // Copied before the consume, so that the status receives the message that was tested, whatever
    // the driver does with its own.
    const DriverMsgSrun event = next;
    driver->consumeMsg();
    status.setEvent(event);
    return true;
}

}  // namespace numreading

NrfDTO::NrfDTO(double value, NumericOutputTypesSrun format) : value(value), outputFormat(format) {}

// The unit pointer keeps its nullptr default. Copying it would make both destructors free the same
// unit.
NrfDTO::NrfDTO(const NrfDTO& other) : DTO(other), value(other.value), outputFormat(other.outputFormat) {}

NrfDTO::~NrfDTO()
{
    // A unit still attached belongs to this object until released.
    releaseSuffix();
}

void NrfDTO::init(double v, NumericOutputTypesSrun format)
{
    // Without this the old unit would stay attached to a value it was never read with.
    releaseSuffix();
    value = v;
    outputFormat = format;
}

void NrfDTO::releaseSuffix()
{
    if (suffix == nullptr)
        return;
    // The member is cleared before the unit is freed, so a further call finds nullptr and does
    // nothing.
    SuffixDTO* unit = suffix;
    suffix = nullptr;
    unit->freeSelf();
}

// Status on return: success with the value set, failure when no number starts here, error for a
// malformed or oversized one, or the event that broke off the reading. The old value and unit stay
// until the new text has been converted.
void NrfDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* unit)
{
    SYS_ASSERT(driver != nullptr && "reading a number without a driver");
    status.setSuccess();
    if (numreading::takeEvent(driver, status))
        return;
    const DriverMsgSrun& first = driver->peek();
    // Only a peek so far: after this failure the character is still there for another reader, as
    // NumericDTO::parse relies on.
    if (first.getType() != CharMsgSrun ||
        !(isDigitChar(first.getChar()) || first.isChar('+') || first.isChar('-') || first.isChar('.'))) {
        status.setFailure(104, "Unrecognized NRf data", nullptr);
        return;
    }

    char text[NRF_TEXT_SIZE_SRUN];
    // Collects by character class only, not by order. "1+2" is taken whole and refused later by
    // canonicalForm, which finds '+' where the text should end.
    int32_t n = driver->getBuf(text, NRF_TEXT_SIZE_SRUN, ParserCharacterSetsSrun, kNumberCharacters, FalseSrun,
                               TrueSrun);
    // A full buffer leaves no place for the terminator written at text[n] below.
    if (n >= NRF_TEXT_SIZE_SRUN) {
        status.setError(120, "Number exceeds device capabilities", nullptr);
        return;
    }
    if (numreading::takeEvent(driver, status))
        return;
    // An E can begin an exponent or a unit, and only the message after it decides. It is therefore
    // consumed, kept in mark and, if need be, put back.
    if (driver->peek().isChar('e') || driver->peek().isChar('E')) {
        const DriverMsgSrun mark = driver->peek();
        driver->consumeMsg();
        if (numreading::takeEvent(driver, status))
            return;
        const DriverMsgSrun& after = driver->peek();
        // White space counts as part of an exponent, so "1E 3" reads as 1000. In "2EV" a V
        // follows, so the E goes back and the unit reader sees "EV".
        const bool exponentFollows =
            after.getType() == CharMsgSrun && (isDigitChar(after.getChar()) || after.isChar('+') ||
                                               after.isChar('-') || after.isWhiteSpace() == TrueSrun);
        if (exponentFollows) {
            // Room is needed for the mark and for the terminator after it.
            if (n + 1 >= NRF_TEXT_SIZE_SRUN) {
                status.setError(120, "Number exceeds device capabilities", nullptr);
                return;
            }
            text[n++] = mark.getChar();
            n += driver->getBuf(text + n, NRF_TEXT_SIZE_SRUN - n, ParserCharacterSetsSrun, kNumberCharacters,
                                FalseSrun, TrueSrun);
            if (n >= NRF_TEXT_SIZE_SRUN) {
                status.setError(120, "Number exceeds device capabilities", nullptr);
                return;
            }
            if (numreading::takeEvent(driver, status))
                return;
        } else if (driver->unGetMsg(mark) == FalseSrun) {
            // The mark may begin a unit: without it the input would be wrong.
            status.setError(120, "Unrecognized NRf data", nullptr);
            return;
        }
    }
    // Drops the eighth bit and turns control characters into spaces, so canonicalForm has one kind
    // of white space to skip. A zero byte becomes a space as well and cannot cut the text short.
    for (int32_t i = 0; i < n; ++i) {
        char c = static_cast<char>(text[i] & 0x7F);
        if (static_cast<unsigned char>(c) <= 32)
            c = ' ';
        text[i] = c;
    }
    text[n] = '\0';

    canonicalForm(text, status);
    if (!status.isSuccess())
        return;
    convert(text, status);
    if (!status.isSuccess())
        return;
    // Done only now that the new number is accepted; the returns above leave the earlier unit
    // attached.
    releaseSuffix();

    if (unit != nullptr) {
        // The unit is locked before it reads. On success it stays attached and is freed by
        // releaseSuffix; otherwise it is freed at once.
        unit->lock(driver, status);
        if (!status.isSuccess())
            return;
        unit->parse(driver, status, nullptr);
        if (status.isSuccess()) {
            suffix = unit;
            // A virtual call: in NumericDTO it also marks the object as an ordinary number, which
            // that class's parse then refines.
            setDoubleValue(value * unit->fetchMultiplier());
        } else {
            unit->freeSelf();
            // A mere failure means that no unit follows, which is allowed: the number stands alone
            // and the status is set back to success. An error or event is passed on.
            if (!status.isFailure())
                return;
        }
    }
    status.setSuccess();
}

// Checks the grammar while compacting the text: "+007.50 E +3" becomes "+7.50E+3". The result is
// never longer than the input, so one buffer is enough. On an error the text may be left half
// rewritten and must not be converted.
void NrfDTO::canonicalForm(char* text, ParseStatusSrun& status)
{
    status.setSuccess();
    const char* in = text;
    char* out = text;   // never ahead of in
    if (*in == '+' || *in == '-')
        *out++ = *in++;
    // Keeps the last zero before a non-digit: "000" becomes "0" and "00.5" becomes "0.5".
    while (in[0] == '0' && isDigitChar(in[1]))
        ++in;
    int digits = 0;
    while (isDigitChar(*in)) {
        *out++ = *in++;
        ++digits;
    }
    const bool point = *in == '.';
    if (point) {
        *out++ = *in++;
        while (isDigitChar(*in)) {
            *out++ = *in++;
            ++digits;
        }
    }
    // Digits may be missing on one side of the point but not on both: ".5" and "5." pass, "."
    // alone gives error 121 below.
    if (digits == 0 && !point) {
        // A sign alone, or a space after it.
        status.setError(120, "Unrecognized NRf data", nullptr);
        return;
    }
    if (digits == 0) {
        status.setError(121, "No digits encountered before or after decimal point", nullptr);
        return;
    }
    if (digits > kMaxSignificantDigits) {
        status.setError(124, "Exceeds 255 characters", nullptr);
        return;
    }
    while (*in == ' ')
        ++in;
    if (*in == 'e' || *in == 'E') {
        *out++ = *in++;
        while (*in == ' ')
            ++in;
        if (*in == '+' || *in == '-')
            *out++ = *in++;
        const char* exponent = out;
        int exponentDigits = 0;
        while (isDigitChar(*in)) {
            *out++ = *in++;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            status.setError(120, "Unrecognized NRf data", nullptr);
            return;
        }
        // With exactly five digits on both sides, text order equals numeric order: "32000" passes,
        // "32001" does not. Leading zeros are not dropped here, so "000001" with its six digits is
        // refused. The sign plays no part.
        if (exponentDigits > 5 || (exponentDigits == 5 && std::strncmp(exponent, "32000", 5) > 0)) {
            status.setError(123, "Exceeds +/-32000", nullptr);
            return;
        }
    }
    while (*in == ' ')
        ++in;
    // Anything left over, such as a second sign or point, makes the whole number invalid.
    if (*in != '\0') {
        status.setError(120, "Unrecognized NRf data", nullptr);
        return;
    }
    *out = '\0';
}

void NrfDTO::convert(char* text, ParseStatusSrun& status)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    // Requires strtod to use the whole text, so a partly read number never reaches value.
    if (end == text || *end != '\0') {
        status.setError(120, "Unrecognized NRf data", nullptr);
        return;
    }
    if (v == 0.0)
        v = 0.0;   // minus zero becomes plus zero
    // Also catches overflow in strtod: "1E400" yields infinity and is limited to 9.9E37.
    if (v > INFREPRESENTATION_SRUN)
        v = INFREPRESENTATION_SRUN;
    else if (v < NINFREPRESENTATION_SRUN)
        v = NINFREPRESENTATION_SRUN;
    value = v;
    status.setSuccess();
}

// Saturates to 32 bits first, then keeps the low byte: 300 gives 44, and 1E10 becomes 0x7FFFFFFF
// and gives -1.
signed char NrfDTO::convertToChar() const { return static_cast<signed char>(convertToLong() & 0xFF); }

unsigned char NrfDTO::convertToUchar() const { return static_cast<unsigned char>(convertToLong() & 0xFF); }

int32_t NrfDTO::convertToInt() const { return roundSaturated<int32_t>(value); }

int32_t NrfDTO::convertToLong() const { return roundSaturated<int32_t>(value); }

int64_t NrfDTO::convertToLongLong() const { return roundSaturated<int64_t>(value); }

void NrfDTO::getCharValue(signed char& out) const { out = convertToChar(); }
void NrfDTO::getUcharValue(unsigned char& out) const { out = convertToUchar(); }
void NrfDTO::getIntValue(int32_t& out) const { out = convertToInt(); }
void NrfDTO::getLongValue(int32_t& out) const { out = convertToLong(); }
void NrfDTO::getLongLongValue(int64_t& out) const { out = convertToLongLong(); }
void NrfDTO::getFloatValue(float& out) const { out = static_cast<float>(value); }
void NrfDTO::getDoubleValue(double& out) const { out = value; }
void NrfDTO::setCharValue(signed char v) { value = v; }
void NrfDTO::setUcharValue(unsigned char v) { value = v; }
void NrfDTO::setIntValue(int32_t v) { value = v; }
void NrfDTO::setLongValue(int32_t v) { value = v; }
// A double holds integers exactly up to 2^53; larger ones may be rounded to a neighbour.
void NrfDTO::setLongLongValue(int64_t v) { value = static_cast<double>(v); }
void NrfDTO::setFloatValue(float v) { value = v; }
void NrfDTO::setDoubleValue(double v) { value = v; }

void NrfDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 121;
    text = "Unexpected input following numeric data";
}

void NrfDTO::generateHelpString(HelpBufferSrun& help) { help << "<Nrf>"; }

void NrfDTO::deleteDynamicSubDTOs() { releaseSuffix(); }

void NrfDTO::checkWithClass(DTOClassSrun expected) const
{
    // classType is virtual, so each derived class must pass its own code from its own selfCheck;
    // the inherited one expects nrfDTO and would stop here.
    SYS_ASSERT(classType() == expected && "numeric argument of a foreign class");
    if (suffix != nullptr)
        suffix->selfCheck();
}

void NrfDTO::selfCheck() const { checkWithClass(nrfDTO); }

void NrfDTO::double2StdEng(double v, char* buffer) const
{
    std::string text;
    if (appendSpecial(text, v)) {
        // The length plus one copies the terminator too.
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return;
    }
    printStdDouble(buffer, v);
}

void NrfDTO::appendNumber(std::string& out, double v, NumericOutputTypesSrun format)
{
    // Wide enough for "%.4f" of the largest double.
    char text[400];
    // NaN and the infinities are replaced in each form, so "nan" or "inf" is never written.
    switch (format) {
    case IntegerOutputSrun: {
        // Stays in double and so does not saturate as convertToLong does: 1E10 writes
        // "10000000000". Rounding comes first because "%.0f" alone would turn 2.5 into "2" instead
        // of "3".
        if (std::isnan(v))
            v = NANREPRESENTATION_SRUN;
        else if (std::isinf(v))
            v = v > 0 ? INFREPRESENTATION_SRUN : NINFREPRESENTATION_SRUN;
        // + 0.0: a value rounded to minus zero writes "0".
        std::snprintf(text, sizeof text, "%.0f", roundHalfAway(v) + 0.0);
        out += text;
        return;
    }
    case FixedOutputSrun:
        if (appendSpecial(out, v))
            return;
        std::snprintf(text, sizeof text, "%.4f", v);
        out += text;
        return;
    // Any value other than the two forms above is written as engineering notation.
    default:
        if (appendSpecial(out, v))
            return;
        printStdDouble(text, v);
        out += text;
        return;
    }
}

void NrfDTO::format(std::string& out) const { appendNumber(out, value, outputFormat); }

void NrfDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "writing a number without a driver");
    std::string text;
    // Resolved at run time: for a NumericDTO this yields the keyword where there is one.
    format(text);
    // text is local and gone after the return, so the driver has to be given a copy.
    driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
    // A copy went out: nothing to wait for.
    outputComplete();
    status.setSuccess();
}
