// The service group's loader over the stand-in records.
#include <vector>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "remote/commands/backdoor.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

namespace {

constexpr uint32_t calMgr_noisyGain = 0x01320070u;
constexpr uint32_t hwAccount_Scope_serial = 0x0107C068u;
constexpr uint32_t calConst_floatConstant = 0x00BFC05Cu;
constexpr uint32_t calConst_blockConstant = 0x00BE406Cu;
constexpr uint32_t calConst_wordConstant = 0x00C10050u;
constexpr uint32_t calConst_uWordConstant = 0x010F8050u;
constexpr uint32_t calConst_longConstant = 0x00C00054u;

constexpr uint32_t kNoLearn = 1u << IAB_LRN_FIXED_SRUN;
constexpr uint32_t kNoBranchNoLearn = (1u << IAB_BQ_FIXED_SRUN) | (1u << IAB_LRN_FIXED_SRUN);

ArgSpecSrun arg(ArgKindSrun kind, bool optional = false, const EnumListSrun* keywords = nullptr)
{
    ArgSpecSrun a;
    a.kind = kind;
    a.optional = optional;
    a.keywords = keywords;
    return a;
}

const ArgSpecSrun kNumber = arg(ArgKindSrun::Numeric);
const ArgSpecSrun kText = arg(ArgKindSrun::String);
const ArgSpecSrun kValue = arg(ArgKindSrun::Any);

void add(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error, CommandRecordSrun record)
{
    if (error != nullptr && error->hasError())
        return;
    record.package = package;
    tree->addCommand(record, error);
}

// A gated header: the check runs before either form.
CommandRecordSrun gated(const char* header, std::vector<ArgSpecSrun> setArgs, SetActionSrun set,
                        std::vector<ArgSpecSrun> queryArgs, QueryActionSrun query, uint32_t select, int flush = 0)
{
    CommandRecordSrun r;
    r.definition = header;
    r.setArgs = std::move(setArgs);
    r.queryArgs = std::move(queryArgs);
    r.selectBits = select;
    if (set)
        r.set = [set, flush](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
            gpibVerifyBackdoorAccess(h, s, flush);
            if (s.state() == ParseStatusSrun::SuccessSrun)
                set(cp, a, d, h, s);
        };
    if (query)
        r.query = [query, flush](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d, HeaderSrun* h,
                                 ParseStatusSrun& s) {
            gpibVerifyBackdoorAccess(h, s, flush);
            if (s.state() == ParseStatusSrun::SuccessSrun)
                query(cp, a, o, d, h, s);
        };
    return r;
}

SetActionSrun relative(int32_t command)
{
    return [command](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
        gpibSetRelative(cp, a, d, h, s, command);
    };
}

CommandRecordSrun calConst(const char* header, uint32_t parameterId, bool block)
{
    const ArgSpecSrun value = block ? arg(ArgKindSrun::Block) : kNumber;
    SetActionSrun set = [parameterId, block](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h,
                                             ParseStatusSrun& s) {
        if (block)
            calConstSetBlock(cp, a, d, h, s, parameterId);
        else
            calConstSet(cp, a, d, h, s, parameterId);
    };
    QueryActionSrun query = [parameterId, block](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d,
                                                 HeaderSrun* h, ParseStatusSrun& s) {
        if (block)
            calConstGetBlock(cp, a, o, d, h, s, parameterId);
        else
            calConstGet(cp, a, o, d, h, s, parameterId);
    };
    return gated(header, {kText, value}, set, {kText}, query, kNoLearn, 1);
}

}  // namespace

void gpibBackdoorCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    backdoorLoadSettings();
    std::vector<ArgSpecSrun> many;
    for (int k = 0; k < 64; ++k)
        many.push_back(arg(ArgKindSrun::Any, k >= 2));
    std::vector<ArgSpecSrun> registers = {kText};
    for (int k = 0; k < 32; ++k)
        registers.push_back(arg(ArgKindSrun::String, true));

    add(tree, package, error, gated(":SLOWTmgr", {kNumber}, gpibSlowTmgrSet, {}, gpibSlowTmgrGet, kNoBranchNoLearn));
    add(tree, package, error,
        gated(":PARAMString", {kText, kValue}, gpibSetParamString, {kText}, gpibGetParamString, kNoLearn));
    add(tree, package, error,
        gated(":PARAMString:ELEMent", {kText, kNumber, kValue}, gpibSetParamStringElem, {kText, kNumber},
              gpibGetParamStringElem, kNoBranchNoLearn));
    add(tree, package, error,
        gated(
            ":PARAMeter", {kNumber, kValue},
            [](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
                gpibSetParam(cp, a, d, h, s, -1);
            },
            {kNumber},
            [](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
                gpibGetParam(cp, a, o, d, h, s, -1);
            },
            kNoLearn));
    add(tree, package, error,
        gated(":PARAMeter:ELEMent", {kNumber, kNumber, kValue}, gpibSetParamElem, {kNumber, kNumber},
              gpibGetParamElem, kNoBranchNoLearn));
    const std::vector<ArgSpecSrun> step = {kNumber, kNumber, arg(ArgKindSrun::Numeric, true)};
    add(tree, package, error, gated(":PARAMeter:SETRelative[:NORMal]", step, relative(1), {}, nullptr, 0));
    add(tree, package, error, gated(":PARAMeter:SETRelative:FINe", step, relative(2), {}, nullptr, 0));
    add(tree, package, error, gated(":PARAMeter:SETRelative:NOWRap", step, relative(3), {}, nullptr, 0));
    add(tree, package, error, gated(":PARAMeter:SETListidx", step, relative(4), {}, nullptr, 0));

    CommandRecordSrun password;
    password.definition = ":PASSWord";
    password.setArgs = {arg(ArgKindSrun::Any, true)};
    password.set = [](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
        gpibTerminateBatch(h, s);
        gpibPasswordAttempt(cp, a, d, h, s);
    };
    add(tree, package, error, password);

    add(tree, package, error,
        gated(
            ":NOISYgain", {arg(ArgKindSrun::Boolean)},
            [](CPSrun* cp, DTOListSrun* a, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
                gpibSetOnOff(cp, a, d, h, s, calMgr_noisyGain, -1, GpibSuffixMinusOne, GpibAddToBatch);
            },
            {},
            [](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
                gpibGetEnum(cp, a, o, d, h, s, calMgr_noisyGain, -1, GpibSuffixMinusOne);
            },
            kNoLearn, 1));
    add(tree, package, error, gated(":ACQBRDID", {}, nullptr, {}, gpibAcqBoardId, 0));
    add(tree, package, error, gated(":DIPSwitch", {}, nullptr, {}, gpibDIPswitch, 0));
    add(tree, package, error,
        gated(":HWset", many, gpibWriteToHardware, registers, gpibReadFromHardware, kNoLearn));

    CommandRecordSrun serial;
    serial.definition = ":HWAccountant:SERIAL";
    serial.selectBits = kNoBranchNoLearn;
    serial.setArgs = {kText};
    serial.set = gpibSerialNumberSet;
    serial.query = [](CPSrun* cp, DTOListSrun* a, DTOListSrun* o, GenericDriverSrun* d, HeaderSrun* h,
                      ParseStatusSrun& s) {
        gpibSimpleGet(cp, a, o, d, h, s, hwAccount_Scope_serial, -1, GpibSuffixMinusOne);
    };
    add(tree, package, error, serial);

    add(tree, package, error, gated(":MVLSYSExec:COMMand", {kText}, mvlSysExec, {}, nullptr, 0));
    add(tree, package, error, gated(":COLDstart", {}, coldstart, {}, nullptr, 0));
    add(tree, package, error, calConst(":FLOatconst:ATput", calConst_floatConstant, false));
    add(tree, package, error, calConst(":BYTEconst:ATput", calConst_blockConstant, true));
    add(tree, package, error, calConst(":WORDConst:ATput", calConst_wordConstant, false));
    add(tree, package, error, calConst(":UWORDConst:ATput", calConst_uWordConstant, false));
    add(tree, package, error, calConst(":LONGConst:ATput", calConst_longConstant, false));
}
