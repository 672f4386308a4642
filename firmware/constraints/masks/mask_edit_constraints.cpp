// The user-mask editor: entering and leaving it, adding and deleting vertices and
// segments, the selected segment and vertex, the vertex coordinates as pseudo
// parameters, and the copy of the user mask into the current mask.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/masks/mask_constraints.h"
#include "constraints/masks/mask_ids.h"
#include "constraints/pseudo_set_relative.h"
#include "masks/mask_segments.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"

using namespace msk;

namespace {

// The three settings switched off while the editor is open.
uint32_t savedSettings[3] = {OFF, OFF, OFF};

dbmsBlock& blockArg(void** args, int32_t first, int32_t s) { return *static_cast<dbmsBlock*>(args[first + s]); }

bool inSegments(int32_t s) { return s >= 1 && s <= kMaskSegments; }

// Segment s (1-16) of the user mask into the current mask, with its point count.
void toCurrentMask(void** args, int32_t userFirst, int32_t preFirst, int16_t* pointCounts, int32_t s)
{
    copyMaskSegment(blockArg(args, userFirst, s - 1), blockArg(args, preFirst, s - 1));
    if (pointCounts != nullptr)
        pointCounts[s - 1] = static_cast<int16_t>(maskSegmentCount(blockArg(args, userFirst, s - 1)));
}


}  // namespace

// Outputs: selection, the three saved settings, a fourth ON/OFF, the edit state,
// selected segment and vertex, the 16 current-mask segments, the user horizontal
// scale twice and the user vertical scale twice, the 16 user segments. Inputs:
// the check-point and the new control window. Force: one flag.
int32_t maskEditModeChange(int32_t, void** args)
{
    auto* selection = static_cast<uint32_t*>(args[2]);
    auto* segment = static_cast<int16_t*>(args[8]);
    auto* vertex = static_cast<int16_t*>(args[9]);
    const uint32_t before = *static_cast<const uint32_t*>(args[46]);
    const uint32_t window = *static_cast<const uint32_t*>(args[47]);
    auto* force = static_cast<int32_t*>(args[48]);

    if (window == EXTAPPnone) {
        for (int32_t i = 0; i < 3; ++i)
            *static_cast<uint32_t*>(args[3 + i]) = savedSettings[i];
        return 0;
    }
    if (before == EXTAPPmaskEditHSCW || before == EXTAPPcrisvelt)
        return 0;
    // Any other window value opens the editor too: the control windows grow
    // beyond the two editor windows, and a client's choice must not stop "tmgr".
    if (*selection != MASKuser) {
        *selection = MASKuser;
        for (int32_t s = 0; s < kMaskSegments; ++s)
            copyMaskSegment(blockArg(args, 30, s), blockArg(args, 10, s));
    }
    for (int32_t i = 0; i < 3; ++i) {
        auto* setting = static_cast<uint32_t*>(args[3 + i]);
        savedSettings[i] = *setting;
        *setting = OFF;
    }
    *static_cast<uint32_t*>(args[6]) = OFF;
    *static_cast<uint32_t*>(args[7]) = START;
    *segment = 0;
    for (int32_t s = 0; s < kMaskSegments && *segment == 0; ++s) {
        const int32_t count = maskSegmentCount(blockArg(args, 10, s));
        if (count > 0) {
            *segment = static_cast<int16_t>(s + 1);
            *vertex = static_cast<int16_t>(count + 1);
        }
    }
    if (*segment == 0) {
        // A source without scales refuses the edit (the transaction changes nothing).
        double vs, vp, vo, hs, hr, hd;
        if (!getMaskScales(&vs, &vp, &vo, &hs, &hr, &hd) || !createNewUserSegment(&blockArg(args, 30, 0)))
            return 1;
        *static_cast<double*>(args[26]) = hs;
        *static_cast<double*>(args[27]) = hs;
        *static_cast<float*>(args[28]) = static_cast<float>(vs);
        *static_cast<float*>(args[29]) = static_cast<float>(vs);
        copyMaskSegment(blockArg(args, 30, 0), blockArg(args, 10, 0));
        *segment = 1;
        *vertex = 4;
    }
    *force = -9;
    return 0;
}

// Outputs: the add command, selected vertex, 16 user segments, 16 current-mask
// segments, the point counts. Input: the selected segment.
int32_t maskEditAddVertex(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    auto* vertex = static_cast<int16_t*>(args[3]);
    auto* pointCounts = static_cast<int16_t*>(args[36]);
    const int32_t s = *static_cast<const int16_t*>(args[37]);
    if (*command != START)
        return 0;
    *command = DONE;
    if (!inSegments(s))
        return 0;
    dbmsBlock& seg = blockArg(args, 4, s - 1);
    const int32_t count = maskSegmentCount(seg);
    if (count == 0) {
        if (!createNewUserSegment(&seg))
            return 1;
        *vertex = 1;
    } else if (count < kMaskMaxVertices) {
        float x1, y1, x2, y2;
        int32_t at;   // the new vertex's number
        if (*vertex < count) {
            const int32_t after = *vertex > 1 ? *vertex : 1;
            maskSegmentVertex(seg, after, &x1, &y1);
            maskSegmentVertex(seg, after + 1, &x2, &y2);
            at = after + 1;
        } else {
            maskSegmentVertex(seg, count, &x1, &y1);
            maskSegmentVertex(seg, 1, &x2, &y2);
            at = count + 1;
        }
        setMaskSegmentCount(seg, count + 1);
        for (int32_t v = count; v >= at; --v) {
            float x, y;
            maskSegmentVertex(seg, v, &x, &y);
            setMaskSegmentVertex(seg, v + 1, x, y);
        }
        setMaskSegmentVertex(seg, at, (x1 + x2) * 0.5f, (y1 + y2) * 0.5f);
        *vertex = static_cast<int16_t>(at);
    }
    toCurrentMask(args, 4, 20, pointCounts, s);
    return 0;
}

// The same arguments as maskEditAddVertex, on the delete command.
int32_t maskEditDeleteVertex(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    auto* vertex = static_cast<int16_t*>(args[3]);
    auto* pointCounts = static_cast<int16_t*>(args[36]);
    const int32_t s = *static_cast<const int16_t*>(args[37]);
    if (*command != START)
        return 0;
    *command = DONE;
    if (!inSegments(s))
        return 0;
    dbmsBlock& seg = blockArg(args, 4, s - 1);
    const int32_t count = maskSegmentCount(seg);
    if (count <= 3)
        return 0;
    const int32_t v = *vertex;
    if (v == count) {
        *vertex = static_cast<int16_t>(count - 1);
    } else if (v >= 1 && v < count) {
        for (int32_t w = v; w < count; ++w) {
            float x, y;
            maskSegmentVertex(seg, w + 1, &x, &y);
            setMaskSegmentVertex(seg, w, x, y);
        }
    }
    setMaskSegmentCount(seg, count - 1);
    toCurrentMask(args, 4, 20, pointCounts, s);
    return 0;
}

// Outputs: the delete command, selected segment and vertex, 16 user segments, 16
// current-mask segments, the point counts. Input: the selection. Force: one flag.
int32_t maskEditDeleteSegment(int32_t, void** args)
{
    auto* command = static_cast<uint32_t*>(args[2]);
    auto* segment = static_cast<int16_t*>(args[3]);
    auto* vertex = static_cast<int16_t*>(args[4]);
    auto* pointCounts = static_cast<int16_t*>(args[37]);
    const uint32_t selection = *static_cast<const uint32_t*>(args[38]);
    auto* force = static_cast<int32_t*>(args[39]);
    if (*command != START)
        return 0;
    *command = DONE;
    const int32_t s = *segment;
    if (!inSegments(s))
        return 0;
    dbmsBlock& seg = blockArg(args, 5, s - 1);
    const int32_t count = maskSegmentCount(seg);
    if (count == 0)
        return 0;
    int32_t total = 0;
    for (int32_t i = 0; i < kMaskSegments; ++i)
        total += maskSegmentCount(blockArg(args, 5, i));
    emptyMaskSegment(seg);
    if (selection == MASKuser)
        toCurrentMask(args, 5, 21, nullptr, s);
    pointCounts[s - 1] = 0;
    if (total == count) {
        if (!createNewUserSegment(&blockArg(args, 5, 0)))
            return 1;
        toCurrentMask(args, 5, 21, pointCounts, 1);
        *segment = 1;
        *vertex = 1;
    }
    *force = -9;
    return 0;
}

// Output: the selected vertex. Only a client's choice of segment moves the vertex:
// the editor itself selects a segment together with its vertex.
int32_t maskEditSelectedSegment(int32_t, void** args)
{
    if (CmgrInitialTriggeringParam == maskEdit_selectedSegment)
        *static_cast<int16_t*>(args[2]) = 1;
    return 0;
}

// Output: the selected vertex. Inputs: the selected segment, the user segments.
int32_t maskEditSelectedVertexChange(int32_t, void** args)
{
    auto* vertex = static_cast<int16_t*>(args[2]);
    const int32_t s = *static_cast<const int16_t*>(args[3]);
    const auto* user = static_cast<const dbmsBlock*>(args[4]);
    // The editor selects the place behind the last vertex itself; only a client's
    // choice wraps.
    if (CmgrInitialTriggeringParam != maskEdit_selectedVertex)
        return 0;
    const int32_t count = inSegments(s) ? maskSegmentCount(user[s - 1]) : 0;
    if (count == 0)
        *vertex = 0;
    else if (*vertex > count)
        *vertex = 1;
    else if (*vertex <= 0)
        *vertex = static_cast<int16_t>(count);
    return 0;
}

// Force flags of the two vertex pseudo parameters.
int32_t maskForceNotifyPseudos(int32_t, void** args)
{
    const int32_t n = cfNoticeCount(args);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    for (int32_t i = 0; i < n; ++i) {
        if (notices[i].paramId != maskEdit_selectedSegment && notices[i].paramId != maskEdit_selectedVertex)
            CF_UNEXPECTED_NOTICE();
        *static_cast<int32_t*>(args[2]) = -9;
        *static_cast<int32_t*>(args[3]) = -9;
    }
    return 0;
}

namespace {

// The selected vertex's coordinate (0: x, 1: y), false when out of range.
bool selectedCoordinate(int32_t s, int32_t v, const dbmsBlock* user, int32_t axis, float* value)
{
    if (!inSegments(s) || v < 1 || v > maskSegmentCount(user[s - 1]))
        return false;
    float x, y;
    maskSegmentVertex(user[s - 1], v, &x, &y);
    *value = axis == 0 ? x : y;
    return true;
}

void unitsFrom(const char* text, int32_t length, unsigned char* units)
{
    std::memset(units, 0, 9);
    std::memcpy(units, text, static_cast<size_t>(std::clamp(length, 0, 8)));
}

// Outputs: 16 user segments, 16 current-mask segments. Inputs: selected segment
// and vertex, the written value, the user scale of the axis.
int32_t setCoordinate(void** args, int32_t axis, double scale)
{
    const int32_t s = *static_cast<const int16_t*>(args[32]);
    const int32_t v = *static_cast<const int16_t*>(args[33]);
    const float written = *static_cast<const float*>(args[34]);
    if (!inSegments(s))
        return 0;
    dbmsBlock& seg = blockArg(args, 0, s - 1);
    if (v < 1 || v > maskSegmentCount(seg))
        return 0;
    float x, y;
    maskSegmentVertex(seg, v, &x, &y);
    float& c = axis == 0 ? x : y;
    switch (cfPendingStep()) {
    case cfStepDirect: c = written; break;
    case cfStepCoarse: c = static_cast<float>(c + DBMS_PSEUDO_SETREL_CLICKS * scale / 5.0); break;
    case cfStepFine: c = static_cast<float>(c + DBMS_PSEUDO_SETREL_CLICKS * scale / 50.0); break;
    default: return 1;
    }
    setMaskSegmentVertex(seg, v, x, y);
    copyMaskSegment(seg, blockArg(args, 16, s - 1));
    return 0;
}

}  // namespace

// Outputs: the value, its units. Inputs: selected segment and vertex, the user
// segments, the bound units.
int32_t maskEditVertexXGetPsd(int32_t, void** args)
{
    auto* value = static_cast<float*>(args[0]);
    const auto* units = static_cast<const unsigned char*>(args[5]);
    unitsFrom(reinterpret_cast<const char*>(units), static_cast<int32_t>(strnlen(reinterpret_cast<const char*>(units), 9)),
              static_cast<unsigned char*>(args[1]));
    if (!selectedCoordinate(*static_cast<const int16_t*>(args[2]), *static_cast<const int16_t*>(args[3]),
                            static_cast<const dbmsBlock*>(args[4]), 0, value))
        *value = 0.0f;
    return 0;
}

// Outputs: the value, its units. Inputs: selected segment and vertex, the user
// segments, the units of channels, math and references.
int32_t maskEditVertexYGetPsd(int32_t, void** args)
{
    auto* value = static_cast<float*>(args[0]);
    const uint32_t source = dbDirty->getEnum(maskCount_source, dbErrorAssert, 0);
    static const uint32_t kSources[12] = {WFMch1, WFMch2, WFMch3, WFMch4, WFMmath1, WFMmath2,
                                          WFMmath3, WFMmath4, WFMref1, WFMref2, WFMref3, WFMref4};
    int32_t i = 0;
    while (i < 12 && kSources[i] != source)
        ++i;
    SYS_ASSERT(i < 12);
    const auto& units = static_cast<const dbmsNString*>(args[5 + i / 4])[i % 4];
    unitsFrom(units.chars, units.numChars, static_cast<unsigned char*>(args[1]));
    if (!selectedCoordinate(*static_cast<const int16_t*>(args[2]), *static_cast<const int16_t*>(args[3]),
                            static_cast<const dbmsBlock*>(args[4]), 1, value))
        *value = 0.0f;
    return 0;
}

int32_t maskEditVertexXSetPsd(int32_t, void** args)
{
    return setCoordinate(args, 0, *static_cast<const double*>(args[35]));
}

int32_t maskEditVertexYSetPsd(int32_t, void** args)
{
    return setCoordinate(args, 1, *static_cast<const float*>(args[35]));
}

int32_t maskIsEditingAllowedGetPsd(int32_t, void** args)
{
    *static_cast<uint32_t*>(args[0]) = DBMStrue;
    return 0;
}

// Outputs: twelve current-mask settings, 16 current-mask segments. Inputs: the
// selection, the twelve user-mask settings in the same order, the user segments.
int32_t maskUserUpdateMaskPre(int32_t, void** args)
{
    static const size_t kSizes[12] = {4, 8, 4, 8, 8, 4, 2, 2, 4, 4, 4, 4};
    if (*static_cast<const uint32_t*>(args[30]) != MASKuser)
        return 0;
    for (int32_t i = 0; i < 12; ++i)
        std::memcpy(args[2 + i], args[31 + i], kSizes[i]);
    const auto* user = static_cast<const dbmsBlock*>(args[43]);
    for (int32_t s = 0; s < kMaskSegments; ++s)
        copyMaskSegment(user[s], blockArg(args, 14, s));
    return 0;
}
