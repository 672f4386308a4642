#include <ctime>

#include "constraints/powerup_lists/powerup_lists_constraints.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/pseudo_func_manager.h"
#include "platform/sys_assert.h"

DbTimeFields DbTimeAggregate = {0, 0, 0, 1, 0, 100};

namespace {

int32_t hostClock() { return static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr))); }

// Enumerators.
constexpr uint32_t START = 0x002B4004, DONE = 0x000B8004;
constexpr uint32_t ON = 0x00268004, OFF = 0x00264004;

// The six field parameters.
constexpr uint32_t time_second = 0x01480050;
constexpr uint32_t time_minute = 0x01478050;
constexpr uint32_t time_hour = 0x01474050;
constexpr uint32_t time_day = 0x01470050;
constexpr uint32_t time_month = 0x0147C050;
constexpr uint32_t time_year = 0x014880D0;

constexpr int32_t kFields = 6;
constexpr int32_t kForceNotify = -9;
constexpr int32_t kForceSet = 1;
constexpr int32_t kModified = 201;   // the store's status word: values to save again

// A field as the user sees it: its stored form is value - offset, within [min, max].
struct FieldRule {
    uint32_t paramId;
    int32_t DbTimeFields::*field;
    int32_t offset;
    int32_t minimum;
    int32_t maximum;
};
constexpr FieldRule kRules[kFields] = {
    {time_second, &DbTimeFields::second, 0, 0, 59}, {time_minute, &DbTimeFields::minute, 0, 0, 59},
    {time_hour, &DbTimeFields::hour, 0, 0, 23},     {time_day, &DbTimeFields::day, 0, 1, 31},
    {time_month, &DbTimeFields::month, 1, 1, 12},   {time_year, &DbTimeFields::year, 1900, 1980, 2037},
};

const FieldRule* ruleOf(uint32_t paramId)
{
    for (const FieldRule& r : kRules)
        if (r.paramId == paramId)
            return &r;
    return nullptr;
}

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

uint32_t thisPseudo() { return DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsId(); }

}  // namespace

int32_t (*realDateTimeClock)() = &hostClock;

// Out command; in current (local) time; six force flags.
int32_t realDateTimeGet(int32_t, void** args)
{
    uint32_t& command = arg<uint32_t>(args, 2);
    if (command != START)
        return 0;
    DbTimeAggregate = calendarFields(arg<int32_t>(args, 3));
    for (int i = 0; i < kFields; ++i)
        arg<int32_t>(args, 4 + i) = kForceNotify;
    command = DONE;
    return 0;
}

// Out command; out new GMT time; out get command; in time zone (minutes); force flag.
int32_t realDateTimeSet(int32_t, void** args)
{
    uint32_t& command = arg<uint32_t>(args, 2);
    if (command == START) {
        const int32_t zone = arg<int16_t>(args, 5);
        arg<int32_t>(args, 3) = static_cast<int32_t>(static_cast<uint32_t>(calendarSeconds(DbTimeAggregate)) +
                                                     static_cast<uint32_t>(zone * 60));
        command = DONE;
        return 0;
    }
    arg<uint32_t>(args, 4) = START;
    arg<int32_t>(args, 6) = kForceNotify;
    return 0;
}

// Out field value; in current time (the fields are read from the aggregate).
int32_t realDateTimeValueGetPseudo(int32_t, void** args)
{
    const FieldRule* rule = ruleOf(thisPseudo());
    SYS_ASSERT(rule != nullptr);
    arg<int16_t>(args, 0) = static_cast<int16_t>(DbTimeAggregate.*(rule->field) + rule->offset);
    return 0;
}

// In the requested field value (the own record). Knob steps move the stored field.
int32_t realDateTimeValueSetPseudo(int32_t, void** args)
{
    const CfStepKind step = cfPendingStep();
    if (step == cfStepUnhandled)
        return 1;
    const FieldRule* rule = ruleOf(thisPseudo());
    SYS_ASSERT(rule != nullptr);
    int32_t& field = DbTimeAggregate.*(rule->field);
    switch (step) {
    case cfStepDirect:
        field = clampTo(arg<int16_t>(args, 0), rule->minimum, rule->maximum) - rule->offset;
        break;
    case cfStepCoarse:
    case cfStepFine:
        field = clampTo(field + DBMS_PSEUDO_SETREL_CLICKS, rule->minimum - rule->offset, rule->maximum - rule->offset);
        break;
    case cfStepUnhandled:
        return 1;
    }
    DbmsInterfaceLibPtr->exitStatus = kModified;
    return 0;
}

// Out GMT time; in clock offset.
int32_t realDateTimeCurGMTGetPseudo(int32_t, void** args)
{
    arg<int32_t>(args, 0) = static_cast<int32_t>(static_cast<uint32_t>(realDateTimeClock()) +
                                                 static_cast<uint32_t>(arg<int32_t>(args, 1)));
    return 0;
}

// Out GMT time; out clock offset; in the requested GMT time (the own record).
int32_t realDateTimeCurGMTSetPseudo(int32_t, void** args)
{
    const int32_t requested = arg<int32_t>(args, 2);
    // Differences of 2^31 s or more wrap as the board's unsigned subtraction does.
    arg<int32_t>(args, 1) = static_cast<int32_t>(static_cast<uint32_t>(requested) -
                                                 static_cast<uint32_t>(realDateTimeClock()));
    arg<int32_t>(args, 0) = requested;
    return 0;
}

// Out local time; in GMT time; in time zone (minutes to add to local time for GMT).
int32_t realDateTimeCurLocGetPseudo(int32_t, void** args)
{
    arg<int32_t>(args, 0) = static_cast<int32_t>(static_cast<uint32_t>(arg<int32_t>(args, 1)) -
                                                 static_cast<uint32_t>(arg<int16_t>(args, 2) * 60));
    return 0;
}

// Out reset command; force flag.
int32_t resetHistoCount(int32_t, void** args)
{
    uint32_t& command = arg<uint32_t>(args, 2);
    if (command == ON) {
        command = OFF;
        arg<int32_t>(args, 3) = kForceSet;
    }
    return 0;
}

// Out calibration state; in wavelength (not read); force flag.
int32_t optRefRcvrWavelength(int32_t, void** args)
{
    arg<uint32_t>(args, 2) = START;
    arg<int32_t>(args, 4) = kForceSet;
    return 0;
}

// Out filter length: the filter needs an odd length.
int32_t orrCheckLengthOdd(int32_t, void** args)
{
    int32_t& length = arg<int32_t>(args, 2);
    if (length % 2 == 0)
        ++length;
    return 0;
}
