// Communication and serial trigger settings: standards, line codes, bit rates,
// clock sources, pulse forms, the serial pattern text, and the standard lists by
// line code.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/fuzzy_compare.h"
#include "constraints/constraint_support.h"
#include "constraints/trigger/trigger_constraints.h"
#include "constraints/trigger/trigger_ids.h"
#include "diagnostics/error_reporter.h"
#include "masks/standard_masks.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"

using namespace trg;

namespace {

// Posted when a recovered communication clock is taken or the serial clock ends up inactive, but
// not while a recall is in progress.
constexpr uint32_t kErrClockRecovery = 73;
constexpr double kMinRate = 100.0;
constexpr double kMaxRate = 1e10;
// A recovered clock narrows the range at both ends: the minimum rises from 100 to 1e6, and the
// maximum falls from 1e10 to 2.5e9 for communication or 1.25e9 for serial.
constexpr double kMinRecoveredRate = 1e6;
constexpr double kMaxCommRecoveredRate = 2.5e9;
constexpr double kMaxSerialRecoveredRate = 1.25e9;
constexpr int kPatternBits = 32;

// Gives a typed reference to one slot of the argument array, so assigning to it writes the output
// directly. T must be the type the slot really holds, since the cast checks nothing. The
// pulse-form and pattern get and set functions number their values from 0, the others from 2.
template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

// Looks the rate up in the mask table by the standard's index. The result stays 0.0 if the lookup
// writes nothing.
double standardRate(uint32_t standard)
{
    double rate = 0.0;
    rd_stan_mask_field(stanMaskIdtoEnum(standard), stanFieldBitRate, &rate);
    return rate;
}

// Moves a rate outside the range to the nearer limit, so 50 in the range 100 to 1e10 becomes 100.
// It expects lo not to exceed hi.
void clampRate(double& rate, double lo, double hi)
{
    if (rate < lo)
        rate = lo;
    else if (rate > hi)
        rate = hi;
}

}  // namespace

// Outputs: the per-code standards (AMI, B3ZS, B6ZS, B8ZS, HDB3, CMI, Manchester,
// MLT3, NRZ), bit rate, line code, two bit counts. Inputs: last custom bit rate,
// chosen standard.
int32_t syncStandardParams(int32_t, void** args)
{
    // Slot numbers, not values: the count starts at 2 for ami and runs to 16 for standardArg, so
    // the order must match the argument list exactly.
    enum { ami = 2, b3zs, b6zs, b8zs, hdb3, cmi, manch, mlt3, nrz, rateArg, codeArg, firstArg, secondArg,
           customArg, standardArg };
    double& rate = arg<double>(args, rateArg);
    uint32_t& code = arg<uint32_t>(args, codeArg);
    const uint32_t standard = arg<uint32_t>(args, standardArg);

    // Starting from the present code means a custom standard, which has no table entry, keeps the
    // line code in use.
    uint32_t standardCode = code;
    if (standard == TRIGcustom) {
        // Custom brings back the last custom rate and leaves the two bit counts as they were.
        rate = arg<double>(args, customArg);
    } else {
        const int32_t index = stanMaskIdtoEnum(standard);
        uint16_t presample = 0, pulseBits = 0;
        rd_stan_mask_field(index, stanFieldBitRate, &rate);
        rd_stan_mask_field(index, stanFieldLineCode, &standardCode);
        rd_stan_mask_field(index, stanFieldPresample, &presample);
        rd_stan_mask_field(index, stanFieldPulseBits, &pulseBits);
        arg<int16_t>(args, firstArg) = static_cast<int16_t>(presample);
        // With a presample of 2 and 3 pulse bits, the first count is 2 and the second is 2 + 3 + 1
        // = 6.
        arg<int16_t>(args, secondArg) = static_cast<int16_t>(presample + pulseBits + 1);
    }
    const bool amiFamily = standardCode == MASKcodeAMI || standardCode == MASKcodeB3ZS ||
                           standardCode == MASKcodeB6ZS || standardCode == MASKcodeB8ZS ||
                           standardCode == MASKcodeHDB3;
    // AMI is kept when the standard's own code belongs to the AMI family, because the AMI menu
    // also offers those standards. With AMI active, a B3ZS standard leaves the code at AMI; with
    // B8ZS active, the same standard moves it to B3ZS.
    if (!(code == MASKcodeAMI && amiFamily))
        code = standardCode;

    // The standard is remembered under the code just settled, so that setStdMasksToMaskGroupCode
    // can show it again when the code returns. The four zero-substitution codes also update the
    // AMI memory, but a choice made under AMI leaves theirs alone.
    switch (code) {
    case MASKcodeAMI: arg<uint32_t>(args, ami) = standard; break;
    case MASKcodeB3ZS: arg<uint32_t>(args, b3zs) = arg<uint32_t>(args, ami) = standard; break;
    case MASKcodeB6ZS: arg<uint32_t>(args, b6zs) = arg<uint32_t>(args, ami) = standard; break;
    case MASKcodeB8ZS: arg<uint32_t>(args, b8zs) = arg<uint32_t>(args, ami) = standard; break;
    case MASKcodeHDB3: arg<uint32_t>(args, hdb3) = arg<uint32_t>(args, ami) = standard; break;
    case MASKcodeCMI: arg<uint32_t>(args, cmi) = standard; break;
    case MASKcodeManch: arg<uint32_t>(args, manch) = standard; break;
    case MASKcodeMLT3: arg<uint32_t>(args, mlt3) = standard; break;
    case MASKcodeNRZ: arg<uint32_t>(args, nrz) = standard; break;
    default: SYS_ASSERT(0);
    }
    return 0;
}

// Outputs: standard, custom bit rate, bit-rate minimum, maximum, bit rate. Inputs:
// communication source type, serial clock source.
int32_t trigMgrBitRate(int32_t, void** args)
{
    uint32_t& standard = arg<uint32_t>(args, 2);
    double& custom = arg<double>(args, 3);
    double& lo = arg<double>(args, 4);
    double& hi = arg<double>(args, 5);
    double& rate = arg<double>(args, 6);
    const bool commRecovered = arg<uint32_t>(args, 7) == TRIGrecovered;
    const bool serialRecovered = arg<uint32_t>(args, 8) == TRIGrecoveredClock;

    // One call can carry several notices; they are handled in order, and the standard is
    // reconciled once after the loop with the rate they leave.
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const uint32_t id = n[i].paramId;
        if (id == trigMgr_commBitRate) {
            lo = commRecovered ? kMinRecoveredRate : kMinRate;
            hi = commRecovered ? kMaxCommRecoveredRate : kMaxRate;
            clampRate(rate, lo, hi);
        } else if (id == trigMgr_commSourceType) {
            // A change of source can raise the minimum above the present rate. Going to recovered
            // at 5e5 lifts the rate to 1e6.
            lo = commRecovered ? kMinRecoveredRate : kMinRate;
            if (rate < lo)
                rate = lo;
        } else if (id == trigMgr_serialClockSource) {
            lo = serialRecovered ? kMinRecoveredRate : kMinRate;
            hi = serialRecovered ? kMaxSerialRecoveredRate : kMaxRate;
        } else if (id == trigMgr_serialBitRate) {
            // Serial and communication notices work on the same limit and rate slots, so each
            // branch must take the flag and maximum of its own kind.
            lo = serialRecovered ? kMinRecoveredRate : kMinRate;
            hi = serialRecovered ? kMaxSerialRecoveredRate : kMaxRate;
            clampRate(rate, lo, hi);
        } else {
            CF_UNEXPECTED_NOTICE();
        }
    }
    if (standard == TRIGcustom) {
        // The tolerant comparison leaves the custom rate alone when it differs from the rate by
        // rounding only.
        if (fuzzyDoubleCompare(custom, rate) != 0)
            custom = rate;
    } else if (standardRate(standard) != rate) {
        // An edited rate is no longer the standard's.
        standard = TRIGcustom;
        // Keeps the rate as the last custom one, which syncStandardParams reads back when custom
        // is chosen. A rate moved by the clamp above counts as an edit too, since the comparison
        // with the standard's rate is exact.
        custom = rate;
    }
    return 0;
}

// Output: bit rate. Input: source-type record with its list.
int32_t trigMgrCommSourceType(int32_t, void** args)
{
    double& rate = arg<double>(args, 2);
    const dbmsRWEnumListType& type = arg<dbmsRWEnumListType>(args, 3);
    // Other sources put no condition on the rate here, so they leave it alone and post nothing.
    if (type.currentValue != TRIGrecovered)
        return 0;
    // With the recovered entry disabled, the choice is still let through for NRZ; any other line
    // code returns 1 before the rate or the error list is touched. The code comes from dbDirty,
    // not from an argument.
    if (!type.getEnable(TRIGrecovered) &&
        dbDirty->getEnum(trigMgr_commCode, dbErrorAssert, 0) != MASKcodeNRZ)
        return 1;
    // A rate of 3e9 comes down to 2.5e9; the minimum for a recovered clock is applied in
    // trigMgrBitRate.
    if (rate > kMaxCommRecoveredRate)
        rate = kMaxCommRecoveredRate;
    if (!RecallInProgress)
        ErrorReporterPtr->addError(kErrClockRecovery);
    return 0;
}

// Output: clock-active flag. Inputs: clock source, data source.
int32_t trigMgrSerialClockActive(int32_t, void** args)
{
    const uint32_t clock = arg<uint32_t>(args, 3);
    // A clock source equal to the data source is treated like a recovered clock: in both cases the
    // flag goes false.
    if (clock == TRIGrecoveredClock || clock == arg<uint32_t>(args, 4)) {
        arg<uint32_t>(args, 2) = DBMSfalse;
        if (!RecallInProgress)
            ErrorReporterPtr->addError(kErrClockRecovery);
    } else {
        arg<uint32_t>(args, 2) = DBMStrue;
    }
    return 0;
}

// Output: serial bit rate. Input: serial standard.
int32_t trigMgrSyncSerialParams(int32_t, void** args)
{
    const dbmsParameterChangeNoticeType* n = cfNotices(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        if (n[i].paramId == trigMgr_serialStandard) {
            const uint32_t standard = arg<uint32_t>(args, 3);
            // Custom has no rate of its own in the table, so the present serial rate stays.
            if (standard != TRIGcustom)
                arg<double>(args, 2) = standardRate(standard);
        } else if (n[i].paramId != trigMgr_serialBitRate) {
            CF_UNEXPECTED_NOTICE();
        }
    }
    return 0;
}

// Output: the user-interface pulse form with its list. Inputs: AMI pulse form,
// CMI pulse form. Reads the line code.
int32_t trigMgrUIcommPulseFormGet(int32_t, void** args)
{
    dbmsRWEnumListType& form = arg<dbmsRWEnumListType>(args, 0);
    // The line code is read from dbDirty because it is not among the arguments. Codes other than
    // CMI, NRZ included, show the AMI form.
    const bool cmi = dbDirty->getEnum(trigMgr_commCode, dbErrorAssert, 0) == MASKcodeCMI;
    form.currentValue = cmi ? arg<uint32_t>(args, 2) : arg<uint32_t>(args, 1);
    // 0xF offers positions 0 to 3, while 0xD (binary 1101) leaves out position 1. These masks must
    // agree with kPulseFormsCmi and kPulseFormsAmi, which setStdMasksToMaskGroupCode uses for the
    // same forms.
    form.list.enableMask.word[2] = cmi ? 0xF : 0xD;
    form.list.enableMask.word[1] = 0;
    form.list.enableMask.word[0] = 0;
    return 0;
}

// Outputs: AMI pulse form, CMI pulse form. Inputs: the user-interface pulse form,
// line code.
int32_t trigMgrUIcommPulseFormSet(int32_t, void** args)
{
    const uint32_t form = arg<uint32_t>(args, 2);
    const uint32_t code = arg<uint32_t>(args, 3);
    // The five AMI-family codes share one stored form, so a form picked under HDB3 is also the one
    // shown under B8ZS. For codes outside this family and CMI nothing is stored, and the function
    // still returns 0.
    if (code == MASKcodeAMI || code == MASKcodeB3ZS || code == MASKcodeB6ZS || code == MASKcodeB8ZS ||
        code == MASKcodeHDB3)
        arg<uint32_t>(args, 0) = form;
    else if (code == MASKcodeCMI)
        arg<uint32_t>(args, 1) = form;
    return 0;
}

// Text out; stored pattern, format in. Hexadecimal shows each group of four bits as
// a digit, "X" when all four are don't-care, "?" when mixed.
int32_t trigMgrSerialPatternGetPsd(int32_t, void** args)
{
    dbmsNString& text = arg<dbmsNString>(args, 0);
    const dbmsNString& stored = arg<dbmsNString>(args, 1);
    // Formats other than hexadecimal show the stored characters unchanged.
    if (arg<uint32_t>(args, 2) != TRIGhex) {
        text = stored;
        return 0;
    }
    // Zero filling terminates the text, because the loop stops one character before the end of the
    // buffer.
    char out[DBMS_NSTRING_MAX_CHARS] = {};
    int32_t len = 0;
    // Full groups of four are converted, so 32 stored characters give 8 digits; a shorter group at
    // the end is left out.
    for (int32_t g = 0; g + 4 <= stored.numChars && len < DBMS_NSTRING_MAX_CHARS - 1; g += 4) {
        int bits = 0, ones = 0, xs = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = stored.chars[g + k];
            // Shifting before the bit is added puts the first character in the highest place:
            // "1010" gives 10, shown as A. An X shifts in a 0, which does not matter because the
            // digit is not used when the group holds an X.
            bits <<= 1;
            if (c == '1') {
                bits |= 1;
                ++ones;
            } else if (c == 'X') {
                ++xs;
            }
        }
        // The test for four don't-cares must come first, since the second test is true for them as
        // well. "XXXX" gives X, and "1X00" gives the question mark.
        out[len++] = xs == 4 ? 'X' : xs > 0 ? '?' : "0123456789ABCDEF"[bits];
        (void)ones;
    }
    text.fillWith(out);
    return 0;
}

// Stored pattern out; entered text, format in. 1 (the write fails) for a character
// the format does not take or more than 32 bits.
int32_t trigMgrSerialPatternSetPsd(int32_t, void** args)
{
    dbmsNString& stored = arg<dbmsNString>(args, 0);
    const dbmsNString& entered = arg<dbmsNString>(args, 1);
    const bool hex = arg<uint32_t>(args, 2) == TRIGhex;
    // Sized for the worst case, in which every entered character is a hexadecimal digit that
    // expands to four bits.
    char bits[DBMS_NSTRING_MAX_CHARS * 4 + 1];
    int32_t len = 0;
    const int32_t n = entered.numChars < DBMS_NSTRING_MAX_CHARS ? entered.numChars : DBMS_NSTRING_MAX_CHARS;
    for (int32_t i = 0; i < n; ++i) {
        // Upper-casing lets a to f and x be typed in lower case. The cast to unsigned char is
        // needed because toupper is undefined for negative values other than EOF.
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(entered.chars[i])));
        // Spaces are dropped, so the pattern may be typed in groups.
        if (c == ' ')
            continue;
        if (!hex) {
            if (c != '0' && c != '1' && c != 'X')
                return 1;
            bits[len++] = c;
        } else if (c == 'X') {
            for (int k = 0; k < 4; ++k)
                bits[len++] = 'X';
        } else {
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                return 1;
            // The highest bit goes first, matching the order in which trigMgrSerialPatternGetPsd
            // reads it: A becomes 1010.
            for (int k = 3; k >= 0; --k)
                bits[len++] = (v >> k) & 1 ? '1' : '0';
        }
        // Tested after each character, so a ninth hexadecimal digit, which makes 36 bits, ends the
        // call. The stored pattern is still untouched then, as it is written at the very end.
        if (len > kPatternBits)
            return 1;
    }
    char pattern[kPatternBits + 1];
    // Short entries are aligned to the right and filled with don't-cares on the left: hexadecimal
    // A5 gives 24 X characters followed by 10100101, and an empty entry gives 32. The length check
    // above keeps the padding from going negative.
    const int32_t pad = kPatternBits - len;
    std::memset(pattern, 'X', static_cast<size_t>(pad));
    std::memcpy(pattern + pad, bits, static_cast<size_t>(len));
    pattern[kPatternBits] = '\0';
    stored.fillWith(pattern);
    return 0;
}

// The standard menus of the NRZ and AMI codes, built once.
dbmsEnumMaskType maskTrigMenuBits_NRZ = {{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}}};
// All ones in word[0] means not built yet; cachedMenu tests for it and then stores the real mask
// here.
dbmsEnumMaskType maskTrigMenuBits_AMI = {{~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}}};

namespace {

constexpr uint32_t MASKE1 = 0x00CA0084u, MASKE2 = 0x00D70084u, MASKE3 = 0x00D74084u, MASKE4 = 0x00E10084u;
constexpr uint32_t MASKDS1 = 0x00CC4084u, MASKDS1A = 0x00D4C084u, MASKDS1C = 0x00D50084u;
constexpr uint32_t MASKDS2 = 0x00D58084u, MASKDS3 = 0x00CC8084u, MASKDS4NA = 0x00D60084u;
constexpr uint32_t MASKDS2RateCoax = 0x01054004u, MASKDS2RateSym = 0x01058004u;
constexpr uint32_t MASKSTS1 = 0x00E20084u, MASKSTS3 = 0x00DA8084u, MASKSTM1E = 0x00E1C084u;
constexpr uint32_t MASKG703_32M = 0x010C4004u, MASKG703_97M = 0x010C8004u, MASK100BT = 0x00CC0084u;

// Holds every entry of the HDB3, B6ZS, B3ZS and B8ZS menus below plus MASKG703_32M and
// MASKG703_97M. A standard added to one of those menus belongs here too, because
// syncStandardParams also remembers it as the AMI choice.
constexpr uint32_t kAmiMenu[] = {TRIGcustom, MASKE1, MASKDS2RateSym, MASKDS2RateCoax, MASKE2, MASKG703_32M,
                                 MASKE3, MASKG703_97M, MASKDS1, MASKDS1A, MASKDS1C, MASKDS2, MASKDS3, MASKSTS1};
constexpr uint32_t kNrzMenu[] = {
    TRIGcustom,  0x00E18084u /*GE125*/, 0x00E14084u /*FC133*/, 0x010E8004u /*FC266*/,
    0x010EC004u /*FC531*/, 0x007F4104u /*FC1063*/, 0x010F8004u /*FC2125*/, 0x007FC084u /*OC1*/,
    0x00810104u /*OC3*/, 0x00800104u /*OC12*/, 0x00818104u /*OC48*/, 0x0112C004u /*inf2_5G*/,
    0x01134004u /*serialATAG1*/, 0x01138004u /*serialATAG2*/, 0x0113C004u /*serialATAG3*/,
    0x01150004u /*usbFS*/, 0x0116C004u /*usbHS*/, 0x01110084u /*1394bS400b*/, 0x0111C084u /*1394bS800b*/,
    0x01104084u /*1394bS1600b*/, 0x0157C004u /*XAUI*/, 0x01624004u /*RIO_Serial_1G*/,
    0x01628004u /*RIO_Serial_2G*/, 0x0162C004u /*RIO_Serial_3G*/, 0x015D0004u /*OC48_FEC*/,
    0x015E0004u /*RIO_500M*/, 0x015E4004u /*RIO_750M*/, 0x015D4004u /*RIO_1G*/, 0x015D8004u /*RIO_1_5G*/,
    0x015DC004u /*RIO_2G*/, 0x01638004u /*SFI5_2*/, 0x0163C004u /*SFI5_3*/, 0x01688004u /*VSROC192*/,
    0x01680004u /*TFI5_2*/, 0x01684004u /*TFI5_3*/, 0x015C0004u /*3GIO*/};

constexpr uint64_t kPulseFormsAmi = 0xD;   // positions 0, 2, 3
constexpr uint64_t kPulseFormsCmi = 0xF;   // positions 0 to 3

template <size_t N>
void enableOnly(dbmsEnumList& list, const uint32_t (&standards)[N])
{
    // The mask is cleared first because the loop just switches entries on; without it, the
    // previous code's standards would stay in the menu.
    list.enableMask = {{0, 0, 0}};
    for (uint32_t s : standards)
        list.setEnable(s, true);
}

// A cached menu: built from its standards the first time, then reused as it is.
template <size_t N>
void cachedMenu(dbmsEnumList& list, dbmsEnumMaskType& cache, const uint32_t (&standards)[N])
{
    // Checking one word is enough as long as a finished menu leaves at least one bit of word[0]
    // clear.
    if (cache.word[0] == ~uint64_t{0}) {
        enableOnly(list, standards);
        cache = list.enableMask;
    } else {
        list.enableMask = cache;
    }
}

void setPulseForms(dbmsRWEnumListType& forms, uint64_t mask, uint32_t value)
{
    // The forms sit at the lowest positions, which are held in the last word of the mask, so the
    // other two words are zero.
    forms.list.enableMask = {{0, 0, mask}};
    forms.currentValue = value;
}

}  // namespace

// Outputs: standard list, pulse-form list, clock-source list. Inputs: line code;
// remembered standards of AMI, B3ZS, B6ZS, B8ZS, HDB3, CMI, an unused one and MLT3,
// each followed by an unused list; remembered NRZ standard; remembered AMI-family
// and CMI pulse forms.
int32_t setStdMasksToMaskGroupCode(int32_t, void** args)
{
    // Each remembered standard is followed by its unused list.
    enum { stdList = 2, formList, clockList, codeArg, amiStd, b3zsStd = 8, b6zsStd = 10, b8zsStd = 12,
           hdb3Std = 14, cmiStd = 16, mlt3Std = 20, nrzStd = 22, amiForm, cmiForm };
    // The remembered standards lie two slots apart from 6 on because of the lists between them.
    // The NRZ standard at 22 has no list after it, so the pulse forms follow directly at 23 and
    // 24.
    dbmsRWEnumListType& standards = arg<dbmsRWEnumListType>(args, stdList);
    dbmsRWEnumListType& forms = arg<dbmsRWEnumListType>(args, formList);
    dbmsRWEnumListType& clock = arg<dbmsRWEnumListType>(args, clockList);
    const uint32_t code = arg<uint32_t>(args, codeArg);
    const uint32_t amiFormValue = arg<uint32_t>(args, amiForm);
    auto remembered = [&](int i) { return arg<uint32_t>(args, i); };

    // A code brings back its own remembered standard and menu. TRIGcustom is in every menu, so a
    // custom rate can be chosen under any code that has one. The AMI-family cases share one pulse
    // form value.
    switch (code) {
    case MASKcodeHDB3: {
        static constexpr uint32_t menu[] = {TRIGcustom, MASKE1, MASKE2, MASKE3, MASKDS1A};
        standards.currentValue = remembered(hdb3Std);
        enableOnly(standards.list, menu);
        setPulseForms(forms, kPulseFormsAmi, amiFormValue);
        break;
    }
    case MASKcodeB6ZS: {
        static constexpr uint32_t menu[] = {TRIGcustom, MASKDS2RateSym, MASKDS2};
        standards.currentValue = remembered(b6zsStd);
        enableOnly(standards.list, menu);
        setPulseForms(forms, kPulseFormsAmi, amiFormValue);
        break;
    }
    case MASKcodeB3ZS: {
        static constexpr uint32_t menu[] = {TRIGcustom, MASKDS3, MASKSTS1};
        standards.currentValue = remembered(b3zsStd);
        enableOnly(standards.list, menu);
        setPulseForms(forms, kPulseFormsAmi, amiFormValue);
        break;
    }
    case MASKcodeB8ZS: {
        static constexpr uint32_t menu[] = {TRIGcustom, MASKDS2RateCoax, MASKDS1, MASKDS1C};
        standards.currentValue = remembered(b8zsStd);
        enableOnly(standards.list, menu);
        setPulseForms(forms, kPulseFormsAmi, amiFormValue);
        break;
    }
    case MASKcodeCMI: {
        static constexpr uint32_t menu[] = {TRIGcustom, MASKE4, MASKDS4NA, MASKSTM1E, MASKSTS3};
        standards.currentValue = remembered(cmiStd);
        enableOnly(standards.list, menu);
        // CMI has a pulse form of its own and offers all four positions, so going to CMI and back
        // does not disturb the form chosen for AMI.
        setPulseForms(forms, kPulseFormsCmi, arg<uint32_t>(args, cmiForm));
        break;
    }
    case MASKcodeAMI:
        standards.currentValue = remembered(amiStd);
        cachedMenu(standards.list, maskTrigMenuBits_AMI, kAmiMenu);
        setPulseForms(forms, kPulseFormsAmi, amiFormValue);
        break;
    case MASKcodeMLT3: {
        static constexpr uint32_t menu[] = {TRIGcustom, MASK100BT};
        standards.currentValue = remembered(mlt3Std);
        // Neither MLT3 nor NRZ touches the pulse-form list, which keeps what the previous code
        // set.
        enableOnly(standards.list, menu);
        break;
    }
    case MASKcodeNRZ:
        standards.currentValue = remembered(nrzStd);
        cachedMenu(standards.list, maskTrigMenuBits_NRZ, kNrzMenu);
        break;
    case MASKcodeManch:
        // The standard and pulse-form lists stay as they were for Manchester, but the clock-source
        // step after the switch still runs and withdraws the recovered clock.
        std::printf("trigMgrSetStdMasksToMaskGroupCode, MASKcodeManch (10baseT) not supported\n");
        break;
    default:
        SYS_ASSERT(0);
    }

    // Clock recovery is offered when the line code is NRZ and the hardware has it; both are
    // needed.
    const bool recovered = code == MASKcodeNRZ && hwAccount.Trig_hasClockRecovery != 0;
    clock.setEnable(TRIGrecovered, recovered);
    // Falls back to the data clock so that the current value does not stay on an entry just
    // disabled, for example when the code goes from NRZ to AMI with a recovered clock selected.
    if (!recovered && clock.currentValue == TRIGrecovered)
        clock.currentValue = TRIGdata;
    return 0;
}
