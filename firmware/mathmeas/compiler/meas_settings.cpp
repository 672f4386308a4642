#include "mathmeas/compiler/meas_settings.h"

#include <string>

namespace {

// The measurement types with readable names. The first MEAS_SNAPSHOT_ENTRIES
// entries are the snapshot's measurements, in its order.
struct MeasTypeName {
    uint32_t id;   // enumerator of measMgr_type
    const char* name;
    bool twoSources;
};
constexpr MeasTypeName measTypeNames[] = {
    {0x001D8084u, "Amplitude", false},    {0x001DC084u, "Area", false},
    {0x001E0084u, "Burst Width", false},  {0x001E4084u, "Cycle Area", false},
    {0x001E8084u, "Cycle Mean", false},   {0x001EC084u, "Cycle RMS", false},
    {0x00210084u, "Fall", false},         {0x00214084u, "Frequency", false},
    {0x00218084u, "High", false},         {0x00224084u, "Low", false},
    {0x00228084u, "Max", false},          {0x0022C084u, "Mean", false},
    {0x00230084u, "Min", false},          {0x00234084u, "Neg Duty", false},
    {0x00238084u, "Neg Overshoot", false}, {0x0023C084u, "Neg Width", false},
    {0x00240084u, "Pos Duty", false},     {0x00244084u, "Pos Overshoot", false},
    {0x00248084u, "Pos Width", false},    {0x0024C084u, "Pk-Pk", false},
    {0x00250084u, "Period", false},       {0x0025C084u, "Rise", false},
    {0x00260084u, "RMS", false},
    // Beyond the snapshot.
    {0x0050C084u, "Median", false},       {0x00534084u, "Std Dev", false},
    {0x006E8084u, "Eye Height", false},   {0x006EC084u, "Eye Width", false},
    {0x006F0084u, "Gain", true},
};

constexpr int measTypeNameCount = static_cast<int>(sizeof measTypeNames / sizeof measTypeNames[0]);

constexpr uint32_t kGatingZoom = 0x00C60004u;   // MEASgatingZoom, the older form of ZOOM1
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

const MeasTypeName* readableType(uint32_t type)
{
    for (int i = 0; i < measTypeNameCount; ++i) {
        if (measTypeNames[i].id == type)
            return &measTypeNames[i];
    }
    return nullptr;
}

}  // namespace

bool measGatingToBoolAndIdx(uint32_t gating, int32_t* zoomIndex)
{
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
    return false;
}

int32_t measSourceRow(uint32_t source)
{
    for (int32_t row = 0; row < kSourceCount; ++row) {
        if (kSources[row].id == source)
            return row;
    }
    return -1;
}

const char* measSourceName(int32_t row)
{
    return row >= 0 && row < kSourceCount ? kSources[row].text : "";
}

uint32_t measSourceOfRow(int32_t row)
{
    return row >= 0 && row < kSourceCount ? kSources[row].id : 0;
}

bool measTypeUsesSource2(uint32_t type)
{
    const MeasTypeName* t = readableType(type);
    return t != nullptr && t->twoSources;
}

void measMgrBuildStringExpr(dbmsNString* text, uint32_t type, uint32_t source1, uint32_t source2)
{
    const MeasTypeName* t = readableType(type);
    if (t == nullptr || measSourceRow(source1) < 0 || (t->twoSources && measSourceRow(source2) < 0)) {
        text->fillWith("");
        return;
    }
    std::string body = std::string(t->name) + "(" + measSourceName(measSourceRow(source1));
    if (t->twoSources)
        body += std::string(",") + measSourceName(measSourceRow(source2));
    text->fillWith((body + ")").c_str());
}

void measMgrBuildStringForSnapshot(dbmsNString* text, int32_t element)
{
    text->fillWith(element >= 0 && element < MEAS_SNAPSHOT_ENTRIES ? measTypeNames[element].name : "");
}
