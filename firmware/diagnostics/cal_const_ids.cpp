#include "diagnostics/cal_const_ids.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

// Names are written in a brace notation: "{a,b}" stands for each member in turn,
// braces nest, and where a name has several lists the last one varies fastest.
// {T8}, {H4} and {V} are the shared lists of the trigger comparators, hysteresis
// sections and vertical channel constants.
const std::pair<const char*, const char*> kMacros[] = {
    {"{T8}", "{alpha1,alpha2,beta1,beta2,gamma3,gamma4,delta3,delta4}"},
    {"{H4}", "{Alpha,Beta,Gamma,Delta}"},
    {"{V}", "{ATTENGAIN_{100X,10X,1X},ATTENIMBAL_{100X,10X,1X},COARSESCALE,FINESCALE,BALSCALE,"
            "STEPGAIN_{1mV,2mV,5mV,10mV,20mV,50mV},STEPIMBAL_{1mV,2mV,5mV,10mV,20mV,50mV},"
            "VGBREAK{0,1,2,3,4,5,6,7},VBBREAK{0,1,2,3,4,5,6,7},VGCTLSLOPE,VGCTLINTERCEPT,"
            "BWGAIN_{20,250,FULL},BWIMBAL_{20,250,FULL},PLUS100MV,MINUS100MV}"},
};

std::string withMacros(std::string s)
{
    for (const auto& [macro, text] : kMacros)
        for (size_t at = s.find(macro); at != std::string::npos; at = s.find(macro, at + std::strlen(text)))
            s.replace(at, std::strlen(macro), text);
    return s;
}

void expand(std::string_view s, std::vector<std::string>& out)
{
    const size_t open = s.find('{');
    if (open == std::string_view::npos) {
        out.emplace_back(s);
        return;
    }
    size_t close = open;
    std::vector<std::string_view> members;
    size_t from = open + 1;
    for (int depth = 0;; ++close) {
        const char c = s[close];
        if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            members.push_back(s.substr(from, close - from));
            break;
        } else if (c == ',' && depth == 1) {
            members.push_back(s.substr(from, close - from));
            from = close + 1;
        }
    }
    const std::string_view prefix = s.substr(0, open);
    const std::string_view rest = s.substr(close + 1);
    std::vector<std::string> tails;
    expand(rest, tails);
    for (std::string_view member : members) {
        std::vector<std::string> heads;
        expand(member, heads);
        for (const std::string& h : heads)
            for (const std::string& t : tails)
                out.push_back(std::string(prefix) + h + t);
    }
}

// One bank's names per type code 1..5, each entry a pattern.
struct BankNames {
    std::vector<const char*> byType[CC_TYPE_COUNT];
};

constexpr const char* kAdChannel[4][11] = {
    {"1WAY_ATOD1A", "1WAY_ATOD1B", "2WAYCH12_ATOD1{A,B,C,D}", "2WAYCH13_ATOD1{A,B,C,D}", "2WAYCH14_ATOD1{A,B,C,D}",
     "4WAYCH1_ATOD{1,2}{A,B,C,D}", "2WAYSIM_CH12_ATOD1{A,B,C,D}", "2WAYSIM_CH13_ATOD1{A,B,C,D}",
     "2WAYSIM_CH14_ATOD1{A,B,C,D}", "4WAYSIM_CH1_ATOD{1,2}{A,B,C,D}", "4WAYSIM2X_CH1_ATOD{1,2}{A,B,C,D}"},
    {"1WAY_ATOD2A", "1WAY_ATOD2B", "2WAYCH12_ATOD2{A,B,C,D}", "2WAYCH23_ATOD1{A,B,C,D}", "2WAYCH24_ATOD1{A,B,C,D}",
     "4WAYCH2_ATOD{1,2}{A,B,C,D}", "2WAYSIM_CH12_ATOD2{A,B,C,D}", "2WAYSIM_CH23_ATOD1{A,B,C,D}",
     "2WAYSIM_CH24_ATOD1{A,B,C,D}", "4WAYSIM_CH2_ATOD{1,2}{A,B,C,D}", "4WAYSIM2X_CH2_ATOD{1,2}{A,B,C,D}"},
    {"1WAY_ATOD1C", "1WAY_ATOD1D", "2WAYCH13_ATOD2{A,B,C,D}", "2WAYCH23_ATOD2{A,B,C,D}", "2WAYCH34_ATOD1{A,B,C,D}",
     "4WAYCH3_ATOD{1,2}{A,B,C,D}", "2WAYSIM_CH13_ATOD2{A,B,C,D}", "2WAYSIM_CH23_ATOD2{A,B,C,D}",
     "2WAYSIM_CH34_ATOD1{A,B,C,D}", "4WAYSIM_CH3_ATOD{1,2}{A,B,C,D}", "4WAYSIM2X_CH3_ATOD{1,2}{A,B,C,D}"},
    {"1WAY_ATOD2C", "1WAY_ATOD2D", "2WAYCH14_ATOD2{A,B,C,D}", "2WAYCH34_ATOD2{A,B,C,D}", "2WAYCH24_ATOD2{A,B,C,D}",
     "4WAYCH4_ATOD{1,2}{A,B,C,D}", "2WAYSIM_CH14_ATOD2{A,B,C,D}", "2WAYSIM_CH34_ATOD2{A,B,C,D}",
     "2WAYSIM_CH24_ATOD2{A,B,C,D}", "4WAYSIM_CH4_ATOD{1,2}{A,B,C,D}", "4WAYSIM2X_CH4_ATOD{1,2}{A,B,C,D}"},
};

// "CC_ACQ{ILV,ADG,ADB}_{...}" of one channel bank, spelled out for expand.
std::string adPattern(int channel)
{
    std::string s = "CC_ACQ{ILV,ADG,ADB}_{";
    for (int k = 0; k < 11; ++k) {
        if (k > 0)
            s += ',';
        s += kAdChannel[channel][k];
    }
    return s + "}";
}

struct Table {
    std::vector<std::string> names;       // by id
    std::vector<int8_t> types;            // by id
    std::vector<int8_t> banks;            // by id
    std::vector<int16_t> indexes;         // by id: position within its bank and type
    int32_t counts[CC_BANKS][CC_TYPE_COUNT] = {};
    int32_t firstId[CC_BANKS] = {};
    std::unordered_map<std::string, int32_t> byName;
};

constexpr int32_t kProbeSlotBytes = 236;
constexpr int32_t kProbeCatalogBytes = 256;

Table build()
{
    static std::string adNames[4];
    for (int c = 0; c < 4; ++c)
        adNames[c] = adPattern(c);
    BankNames banks[CC_BANKS];
    for (int b : {0, 1, 2, 3, 5, 6, 7, 8}) {
        static const char* slots[] = {"CC_PROBESLOT0", "CC_PROBESLOT1", "CC_PROBESLOT2", "CC_PROBESLOT3", nullptr,
                                      "CC_PROBESLOT4", "CC_PROBESLOT5", "CC_PROBESLOT6", "CC_PROBESLOT7"};
        banks[b].byType[4] = {slots[b]};
    }
    banks[4].byType[0] = {"CC_ACQ_A2D{1,2}_HFTRIM_4WAY", "CC_ACQ_A2D{1,2}_HFTRIM_OTHER",
                          "CC_VERT_HFCAL_{1mV,2mV,5mV,10mV,20mV,50mV,100mV,101mV,200mV,500mV,1_01V,2V,5V}_CH{1,2,3,4}",
                          "CC_{CVR,FREQ,PULSE}CALSTAT"};
    banks[4].byType[1] = {"CC_VERT_HFCAL_TEMP"};
    banks[4].byType[3] = {"CC_CVR_{100mV,1V,10V}FULLSCALE",
                          "CC_VERT_50OHMLOSS",
                          "CC_TRIGabs{GlitchFilter,MainEdge,Runt,DataDelay}Skew",
                          "CC_TRIGtimer{1,2}{CountOffsetSlow,rampSlow,tFlopSlow,CountOffsetFast,rampFast,tFlopFast,"
                          "PnpLatency}",
                          "CC_TRIGextlClockToDataDelay",
                          "CC_ACQSKEW_CH{1,2,3,4,12_CH1,12_CH2,13_CH1,13_CH3,14_CH1,14_CH4,23_CH2,23_CH3,34_CH3,34_CH4,"
                          "24_CH2,24_CH4}"};
    banks[9].byType[3] = {"CC_TRIG{T8}dcGain",        "CC_TRIG{trigLineGain,trigLineOffset,oldAuxGain,oldAuxOffset}",
                          "CC_TRIG{T8}dcOffset",      "CC_TRIG{T8}acOffset",
                          "CC_TRIG{T8}negOffset",     "CC_TRIG{T8}hfRejOffset",
                          "CC_TRIG{T8}lfRejOffset",   "CC_TRIGhyst{H4}Gain",
                          "CC_TRIGhyst{H4}Offset",    "CC_TRIGhyst{H4}LevGain",
                          "CC_TRIGhyst{H4}RefDac",    "CC_TRIGhyst{H4}CurOffset"};
    // The channel banks in bank order hold channels 1, 2, 3, 4.
    const int channelBanks[4] = {10, 11, 13, 14};
    static const char* chTail[4][3] = {
        {"CC_VERT_{NORMINV,HFSTEP}BAL_CH1", "CC_VERT_V{P,M}100MVDAC_CH1", "CC_VERT_{V}_CH1"},
        {"CC_VERT_{NORMINV,HFSTEP}BAL_CH2", "CC_VERT_V{P,M}100MVDAC_CH2", "CC_VERT_{V}_CH2"},
        {"CC_VERT_{NORMINV,HFSTEP}BAL_CH3", "CC_VERT_V{P,M}100MVDAC_CH3", "CC_VERT_{V}_CH3"},
        {"CC_VERT_{NORMINV,HFSTEP}BAL_CH4", "CC_VERT_V{P,M}100MVDAC_CH4", "CC_VERT_{V}_CH4"},
    };
    static const std::vector<const char*> skews[4] = {
        {"CC_ACQSKEW_CH1_SPC", "CC_ACQSKEW_CH{12,13,14}_CH1_SPC"},
        {"CC_ACQSKEW_CH2_SPC", "CC_ACQSKEW_CH{12,23}_CH2_SPC"},
        {"CC_ACQSKEW_CH{3,13_CH3,23_CH3,34_CH3,24_CH2}_SPC"},
        {"CC_ACQSKEW_CH4_SPC", "CC_ACQSKEW_CH{14,34,24}_CH4_SPC"},
    };
    for (int c = 0; c < 4; ++c) {
        BankNames& b = banks[channelBanks[c]];
        b.byType[0] = {adNames[c].c_str(), chTail[c][0]};
        b.byType[2] = {chTail[c][1]};
        b.byType[3] = {chTail[c][2]};
        b.byType[3].insert(b.byType[3].end(), skews[c].begin(), skews[c].end());
    }
    banks[12].byType[0] = {"CC_SPCSTAT"};
    banks[12].byType[1] = {"CC_SPCTEMP"};
    banks[12].byType[2] = {"CC_SPCDATE"};
    banks[12].byType[4] = {"CC_PROBECATALOG"};
    banks[15].byType[2] = {"CC_ACQ_PHS{DEBUGCONST,OFFS_FRAC_PU,OFFS_OFFSET_PU,OFFS_GAIN_PU}", "CC_PhsCalCenterSkew"};
    banks[15].byType[3] = {"CC_ACQ_PHS_{INIT50_PU,SKEW_ADJ}"};
    banks[16].byType[0] = {"CC_ACQTI_{MAIN_ET,DLY_ET,MAIN_ZVH,DLY_ZVH}_{DAC,MAX,MIN}"};
    banks[16].byType[1] = {"CC_ACQTI_{MAIN_ET,DLY_ET,MAIN_ZVH,DLY_ZVH}_OFFSET"};
    banks[16].byType[2] = {"CC_ACQTI_{MAIN_ET,DLY_ET,MAIN_ZVH,DLY_ZVH}_{RANGE,SCALE}"};
    banks[16].byType[3] = {"CC_ACQTI_{MAIN_ET,DLY_ET,MAIN_ZVH,DLY_ZVH}_{MX,MN,TC}"};
    banks[17].byType[0] = {"CC_SERVICEBANK2CALSTAT"};
    banks[17].byType[2] = {"CC_ACQ_PHSOFFS_{FRAC,OFFSET,GAIN}_PELM", "CC_SPARE_CC{1,2,3,4,5,6,7,8}",
                           "CC_FACTORYCALDATE"};
    banks[17].byType[3] = {"CC_ACQ_PHS_INIT50_PELM", "CC_TRIGtrigAux{Gain,Offset}"};

    Table t;
    for (int32_t b = 0; b < CC_BANKS; ++b) {
        t.firstId[b] = static_cast<int32_t>(t.names.size());
        for (int32_t type = 0; type < CC_TYPE_COUNT; ++type) {
            std::vector<std::string> names;
            for (const char* pattern : banks[b].byType[type])
                expand(withMacros(pattern), names);
            t.counts[b][type] = static_cast<int32_t>(names.size());
            for (size_t k = 0; k < names.size(); ++k) {
                t.byName.emplace(names[k], static_cast<int32_t>(t.names.size()));
                t.names.push_back(std::move(names[k]));
                t.types.push_back(static_cast<int8_t>(type + 1));
                t.banks.push_back(static_cast<int8_t>(b));
                t.indexes.push_back(static_cast<int16_t>(k));
            }
        }
    }
    SYS_ASSERT(t.names.size() == static_cast<size_t>(CC_CONSTANT_COUNT));
    SYS_ASSERT(t.byName.size() == t.names.size());
    return t;
}

const Table& table()
{
    static const Table t = build();
    return t;
}

bool validId(int32_t id) { return id >= 0 && id < CC_CONSTANT_COUNT; }

// Bank number behind each bank id.
constexpr int8_t kBankOfId[CC_BANKS] = {10, 13, 11, 14, 4, 16, 15, 17, 0, 1, 2, 3, 5, 6, 7, 8, 12, 9};

}  // namespace

const char* cc_nameOf(int32_t id) { return validId(id) ? table().names[static_cast<size_t>(id)].c_str() : nullptr; }

int32_t cc_idForString(const char* name)
{
    if (name == nullptr)
        return -1;
    const auto& byName = table().byName;
    const auto it = byName.find(name);
    return it == byName.end() ? -1 : it->second;
}

int32_t cc_isValidConstant(const char* name, int32_t type)
{
    const int32_t id = cc_idForString(name);
    return id >= 0 && cc_type(id) == type ? 1 : 0;
}

int32_t cc_type(int32_t id)
{
    if (!validId(id)) {
        SYS_logMsg("cc_type: cc_id (%x) out of range\n", static_cast<_Vx_usr_arg_t>(id));
        return 0;
    }
    return table().types[static_cast<size_t>(id)];
}

int32_t cc_getBank(int32_t id)
{
    if (!validId(id)) {
        SYS_logMsg("cc_getBank: cc_id (%x) out of range\n", static_cast<_Vx_usr_arg_t>(id));
        return -1;
    }
    return table().banks[static_cast<size_t>(id)];
}

int32_t cc_getSize(int32_t id)
{
    switch (validId(id) ? table().types[static_cast<size_t>(id)] : 0) {
    case 1:
    case 2: return 2;
    case 3:
    case 4: return 4;
    case 5: return table().banks[static_cast<size_t>(id)] == 12 ? kProbeCatalogBytes : kProbeSlotBytes;
    default: break;
    }
    SYS_logMsg("cc_getSize(%d): bad type\n", static_cast<_Vx_usr_arg_t>(id));
    return 0;
}

int32_t cc_bankTypeCount(int32_t bank, int32_t type)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS && type >= 1 && type <= CC_TYPE_COUNT);
    return table().counts[bank][type - 1];
}

int32_t cc_bankFirstId(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    return table().firstId[bank];
}

int32_t cc_indexInType(int32_t id)
{
    SYS_ASSERT(validId(id));
    return table().indexes[static_cast<size_t>(id)];
}

int32_t cc_sizeBank(int32_t bank)
{
    SYS_ASSERT(bank >= 0 && bank < CC_BANKS);
    int32_t bytes = 0;
    const int32_t first = cc_bankFirstId(bank);
    const int32_t end = bank + 1 < CC_BANKS ? cc_bankFirstId(bank + 1) : CC_CONSTANT_COUNT;
    for (int32_t id = first; id < end; ++id)
        bytes += cc_getSize(id);
    return bytes;
}

int32_t cc_bankOfId(int32_t bankId)
{
    SYS_ASSERT(bankId >= 0 && bankId < CC_BANKS);
    return kBankOfId[bankId];
}

bool isExtBank(int32_t bank) { return bank == 4 || bank == 17; }

uint32_t cc_chksum(uint32_t c, const uint8_t* bytes, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k) {
        c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
        c ^= bytes[k];
    }
    return c;
}

SHELL_FUNC(cc_idForString);
SHELL_FUNC(cc_isValidConstant);
SHELL_FUNC(cc_type);
SHELL_FUNC(cc_getBank);
SHELL_FUNC(cc_getSize);
SHELL_FUNC(cc_sizeBank);
