#include "remote/commands/gpib_cmd_groups.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/opc_state_machine.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/iab_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "shellSym.h"

uint8_t GpibDiagsStarting = 0;

namespace {

// Parameters of the least command set.
constexpr uint32_t signalPathMgr_position = 0x0055805C;
constexpr uint32_t trigMgr_mainTriggerLevel = 0x00DD405C;

ArgSpecSrun arg(ArgKindSrun kind, const EnumListSrun* keywords = nullptr, bool optional = false)
{
    ArgSpecSrun a;
    a.kind = kind;
    a.keywords = keywords;
    a.optional = optional;
    return a;
}

ArgKindSrun kindOf(uint32_t paramId)
{
    switch (gpibValueType(paramId)) {
    case 26: return ArgKindSrun::String;
    case 27: return ArgKindSrun::Block;
    default: return ArgKindSrun::Numeric;
    }
}

// Adds a record; the first failure stays in the error.
void add(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error, CommandRecordSrun record)
{
    if (error != nullptr && error->hasError())
        return;
    record.package = package;
    // A query sees the sets before it in its message, also when it answers
    // without reading the database.
    if (record.query) {
        QueryActionSrun query = record.query;
        record.query = [query](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d, HeaderSrun* h,
                               ParseStatusSrun& s) {
            gpibTerminateBatch(h, s);
            if (s.state() == ParseStatusSrun::SuccessSrun)
                query(cp, a, o, d, h, s);
        };
    }
    tree->addCommand(record, error);
}

// A plain parameter: query and set, element from keyword keywordIndex by rule.
CommandRecordSrun simple(const char* definition, uint32_t paramId, int32_t keywordIndex = -1,
                         int32_t rule = GpibSuffixMinusOne, bool channel = false)
{
    CommandRecordSrun r;
    r.definition = definition;
    r.setArgs = {arg(kindOf(paramId))};
    r.set = [=](CPSrun* cp, DTOListSrun* args, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
        if (channel) {
            gpibVerifyChannelSuffix(h, s, keywordIndex);
            if (s.state() != ParseStatusSrun::SuccessSrun)
                return;
        }
        gpibSimpleSet(cp, args, d, h, s, paramId, keywordIndex, rule, GpibAddToBatch);
    };
    r.query = [=](CPSrun* cp, DTOListSrun* args, DTOListSrun* out, GenericDriverSrun* d, HeaderSrun* h,
                  ParseStatusSrun& s) {
        if (channel) {
            gpibVerifyChannelSuffix(h, s, keywordIndex);
            if (s.state() != ParseStatusSrun::SuccessSrun)
                return;
        }
        gpibSimpleGet(cp, args, out, d, h, s, paramId, keywordIndex, rule);
    };
    return r;
}

// A service action behind the access gate.
CommandRecordSrun service(const char* definition, std::vector<ArgSpecSrun> setArgs, SetActionSrun set,
                          std::vector<ArgSpecSrun> queryArgs, QueryActionSrun query)
{
    CommandRecordSrun r;
    r.definition = definition;
    r.setArgs = std::move(setArgs);
    r.queryArgs = std::move(queryArgs);
    if (set)
        r.set = [set](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
            gpibVerifyBackdoorAccess(h, s, 1);
            if (s.state() == ParseStatusSrun::SuccessSrun)
                set(cp, a, d, h, s);
        };
    if (query)
        r.query = [query](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d, HeaderSrun* h,
                          ParseStatusSrun& s) {
            gpibVerifyBackdoorAccess(h, s, 1);
            if (s.state() == ParseStatusSrun::SuccessSrun)
                query(cp, a, o, d, h, s);
        };
    return r;
}

// The older ":TRIGger:MAIn" forms stay accepted but answer in neither the learn
// string nor branch queries.
constexpr uint32_t kOlderForm = (1u << IAB_BQ_FIXED_SRUN) | (1u << IAB_LRN_FIXED_SRUN);

const ArgSpecSrun kNumber = arg(ArgKindSrun::Numeric);
const ArgSpecSrun kAnyValue = arg(ArgKindSrun::Any);

}  // namespace

void gpibDisplayCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibFileSystemCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibHardcopyCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

void gpibCaliDiagCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    // The event log, behind the service gate.
    static const EnumListSrun* clear = new EnumListSrun{"CLEar"};
    add(tree, package, error,
        service(":ERRlog", {arg(ArgKindSrun::Keyword, clear)}, gpibEveLogClearLog, {}, nullptr));
    add(tree, package, error, service(":ERRlog:NUMENTries", {}, nullptr, {}, gpibEveLogGetNumEntries));
    add(tree, package, error,
        service(":ERRlog:ADD", {kNumber, kNumber, arg(ArgKindSrun::String)}, gpibEveLogAddLogEntry, {},
                nullptr));
    add(tree, package, error, service(":ERRlog:FIRst", {}, nullptr, {}, gpibEveLogGetFirstEntry));
    add(tree, package, error, service(":ERRlog:NEXt", {}, nullptr, {}, gpibEveLogGetNextEntry));
}

void gpibSaveRecallCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

void gpibTriggerCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    static const EnumListSrun* presets = new EnumListSrun{"ECL", "TTL"};
    CommandRecordSrun r = simple("TRIGger:MAIn:LEVel", trigMgr_mainTriggerLevel);
    r.setArgs = {arg(ArgKindSrun::KeywordOrNumeric, presets)};
    r.set = [](CPSrun* cp, DTOListSrun* args, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
        gpibSetEclTtl(cp, args, d, h, s, trigMgr_mainTriggerLevel, -1, GpibSuffixMinusOne);
    };
    r.selectBits = kOlderForm;
    add(tree, package, error, r);
}

void gpibTriggerSerialCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

void gpibTriggerVideoCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    // Present only with video triggering.
    CommandRecordSrun r;
    r.definition = "TRIGger:MAIn:VIDeo:FIELD";
    r.setArgs = {kAnyValue};
    r.set = gpibIgnoreSetCmd;
    r.query = gpibIgnoreGetCmd;
    r.selectBits = kOlderForm;
    add(tree, package, error, r);
}

void gpibCommCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    CommandRecordSrun r;
    r.definition = "TRIGger:MAIn:COMMunication:CODe";
    r.setArgs = {kAnyValue};
    r.set = gpibIgnoreSetCmd;
    r.query = gpibIgnoreGetCmd;
    r.selectBits = kOlderForm;
    add(tree, package, error, r);
}

void gpibMeasurementCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibMathCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibHistogramCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

void gpibVerticalCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    add(tree, package, error, simple("CH<x>:POSition", signalPathMgr_position, 0, GpibSuffixMinusOne, true));
}

void gpibCursorCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibHorizontalCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibZoomCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

void gpibWaveformCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

SHELL_VAR(GpibDiagsStarting);
