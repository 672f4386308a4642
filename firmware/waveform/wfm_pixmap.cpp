#include <algorithm>
#include <cstdio>

#include "platform/sys_assert.h"
#include "waveform/wfm_dump_lines.h"
#include "waveform/wfm_records.h"

using wfmdump::trace;

PixMap::PixMap()
{
    type = WFMDATA_PIXMAP;
    trace("PixMap() constructor entered...\n");
}

PixMap::PixMap(DisplayFormat format, unsigned short count) : PixMap()
{
    displayFormat = format;
    setNumberOfUpdateSpecs(1);
    setNumberOfImplicitDimensions(count);
    createExplicitDimension();
}

PixMap::PixMap(const PixMap& src) : ScopeData(src), displayFormat(src.displayFormat), maxValue(src.maxValue)
{
    trace("PixMap cp const entered...\n");
    copyUpdateSpecsFrom(src, nullptr, nullptr);
    copyImplicitDimsFrom(src);
    for (unsigned k = 0; k < kMaxImplicitDims; ++k)
        baseList[k] = k < impDimRefCnt && src.baseList[k] ? new Base(*src.baseList[k]) : nullptr;
    expDimPtr = src.expDimPtr ? new ExplicitDimension(*src.expDimPtr) : nullptr;
    curvePtr = src.curvePtr ? new Curve(*src.curvePtr) : nullptr;
    copyEtBinsFrom(src);
}

PixMap& PixMap::operator=(const PixMap& src)
{
    if (this == &src)
        return *this;
    trace("PixMap op = entered...\n");
    const uint32_t oldSpecs = updateSpecCnt;
    copyHeaderFrom(src);
    // Update records are reused entry by entry; a list of another length is
    // rebuilt, starting with every entry empty.
    if (oldSpecs != updateSpecCnt) {
        const uint32_t newSpecs = updateSpecCnt;
        updateSpecCnt = oldSpecs;
        releaseUpdateSpecs();
        updateSpecCnt = newSpecs;
        if (newSpecs != 0)
            updateSpecPtr = new WfmUpdateSpec*[newSpecs]();
    }
    for (uint32_t k = 0; k < updateSpecCnt; ++k)
        assignSlot(updateSpecPtr[k], src.updateSpecPtr ? src.updateSpecPtr[k] : nullptr);
    assignImplicitDimsFrom(src);

    displayFormat = src.displayFormat;
    maxValue = src.maxValue;
    for (unsigned k = 0; k < kMaxImplicitDims; ++k)
        assignSlot(baseList[k], src.baseList[k]);
    assignSlot(expDimPtr, src.expDimPtr);
    assignSlot(curvePtr, src.curvePtr);
    assignEtBinsFrom(src);
    return *this;
}

PixMap::~PixMap()
{
    for (unsigned k = 0; k < kMaxImplicitDims; ++k) {
        if (baseList[k]) {
            trace("***Deleting PixMap Base[%d].\n", k);
            delete baseList[k];
            baseList[k] = nullptr;
        }
    }
    delete expDimPtr;
    expDimPtr = nullptr;
    delete curvePtr;
    curvePtr = nullptr;
}

ScopeData* PixMap::clone() const
{
    trace("Cloning a PixMap object...\n");
    return new PixMap(*this);
}

void PixMap::setNumberOfImplicitDimensions(unsigned short count)
{
    impDimRefCnt = std::min<unsigned short>(count, kMaxImplicitDims);
    for (unsigned k = 0; k < kMaxImplicitDims; ++k) {
        impDimPtr[k] = k < impDimRefCnt ? new ImplicitDimension : nullptr;
        baseList[k] = k < impDimRefCnt ? new Base : nullptr;
    }
}

void PixMap::createExplicitDimension()
{
    expDimRefCnt = 1;
    expDimPtr = new ExplicitDimension;
    curvePtr = new Curve;
}

Base* PixMap::basePtrGet(unsigned short index) const
{
    if (!(index < impDimRefCnt))
        __assert("Assertion failed: index < impDimRefCnt, file ../inc/WFM_Header, line 1130\n");
    return index < kMaxImplicitDims ? baseList[index] : nullptr;
}

ExplicitDimension* PixMap::expDimPtrGet(unsigned short dim) const
{
    if (!(dim == 0))
        __assert("Assertion failed: dim == 0, file ../inc/WFM_Header, line 1135\n");
    return expDimPtr;
}

Curve* PixMap::curvePtrGet(uint32_t curve) const
{
    if (!(curve == 0))
        __assert("Assertion failed: curve == 0, file ../inc/WFM_Header, line 1140\n");
    return curvePtr;
}

void PixMap::dataDump() const
{
    dumpRoot();
    const char* label = "PixMap";
    wfmdump::text(label, "displayFormat", displayFormatName(displayFormat));
    wfmdump::u64(label, "maxValue", maxValue);
    for (unsigned k = 0; k < kMaxImplicitDims; ++k) {
        const Base* base = k < impDimRefCnt ? baseList[k] : nullptr;
        wfmdump::listEntry(label, "baseList", k, base);
        if (base)
            base->dataDump();
    }
    wfmdump::pointer(label, "expDimPtr", expDimPtr);
    if (expDimPtr)
        expDimPtr->dataDump();
    wfmdump::pointer(label, "curvePtr", curvePtr);
    if (curvePtr)
        curvePtr->dataDump();
}

ZizIrPixMap::ZizIrPixMap()
{
    type = WFMDATA_ZIZIR;
}

ZizIrPixMap::~ZizIrPixMap() = default;
