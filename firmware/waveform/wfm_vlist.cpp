/*
 * Implements VList, a record that owns one base, a fixed array of explicit dimensions and a list
 * of curves. Copying and cloning duplicate these parts, so the copy can outlive its source, while
 * helpers shared with ScopeData carry over the header, update specs, implicit dimensions and ET
 * bins. The curve list is released by its current count, so that count may change only once the
 * old list is gone. Releasing the parts leaves null pointers behind but keeps the counts.
 */
#include <algorithm>
#include <cstdio>

#include "platform/sys_assert.h"
#include "waveform/wfm_dump_lines.h"
#include "waveform/wfm_records.h"

using wfmdump::trace;

VList::VList(WfmDataType dataType) : wfmBase(new Base)
{
    type = dataType;
    trace("VList() constructor entered...\n");
}

VList::VList(const VList& src)
    : ScopeData(src), curveRefCnt(src.curveRefCnt), numFrames(src.numFrames),
      numAcquiredTrevanishs(src.numAcquiredTrevanishs)
{
    trace("VList cp const entered...\n");
    wfmBase = src.wfmBase ? new Base(*src.wfmBase) : nullptr;
    // Every slot is written, so those from expDimRefCnt on are null in the copy whatever the
    // source holds there.
    for (unsigned k = 0; k < kMaxExplicitDims; ++k)
        expDimList[k] = k < expDimRefCnt && src.expDimList[k] ? new ExplicitDimension(*src.expDimList[k]) : nullptr;
    // An emptied curve list is no curves; an entry missing from a list is a fault.
    if (curveRefCnt != 0 && src.curveList) {
        // The parentheses zero the array, so entries not yet copied are null rather than garbage.
        curveList = new Curve*[curveRefCnt]();
        for (uint32_t k = 0; k < curveRefCnt; ++k) {
            if (!src.curveList[k]) {
                trace("Assertion in VList cp const: curveList[%d] == NULL.\n", k);
                __assert("Assertion failed: 0, file ../src/WFM_Header, line 571\n");
            }
            curveList[k] = new Curve(*src.curveList[k]);
        }
    }
    copyUpdateSpecsFrom(src, "Assertion failed: 0, file ../src/WFM_Header, line 590\n",
                        "Assertion in VList cp const: updateSpecList[%d] == NULL.\n");
    copyImplicitDimsFrom(src);
    copyEtBinsFrom(src);
}

VList& VList::operator=(const VList& src)
{
    // Self-assignment must stop here, because curveListDelete below would free the very curves
    // about to be copied.
    if (this == &src)
        return *this;
    trace("VList op = entered...\n");
    // Taken before copyHeaderFrom, so that assignUpdateSpecsFrom receives the target's own count
    // and not one that came with the header.
    const uint32_t oldSpecs = updateSpecCnt;
    copyHeaderFrom(src);
    assignUpdateSpecsFrom(src, oldSpecs, "Assertion failed: 0, file ../src/WFM_Header, line 740\n");
    assignImplicitDimsFrom(src);

    // The curves: the target's released (as many as it had), copies of the source's.
    curveListDelete();
    curveRefCnt = src.curveRefCnt;
    numFrames = src.numFrames;
    numAcquiredTrevanishs = src.numAcquiredTrevanishs;
    if (curveRefCnt != 0 && src.curveList) {
        curveList = new Curve*[curveRefCnt]();
        for (uint32_t k = 0; k < curveRefCnt; ++k) {
            if (!src.curveList[k])
                __assert("Assertion failed: 0, file ../src/WFM_Header, line 781\n");
            curveList[k] = new Curve(*src.curveList[k]);
        }
    }
    assignSlot(wfmBase, src.wfmBase);
    for (unsigned k = 0; k < kMaxExplicitDims; ++k)
        assignSlot(expDimList[k], src.expDimList[k]);
    assignEtBinsFrom(src);
    return *this;
}

VList::~VList()
{
    trace("VList destructor entered...\n");
    delete wfmBase;
    wfmBase = nullptr;
    expDimListDelete();
    curveListDelete();
}

ScopeData* VList::clone() const
{
    trace("Cloning a VList object...\n");
    // Lets code that holds only a ScopeData pointer copy the whole record; the caller owns the
    // result.
    return new VList(*this);
}

Base* VList::basePtrGet(unsigned short) const
{
    return wfmBase;
}

ExplicitDimension* VList::expDimPtrGet(unsigned short index) const
{
    if (!(index < expDimRefCnt))
        __assert("Assertion failed: index < expDimRefCnt, file ../inc/WFM_Header, line 209\n");
    // The assertion compares with the count only, so the array's own size is checked here as well.
    return index < kMaxExplicitDims ? expDimList[index] : nullptr;
}

Curve* VList::curvePtrGet(uint32_t index) const
{
    if (!(index < curveRefCnt))
        __assert("Assertion failed: 0, file ../inc/WFM_Header, line 219\n");
    // The count outlives curveListDelete, so an index within it can meet a released list and then
    // yields null.
    return curveList ? curveList[index] : nullptr;
}

void VList::expDimCntSet(unsigned short count)
{
    // The old count decides which slots expDimListDelete visits, so this runs before the count is
    // replaced. Asking for 5 dimensions then stores 2 and creates 2.
    if (expDimRefCnt != 0)
        expDimListDelete();
    // Two slots: a larger count would walk past them.
    expDimRefCnt = std::min<unsigned short>(count, kMaxExplicitDims);
    expDimListCreate();
}

void VList::expDimListCreate()
{
    for (unsigned k = 0; k < std::min<unsigned>(expDimRefCnt, kMaxExplicitDims); ++k) {
        // Frees an earlier occupant, so creating over a filled slot leaks nothing.
        delete expDimList[k];
        expDimList[k] = new ExplicitDimension;
    }
}

void VList::expDimListDelete()
{
    for (unsigned k = 0; k < std::min<unsigned>(expDimRefCnt, kMaxExplicitDims); ++k) {
        if (expDimList[k]) {
            trace("removing explicitDimension[%u]...\n", k);
            delete expDimList[k];
            // The count stays as it was, so null is what keeps a later call, such as the
            // destructor's, from deleting twice.
            expDimList[k] = nullptr;
        }
    }
}

void VList::setCurveRefCnt(uint32_t count)
{
    // Zero is ignored: the present curves and their count stay.
    if (count == 0)
        return;
    // Must run while the old count still stands. With the order reversed, going from 4 curves to 2
    // would leak two, and going from 2 to 4 would read past the array.
    curveListDelete();
    curveRefCnt = count;
    curveListCreate();
}

void VList::curveListCreate()
{
    curveListDelete();
    if (curveRefCnt == 0)
        return;
    curveList = new Curve*[curveRefCnt];
    for (uint32_t k = 0; k < curveRefCnt; ++k)
        curveList[k] = new Curve;
}

void VList::curveListDelete()
{
    if (!curveList)
        return;
    for (uint32_t k = 0; k < curveRefCnt; ++k)
        delete curveList[k];
    delete[] curveList;
    curveList = nullptr;
}

void VList::dataDump() const
{
    dumpRoot();
    const char* label = "VLIST";
    wfmdump::u(label, "expDimRefCnt", expDimRefCnt);
    wfmdump::lu(label, "numFrames", numFrames);
    wfmdump::lu(label, "numAcquiredTrevanishs", numAcquiredTrevanishs);
    if (wfmBase) {
        if (wfmdump::on())
            wfmdump::line("%15s %20s = %15lx\n", "VList", "wfmBase (ptr)", wfmdump::addr(wfmBase));
        wfmBase->dataDump();
    } else {
        wfmdump::text("VList", "wfmBase (ptr)", "NULL");
    }
    // Visits all slots but passes null for those beyond the count, so an uncounted pointer is
    // never followed.
    for (unsigned k = 0; k < kMaxExplicitDims; ++k) {
        const ExplicitDimension* dim = k < expDimRefCnt ? expDimList[k] : nullptr;
        wfmdump::listEntry("VList", "expDimList", k, dim);
        if (dim)
            dim->dataDump();
    }
    if (curveRefCnt == 0 || !curveList) {
        if (wfmdump::on())
            wfmdump::line("%15s %17s == %15s\n", "VList", "curveList", "NULL");
        return;
    }
    for (uint32_t k = 0; k < curveRefCnt; ++k) {
        wfmdump::listEntry("VList", "curveList", k, curveList[k]);
        if (curveList[k])
            curveList[k]->dataDump();
    }
}
