/*
 * Converts measurement settings between identifiers, texts and row numbers. Sources sit in two
 * lists: a short-name list for texts, which also holds the histogram, and a waveform list whose
 * index is the row that the activation states and the resource table go by. Measurement texts are
 * layered: measMgrBuildStringForUI fetches the type's name, and the expression and snapshot
 * builders start from it.
 */
#include "mathmeas/compiler/meas_settings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "mathmeas/compiler/definition_bridge.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "platform/log/sys_assert.h"

namespace {

constexpr uint32_t kGatingZoom = 0x00C60004u;   // MEASgatingZoom, the older form of ZOOM1
constexpr uint32_t kGatingCursor = 0x00C58004u, kGatingOff = 0x00C5C004u;   // MEASgatingCursor, MEASgatingOff
constexpr uint32_t kMeasDelay = 0x004EC084u, kMeasPhase = 0x00514084u;
constexpr uint32_t kStartComm = 0x011BC004u;   // MEASstartComm

struct ShortSource {
    uint32_t id;
    const char* text;
};
constexpr ShortSource kShortSources[] = {
    {0x00448004u, "Ch1"}, {0x0044C004u, "Ch2"}, {0x00450004u, "Ch3"}, {0x00454004u, "Ch4"},
    {0x00484004u, "M1"},  {0x00488004u, "M2"},  {0x0048C004u, "M3"},  {0x006AC004u, "M4"},
    {0x004A0004u, "R1"},  {0x004A4004u, "R2"},  {0x004A8004u, "R3"},  {0x004AC004u, "R4"},
    {0x004F0004u, "Hs"},
};

constexpr uint32_t kZoom[4] = {0x01704004u, 0x01708004u, 0x0170C004u, 0x01710004u};

struct SourceName {
    uint32_t id;
    const char* text;
};
constexpr SourceName kSources[] = {
    {0x00448004u, "CH1"},   {0x0044C004u, "CH2"},   {0x00450004u, "CH3"},   {0x00454004u, "CH4"},
    {0x00484004u, "MATH1"}, {0x00488004u, "MATH2"}, {0x0048C004u, "MATH3"}, {0x006AC004u, "MATH4"},
    {0x004A0004u, "REF1"},  {0x004A4004u, "REF2"},  {0x004A8004u, "REF3"},  {0x004AC004u, "REF4"},
};
constexpr int32_t kSourceCount = static_cast<int32_t>(sizeof kSources / sizeof kSources[0]);

}  // namespace

// zoomIndex is written only when the result is true, e.g. 2 for the third entry of kZoom.
bool measGatingToBoolAndIdx(uint32_t gating, int32_t* zoomIndex)
{
    if (gating == kGatingCursor || gating == kGatingOff)
        return false;
    if (gating == kGatingZoom) {
        *zoomIndex = 0;
        return true;
    }
    for (int32_t z = 0; z < 4; ++z) {
        if (gating == kZoom[z]) {
            *zoomIndex = z;
            return true;
        }
    }
    // Outside the list: the caller's copy is not set yet (the display's cursor
    // record is all zero until its first update), so nothing follows a zoom.
    return false;
}

const char* buildShortSourceForWindows(uint32_t source)
{
    for (const ShortSource& s : kShortSources) {
        if (s.id == source)
            return s.text;
    }
    // The negated literal is false, so the assert fires for each identifier that gets here; the
    // empty text serves where execution goes on.
    SYS_ASSERT(!"measurement source without a short name");
    return "";
}

// out must have room for MAX_FULL_NAME bytes; a name that does not fit is cut to MAX_FULL_NAME - 1
// characters and a zero.
void measMgrBuildStringForUI(uint32_t type, char* out, bool* outTwoSources)
{
    // The definition's longest names fit; only a measurement type's must be short.
    unsigned char name[DBMS_NSTRING_MAX_CHARS + 1] = {};
    const int32_t status = DbmsInterfaceLibPtr->dbmsGetFullName(0, type, name);
    SYS_ASSERT(status == 0);
    const size_t length = std::strlen(reinterpret_cast<const char*>(name));
    SYS_ASSERT(length < MAX_FULL_NAME);
    std::memcpy(out, name, std::min<size_t>(length, MAX_FULL_NAME - 1));
    out[std::min<size_t>(length, MAX_FULL_NAME - 1)] = '\0';
    *outTwoSources = type == kMeasDelay || type == kMeasPhase;
}

void measMgrBuildStringExpr(dbmsNString* outString, uint32_t type, uint32_t source1, uint32_t source2)
{
    char name[MAX_FULL_NAME] = {};
    bool twoSources = false;
    measMgrBuildStringForUI(type, name, &twoSources);
    std::string text = std::string(name) + "(" + buildShortSourceForWindows(source1);
    // source2 is looked up for a delay or phase type only, so with other types its value cannot
    // trip the assert. CH1 and CH2 give "(Ch1,Ch2)" after the name.
    if (twoSources)
        text += std::string(",") + buildShortSourceForWindows(source2);
    text += ")";
    outString->fillWith(text.c_str());
    // The stored length takes the terminating zero in as well.
    if (outString->numChars < DBMS_NSTRING_MAX_CHARS)
        outString->chars[outString->numChars++] = '\0';
}

void measMgrBuildStringForSnapshot(dbmsNString* outString, uint32_t idx)
{
    const bool comm = measSnapshotType == kStartComm;
    const MeasSnapshotEntry* table = comm ? CommSnapshotControl : SnapshotControl;
    const int32_t numberOfSnapshotMeas = comm ? number_of_comm_snapshot_meas : number_of_snapshot_meas;
    SYS_ASSERT(idx < (unsigned int)numberOfSnapshotMeas);
    // idx is unsigned, so a negative number arrives as a large one and is refused here too.
    if (idx >= static_cast<uint32_t>(numberOfSnapshotMeas)) {
        outString->fillWith("");
        return;
    }
    char name[MAX_FULL_NAME] = {};
    bool twoSources = false;
    // Only the name goes into the snapshot text; twoSources is there for the call and then
    // dropped.
    measMgrBuildStringForUI(table[idx].type, name, &twoSources);
    outString->fillWith(name);
}

int32_t measSourceRow(uint32_t source)
{
    for (int32_t row = 0; row < kSourceCount; ++row) {
        if (kSources[row].id == source)
            return row;
    }
    return -1;
}

// The empty text outside the list is what ends the row loop of the expression parser in
// meas_compile.cpp.
const char* measSourceName(int32_t row)
{
    return row >= 0 && row < kSourceCount ? kSources[row].text : "";
}

uint32_t measSourceOfRow(int32_t row)
{
    return row >= 0 && row < kSourceCount ? kSources[row].id : 0;
}
