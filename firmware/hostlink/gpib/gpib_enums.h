// The enumeration keyword table of the remote commands: one row per (parameter,
// keyword) joining a keyword of an enumerated parameter to its enumerator value,
// kept twice, sorted by value and by keyword, and searched with bsearch. Also the
// shared keyword lists that command records use as argument lists.
#pragma once
#include <cstdint>

class EnumListSrun;

// One row (72 bytes).
struct GpibEnumEntry {
    uint32_t value;      // enumerator value
    uint32_t paramId;    // parameter identifier
    char keyword[64];    // mixed case, NUL-terminated
};
static_assert(sizeof(GpibEnumEntry) == 72, "row layout");

constexpr int kGpibNumEnums = 1183;

// The table, grouped by parameter until gpibSortEnumTables sorts it by value.
extern GpibEnumEntry gpibEnums[kGpibNumEnums];
// Its keyword-ordered copy; null until gpibSortEnumTables.
extern GpibEnumEntry* gpibEnumStrings;

// Value order: value, then parameter, both unsigned.
int gpibEnumValCompare(const void* a, const void* b);
// Keyword order: keyword without regard to case over the longer keyword's length,
// then parameter (unsigned).
int gpibEnumStringCompare(const void* a, const void* b);

// Makes the keyword-ordered copy and sorts both tables; the lookups work from then
// on. Runs once; later calls do nothing.
void gpibSortEnumTables();

// The keyword of a parameter's enumerator value; null (and a log line) when absent.
const char* gpibGetEnumStr(uint32_t paramId, uint32_t value);
// The enumerator value of a parameter's keyword in any case; -1 (and a log line)
// when absent, a keyword of 64 characters or more included.
int32_t gpibGetEnumVal(uint32_t paramId, const char* keyword);

// Builds the shared keyword lists below; the hardware-dependent keywords come from
// the hardware inventory as it stands then.
void initLongEnumLists();

// Shell aid kept for its name: prints nothing, returns its argument.
int printEnums(int n);

extern EnumListSrun* EnumsChMath;
extern EnumListSrun* EnumsChMathRef;
extern EnumListSrun* EnumsChMathRefHist;
extern EnumListSrun* EnumsWfmEncdgTypes;
extern EnumListSrun* EnumsSpectralWindowTypes;
extern EnumListSrun* EnumsDispGratTypes;
extern EnumListSrun* EnumsAutosetFunctions;
extern EnumListSrun* EnumsMeasIndicatorStates;
extern EnumListSrun* EnumsMeasTypes;
extern EnumListSrun* EnumsTriggerTypes;
extern EnumListSrun* EnumsAuxSourceTypes;
extern EnumListSrun* EnumsTrigCommSourceTypes;
extern EnumListSrun* EnumsMaskStandards;
extern EnumListSrun* EnumsOptMaskStandards;
extern EnumListSrun* EnumsTrigCommStandards;
extern EnumListSrun* EnumsTrigSerialStandards;
extern EnumListSrun* EnumsTrigCommCodes;
extern EnumListSrun* EnumsMaskSerialTrig;
extern EnumListSrun* EnumsTrigHoldoffBy;
extern EnumListSrun* EnumsDisplayFormats;
extern EnumListSrun* EnumsTrigVideoClasses;
extern EnumListSrun* EnumsTrigVideoFieldChoices;
extern EnumListSrun* EnumsTrigSlopeTypes;
extern EnumListSrun* EnumsTrigPulseClasses;
// The service keyword of the password command (the service group makes it when it
// loads, from its setting; empty when there is none).
extern EnumListSrun* EnumsServiceKeyword;
