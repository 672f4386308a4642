/*
 * Copies, assigns, releases and dumps the parts that waveform records have in common, and builds
 * the one-value records Measurement and ManifestConstant on top of them. Parts are owned through
 * raw pointers, with the counts kept in separate fields, so each step must know whether a count
 * already describes the parts held. Copying takes two stages: the root constructor takes the
 * header fields, then the derived constructor copies the parts it needs. Assignment saves the old
 * update record count, overwrites the header and then brings the parts into line with the source.
 * Dumps print the root's fields first and the derived class's fields after them.
 */
#include "waveform/wfm_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "waveform/wfm_dump_lines.h"

using wfmdump::trace;

// ---- Base

void Base::dataDump() const
{
    const char* label = "BASE";
    wfmdump::ld(label, "spacing", static_cast<long>(spacing));
    wfmdump::text(label, "sweep", sweepModeName(sweep));
    wfmdump::text(label, "type", baseTypeName(type));
}

// ---- ScopeData

ScopeData::ScopeData()
{
    trace("ScopeData() constructor entered...\n");
}

ScopeData::ScopeData(const ScopeData& src)
{
    copyHeaderFrom(src);
}

ScopeData::~ScopeData()
{
    // The count is a public field that copyHeaderFrom also writes, so it is limited again here
    // before it is used to walk the four slots.
    for (unsigned k = 0; k < std::min<unsigned>(impDimRefCnt, kMaxImplicitDims); ++k) {
        // A slot below the count can be null, because a header copy brings the count without the
        // dimensions.
        if (impDimPtr[k]) {
            trace("removing implicitDimension[%u]...\n", k);
            delete impDimPtr[k];
            impDimPtr[k] = nullptr;
        }
    }
    releaseUpdateSpecs();
    delete[] etBins.binsFilled;
    etBins.binsFilled = nullptr;
    trace("ScopeData destructor has been run...\n");
}

void ScopeData::copyHeaderFrom(const ScopeData& src)
{
    // From here on the counts describe the source and not the parts this record still holds. An
    // assignment must therefore save updateSpecCnt before the call. The ET bins are left out
    // because their count and array have to change together.
    updateSpecCnt = src.updateSpecCnt;
    impDimRefCnt = src.impDimRefCnt;
    expDimRefCnt = src.expDimRefCnt;
    type = src.type;
    genPurposeCounter = src.genPurposeCounter;
    bitRate = src.bitRate;
    startBit = src.startBit;
    subFrameNum = src.subFrameNum;
    accumulatedWfmCnt = src.accumulatedWfmCnt;
    tgtAccumulationCnt = src.tgtAccumulationCnt;
    tdrStepAmplitude = src.tdrStepAmplitude;
    tdrBaselineReference = src.tdrBaselineReference;
    measuredInputResistance = src.measuredInputResistance;
    referenceLineImpedance = src.referenceLineImpedance;
    tdrError = src.tdrError;
    tdrRelOpenStep = src.tdrRelOpenStep;
    tdrRefImpedanceProbe = src.tdrRefImpedanceProbe;
    std::copy(std::begin(src.spare), std::end(src.spare), std::begin(spare));
    std::copy(std::begin(src.expansion), std::end(src.expansion), std::begin(expansion));
}

// Leaves updateSpecCnt as it is: the callers set it.
void ScopeData::releaseUpdateSpecs()
{
    // The pointer decides and not the count: after a header copy a non-zero count can stand beside
    // a null array.
    if (updateSpecPtr) {
        for (uint32_t k = 0; k < updateSpecCnt; ++k)
            delete updateSpecPtr[k];
        delete[] updateSpecPtr;
        updateSpecPtr = nullptr;
    }
}

// Overwrites updateSpecPtr without releasing it, so the record must be new or have just released
// its own array. It leaves updateSpecCnt alone, since copyHeaderFrom has already brought the
// source's count.
void ScopeData::copyUpdateSpecsFrom(const ScopeData& src, const char* missingText, const char* missingTrace)
{
    updateSpecPtr = nullptr;
    if (src.updateSpecCnt == 0)
        return;
    // The trailing parentheses zero the array, so an entry skipped below stays null, which the
    // release and the dump both accept.
    updateSpecPtr = new WfmUpdateSpec*[src.updateSpecCnt]();
    for (uint32_t k = 0; k < src.updateSpecCnt; ++k) {
        const WfmUpdateSpec* from = src.updateSpecPtr ? src.updateSpecPtr[k] : nullptr;
        if (!from) {
            // Without missingText a gap in the source is tolerated and becomes the same gap in the
            // copy.
            if (!missingText)
                continue;
            if (missingTrace)
                trace(missingTrace, k);
            __assert(missingText);
        }
        updateSpecPtr[k] = new WfmUpdateSpec(*from);
    }
}

void ScopeData::assignUpdateSpecsFrom(const ScopeData& src, uint32_t oldCount, const char* missingText)
{
    const uint32_t newCount = updateSpecCnt;
    // The header copy has already stored the source's count, but the array still has its old
    // length. With 3 records here and 5 in the source, releasing by the new count would read two
    // entries past the end.
    updateSpecCnt = oldCount;
    releaseUpdateSpecs();
    updateSpecCnt = newCount;
    copyUpdateSpecsFrom(src, missingText, nullptr);
}

void ScopeData::copyImplicitDimsFrom(const ScopeData& src)
{
    // Fills the slots without releasing what they held, so it suits a record under construction;
    // assignImplicitDimsFrom is the variant for a record that already has dimensions.
    for (unsigned k = 0; k < kMaxImplicitDims; ++k)
        impDimPtr[k] = k < src.impDimRefCnt && src.impDimPtr[k] ? new ImplicitDimension(*src.impDimPtr[k]) : nullptr;
}

void ScopeData::assignImplicitDimsFrom(const ScopeData& src)
{
    // Goes through all four slots because impDimRefCnt is already the source's. With 3 dimensions
    // here and 1 in the source, slot 0 takes over the values and slots 1 and 2 are deleted; the
    // destructor, walking by the new count, would not reach them.
    for (unsigned k = 0; k < kMaxImplicitDims; ++k)
        assignSlot(impDimPtr[k], src.impDimPtr[k]);
}

void ScopeData::copyEtBinsFrom(const ScopeData& src)
{
    // Drops the old pointer without deleting it, so the caller releases it first. A source with a
    // bin count but no flag array gives a copy with zero bins.
    etBins = ETBins{};
    if (src.etBins.numBins != 0 && src.etBins.binsFilled) {
        etBins.numBins = src.etBins.numBins;
        etBins.binsFilled = new uint8_t[src.etBins.numBins];
        std::memcpy(etBins.binsFilled, src.etBins.binsFilled, src.etBins.numBins);
    }
}

void ScopeData::assignEtBinsFrom(const ScopeData& src)
{
    // A source without bins leaves the bins of this record as they are.
    if (src.etBins.numBins == 0 || !src.etBins.binsFilled)
        return;
    delete[] etBins.binsFilled;
    etBins.binsFilled = nullptr;
    copyEtBinsFrom(src);
}

ScopeData& ScopeData::operator=(const ScopeData& src)
{
    if (this == &src)
        return *this;
    // Must be read before copyHeaderFrom overwrites it, because it is the true length of the array
    // to release.
    const uint32_t oldSpecs = updateSpecCnt;
    copyHeaderFrom(src);
    assignUpdateSpecsFrom(src, oldSpecs, "Assertion failed: 0, file ../src/WFM_Header, line 199\n");
    assignImplicitDimsFrom(src);
    assignEtBinsFrom(src);
    return *this;
}

void ScopeData::setNumberOfUpdateSpecs(uint32_t count)
{
    // Runs before the new count is stored, since it walks the old array by the old count.
    releaseUpdateSpecs();
    updateSpecCnt = count;
    if (count == 0)
        return;
    updateSpecPtr = new WfmUpdateSpec*[count];
    for (uint32_t k = 0; k < count; ++k)
        updateSpecPtr[k] = new WfmUpdateSpec;
}

WfmUpdateSpec* ScopeData::specPtrGet(uint32_t index) const
{
    if (!(index < updateSpecCnt))
        __assert("Assertion failed: index < updateSpecCnt, file ../src/WFM_Header, line 261\n");
    return updateSpecPtr ? updateSpecPtr[index] : nullptr;
}

void ScopeData::setNumberOfImplicitDimensions(unsigned short count)
{
    // Only a non-zero count blocks the call, so a record set to 0 dimensions can still be given
    // some later.
    if (impDimRefCnt != 0) {
        SYS_logMsg("ScopeData::setNumberOfImplicitDimensions asserting: impDimRefCnt != 0.\n");
        __assert("Assertion failed: 0, file ../src/WFM_Header, line 350\n");
    }
    // Four slots: a larger count would walk past them.
    impDimRefCnt = std::min<unsigned short>(count, kMaxImplicitDims);
    for (unsigned k = 0; k < kMaxImplicitDims; ++k)
        impDimPtr[k] = k < impDimRefCnt ? new ImplicitDimension : nullptr;
}

ImplicitDimension* ScopeData::implicitDimGet(unsigned short index) const
{
    if (index >= kMaxImplicitDims) {
        SYS_logMsg("Assertion in ScopeData::implicitDimGet. dimIndex > MAX.\n");
        __assert("Assertion failed: 0, file ../src/WFM_Header, line 306\n");
    }
    return impDimPtr[index];
}

Base* ScopeData::basePtrGet(unsigned short) const
{
    // No return statement follows, so the code relies on __assert not coming back. The same holds
    // for the two pointer getters below.
    __assert("Assertion failed: 0, file ../inc/WFM_Header, line 84\n");
}

ExplicitDimension* ScopeData::expDimPtrGet(unsigned short) const
{
    __assert("Assertion failed: 0, file ../inc/WFM_Header, line 85\n");
}

Curve* ScopeData::curvePtrGet(uint32_t) const
{
    __assert("Assertion failed: 0, file ../inc/WFM_Header, line 86\n");
}

void ScopeData::createExplicitDimension()
{
    __assert("Assertion failed: 0, file ../inc/WFM_Header, line 87\n");
}

void ScopeData::dataDump() const
{
    // dumpRoot is not virtual, so a derived dump can print the root part without being dispatched
    // back to itself.
    dumpRoot();
}

void ScopeData::dumpRoot() const
{
    const char* label = "SCOPEDATA";
    wfmdump::text(label, "type", wfmDataTypeName(type));
    wfmdump::lu(label, "updateSpecCnt", updateSpecCnt);
    wfmdump::u(label, "impDimRefCnt", impDimRefCnt);
    wfmdump::u64(label, "genPurposeCounter", genPurposeCounter);
    wfmdump::lu(label, "accumulatedWfmCnt", accumulatedWfmCnt);
    wfmdump::lu(label, "tgtAccumulationCnt", tgtAccumulationCnt);
    for (uint32_t k = 0; k < updateSpecCnt; ++k) {
        const WfmUpdateSpec* update = updateSpecPtr ? updateSpecPtr[k] : nullptr;
        wfmdump::listEntry(label, "updateSpecPtr", k, update);
        if (update)
            update->dataDump();
    }
    for (unsigned k = 0; k < kMaxImplicitDims; ++k) {
        const ImplicitDimension* dim = k < impDimRefCnt ? impDimPtr[k] : nullptr;
        wfmdump::listEntry(label, "impDimPtr", k, dim);
        if (dim)
            dim->dataDump();
    }
    wfmdump::lu(label, "etBins.numBins", etBins.numBins);
    // Spares the walk over the bins when the dump is switched off.
    if (!wfmdump::on())
        return;
    if (etBins.numBins != 0 && etBins.binsFilled) {
        for (uint32_t k = 0; k < etBins.numBins; ++k)
            wfmdump::line("%15s %17s[%d] == %15u\n", label, "etBins.binsFilled", static_cast<int>(k),
                          static_cast<unsigned>(etBins.binsFilled[k]));
    } else {
        wfmdump::line("%15s %20s: NO BINS TO REPORT.\n", label, "etBins.binsFilled");
    }
}

// ---- Scalar

Scalar::Scalar() = default;

Scalar::~Scalar() = default;

void Scalar::unitsSet(const char* val)
{
    // val must not be null. A text of 19 characters passes and one of 20 fails, which leaves room
    // for the terminating zero.
    if (!(std::strlen(val) < MAX_UNITS_LENGTH))
        __assert("Assertion failed: strlen(val) < MAX_UNITS_LENGTH, file ../src/WFM_Header, line 1076\n");
    // Clearing first supplies the terminating zero, which the copy below leaves out, and removes
    // the tail of a longer earlier text.
    units.fill(0);
    std::memcpy(units.data(), val, std::strlen(val));
}

void Scalar::unitsGet(char* dest) const
{
    // Copies the full 20 bytes however short the text is, so dest must have room for all of them.
    std::memcpy(dest, units.data(), MAX_UNITS_LENGTH);
}

void Scalar::dataDump() const
{
    dumpRoot();
    if (wfmdump::on()) {
        // One byte longer than the units field, so the text ends in a zero even if all 20 bytes
        // are in use.
        char text[MAX_UNITS_LENGTH + 1] = {};
        std::memcpy(text, units.data(), MAX_UNITS_LENGTH);
        wfmdump::line("%15s %20s == %25s\n", "SCALAR", "units", text);
    }
}

// ---- ManifestConstant

ManifestConstant::ManifestConstant()
{
    type = WFMDATA_SCALAR_CONST;
}

ManifestConstant::ManifestConstant(double v) : value(v)
{
    type = WFMDATA_SCALAR_CONST;
}

// Scalar(src) brings the header, with the update record count, and the units, but no update
// records; the body adds those.
ManifestConstant::ManifestConstant(const ManifestConstant& src) : Scalar(src), value(src.value)
{
    // A constant owns no parts; a stray update record is copied, not shared.
    copyUpdateSpecsFrom(src, nullptr, nullptr);
}

ManifestConstant::~ManifestConstant() = default;

ScopeData* ManifestConstant::clone() const
{
    trace("Cloning a ManifestConstant object...\n");
    // The caller owns the new record and deletes it through ScopeData's virtual destructor.
    return new ManifestConstant(*this);
}

void ManifestConstant::dataDump() const
{
    Scalar::dataDump();
    wfmdump::dbl("ManifestConstant", "value", value);
}

// ---- Measurement

Measurement::Measurement()
{
    type = WFMDATA_SCALAR_MEAS;
}

Measurement::Measurement(double v, Qual q) : value(v), validity(q)
{
    type = WFMDATA_SCALAR_MEAS;
}

Measurement::Measurement(const Measurement& src)
    : Scalar(src), value(src.value), validity(src.validity), count(src.count), min(src.min), max(src.max),
      stdDev(src.stdDev), mean(src.mean), statsMode(src.statsMode), statsWeight(src.statsWeight)
{
    for (unsigned g = 0; g < kGates; ++g)
        gate[g] = src.gate[g];
    // Unlike in ManifestConstant, a null entry below the source's count is an assertion failure
    // here.
    copyUpdateSpecsFrom(src, "Assertion failed: 0, file ../src/WFM_Header, line 2299\n", nullptr);
    // No implicit dimensions and no ET bins in a measurement.
    impDimRefCnt = 0;
}

Measurement::~Measurement() = default;

ScopeData* Measurement::clone() const
{
    trace("Cloning a Measurement object...\n");
    return new Measurement(*this);
}

void Measurement::dataDump() const
{
    Scalar::dataDump();
    const char* label = "Measurement";
    wfmdump::dbl(label, "value", value);
    wfmdump::ld(label, "validity", validity);
    wfmdump::lu(label, "count", count);
    wfmdump::dbl(label, "min", min);
    wfmdump::dbl(label, "max", max);
    wfmdump::dbl(label, "stdDev", stdDev);
    wfmdump::dbl(label, "mean", mean);
    wfmdump::lu(label, "statsMode", statsMode);
    wfmdump::lu(label, "statsWeight", statsWeight);
    for (unsigned g = 0; g < kGates; ++g) {
        wfmdump::line("GATE %d:\n", static_cast<int>(g));
        gate[g].dataDump();
    }
}
