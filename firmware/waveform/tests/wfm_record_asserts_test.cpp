// The records' preconditions: each failure logs its own assertion text (and the
// line printed before it, where there is one) and suspends only the calling task;
// an accepted call ends normally.
#include "waveform/wfm_records.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys_log.h"
#include "run_in_task.h"

namespace {

// Runs record calls from a table, each in a task of its own, and compares the state the task
// reaches with one of these two constants. The records from vector1 hold a single entry in each
// list, so index 1 is the first one refused; other cases delete an entry by hand before a copy or
// an assignment. The loop captures the log for each case, and findFrom walks it forward to check
// the order of the texts. Objects that a suspended task must not lose are static.
constexpr int kEnded = 0;
constexpr int kSuspended = 1;

// One table row: what to call, the task state it must end in and the log texts it must leave. An
// empty list adds no text to look for, and a case expected to end normally is also checked for the
// absence of assertions.
struct AssertCase {
    const char* what;
    std::function<void()> call;
    int state;
    // Messages the log must hold, in this order.
    std::vector<std::string> logged;
};

// The index of the first log message that contains text at or after from, or -1.
int findFrom(const std::vector<std::string>& lines, const std::string& text, int from)
{
    // A start at or past the end of the log skips the loop and gives -1, so the caller may pass
    // the index after the last line.
    for (int k = from; k < static_cast<int>(lines.size()); ++k)
        if (lines[static_cast<std::size_t>(k)].find(text) != std::string::npos)
            return k;
    return -1;
}

// Builds the smallest complete vector record: one update record, one implicit dimension, one
// explicit dimension and one curve. The cases rely on these counts, for example when a second
// setNumberOfImplicitDimensions has to be refused.
std::unique_ptr<VList> vector1()
{
    auto v = std::make_unique<VList>(WFMDATA_VECTOR);
    v->setNumberOfUpdateSpecs(1);
    v->setNumberOfImplicitDimensions(1);
    v->expDimCntSet(1);
    v->setCurveRefCnt(1);
    return v;
}

// These two texts sit on either side of the limit: 19 characters pass strlen(val) <
// MAX_UNITS_LENGTH and 20 do not.
const std::string k19 = "abcdefghijklmnopqrs";
const std::string k20 = "abcdefghijklmnopqrst";

TEST(WfmRecordAsserts, EachFailureLogsItsOwnTextAndSuspendsTheCaller)
{
    semInitForQueueCheckLogMsg();
    const AssertCase cases[] = {
        {"implicitDimGet(4)", [] { vector1()->implicitDimGet(4); }, kSuspended,
         {"Assertion in ScopeData::implicitDimGet. dimIndex > MAX.\n",
          "Assertion failed: 0, file ../src/WFM_Header, line 306\n"}},
        {"implicitDimGet(3) of one dimension",
         [] { EXPECT_EQ(vector1()->implicitDimGet(3), nullptr); }, kEnded, {}},
        {"second setNumberOfImplicitDimensions", [] { vector1()->setNumberOfImplicitDimensions(1); },
         kSuspended,
         {"ScopeData::setNumberOfImplicitDimensions asserting: impDimRefCnt != 0.\n",
          "Assertion failed: 0, file ../src/WFM_Header, line 350\n"}},
        {"dimension units of 19",
         [] {
             // A local object is enough here because the call is accepted and the task runs to its
             // end.
             ImplicitDimension d;
             d.unitsSet(k19.c_str());
             char out[MAX_UNITS_LENGTH];
             d.unitsGet(out);
             EXPECT_EQ(std::string(out), k19);
         },
         kEnded, {}},
        {"dimension units of 20",
         [] {
             static ImplicitDimension d;   // outlives the suspended task
             d.unitsSet("V");
             d.unitsSet(k20.c_str());
         },
         kSuspended, {"Assertion failed: strlen(val) < MAX_UNITS_LENGTH, file ../inc/WFM_Header, line 567\n"}},
        {"scalar units of 19",
         [] {
             Measurement m;
             m.unitsSet(k19.c_str());
             char out[MAX_UNITS_LENGTH];
             m.unitsGet(out);
             EXPECT_EQ(std::string(out), k19);
         },
         kEnded, {}},
        {"scalar units of 20",
         [] {
             static Measurement m;
             m.unitsSet("W");
             m.unitsSet(k20.c_str());
         },
         kSuspended,
         {"Assertion failed: strlen(val) < MAX_UNITS_LENGTH, file ../src/WFM_Header, line 1076\n"}},
        {"root basePtrGet", [] { Measurement().basePtrGet(0); }, kSuspended,
         {"Assertion failed: 0, file ../inc/WFM_Header, line 84\n"}},
        {"root expDimPtrGet", [] { ManifestConstant().expDimPtrGet(0); }, kSuspended,
         {"Assertion failed: 0, file ../inc/WFM_Header, line 85\n"}},
        {"root curvePtrGet", [] { Measurement().curvePtrGet(0); }, kSuspended,
         {"Assertion failed: 0, file ../inc/WFM_Header, line 86\n"}},
        {"root createExplicitDimension", [] { Measurement().createExplicitDimension(); }, kSuspended,
         {"Assertion failed: 0, file ../inc/WFM_Header, line 87\n"}},
        {"specPtrGet past the count", [] { vector1()->specPtrGet(1); }, kSuspended,
         {"Assertion failed: index < updateSpecCnt, file ../src/WFM_Header, line 261\n"}},
        {"vector expDimPtrGet past the count", [] { vector1()->expDimPtrGet(1); }, kSuspended,
         {"Assertion failed: index < expDimRefCnt, file ../inc/WFM_Header, line 209\n"}},
        {"vector curvePtrGet past the count", [] { vector1()->curvePtrGet(1); }, kSuspended,
         {"Assertion failed: 0, file ../inc/WFM_Header, line 219\n"}},
        {"pixel map basePtrGet past the count", [] { PixMap(DSY_FORMAT_YT, 2).basePtrGet(2); }, kSuspended,
         {"Assertion failed: index < impDimRefCnt, file ../inc/WFM_Header, line 1130\n"}},
        {"pixel map expDimPtrGet(1)", [] { PixMap(DSY_FORMAT_YT, 2).expDimPtrGet(1); }, kSuspended,
         {"Assertion failed: dim == 0, file ../inc/WFM_Header, line 1135\n"}},
        {"pixel map curvePtrGet(1)", [] { PixMap(DSY_FORMAT_YT, 2).curvePtrGet(1); }, kSuspended,
         {"Assertion failed: curve == 0, file ../inc/WFM_Header, line 1140\n"}},
        {"vector copy of a missing curve",
         [] {
             static std::unique_ptr<VList> v = vector1();
             // Deleting the curve and clearing its pointer leaves the curve count at 1, so the
             // copy still expects an entry and finds a null one.
             delete v->curveList[0];
             v->curveList[0] = nullptr;
             // The flag is set inside the task, after the loop has put it to 0. The suspended task
             // cannot restore it, so the loop does that after the run.
             WFM_HDR_DEBUG = 1;
             v->clone();
         },
         kSuspended,
         {"Assertion in VList cp const: curveList[0] == NULL.\n",
          "Assertion failed: 0, file ../src/WFM_Header, line 571\n"}},
        {"vector copy of a missing update record",
         [] {
             static std::unique_ptr<VList> v = vector1();
             delete v->updateSpecPtr[0];
             v->updateSpecPtr[0] = nullptr;
             WFM_HDR_DEBUG = 1;
             v->clone();
         },
         kSuspended,
         {"Assertion in VList cp const: updateSpecList[0] == NULL.\n",
          "Assertion failed: 0, file ../src/WFM_Header, line 590\n"}},
        {"measurement copy of a missing update record",
         [] {
             static Measurement m;
             // With two update records and the second one missing, the copy has to get past a
             // valid entry before it fails, so a check of the first entry alone would not be
             // enough.
             m.setNumberOfUpdateSpecs(2);
             delete m.updateSpecPtr[1];
             m.updateSpecPtr[1] = nullptr;
             m.clone();
         },
         kSuspended, {"Assertion failed: 0, file ../src/WFM_Header, line 2299\n"}},
        {"root assignment of a missing update record",
         [] {
             static Measurement from, to;
             from.setNumberOfUpdateSpecs(1);
             delete from.updateSpecPtr[0];
             from.updateSpecPtr[0] = nullptr;
             to = from;
         },
         kSuspended, {"Assertion failed: 0, file ../src/WFM_Header, line 199\n"}},
        {"vector assignment of a missing update record",
         [] {
             static std::unique_ptr<VList> from = vector1();
             // The target starts without update records or curves, so the failure comes from the
             // missing entry in the source.
             static VList to(WFMDATA_VECTOR);
             delete from->updateSpecPtr[0];
             from->updateSpecPtr[0] = nullptr;
             to = *from;
         },
         kSuspended, {"Assertion failed: 0, file ../src/WFM_Header, line 740\n"}},
        {"vector assignment of a missing curve",
         [] {
             static std::unique_ptr<VList> from = vector1();
             static VList to(WFMDATA_VECTOR);
             delete from->curveList[0];
             from->curveList[0] = nullptr;
             to = *from;
         },
         kSuspended, {"Assertion failed: 0, file ../src/WFM_Header, line 781\n"}},
        {"dump of an explicit dimension outside the formats",
         [] {
             static ExplicitDimension d;
             // The format is overwritten directly because the dump chooses its output by format
             // and must refuse a value outside the known ones.
             d.format = EXPLICIT_INVALID_FORMAT;
             d.dataDump();
         },
         kSuspended, {"Assertion failed: 0, file ../src/WFM_Header, line 1784\n"}},
    };
    for (const AssertCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case keeps the messages of earlier cases from satisfying this
        // one's search.
        fwtest::LogCapture log;
        WFM_HDR_DEBUG = 0;
        EXPECT_EQ(fwtest::runInTaskState(c.call), c.state);
        WFM_HDR_DEBUG = 0;
        const std::vector<std::string> lines = log.lines();
        int at = 0;
        for (const std::string& text : c.logged) {
            at = findFrom(lines, text, at);
            EXPECT_GE(at, 0) << "not logged in order: " << text;
            if (at < 0)
                break;
            ++at;
        }
        // Without this check an accepted call that logged an assertion and still returned would
        // pass, because its list of expected texts is empty.
        if (c.state == kEnded) {
            EXPECT_EQ(log.count("Assertion"), 0);
        }
    }
}

// A refused units text leaves the earlier units in place.
TEST(WfmRecordAsserts, RefusedUnitsCopyNothing)
{
    semInitForQueueCheckLogMsg();
    static ExplicitDimension d;
    static ManifestConstant c;
    d.unitsSet("V");
    c.unitsSet("A");
    fwtest::LogCapture log;
    // Each refused call needs its own task, as the first one never returns to make the second. The
    // objects are read from the test afterwards and therefore live outside both tasks.
    EXPECT_EQ(fwtest::runInTaskState([] { d.unitsSet(k20.c_str()); }), kSuspended);
    EXPECT_EQ(fwtest::runInTaskState([] { c.unitsSet(k20.c_str()); }), kSuspended);
    char out[MAX_UNITS_LENGTH];
    d.unitsGet(out);
    EXPECT_STREQ(out, "V");
    c.unitsGet(out);
    EXPECT_STREQ(out, "A");
}

}  // namespace
