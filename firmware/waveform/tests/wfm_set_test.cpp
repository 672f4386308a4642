// Waveform sets: the parts each kind holds, deep copies and assignment with their
// reuse rules, the list operations and their assertions, the set's dump through
// the immediate log, and segmented sets of more frames than 16 bits count, walked
// frame by frame.
#include "waveform/wfm_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/sys_log.h"
#include "run_in_task.h"
#include "waveform/wfm_records.h"

namespace {

using fwtest::LogCapture;
using fwtest::runInTaskState;

// Parts of a record as counted through its own getters; slots above a count must
// be empty.
struct Parts {
    // The field order is the brace order of the expected values: {1, 2, 1, 1, 2} reads one update
    // record, two implicit dimensions, one explicit dimension, one curve and two bases.
    uint32_t specs, impDims, expDims, curves, bases;
    bool operator==(const Parts&) const = default;
};

// GoogleTest finds this operator by argument lookup and prints the counts by name when a
// comparison of Parts fails; without it the message shows raw bytes.
std::ostream& operator<<(std::ostream& os, const Parts& p)
{
    return os << "{specs " << p.specs << ", implicit " << p.impDims << ", explicit " << p.expDims << ", curves "
              << p.curves << ", bases " << p.bases << "}";
}

// Update records and implicit dimensions are read from any record; the other three counts depend
// on the dynamic type and stay 0 for a record that is neither a VList nor a PixMap. The checks
// inside are EXPECTs because an ASSERT cannot be used in a function that returns a value.
Parts partsOf(const ScopeData& r)
{
    Parts p{r.getNumberOfUpdateSpecs(), r.getNumberOfImplicitDimensions(), 0, 0, 0};
    for (uint32_t k = 0; k < p.specs; ++k)
        EXPECT_NE(r.specPtrGet(k), nullptr) << "update record " << k;
    // The loop runs to the fixed maximum rather than to the count, so a pointer left above the
    // count fails as well as a missing one below it. With a count of 1, slot 0 must be set and the
    // rest null.
    for (unsigned short k = 0; k < ScopeData::kMaxImplicitDims; ++k)
        EXPECT_EQ(r.implicitDimGet(k) != nullptr, k < p.impDims) << "implicit dimension " << k;
    if (auto* v = dynamic_cast<const VList*>(&r)) {
        p.expDims = v->expDimCntGet();
        p.curves = v->getCurveRefCnt();
        p.bases = v->wfmBase ? 1 : 0;
        for (unsigned k = 0; k < VList::kMaxExplicitDims; ++k)
            EXPECT_EQ(v->expDimList[k] != nullptr, k < p.expDims) << "explicit dimension " << k;
        for (uint32_t k = 0; k < p.curves; ++k)
            EXPECT_NE(v->curvePtrGet(k), nullptr) << "curve " << k;
        // The list pointer and the count have to agree both ways: a record without curves must
        // have a null list, as the segmented set of 0 frames does.
        EXPECT_EQ(v->curveList != nullptr, p.curves != 0);
    } else if (auto* m = dynamic_cast<const PixMap*>(&r)) {
        // A PixMap has single pointers here instead of counters, so a pointer that is set counts
        // as one part. Its bases are summed over the whole of baseList, which is how the expected
        // two bases of a pixel map come about.
        p.expDims = m->expDimPtr ? 1 : 0;
        p.curves = m->curvePtr ? 1 : 0;
        for (unsigned k = 0; k < ScopeData::kMaxImplicitDims; ++k)
            p.bases += m->baseList[k] ? 1 : 0;
    }
    return p;
}

TEST(WfmSet, NewSetOfEachKindHoldsExactlyItsParts)
{
    struct Row {
        WfmDataType type;
        unsigned short count;
        Parts parts;
    };
    // A vector's count raises its explicit dimensions and curves together, while update record,
    // implicit dimension and base stay at one. The two bases expected of WFMDATA_ZIZIR can be
    // counted in the PixMap branch alone, so that record has to be a PixMap too.
    const Row rows[] = {
        {WFMDATA_VECTOR, 1, {1, 1, 1, 1, 1}},
        {WFMDATA_VECTOR, 2, {1, 1, 2, 2, 1}},
        {WFMDATA_PIXMAP, 1, {1, 2, 1, 1, 2}},
        {WFMDATA_ZIZIR, 1, {1, 2, 1, 1, 2}},
        {WFMDATA_SCALAR_MEAS, 1, {0, 0, 0, 0, 0}},
        {WFMDATA_SCALAR_CONST, 1, {0, 0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(wfmDataTypeName(row.type)) + " count " + std::to_string(row.count));
        WfmSet set(row.type, row.count);
        EXPECT_EQ(set.wfmSetTypeGet(), WFMSET_SINGLE);
        EXPECT_EQ(set.wfmCntGet(), 1u);
        ScopeData* record = set.wfmListPtrGet(0);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->typeGet(), row.type);
        EXPECT_EQ(partsOf(*record), row.parts);
        EXPECT_EQ(set.wfmListPtrGet(5), record) << "a single set has one record whatever the index";
    }
}

TEST(WfmSet, DefaultSetIsInvalidAndEmpty)
{
    const WfmSet set;
    EXPECT_EQ(set.wfmSetTypeGet(), WFMSET_INVALID);
    EXPECT_EQ(set.wfmCntGet(), 0u);
    EXPECT_EQ(set.wfmListPtrGet(0), nullptr);
    EXPECT_EQ(set.acquisitionCounterGet(), 0u);
    EXPECT_EQ(set.transStampGet(), 0u);
    EXPECT_EQ(set.slotIDGet(), 0);
    EXPECT_EQ(set.isStatic, 0u);
    EXPECT_EQ(set.isPersistent, 0u);
    EXPECT_EQ(set.sourceSlot, 0);
}

TEST(WfmSet, SegmentedSetHasOneCurveAndUpdateRecordPerFrame)
{
    // Frames are parts of one record, not places in the set's list, so wfmCntGet() is 1 for each
    // frame count. With 0 frames the record still exists and has its dimensions and base, but both
    // per-frame lists are null.
    for (uint32_t frames : {0u, 1u, 5u}) {
        SCOPED_TRACE("frames " + std::to_string(frames));
        WfmSet set(frames);
        EXPECT_EQ(set.wfmSetTypeGet(), WFMSET_TREVANISH);
        EXPECT_EQ(set.wfmCntGet(), 1u);
        auto* v = dynamic_cast<VList*>(set.wfmListPtrGet(0));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->typeGet(), WFMDATA_VECTOR);
        EXPECT_EQ(v->getNumberOfFrames(), frames);
        EXPECT_EQ(partsOf(*v), (Parts{frames, 1, 1, frames, 1}));
        if (frames == 0) {
            EXPECT_EQ(v->updateSpecPtr, nullptr);
            EXPECT_EQ(v->curveList, nullptr);
        }
    }
}

// Walks every frame: each has its own curve description and update record,
// whose offsets and stamp can be written and read back.
void expectEveryFrameWhole(const ScopeData& record, uint32_t frames, uint32_t salt)
{
    // The cast to a reference throws std::bad_cast for a record that is not a VList, which
    // GoogleTest reports as a failed test.
    const auto& v = dynamic_cast<const VList&>(record);
    ASSERT_EQ(v.getCurveRefCnt(), frames);
    ASSERT_EQ(v.getNumberOfUpdateSpecs(), frames);
    // All frames are written before the first is read back. If frame 65536 shared its description
    // with frame 0, the later write would replace the earlier one and frame 0 would read back
    // 65536 ^ salt; checking straight after each write would miss that.
    for (uint32_t k = 0; k < frames; ++k) {
        Curve* c = v.curvePtrGet(k);
        WfmUpdateSpec* u = v.specPtrGet(k);
        ASSERT_NE(c, nullptr) << "frame " << k;
        ASSERT_NE(u, nullptr) << "frame " << k;
        // XOR with a fixed salt keeps the values distinct per frame. The copy is walked with
        // another salt than its source, so values it inherited cannot pass for ones written to it.
        c->dataStart = k ^ salt;
        c->endOfCurveBuffer = k;
        u->offset = k ^ salt;
        u->triggerTimeStamp.gmtSec = static_cast<int32_t>(k);
        u->triggerTimeStamp.fracSec = 0.5;
    }
    // Addresses are compared as well as values: insert() returns false in second for an address
    // already seen, whether it came from a curve description or an update record.
    std::set<const void*> seen;
    for (uint32_t k = 0; k < frames; ++k) {
        const Curve* c = v.curvePtrGet(k);
        const WfmUpdateSpec* u = v.specPtrGet(k);
        ASSERT_EQ(c->dataStart, k ^ salt) << "frame " << k << " shares its curve description";
        ASSERT_EQ(c->endOfCurveBuffer, k);
        ASSERT_EQ(u->offset, k ^ salt) << "frame " << k << " shares its update record";
        ASSERT_EQ(u->triggerTimeStamp.gmtSec, static_cast<int32_t>(k));
        ASSERT_TRUE(seen.insert(c).second && seen.insert(u).second) << "frame " << k;
    }
}

// Segmented frame counts go to 100,000: a set never holds fewer curves or update
// specifications than its frames, also past 65,535.
TEST(WfmSet, SegmentedSetsBeyondSixteenBitsAreKeptWhole)
{
    // These counts lie on both sides of the 16-bit limit: 65535 still fits, 65536 would be cut to
    // 0 and 100000 to 34464.
    for (uint32_t frames : {65535u, 65536u, 100000u}) {
        SCOPED_TRACE("frames " + std::to_string(frames));
        // The set lives on the heap so that it can be destroyed while the copy made from it is
        // still in use.
        auto set = std::make_unique<WfmSet>(frames);
        ASSERT_NE(set->wfmListPtrGet(0), nullptr);
        expectEveryFrameWhole(*set->wfmListPtrGet(0), frames, 0x5A5A5);
        if (frames == 100000u) {
            // A copy is as whole as its source, and outlives it.
            WfmSet copy(*set);
            set.reset();
            expectEveryFrameWhole(*copy.wfmListPtrGet(0), frames, 0x3C3C3);
        }
    }
}

// A three-place mixed set: a vector record, an empty place, a pixel map.
std::unique_ptr<WfmSet> mixedWithEmptyMiddle()
{
    auto set = std::make_unique<WfmSet>(WFMSET_MIXED, 3u);
    // The temporary set ends with this statement, so the list gets a clone and not the temporary's
    // own record.
    set->wfmList.multiple[0] = WfmSet(WFMDATA_VECTOR, 1).wfmListPtrGet(0)->clone();
    // The set takes over this pointer; nothing in the tests deletes it. Place 1 between the two
    // records is deliberately not assigned.
    set->wfmList.multiple[2] = new PixMap(DSY_FORMAT_YT, 2);
    set->wfmList.multiple[0]->setGenPurposeCounter(77);
    set->slotIDSet(5);
    set->sourceSlot = 2;
    // The value has 1 in its upper 32 bits and 2 in its lower, so a copy that went through 32 bits
    // would come out as 2.
    set->acquisitionCounterSet(0x100000002ull);
    set->transStampSet(9);
    set->isStatic = 1;
    set->isPersistent = 1;
    return set;
}

// Compares what belongs to the set itself. The records are left out, because equal sets must hold
// different record pointers; expectClonedPlaces() looks at those.
void expectSameFields(const WfmSet& a, const WfmSet& b)
{
    EXPECT_EQ(a.wfmSetTypeGet(), b.wfmSetTypeGet());
    EXPECT_EQ(a.wfmCntGet(), b.wfmCntGet());
    EXPECT_EQ(a.acquisitionCounterGet(), b.acquisitionCounterGet());
    EXPECT_EQ(a.transStampGet(), b.transStampGet());
    EXPECT_EQ(a.slotIDGet(), b.slotIDGet());
    EXPECT_EQ(a.sourceSlot, b.sourceSlot);
    EXPECT_EQ(a.isStatic, b.isStatic);
    EXPECT_EQ(a.isPersistent, b.isPersistent);
}

// The copy's places hold clones of the source's, an empty one stays empty.
void expectClonedPlaces(const WfmSet& copy, const WfmSet& source)
{
    // The kind and count are asserted first, as the places read below mean nothing in a set of
    // another shape.
    ASSERT_EQ(copy.wfmSetTypeGet(), WFMSET_MIXED);
    ASSERT_EQ(copy.wfmCntGet(), 3u);
    EXPECT_EQ(copy.wfmListPtrGet(1), nullptr);
    for (uint32_t k : {0u, 2u}) {
        ASSERT_NE(copy.wfmListPtrGet(k), nullptr) << "place " << k;
        // Equal pointers would mean that destroying one set takes the record away from the other.
        EXPECT_NE(copy.wfmListPtrGet(k), source.wfmListPtrGet(k)) << "place " << k << " is shared";
        EXPECT_EQ(copy.wfmListPtrGet(k)->typeGet(), source.wfmListPtrGet(k)->typeGet());
    }
    // The 77 set in mixedWithEmptyMiddle() shows that the record's values came along, not just its
    // type.
    EXPECT_EQ(copy.wfmListPtrGet(0)->getGenPurposeCounter(), 77u);
    EXPECT_EQ(partsOf(*copy.wfmListPtrGet(2)), (Parts{1, 2, 1, 1, 2}));
}

TEST(WfmSet, CopyOfMixedSetKeepsItsEmptyPlaceAndOutlivesTheSource)
{
    auto source = mixedWithEmptyMiddle();
    WfmSet copy(*source);
    expectSameFields(copy, *source);
    expectClonedPlaces(copy, *source);
    // The record is examined after the source is gone, so a copy that had kept the source's
    // pointer would read freed memory here.
    source.reset();
    EXPECT_EQ(partsOf(*copy.wfmListPtrGet(0)), (Parts{1, 1, 1, 1, 1}));
}

TEST(WfmSet, CopyOfSingleSetWithoutCountHasNoRecord)
{
    WfmSet single(WFMDATA_VECTOR, 1);
    // The count is cleared while the record pointer is left alone: the copy constructor has to go
    // by the count and not by the pointer.
    single.wfmCntSet(0);
    const WfmSet copy(single);
    EXPECT_EQ(copy.wfmListPtrGet(0), nullptr);
    const WfmSet invalidCopy{WfmSet()};
    EXPECT_EQ(invalidCopy.wfmSetTypeGet(), WFMSET_INVALID);
    EXPECT_EQ(invalidCopy.wfmListPtrGet(0), nullptr);
}

TEST(WfmSet, AssignmentReusesARecordOfTheSameKindAndReplacesOneOfAnother)
{
    WfmSet source(WFMDATA_VECTOR, 1);
    source.slotIDSet(3);
    auto* sourceRecord = static_cast<VList*>(source.wfmListPtrGet(0));
    sourceRecord->setGenPurposeCounter(42);
    sourceRecord->curvePtrGet(0)->dataStart = 1234;
    int sample = 0;
    // A real address makes the source's pointer non-null; otherwise the check below for a null
    // begOfStorage could not tell a cleared pointer from a copied one.
    sourceRecord->curvePtrGet(0)->begOfStorage = &sample;

    WfmSet sameKind(WFMDATA_VECTOR, 1);
    // Remembering the pointer before the assignment is what tells reuse from replacement; code
    // holding a record pointer may keep it across an assignment of the same kind.
    ScopeData* kept = sameKind.wfmListPtrGet(0);
    sameKind = source;
    EXPECT_EQ(sameKind.wfmListPtrGet(0), kept) << "a record of the same kind takes the values";
    EXPECT_EQ(sameKind.slotIDGet(), 3);
    EXPECT_EQ(kept->getGenPurposeCounter(), 42u);
    EXPECT_EQ(kept->curvePtrGet(0)->dataStart, 1234u);
    EXPECT_EQ(kept->curvePtrGet(0)->begOfStorage, nullptr) << "no two curve descriptions share a buffer";

    // A measurement record cannot take a vector's values, so the target must get a new record:
    // neither null nor the source's own.
    WfmSet otherKind(WFMDATA_SCALAR_MEAS, 1);
    otherKind = source;
    ScopeData* replaced = otherKind.wfmListPtrGet(0);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced, sourceRecord);
    EXPECT_EQ(replaced->typeGet(), WFMDATA_VECTOR);
    EXPECT_EQ(replaced->getGenPurposeCounter(), 42u);

    WfmSet measurement(WFMDATA_SCALAR_MEAS, 1);
    static_cast<Measurement*>(measurement.wfmListPtrGet(0))->setMeasurementValue(2.5);
    // A value deep inside the second gate shows that assignment into a reused record reaches its
    // nested arrays and not just the top-level value.
    static_cast<Measurement*>(measurement.wfmListPtrGet(0))->gate[1].measEnv.measValue[7] = 8.0;
    WfmSet measTarget(WFMDATA_SCALAR_MEAS, 1);
    ScopeData* measKept = measTarget.wfmListPtrGet(0);
    measTarget = measurement;
    ASSERT_EQ(measTarget.wfmListPtrGet(0), measKept);
    EXPECT_EQ(static_cast<Measurement*>(measKept)->getMeasurementValue(), 2.5);
    EXPECT_EQ(static_cast<Measurement*>(measKept)->gate[1].measEnv.measValue[7], 8.0);

    ScopeData* before = source.wfmListPtrGet(0);
    // Through the reference the set is assigned to itself. Releasing the target's record before
    // copying would destroy the source's as well, so the same record and its 42 must still be
    // there.
    WfmSet& alias = source;
    source = alias;
    EXPECT_EQ(source.wfmListPtrGet(0), before);
    EXPECT_EQ(source.wfmListPtrGet(0)->getGenPurposeCounter(), 42u);
}

TEST(WfmSet, AssignmentBetweenListsAndSingleRecords)
{
    semInitForQueueCheckLogMsg();
    LogCapture log;
    auto mixed = mixedWithEmptyMiddle();

    // A single set becomes the mixed list; the empty place is reported and stays empty.
    WfmSet fromMixed(WFMDATA_VECTOR, 1);
    fromMixed = *mixed;
    expectSameFields(fromMixed, *mixed);
    expectClonedPlaces(fromMixed, *mixed);
    // Place 1 accounts for the single report. It is counted here, before the later assignments, so
    // that nothing they log can alter the number.
    EXPECT_EQ(log.count("*** ERROR: No rhs data!"), 1);

    // A mixed set of three becomes a single set with a copy of its record.
    WfmSet single(WFMDATA_PIXMAP, 1);
    // Working on a copy leaves the original list alone and gives the assignment three places to
    // clear, two of them filled.
    WfmSet fromSingle(*mixed);
    fromSingle = single;
    EXPECT_EQ(fromSingle.wfmSetTypeGet(), WFMSET_SINGLE);
    EXPECT_EQ(fromSingle.wfmCntGet(), 1u);
    ASSERT_NE(fromSingle.wfmListPtrGet(0), nullptr);
    EXPECT_NE(fromSingle.wfmListPtrGet(0), single.wfmListPtrGet(0));
    EXPECT_EQ(fromSingle.wfmListPtrGet(0)->typeGet(), WFMDATA_PIXMAP);

    // A mixed set of one place, on either side, holds its record in its place.
    WfmSet one(WFMSET_MIXED, 1u);
    // The target's one place is empty, so there is no record to reuse and the assignment has to
    // make one while it turns the mixed set into a single one.
    one = single;
    EXPECT_EQ(one.wfmSetTypeGet(), WFMSET_SINGLE);
    ASSERT_NE(one.wfmListPtrGet(0), nullptr);
    WfmSet onePlace(WFMSET_MIXED, 1u);
    onePlace.wfmList.multiple[0] = new ManifestConstant(3.0);
    WfmSet target(WFMDATA_SCALAR_CONST, 1);
    ScopeData* kept = target.wfmListPtrGet(0);
    target = onePlace;
    EXPECT_EQ(target.wfmSetTypeGet(), WFMSET_MIXED);
    // Reuse depends on the record's kind, not on the set's: the set changes from single to mixed,
    // yet the constant record stays at its address and takes the value 3.0.
    EXPECT_EQ(target.wfmListPtrGet(0), kept);
    EXPECT_EQ(static_cast<ManifestConstant*>(kept)->getManifestConstValue(), 3.0);

    // A source without a record leaves the target without one.
    WfmSet empty(WFMSET_MIXED, 1u);
    // A mixed set counts its places, filled or not. The target therefore ends with a count of 1
    // and a null record, and a count above zero does not promise a record.
    target = empty;
    EXPECT_EQ(target.wfmListPtrGet(0), nullptr);
    EXPECT_EQ(target.wfmCntGet(), 1u);
}

TEST(WfmSet, ListOperations)
{
    WfmSet set(WFMDATA_VECTOR, 1);
    set.wfmListDelete();
    EXPECT_EQ(set.wfmCntGet(), 0u);
    EXPECT_EQ(set.wfmListPtrGet(0), nullptr);

    // Creating follows deleting, so the set starts without a record and the count must go from 0
    // back to 1.
    set.wfmListCreate(WFMDATA_ZIZIR);
    EXPECT_EQ(set.wfmCntGet(), 1u);
    ASSERT_NE(set.wfmListPtrGet(0), nullptr);
    EXPECT_EQ(set.wfmListPtrGet(0)->typeGet(), WFMDATA_ZIZIR);

    // The set takes ownership through wfmListSet(), so the test does not delete the measurement.
    // Setting the same pointer again must not free it first, or the set would be left holding a
    // dead record.
    auto* record = new Measurement();
    set.wfmListSet(record);
    EXPECT_EQ(set.wfmListPtrGet(0), record);
    EXPECT_EQ(set.wfmCntGet(), 1u);
    set.wfmListSet(record);
    EXPECT_EQ(set.wfmListPtrGet(0), record) << "setting the record it holds keeps it";

    auto mixed = mixedWithEmptyMiddle();
    // After deletion the former places must still read as null although the count is already 0.
    mixed->wfmListDelete();
    EXPECT_EQ(mixed->wfmCntGet(), 0u);
    for (uint32_t k = 0; k < 3; ++k)
        EXPECT_EQ(mixed->wfmListPtrGet(k), nullptr);
}

// One row of the failure table: what names the case in messages, call is run in a task of its own,
// and text is the exact log message expected, newline included.
struct FailingCall {
    const char* what;
    std::function<void()> call;
    const char* text;
};

TEST(WfmSet, ImpossibleKindsAndTypesSuspendTheCallerWithTheirAssertion)
{
    WfmSet invalid;
    // Building a set of unknown type must succeed, since this happens in the test's own task;
    // deleting its list, copying it and dumping it are what must assert.
    WfmSet unknown(static_cast<WfmSetType>(7));
    WfmSet target;
    // The dump changes this switch while it works, so a dump that stops at an assertion must have
    // put it back first. The value is compared after each case.
    const int before = WFM_HDR_DEBUG;
    // Sets captured by reference are declared above the table so that they exist for every task
    // that uses them. The constructors and wfmListCreate() expect the same assertion at 514, so
    // both must reach it.
    const FailingCall cases[] = {
        {"a single set of WFMDATA_INVALID", [] { WfmSet s(WFMDATA_INVALID, 1); },
         "Assertion failed: 0, file ../src/WFM_Set, line 514\n"},
        {"a single set of data type 9", [] { WfmSet s(static_cast<WfmDataType>(9), 1); },
         "Assertion failed: 0, file ../src/WFM_Set, line 514\n"},
        {"wfmListCreate(WFMDATA_INVALID)", [&] { target.wfmListCreate(WFMDATA_INVALID); },
         "Assertion failed: 0, file ../src/WFM_Set, line 514\n"},
        {"a list set of another type", [] { WfmSet s(WFMSET_SINGLE, 3u); },
         "Assertion failed: type == WFMSET_MIXED, file ../src/WFM_Set, line 163\n"},
        {"wfmListDelete on an invalid set", [&] { invalid.wfmListDelete(); },
         "Assertion failed: 0, file ../src/WFM_Set, line 582\n"},
        {"wfmListDelete on set type 7", [&] { unknown.wfmListDelete(); },
         "Assertion failed: 0, file ../src/WFM_Set, line 582\n"},
        {"a copy of set type 7", [&] { WfmSet copy(unknown); },
         "Assertion failed: 0, file ../src/WFM_Set, line 279\n"},
        {"the dump of set type 7", [&] { unknown.dataDump(); },
         "Assertion failed: 0, file ../src/WFM_Set, line 791\n"},
    };
    for (const FailingCall& c : cases) {
        // A fresh capture per case keeps the counts apart; several cases expect the same text and
        // would otherwise add up.
        LogCapture log;
        testing::internal::CaptureStdout();
        // A failed assertion suspends the task it happens in, so the call may not run in the
        // test's own. A result of 1 means suspended; dumpOf() expects 0 for a task that ended.
        EXPECT_EQ(runInTaskState(c.call), 1) << c.what << " did not suspend its task";
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.count(c.text), 1) << c.what;
        // The copy constructor also prints to standard output. The case is picked by its label, so
        // this string and the one in the table must stay equal.
        if (std::string(c.what) == "a copy of set type 7") {
            EXPECT_NE(printed.find("Assertion in WfmSet copy constructor: unknown set type.\n"), std::string::npos);
        }
        EXPECT_EQ(WFM_HDR_DEBUG, before) << c.what << " left the debug switch changed";
    }
    // The failed wfmListCreate() must not leave a half-made record behind.
    EXPECT_EQ(target.wfmListPtrGet(0), nullptr);
}

// The messages the set's dump writes to the log, dumped in a task of its own as
// the shell's call would be; a set dump takes a kernel tick a line.
std::vector<std::string> dumpOf(const WfmSet& set)
{
    // The comma expression makes the call once, at the first dump, and gives the static its value;
    // later dumps skip it.
    static const bool logReady = (semInitForQueueCheckLogMsg(), true);
    (void)logReady;
    LogCapture log;
    EXPECT_EQ(runInTaskState([&] { set.dataDump(); }, 120000), 0) << "the dump did not end";
    return log.lines();
}

std::string joined(const std::vector<std::string>& messages)
{
    std::string text;
    for (const std::string& m : messages)
        text += m;
    return text;
}

// The dump with the switch off writes what it writes with the switch on.
void expectWholeDumpSwitchOff(const WfmSet& set, const std::string& what)
{
    // Both halves of the comparison depend on starting from 0; were the switch already on, the
    // first dump would prove nothing.
    ASSERT_EQ(WFM_HDR_DEBUG, 0);
    const std::vector<std::string> off = dumpOf(set);
    EXPECT_EQ(WFM_HDR_DEBUG, 0) << what << ": the switch was left on";
    WFM_HDR_DEBUG = 1;
    const std::vector<std::string> on = dumpOf(set);
    // The switch is put back by hand before the comparison, so the tests that follow start from 0
    // whatever the dump did with it.
    WFM_HDR_DEBUG = 0;
    EXPECT_EQ(off, on) << what;
}

// The dump wrote text as one message of the immediate log: ">> " in front.
bool hasMessage(const std::vector<std::string>& dump, const std::string& text)
{
    // The whole message must match, so text split over two messages does not count as found.
    return std::find(dump.begin(), dump.end(), ">> " + text) != dump.end();
}
bool hasLine(const std::vector<std::string>& dump, const std::string& line) { return hasMessage(dump, line + "\n"); }

int countContaining(const std::vector<std::string>& dump, const std::string& text)
{
    return static_cast<int>(std::count_if(dump.begin(), dump.end(),
                                          [&](const std::string& m) { return m.find(text) != std::string::npos; }));
}

// Label, name and value are right-aligned to 15, 20 and 15 characters: "WfmSet" gets nine blanks
// in front and "isStatic" twelve. Longer texts are not cut, so they push the rest of the line
// along.
std::string line(const char* label, const char* name, const char* value)
{
    char text[120];
    std::snprintf(text, sizeof text, "%15s %20s == %15s", label, name, value);
    return text;
}

// The place is an unsigned long to match %lu, as snprintf converts nothing itself; plain integers
// passed by callers are converted at this parameter.
std::string banner(const char* edge, unsigned long place)
{
    char text[120];
    std::snprintf(text, sizeof text, "\n\t*****\n\t*****\n\t\t%s: PRINTING DATA FOR wfmList.multiple[%lu]\n\t*****\n\t*****\n",
                  edge, place);
    return text;
}

TEST(WfmSet, DumpWritesEveryLineAndLeavesTheSwitchOff)
{
    WfmSet set(WFMDATA_VECTOR, 1);
    set.slotIDSet(8);
    set.sourceSlot = 0;
    set.acquisitionCounterSet(0x100000002ull);
    set.isStatic = 1;
    expectWholeDumpSwitchOff(set, "single set");
    const std::vector<std::string> dump = dumpOf(set);
    EXPECT_TRUE(hasLine(dump, line("WFM_FACADE", "setType", "WFMSET_SINGLE"))) << joined(dump);
    // Slot 8 is the fourth math slot, and the dump puts the number straight behind the kind's
    // padded name. Slot 0 on the next line has no number to add.
    EXPECT_TRUE(hasLine(dump, line("WFM_FACADE", "slotID", "WFM_SLOT_MATH") + "4")) << joined(dump);
    EXPECT_TRUE(hasLine(dump, line("WFM_FACADE", "sourceSlot", "WFM_SLOT_NONE"))) << joined(dump);
    // The 64-bit counter is written as two halves, upper first, so 0x100000002 appears as 1 and 2.
    EXPECT_TRUE(hasLine(dump, "     WFM_FACADE   acquisitionCounter ==        1       2")) << joined(dump);
    EXPECT_TRUE(hasLine(dump, line("WfmSet", "isStatic", "STATIC"))) << joined(dump);
    EXPECT_TRUE(hasLine(dump, line("WfmSet", "isPersistent", "NON-PERSISTENT"))) << joined(dump);
    // The set's lines come first, then the record's, whose integer lines it writes
    // only with the switch on.
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump.front(), ">> " + line("WFM_FACADE", "setType", "WFMSET_SINGLE") + "\n");
    EXPECT_EQ(countContaining(dump, "updateSpecCnt"), 1) << joined(dump);
    EXPECT_EQ(countContaining(dump, "numFrames"), 1) << joined(dump);
    for (const std::string& m : dump)
        EXPECT_EQ(m.rfind(">> ", 0), 0u) << "a dump line outside the immediate log: " << m;

    auto mixed = mixedWithEmptyMiddle();
    expectWholeDumpSwitchOff(*mixed, "mixed set");
    const std::vector<std::string> list = dumpOf(*mixed);
    // Each banner is one message of its own around its record's lines.
    EXPECT_TRUE(hasMessage(list, banner("BEGIN", 0))) << joined(list);
    EXPECT_TRUE(hasMessage(list, banner("END", 2))) << joined(list);
    // An empty place gets no banner; a single NULL line, checked below, stands in for its record.
    EXPECT_EQ(countContaining(list, "PRINTING DATA FOR wfmList.multiple[1]"), 0) << joined(list);
    const auto begin0 = std::find(list.begin(), list.end(), ">> " + banner("BEGIN", 0));
    const auto end0 = std::find(list.begin(), list.end(), ">> " + banner("END", 0));
    // Banners directly after one another would make begin0 + 1 equal to end0 and fail, so at least
    // one message must lie between them.
    EXPECT_LT(begin0 + 1, end0) << "no record lines between the banners";
    char empty[80];
    std::snprintf(empty, sizeof empty, "%15s %17s[%lu] == %15s", "WfmSet", "wfmList.multiple", 1ul, "NULL");
    EXPECT_TRUE(hasLine(list, empty)) << joined(list);

    // The temporary set lives until the end of the full expression, which is after dumpOf() has
    // waited for its task.
    EXPECT_TRUE(hasLine(dumpOf(WfmSet()), line("WfmSet", "wfmList", "WFMSET_INVALID")));
    WfmSet offTable;
    // Slot ids end at 23. The dump reports 24 as a line of text and still runs to its end, unlike
    // slotIdToIdAndNumber(), which asserts on it.
    offTable.slotIDSet(24);
    EXPECT_TRUE(hasLine(dumpOf(offTable), "***** ERROR: Value not in enumeration"));
}

}  // namespace
