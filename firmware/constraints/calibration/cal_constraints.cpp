#include "constraints/calibration/cal_constraints.h"

#include <array>
#include <cstring>

#include "constraints/horizontal/horz_cons_utility.h"
#include "diagnostics/cal_const_store.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/dbms_records.h"
#include "platform/dl_lib.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"

namespace {

// Enumerator identifiers (the definition's fixed vocabulary).
constexpr uint32_t START = 0x002B4004u;
constexpr uint32_t STARTgpib = 0x01558004u;
constexpr uint32_t CALrun = 0x00C8C004u;
constexpr uint32_t CALrunGPIB = 0x0155C004u;
constexpr uint32_t DONE = 0x000B8004u;
constexpr uint32_t CALidle = 0x00C88004u;
constexpr uint32_t CALwarmUp = 0x00040004u;
constexpr uint32_t SETUPspc = 0x00A38004u;
constexpr uint32_t ON = 0x00268004u;
constexpr uint32_t OFF = 0x00264004u;
constexpr uint32_t DBMStrue = 0x008B4004u;
constexpr uint32_t DBMSfalse = 0x008B0004u;

// "The 20 minute warmup interval has not elapsed. ..."
constexpr uint32_t kWarmUpError = 3;

// A record bound with fewer arguments than the function reads refuses instead of
// reading past the list.
constexpr int32_t kRefuse = 1;

template <typename T>
T* arg(void** args, int32_t i)
{
    return static_cast<T*>(args[i]);
}

// The constant's name: the string's characters, terminated.
struct ConstName {
    std::array<char, DBMS_NSTRING_MAX_CHARS + 1> text{};
    explicit ConstName(const dbmsNString* s)
    {
        int32_t n = s->numChars;
        if (n < 0)
            n = 0;
        if (n > DBMS_NSTRING_MAX_CHARS)
            n = DBMS_NSTRING_MAX_CHARS;
        std::memcpy(text.data(), s->chars, static_cast<size_t>(n));
        text[static_cast<size_t>(n)] = '\0';
    }
    const char* c_str() const { return text.data(); }
};

// The store's phone book. Both names below appear in the assertion's text.
SYMTAB_ID rtlTable()
{
    SYMTAB_ID symLib = dlopen("Rtl_Dll", _Vx_usr_arg_t{0});
    SYS_ASSERT(symLib);
    return symLib;
}

// Declares rtl_<op>, the store operation <op> as "Rtl_Dll" holds it.
#define CAL_RTL_LOOK_UP(op)                                                     \
    const auto rtl_##op = reinterpret_cast<decltype(&op)>(dlsym(rtlTable(), #op)); \
    SYS_ASSERT(rtl_##op)

void getFailed(int done)
{
    if (!done)
        SYS_logMsg("CalConst Get failed!!!!\n");
}

void setFailed(int done)
{
    if (!done)
        SYS_logMsg("CalConst Set failed!!!!\n");
}

// The SPC passes shared by calibration and skew adjustment.
void enterSpc(uint32_t* saveRequest, uint32_t* indicator, uint32_t* spcFlag)
{
    horzSPCcontext(1);
    *saveRequest = SETUPspc;
    *spcFlag = DBMStrue;
    *indicator = ON;
}

void leaveSpc(uint32_t* recallRequest, uint32_t* indicator, uint32_t* spcFlag, uint32_t* state)
{
    horzSPCcontext(0);
    *recallRequest = SETUPspc;
    *spcFlag = DBMSfalse;
    *indicator = OFF;
    *state = CALidle;
}

}  // namespace

int32_t calConstFloatGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_getFloat);
    const ConstName name(arg<const dbmsNString>(args, 1));
    getFailed(rtl_cc_getFloat(name.c_str(), arg<float>(args, 0)));
    return 0;
}

int32_t calConstLongGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_getLong);
    const ConstName name(arg<const dbmsNString>(args, 1));
    getFailed(rtl_cc_getLong(name.c_str(), arg<int32_t>(args, 0)));
    return 0;
}

int32_t calConstUwordGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_getUWord);
    const ConstName name(arg<const dbmsNString>(args, 1));
    // The short parameter carries the unsigned word's bits.
    getFailed(rtl_cc_getUWord(name.c_str(), arg<uint16_t>(args, 0)));
    return 0;
}

int32_t calConstWordGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_getWord);
    const ConstName name(arg<const dbmsNString>(args, 1));
    getFailed(rtl_cc_getWord(name.c_str(), arg<int16_t>(args, 0)));
    return 0;
}

int32_t calConstBlockGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_getBlock);
    CAL_RTL_LOOK_UP(cc_getSizeByString);
    dbmsBlock* block = arg<dbmsBlock>(args, 0);
    const ConstName name(arg<const dbmsNString>(args, 1));
    // The reader's buffer holds the parameter's longest block; a longer constant
    // would not fit it.
    const int32_t size = rtl_cc_getSizeByString(name.c_str());
    const bool fits = size <= block->length && block->data != nullptr;
    getFailed(fits && rtl_cc_getBlock(name.c_str(), block->data));
    block->length = fits ? size : 0;
    return 0;
}

int32_t calConstFloatSetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_setFloat);
    const ConstName name(arg<const dbmsNString>(args, 0));
    setFailed(rtl_cc_setFloat(name.c_str(), *arg<const float>(args, 1)));
    return 0;
}

int32_t calConstLongSetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_setLong);
    const ConstName name(arg<const dbmsNString>(args, 0));
    setFailed(rtl_cc_setLong(name.c_str(), *arg<const int32_t>(args, 1)));
    return 0;
}

int32_t calConstUwordSetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_setUWord);
    const ConstName name(arg<const dbmsNString>(args, 0));
    setFailed(rtl_cc_setUWord(name.c_str(), *arg<const uint16_t>(args, 1)));
    return 0;
}

int32_t calConstWordSetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_setWord);
    const ConstName name(arg<const dbmsNString>(args, 1));
    setFailed(rtl_cc_setWord(name.c_str(), *arg<const int16_t>(args, 0)));
    return 0;
}

int32_t calConstBlockSetPseudo(int32_t argCount, void** args)
{
    if (argCount < 2)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_setBlock);
    CAL_RTL_LOOK_UP(cc_getSizeByString);
    const dbmsBlock* block = arg<const dbmsBlock>(args, 0);
    const ConstName name(arg<const dbmsNString>(args, 1));
    // The store copies the constant's whole length: a block of another length
    // would be read past its end or lose bytes.
    const int32_t size = rtl_cc_getSizeByString(name.c_str());
    const bool whole = size == 0 || (block->length == size && block->data != nullptr);
    setFailed(whole && rtl_cc_setBlock(name.c_str(), block->data));
    return 0;
}

int32_t calMgrCalibrateStoreGetPseudo(int32_t argCount, void** args)
{
    if (argCount < 1)
        return kRefuse;
    CAL_RTL_LOOK_UP(cc_extendedCommit);
    *arg<int32_t>(args, 0) = rtl_cc_extendedCommit();
    return 0;
}

int32_t calMgrCalibrate(int32_t argCount, void** args)
{
    if (argCount < 8)
        return kRefuse;
    uint32_t* indicator = arg<uint32_t>(args, 2);
    uint32_t* saveRequest = arg<uint32_t>(args, 3);
    uint32_t* recallRequest = arg<uint32_t>(args, 4);
    uint32_t* spcFlag = arg<uint32_t>(args, 5);
    uint32_t* state = arg<uint32_t>(args, 6);
    const uint32_t warmUp = *arg<const uint32_t>(args, 7);

    switch (*state) {
    case START:
        if (warmUp == CALwarmUp) {
            ErrorReporterPtr->addError(kWarmUpError);
            *state = CALidle;
        } else {
            *state = CALrun;
        }
        break;
    case CALrun:
        enterSpc(saveRequest, indicator, spcFlag);
        break;
    case DONE:
        leaveSpc(recallRequest, indicator, spcFlag, state);
        break;
    default:
        break;
    }
    return 0;
}

int32_t calMgrAdjustSkew(int32_t argCount, void** args)
{
    if (argCount < 7)
        return kRefuse;
    uint32_t* state = arg<uint32_t>(args, 2);
    uint32_t* saveRequest = arg<uint32_t>(args, 3);
    uint32_t* recallRequest = arg<uint32_t>(args, 4);
    uint32_t* indicator = arg<uint32_t>(args, 5);
    uint32_t* spcFlag = arg<uint32_t>(args, 6);

    switch (*state) {
    case CALidle:
        break;
    case START:
        *state = CALrun;
        break;
    case STARTgpib:
        *state = CALrunGPIB;
        break;
    case CALrun:
    case CALrunGPIB:
        enterSpc(saveRequest, indicator, spcFlag);
        break;
    case DONE:
        leaveSpc(recallRequest, indicator, spcFlag, state);
        break;
    default:
        // The definition lists only the states above.
        SYS_ASSERT(0);
    }
    return 0;
}

int32_t calMgrColdStart(int32_t argCount, void** args)
{
    if (argCount < 4)
        return kRefuse;
    *arg<uint32_t>(args, 3) = *arg<const uint32_t>(args, 2) == START ? ON : OFF;
    return 0;
}

int32_t calMgrNoisyGain(int32_t argCount, void** args)
{
    if (argCount < 4)
        return kRefuse;
    const uint32_t value = *arg<const uint32_t>(args, 2);
    if (value == ON || value == OFF)
        *arg<uint32_t>(args, 3) = ON;
    return 0;
}
