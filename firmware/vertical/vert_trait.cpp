/*
 * Builds, copies, compares and destroys the values that look-up tables point into. A trait is a
 * tagged union: codes and floats sit inline, while gain behaviours and signal limits are heap
 * objects it owns. The list first looks for an equal trait by testEquality and places a new one by
 * compare, so the two functions serve different ends and need not agree on close values. upmapData
 * then reduces a trait to the value bits and setting of a table entry.
 */
#include "vertical/vert_trait.h"

#include <cstring>

#include "platform/fuzzy_compare.h"

VertScaleTrait::VertScaleTrait(float nominal, float top, float high, float low, float safety, float trim,
                               float reference, const FigureOfMerit& m)
    : nominalScale(nominal), topScale(top), envelopeHigh(high), envelopeLow(low), safetyScale(safety),
      trimRange(trim), referenceScale(reference), merit(m)
{
}

// The behaviour's actual scale becomes topScale and its scale snapshot becomes referenceScale; the
// safety scale is not part of the behaviour, so the caller supplies it.
VertScaleTrait::VertScaleTrait(const PathBehavior& b, float safety)
    : VertScaleTrait(b.getNominalScale(), b.getActualScale(), b.getScaleEnvelopeHigh(), b.getScaleEnvelopeLow(),
                     safety, b.getVarigainRange(), b.getScaleSnapshot(), b.getMerit())
{
}

VertTrait::VertTrait(VertNCF f) : kind_(kReal) { payload_.real = f.value; }

VertTrait::VertTrait(VertNCI i) : kind_(kId) { payload_.id = i.code; }

VertTrait::VertTrait(const VertScaleTrait& s) : kind_(kScale) { payload_.scale = new VertScaleTrait(s); }

VertTrait::VertTrait(const VertSigLimitsTrait& s) : kind_(kSigLimits)
{
    payload_.limits = new VertSigLimitsTrait(s);
}

VertTrait::VertTrait(const VertTrait& other) : EqualityTestable(other), kind_(other.kind_), payload_(other.payload_)
{
    // The initialiser copied the union's bits, so the pointer still names the other trait's
    // object. Replacing it with a new copy keeps the two destructors from deleting one object
    // twice.
    if (kind_ == kScale)
        payload_.scale = new VertScaleTrait(*other.payload_.scale);
    else if (kind_ == kSigLimits)
        payload_.limits = new VertSigLimitsTrait(*other.payload_.limits);
}

VertTrait::~VertTrait()
{
    if (kind_ == kScale)
        delete payload_.scale;
    else if (kind_ == kSigLimits)
        delete payload_.limits;
}

namespace {

// Copies the representation with memcpy because reading a float through an integer pointer is
// undefined; 1.0f gives 0x3F800000.
uint32_t bitsOf(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

bool fuzzyEqual(float a, float b) { return fuzzyFloatCompare(a, b) == 0; }

}  // namespace

bool VertTrait::testEquality(const EqualityTestable& other) const
{
    // The class id must be checked before the static_cast, which does no check of its own.
    if (other.classID() != kVertTraitClassID)
        return false;
    const auto& o = static_cast<const VertTrait&>(other);
    if (kind_ != o.kind_)
        return false;
    switch (kind_) {
    case kScale: {
        const VertScaleTrait& a = *payload_.scale;
        const VertScaleTrait& b = *o.payload_.scale;
        // The safety scale is left out: it only moves the table's points.
        return fuzzyEqual(a.topScale, b.topScale) && a.merit == b.merit && fuzzyEqual(a.nominalScale, b.nominalScale) &&
               fuzzyEqual(a.envelopeHigh, b.envelopeHigh) && fuzzyEqual(a.envelopeLow, b.envelopeLow) &&
               fuzzyEqual(a.referenceScale, b.referenceScale) && fuzzyEqual(a.trimRange, b.trimRange);
    }
    case kSigLimits: {
        const VertSigLimitsTrait& a = *payload_.limits;
        const VertSigLimitsTrait& b = *o.payload_.limits;
        return a.name == b.name && a.extra == b.extra && fuzzyEqual(a.value, b.value);
    }
    case kReal:
        // Compared bit for bit, unlike the fuzzy test in compare: 0.0 and -0.0 are different
        // traits here, and so are two nearly equal bandwidths.
        return bitsOf(payload_.real) == bitsOf(o.payload_.real);
    default:
        return payload_.id == o.payload_.id;
    }
}

int VertTrait::compare(const VertTrait& o) const
{
    // The answer is 1 from both sides, so it sets no order between kinds; a sorted list relies on
    // its traits sharing one kind.
    if (kind_ != o.kind_)
        return 1;
    switch (kind_) {
    case kReal:
        return fuzzyFloatCompare(payload_.real, o.payload_.real);
    case kScale: {
        const VertScaleTrait& a = *payload_.scale;
        const VertScaleTrait& b = *o.payload_.scale;
        // Right against left: the larger gain sorts first.
        const float VertScaleTrait::*fields[] = {&VertScaleTrait::topScale,     &VertScaleTrait::nominalScale,
                                                 &VertScaleTrait::envelopeHigh, &VertScaleTrait::envelopeLow,
                                                 &VertScaleTrait::safetyScale,  &VertScaleTrait::trimRange,
                                                 &VertScaleTrait::referenceScale};
        for (auto field : fields) {
            const int c = fuzzyFloatCompare(b.*field, a.*field);
            if (c != 0)
                return c;
        }
        // The merit comparison answers with codes, not a sign: 1 puts the other trait first, 2
        // puts this one first, and the rest count as a tie.
        switch (a.merit.compare(b.merit)) {
        case 1:
            return 1;
        case 2:
            return -1;
        default:
            return 0;
        }
    }
    case kSigLimits: {
        const VertSigLimitsTrait& a = *payload_.limits;
        const VertSigLimitsTrait& b = *o.payload_.limits;
        // Names and extras return their plain difference, for example 3 for names 4 and 1, so
        // callers must test the sign and not look for exactly 1 or -1.
        if (a.name != b.name)
            return a.name - b.name;
        if (a.extra != b.extra)
            return a.extra - b.extra;
        return fuzzyFloatCompare(a.value, b.value);
    }
    default: {
        // Codes order as unsigned numbers, so -1 becomes 4294967295 and sorts behind the
        // non-negative codes.
        const auto a = static_cast<uint32_t>(payload_.id);
        const auto b = static_cast<uint32_t>(o.payload_.id);
        return a == b ? 0 : (a < b ? -1 : 1);
    }
    }
}

void VertTrait::upmapData(VertUpmapData* out, int32_t setting) const
{
    out->setting = static_cast<uint16_t>(setting);
    switch (kind_) {
    case kScale: {
        const float top = payload_.scale->topScale;
        // Turns a gain relative to 0.05 V/div back into volts per division: a top of 0.5 gives
        // 0.1. A zero top yields 0 and so avoids the division.
        out->value = bitsOf(top == 0.0f ? 0.0f : 0.05f / top);
        break;
    }
    case kReal:
        out->value = bitsOf(payload_.real);
        break;
    case kSigLimits:
        out->value = bitsOf(payload_.limits->value);
        // Replaces the caller's setting with the limit's extra value; an extra of -1 is stored as
        // 65535.
        out->setting = static_cast<uint16_t>(payload_.limits->extra);
        break;
    default:
        out->value = static_cast<uint32_t>(payload_.id);
        break;
    }
}

VertTrait* TraitList::find(const VertTrait& t) const
{
    for (const auto& have : traits_)
        if (have->testEquality(t))
            return have.get();
    return nullptr;
}

VertTrait* TraitList::insert(std::unique_ptr<VertTrait> t)
{
    if (VertTrait* have = find(*t))
        return have;
    auto at = traits_.begin();
    // Passing over ties puts a new trait behind those it compares alike with. Pointers handed out
    // earlier stay valid because the vector moves the owning pointers and not the traits, but
    // positions from indexOf can shift.
    while (at != traits_.end() && (*at)->compare(*t) <= 0)
        ++at;
    return traits_.insert(at, std::move(t))->get();
}

int32_t TraitList::indexOf(const VertTrait* t) const
{
    // Matches by address, so an equal trait that lives outside this list gives -1.
    for (size_t i = 0; i < traits_.size(); ++i)
        if (traits_[i].get() == t)
            return static_cast<int32_t>(i);
    return -1;
}
