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
constexpr uint32_t mask_selectionGPIB = 0x017A0170;
constexpr uint32_t mask_userLabel = 0x01E28068;
constexpr uint32_t maskAutoset_selection = 0x01914270;

// The user-mask settings a mask file holds.
struct MaskUserSetting {
    const char* definition;
    uint32_t paramId;
};
constexpr MaskUserSetting kMaskUserSettings[] = {
    {"MASK:USER:AMPlitude", 0x018840DCu},   {"MASK:USER:BITRate", 0x01CF0060u},
    {"MASK:USER:HSCAle", 0x0188C0E0u},      {"MASK:USER:HTRIGPOS", 0x018F015Cu},
    {"MASK:USER:LABel", mask_userLabel},    {"MASK:USER:PATTERNBITS", 0x018B40D0u},
    {"MASK:USER:PRESAMPBITS", 0x018B00D0u}, {"MASK:USER:RECOrdlength", 0x018900D4u},
    {"MASK:USER:TRIGTOSAMP", 0x018880E0u},  {"MASK:USER:VOFFSet", 0x018980DCu},
    {"MASK:USER:VPOS", 0x0189C0DCu},        {"MASK:USER:VSCAle", 0x018A00DCu},
    {"MASK:USER:WIDth", 0x018A80E0u},
};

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

// An enumerated parameter by keyword; the keywords of the table's rows (or list).
CommandRecordSrun enumerated(const char* definition, uint32_t paramId, const EnumListSrun* list)
{
    CommandRecordSrun r;
    r.definition = definition;
    r.setArgs = {arg(ArgKindSrun::Keyword, list)};
    r.set = [=](CPSrun* cp, DTOListSrun* args, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
        gpibSetEnum(cp, args, d, h, s, paramId, -1, GpibSuffixMinusOne, GpibAddToBatch, GpibLookAhead);
    };
    r.query = [=](CPSrun* cp, DTOListSrun* args, DTOListSrun* out, GenericDriverSrun* d, HeaderSrun* h,
                  ParseStatusSrun& s) { gpibGetEnum(cp, args, out, d, h, s, paramId, -1, GpibSuffixMinusOne); };
    return r;
}

// The keywords of a parameter's rows in the enumeration table, made once and kept:
// every command file builds a private tree, and its records point at these lists.
const EnumListSrun* tableKeywords(uint32_t paramId)
{
    static std::mutex lock;
    static std::map<uint32_t, std::unique_ptr<EnumListSrun>> lists;
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<EnumListSrun>& list = lists[paramId];
    if (!list) {
        list = std::make_unique<EnumListSrun>();
        for (const GpibEnumEntry& row : gpibEnums) {
            if (row.paramId != paramId)
                continue;
            // A final 0 after a non-digit is written "?" in a list: "E4_0" would
            // be an enumerator of suffix 1.
            std::string keyword = row.keyword;
            const size_t n = keyword.size();
            if (n >= 2 && keyword[n - 1] == '0' && !std::isdigit(static_cast<unsigned char>(keyword[n - 2])))
                keyword[n - 1] = '?';
            list->addEnum(keyword.c_str());
        }
    }
    return list.get();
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

void gpibMaskCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    add(tree, package, error, enumerated("MASK:STANdard", mask_selectionGPIB, EnumsMaskStandards));
}

// A user-mask segment's vertices "x1,y1,x2,y2,...": 3 to 50 vertices (an odd last
// number is dropped), stored as the segment's block (count, then x,y pairs as
// big-endian floats) in element suffix-1 of the 16 segments.
CommandRecordSrun maskSegmentPoints(const char* definition)
{
    constexpr uint32_t maskUser_boundaryPoints = 0x018EC0ECu;
    constexpr int kMaxVertices = 50, kMinVertices = 3, kSegments = 16;
    CommandRecordSrun r;
    r.definition = definition;
    for (int i = 0; i < 2 * kMaxVertices; ++i)
        r.setArgs.push_back(arg(ArgKindSrun::Numeric, nullptr, i >= 2 * kMinVertices));
    r.set = [](CPSrun*, DTOListSrun* args, GenericDriverSrun* d, HeaderSrun* h, ParseStatusSrun& s) {
        const int32_t element = gpibComputeElement(h, 2, GpibSuffixMinusOne);
        if (element < 0 || element >= kSegments) {
            s.setError(222, "Segment must be between 1 and 16", 1);
            return;
        }
        const int count = args->count() / 2;
        std::vector<uint8_t> bytes(4 + 8 * static_cast<size_t>(count));
        auto put = [&](size_t at, uint32_t w) {
            for (int b = 0; b < 4; ++b)
                bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(w >> (24 - 8 * b));
        };
        put(0, static_cast<uint32_t>(count));
        for (int i = 0; i < 2 * count; ++i) {
            const auto* number = dynamic_cast<const NrfDTO*>(args->fetch(i));
            if (number == nullptr) {
                s.setError(kEventSyntaxError, nullptr, 0);
                return;
            }
            const float f = static_cast<float>(number->fetchValue());
            uint32_t w;
            std::memcpy(&w, &f, sizeof w);
            put(4 + 4 * static_cast<size_t>(i), w);
        }
        uint32_t size = 0;
        void* record = gpibMakeBlockRecord(bytes.data(), static_cast<int32_t>(bytes.size()), &size);
        gpibAddSetToBatch(maskUser_boundaryPoints, element, size, record, d, GpibAddToBatch);
        s.setSuccess();
    };
    return r;
}

void gpibMaskRecallCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error)
{
    constexpr uint32_t maskUser_commTrigger = 0x018AC1F0u;
    for (const MaskUserSetting& m : kMaskUserSettings)
        add(tree, package, error, simple(m.definition, m.paramId));
    add(tree, package, error,
        enumerated("MASK:USER:SERIALTRIG", maskUser_commTrigger, tableKeywords(maskUser_commTrigger)));
    add(tree, package, error, maskSegmentPoints("MASK:USER:SEG<x>:POINTS"));
    add(tree, package, error, maskSegmentPoints("MASK:USER:MASK<x>:POINTS"));
    add(tree, package, error,
        enumerated("MASK:AUTOSet:STANdard", maskAutoset_selection, tableKeywords(maskAutoset_selection)));
}

void gpibCursorCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibHorizontalCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibZoomCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

SHELL_VAR(GpibDiagsStarting);
