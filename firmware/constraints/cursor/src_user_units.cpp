/*
 * Reads one source waveform's scale, position, offset, timing and units out of a run of bound
 * arguments, and packs the zoom arguments for the position conversions. The block readers count
 * fixed distances from index b, so a change to the bound order has to be made here too. For units
 * and horizontal values, the source's class picks the group and its number the element.
 */
#include "constraints/cursor/src_user_units.h"

#include <algorithm>
#include <cstring>

#include "constraints/conversions/wfm_enum.h"
#include "display/cursor_constraint_lib.h"
#include "mathmeas/compiler/mathmeas_constraint_utils.h"
#include "paramdb/dbms_records.h"

namespace {

constexpr uint32_t ON = 0x00268004;
constexpr uint32_t BASEspectralMag = 0x00AF4004;

// The cast is unchecked, so T has to match the bound type: the view size is a double at b + 1 but
// an int32_t from b + 9 on.
template <typename T>
const T& in(void** args, int32_t i)
{
    return *static_cast<const T*>(args[i]);
}
template <typename T>
const T* arr(void** args, int32_t i)
{
    return static_cast<const T*>(args[i]);
}

}  // namespace

// Only the state is copied; the arrays stay in the arguments, so the result must not outlive them.
// Without vertical, b + 5 and b + 6 are not touched, because the five-argument block ends at b +
// 4.
CursorZoomSettings srcZoom(void** args, int32_t b, bool vertical)
{
    return CursorZoomSettings{in<uint32_t>(args, b),
                              arr<uint32_t>(args, b + 1),
                              arr<uint32_t>(args, b + 2),
                              arr<int32_t>(args, b + 3),
                              arr<float>(args, b + 4),
                              vertical ? arr<float>(args, b + 5) : nullptr,
                              vertical ? arr<double>(args, b + 6) : nullptr};
}

const CursorZoomSettings kNoZoom{0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

double vertPct(int32_t steps, float resolution, double value, const SrcVertical& v)
{
    return setVertPosFromUserUnitsToPct(steps, kNoZoom, resolution, 0.0, 0.0, 0.0, 0.0, value, v.scale, v.position,
                                        v.offset, -1, true);
}

// Stops at b + 8, so it also works on a block bound without units.
SrcVertical srcVertical(void** args, int32_t b, uint32_t source)
{
    SrcVertical v{};
    setVertSrcDependentAttributes(&v.scale, &v.position, &v.offset, nullptr, nullptr, arr<float>(args, b),
                                  arr<double>(args, b + 1), arr<double>(args, b + 2), arr<float>(args, b + 3),
                                  arr<double>(args, b + 4), arr<double>(args, b + 5), arr<float>(args, b + 6),
                                  arr<double>(args, b + 7), arr<double>(args, b + 8), nullptr, nullptr, source);
    return v;
}

const dbmsNString& srcVerticalUnits(void** args, int32_t b, uint32_t source)
{
    const WfmParticularsType* p = particularsOfWfmEnum(static_cast<int32_t>(source));
    // The class value is the multiplier, so it has to count channel, math, reference from 0: class
    // 1, number 1 reads b + 14. In a block without units, b + 9 already belongs to the next block.
    return in<dbmsNString>(args, b + 9 + 4 * p->wfmClass + p->number);
}

SrcHorizontal srcHorizontal(void** args, int32_t b, uint32_t source, bool spectralViewIs10)
{
    const WfmParticularsType* p = particularsOfWfmEnum(static_cast<int32_t>(source));
    const int32_t n = p->number;
    SrcHorizontal h{};
    // The acquisition's reference point and the time there.
    double reference = in<double>(args, b + 4);
    double offset = 0.0;
    if (in<uint32_t>(args, b + 3) == ON) {
        reference = in<double>(args, b + 5);
        offset = in<double>(args, b + 6);
    }
    switch (p->wfmClass) {
    case wfmClassChannel:
        h.recordLength = in<int32_t>(args, b);
        h.viewSize = in<double>(args, b + 1);
        h.duration = 10.0 * in<double>(args, b + 2);
        h.reference = reference;
        h.offset = offset;
        h.units = arr<dbmsNString>(args, b + 7);
        break;
    case wfmClassMath: {
        const uint32_t* baseTypes = arr<uint32_t>(args, b + 14);
        h.recordLength = arr<int32_t>(args, b + 8)[n];
        h.viewSize = spectralViewIs10 && baseTypes[n] == BASEspectralMag ? 10.0 : in<int32_t>(args, b + 9 + n);
        h.duration = 10.0 * arr<double>(args, b + 13)[n];
        // The base type, centre and span (b + 14 to 16) are read in the working view.
        computeMath_Href_trigPos(n, &reference, &offset, &h.reference, &h.offset);
        h.units = &in<dbmsNString>(args, b + 17 + n);
        break;
    }
    default:
        h.recordLength = arr<int32_t>(args, b + 21)[n];
        h.viewSize = in<int32_t>(args, b + 22 + n);
        h.duration = 10.0 * arr<double>(args, b + 26)[n];
        h.reference = arr<double>(args, b + 27)[n] + arr<double>(args, b + 29)[n] - 50.0;
        h.offset = arr<double>(args, b + 28)[n];
        h.units = &in<dbmsNString>(args, b + 30 + n);
        break;
    }
    return h;
}

void copyUnits(unsigned char* units, const char* text, int32_t length)
{
    // A negative length gives an empty text and a long one is cut, so the buffer needs
    // DBMS_UNITS_LEN + 1 bytes. An earlier NUL ends the copy: "Hz" with length 8 copies 2 bytes
    // and is terminated at index 2.
    const size_t n = static_cast<size_t>(std::clamp<int32_t>(length, 0, DBMS_UNITS_LEN));
    const size_t len = strnlen(text, n);
    std::memcpy(units, text, len);
    units[len] = 0;
}
