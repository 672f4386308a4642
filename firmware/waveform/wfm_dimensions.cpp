/*
 * Manages the axes of a waveform record: copying them, setting their units, owning their displayed
 * view and dumping them to the log. A dimension owns its view through a raw pointer, so
 * construction, copying, assignment, userViewSet and destruction together must keep exactly one
 * owner per view. The implicit and explicit kinds set their type in the constructor and dump the
 * shared part first, then their own fields.
 */
#include "waveform/wfm_dimensions.h"

#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "waveform/wfm_dump_lines.h"

namespace {

// The text is used as the log's format string, so it must contain no percent sign; the callers
// here pass fixed messages.
void trace(const char* text)
{
    if (WFM_HDR_DEBUG)
        SYS_syncLogMsg(text);
}

}  // namespace

// ---- UserView

UserView::UserView() = default;

UserView::UserView(const UserView& src) = default;

UserView& UserView::operator=(const UserView& src)
{
    if (this != &src) {
        userScale = src.userScale;
        units = src.units;
        userOffset = src.userOffset;
        dsyFocusPoint = src.dsyFocusPoint;
        pointDensity = src.pointDensity;
    }
    return *this;
}

UserView::~UserView() = default;

void UserView::dataDump() const
{
    const char* label = "USER_VIEW";
    wfmdump::dbl(label, "userScale", userScale);
    // units may fill its whole array without an ending zero, so the extra zeroed byte is what
    // terminates the text.
    char text[MAX_UNITS_LENGTH + 1] = {};
    std::memcpy(text, units.data(), MAX_UNITS_LENGTH);
    wfmdump::text(label, "units", text);
    wfmdump::dbl(label, "userOffset", userOffset);
    wfmdump::lu(label, "pointDensity", pointDensity);
    wfmdump::dbl(label, "dsyFocusPoint", dsyFocusPoint);
}

// ---- Dimension

Dimension::Dimension() : userViewPtr(new UserView)
{
    trace("Dimension() constructor entered...\n");
}

// The view is duplicated rather than shared, because both destructors delete their pointer and a
// shared view would be freed twice.
Dimension::Dimension(const Dimension& src)
    : type(src.type), dimScale(src.dimScale), offset(src.offset), size(src.size), units(src.units),
      min(src.min), max(src.max), resolution(src.resolution), refPnt(src.refPnt),
      userViewPtr(src.userViewPtr ? new UserView(*src.userViewPtr) : nullptr)
{
    trace("Dimension cp const: copied.\n");
}

Dimension& Dimension::operator=(const Dimension& src)
{
    if (this == &src)
        return *this;
    type = src.type;
    dimScale = src.dimScale;
    offset = src.offset;
    size = src.size;
    units = src.units;
    min = src.min;
    max = src.max;
    resolution = src.resolution;
    refPnt = src.refPnt;
    // With a view on both sides the target's object is overwritten in place, so a pointer obtained
    // earlier from userViewGet stays valid. It dangles only after the last branch, which deletes
    // the view.
    if (src.userViewPtr && userViewPtr) {
        *userViewPtr = *src.userViewPtr;
    } else if (src.userViewPtr) {
        userViewPtr = new UserView(*src.userViewPtr);
    } else if (userViewPtr) {
        delete userViewPtr;
        userViewPtr = nullptr;
    }
    return *this;
}

Dimension::~Dimension()
{
    trace("Dimension destructor: removing userView...\n");
    delete userViewPtr;
    userViewPtr = nullptr;
}

void Dimension::unitsSet(const char* val)
{
    if (!(std::strlen(val) < MAX_UNITS_LENGTH))
        __assert("Assertion failed: strlen(val) < MAX_UNITS_LENGTH, file ../inc/WFM_Header, line 567\n");
    // Clearing first removes the tail of a longer earlier text: setting "s" over "Volts" would
    // otherwise leave "solts". It also supplies the ending zero, as at most MAX_UNITS_LENGTH - 1
    // characters are copied.
    units.fill(0);
    std::memcpy(units.data(), val, std::strlen(val));
}

// Copies the whole array, so dest ends in a zero only if units holds one, as it does after
// unitsSet.
void Dimension::unitsGet(char* dest) const
{
    std::memcpy(dest, units.data(), MAX_UNITS_LENGTH);
}

// view must come from new, since it is later deleted. Passing the current view keeps it, and
// passing null removes it.
void Dimension::userViewSet(UserView* view)
{
    if (view != userViewPtr)
        delete userViewPtr;
    userViewPtr = view;
}

void Dimension::dataDump(const char* prefix) const
{
    const char* label = "DIMENSION";
    auto textLine = [&](const char* name, const char* value) {
        if (wfmdump::on())
            wfmdump::line("%s %s %17s == %15s\n", prefix, label, name, value);
    };
    // Unlike textLine this does not test the switch, so scale, offset, extents, resolution and
    // reference point are logged even with debugging off.
    auto dblLine = [&](const char* name, double value) {
        wfmdump::line("%s %s %17s == %15s\n", prefix, label, name, wfmdump::Dbl(value).text);
    };
    textLine("type", dimensionTypeName(type));
    dblLine("dimScale", dimScale);
    dblLine("offset", offset);
    if (wfmdump::on())
        wfmdump::line("%s %s %17s == %15lu\n", prefix, label, "size", static_cast<unsigned long>(size));
    char unitsText[MAX_UNITS_LENGTH + 1] = {};
    std::memcpy(unitsText, units.data(), MAX_UNITS_LENGTH);
    textLine("units", unitsText);
    dblLine("min", min);
    dblLine("max", max);
    dblLine("resolution", resolution);
    dblLine("refPnt", refPnt);
    if (userViewPtr) {
        if (wfmdump::on())
            wfmdump::line("%s %s %17s == %15lx\n", prefix, label, "userViewPtr", wfmdump::addr(userViewPtr));
        userViewPtr->dataDump();
    } else {
        textLine("userViewPtr", "NULL");
    }
}

// ---- ImplicitDimension

ImplicitDimension::ImplicitDimension()
{
    type = DIMENSION_IMPLICIT;
    trace("ImplicitDimension() constructor entered...\n");
}

ImplicitDimension::~ImplicitDimension()
{
    trace("ImplicitDimension destructor entered...\n");
}

void ImplicitDimension::dataDump() const
{
    // The overload without arguments is not virtual. A call through a Dimension reference reaches
    // only the one with a prefix, which leaves out the fields below.
    Dimension::dataDump("IMPLICIT");
    const char* label = "IMP_DIMENSION";
    wfmdump::lu(label, "spacing", spacing);
    wfmdump::dbl(label, "trigDelay", trigDelay);
    wfmdump::dbl(label, "hRef", hRef);
}

// ---- ExplicitDimension

ExplicitDimension::ExplicitDimension()
{
    // Replaces the DIMENSION_IMPLICIT that the base class starts with.
    type = DIMENSION_EXPLICIT;
    trace("ExplicitDimension() constructor entered...\n");
}

ExplicitDimension::~ExplicitDimension()
{
    trace("ExplicitDimension destructor entered...\n");
}

void ExplicitDimension::dataDump() const
{
    Dimension::dataDump("EXPLICIT");
    const char* label = "EXP_DIMENSION";
    wfmdump::text(label, "format", expFormatName(format));
    wfmdump::text(label, "storageType", expStorageName(storageType));
    const struct {
        const char* name;
        uint32_t cell;
    } cells[] = {{"nValue", nValue},
                 {"overRange", overRange},
                 {"underRange", underRange},
                 {"highRange", highRange},
                 {"lowRange", lowRange}};
    switch (format) {
    case EXPLICIT_INT16:
        for (const auto& c : cells) {
            // The 16-bit value lies in the cell's first two bytes.
            uint16_t v;
            // Takes the bytes by position, not by numeric value: a cell of 0x12345678 gives 1234
            // on a big-endian processor and 5678 on a little-endian one. A narrowing cast would
            // give 5678 on both.
            std::memcpy(&v, &c.cell, sizeof v);
            if (wfmdump::on())
                wfmdump::line("%15s %20s == %15x\n", label, c.name, static_cast<unsigned>(v));
        }
        break;
    case EXPLICIT_INT32:
    case EXPLICIT_UINT32:
    case EXPLICIT_FP32:
        // Shows the raw bits for floating-point cells as well, so 1.0 appears as 3f800000.
        for (const auto& c : cells)
            if (wfmdump::on())
                wfmdump::line("%15s %20s == %15lx\n", label, c.name, static_cast<unsigned long>(c.cell));
        break;
    case EXPLICIT_UINT64:
    case EXPLICIT_FP64:
        if (wfmdump::on())
            wfmdump::line("This format has no over/under/low/highRange values...\n");
        break;
    default:
        // Pushes out buffered standard output before the assertion is raised.
        std::fflush(stdout);
        __assert("Assertion failed: 0, file ../src/WFM_Header, line 1784\n");
    }
}
