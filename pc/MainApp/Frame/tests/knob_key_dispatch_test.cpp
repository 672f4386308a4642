// The front-panel knobs and keys on a host that keeps parameter values and records
// every step and call: which setting each knob steps and by how much, the key
// toggles and cycles, the edge-only keys and the two fine-mode flags.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FrontPanelDispatch.h"
#include "UpdateTargets.h"
#include "ostrivel.h"

namespace {

// Stands in for the instrument and the application: values holds parameters by name and index, and
// log takes one text per action in call order. Tests give it to DispatchKnob or DispatchKey and
// then compare the whole log, so a missing, extra or misplaced call fails. Reads, LED changes and
// a refused SetTransient leave no entry. LEDs are looked up in leds instead.
class Panel : public DispatchHost {
public:
    std::map<std::pair<std::string, long>, long> values;
    std::vector<std::string> log;
    std::map<int, bool> leds;
    int channels = 4;
    long triggerType = ENUM_TRIGedge;
    bool transientOk = true;
    long remap = 0;

    // Writes straight into values without logging, unlike Set below, so a test's preparations
    // never show up in the log it compares. The value comes before the index here, while Set takes
    // the index first.
    void set(const char* name, long v, long index = -1) { values[{name, index}] = v; }
    long get(const char* name, long index = -1) { return Value(name, index); }
    void add(const std::string& s) { log.push_back(s); }

    long Value(const char* name, long index) override
    {
        // Looks the key up with find rather than operator[], so reading an absent parameter gives
        // kNoValue and does not create an entry of 0.
        auto it = values.find({name, index});
        return it == values.end() ? kNoValue : it->second;
    }
    void Set(const char* name, long index, long value) override
    {
        values[{name, index}] = value;
        add(std::string("set ") + name + " " + std::to_string(index) + " " + std::to_string(value));
    }
    // Only records the step. Unlike Set it leaves values as it was, so two knob turns in one test
    // do not build on each other through the map.
    void Increment(const char* name, long index, long amount, int type) override
    {
        add(std::string("inc ") + name + " " + std::to_string(index) + " " + std::to_string(amount) + " t"
            + std::to_string(type));
    }
    void Decrement(const char* name, long index, long amount, int type) override
    {
        add(std::string("dec ") + name + " " + std::to_string(index) + " " + std::to_string(amount) + " t"
            + std::to_string(type));
    }
    // A refused binding is not logged and an accepted one is not stored in values. Tests see the
    // refusal by what is absent: the log stops at "wake".
    bool SetTransient(const char* name, long value) override
    {
        if (transientOk)
            add(std::string("bind ") + name + " " + std::to_string(value));
        return transientOk;
    }
    int ChannelCount() override { return channels; }
    long MainTriggerType() override { return triggerType; }
    void WakeScreenSaver() override { add("wake"); }
    void Led(int n, bool on) override { leds[n] = on; }
    // An LED that was never set is created here as false, so it reads as unlit.
    bool LedLit(int n) override { return leds[n]; }
    void WriteDevice(const char* bytes) override { add(std::string("write ") + bytes); }
    void MomentaryReadout(long kind) override { add("readout " + std::to_string(kind)); }
    void StartReadoutTimer() override { add("timer"); }
    void KnobStep(int index, long steps) override
    {
        add("step " + std::to_string(index) + " " + std::to_string(steps));
    }
    // The step count is cut to a long for the log. The counts used here are whole numbers, so 2.0
    // is recorded as "2".
    void KnobIncrement(int index, double steps, bool coarse) override
    {
        add("knob " + std::to_string(index) + " " + std::to_string(static_cast<long>(steps)) + (coarse ? " coarse" : " fine"));
    }
    // A mode that is neither fine nor coarse is logged with a question mark, which matches no
    // expected text and so fails the comparison.
    void SetKnobMode(int index, long mode) override
    {
        add("mode " + std::to_string(index) + (mode == ENUM_EXTAPPfine ? " fine" : mode == ENUM_EXTAPPcoarse ? " coarse" : " ?"));
    }
    void SwapDelayKnobs(long mode) override { add("swap " + std::to_string(mode)); }
    void CloseMultiZoomWindow() override { add("close zoom"); }
    void SyncCursorKnobs() override { add("sync cursors"); }
    void CloseCursorWindow() override { add("close cursors"); }
    void OpenByCommand(unsigned c) override { add("command " + std::to_string(c)); }
    void OpenByButton(unsigned b) override { add("button " + std::to_string(b)); }
    void RestoreExternalApp() override { add("restore"); }
    void Autoset() override { add("autoset"); }
    void DefaultSetup() override { add("default"); }
    long ExportCheckRemap() override { return remap; }
    void FrontPanelExport() override { add("export"); }
    void FrontPanelDirectPrint() override { add("print"); }
    void PowerOff() override { add("power off"); }
};

// Builds the text that Increment and Decrement log, so its format has to be kept equal to theirs.
// For example s("signalPathMgr_UIposition", 3, 3, 1) gives "inc signalPathMgr_UIposition 3 3 t1".
std::string s(const char* name, long index, long amount, int type, const char* op = "inc")
{
    return std::string(op) + " " + name + " " + std::to_string(index) + " " + std::to_string(amount) + " t"
           + std::to_string(type);
}

TEST(DividedSteps, TruncatesTowardsZeroAndNeverGivesZero)
{
    // 9 / 4 is cut to 2 and -9 / 4 to -2. A quotient of 0 is replaced by one step in the count's
    // direction: 3 / 4 gives 1 and -3 / 4 gives -1. A count of 0 falls on the negative side and
    // gives -1. A divisor of 0 or below acts as 1, so 7 / 0 gives 7 and -7 / -2 gives -7.
    struct Case {
        long count, divisor, steps;
    } cases[] = {{3, 4, 1}, {-9, 4, -2}, {9, 4, 2}, {8, 4, 2}, {-3, 4, -1}, {0, 4, -1}, {0, 1, -1}, {5, 1, 5},
                 {7, 0, 7}, {-7, -2, -7}};
    for (const Case& c : cases)
        EXPECT_EQ(DividedSteps(c.count, c.divisor), c.steps) << c.count << " / " << c.divisor;
}

TEST(KnobDispatch, EachKnobStepsItsSetting)
{
    // The trigger level goes through the divisor of 4, so 3 becomes 1 and 0 becomes -1. The time
    // per division takes the count with its sign reversed. Positions use knobs 8, 10, 12 and 14
    // for indexes 3 down to 0, and gains use 9, 11, 13 and 15 in the same order. A gain count of 0
    // or more is a decrement, and a negative one is an increment by its size: -4 gives "inc ...
    // 4".
    struct Case {
        int knob, count;
        std::string expected;
    } cases[] = {
        {2, 3, s("trigMgr_UImainTriggerLevel", -1, 1, 2)},
        {2, -9, s("trigMgr_UImainTriggerLevel", -1, -2, 2)},
        {2, 0, s("trigMgr_UImainTriggerLevel", -1, -1, 2)},
        {3, 2, s("horzCmdr_mainTimePerDiv", -1, -2, 1)},
        {3, -5, s("horzCmdr_mainTimePerDiv", -1, 5, 1)},
        {8, 3, s("signalPathMgr_UIposition", 3, 3, 1)},
        {10, -1, s("signalPathMgr_UIposition", 2, -1, 1)},
        {12, 1, s("signalPathMgr_UIposition", 1, 1, 1)},
        {14, 2, s("signalPathMgr_UIposition", 0, 2, 1)},
        {9, 1, s("signalPathMgr_gainReq", 3, 1, 1, "dec")},
        {11, -4, s("signalPathMgr_gainReq", 2, 4, 1)},
        {13, 0, s("signalPathMgr_gainReq", 1, 0, 1, "dec")},
        {15, 2, s("signalPathMgr_gainReq", 0, 2, 1, "dec")},
        {15, -3, s("signalPathMgr_gainReq", 0, 3, 1)},
    };
    for (const Case& c : cases) {
        Panel p;
        DispatchState st;
        // Set explicitly because the expected trigger level steps are worked out for 4. The other
        // knobs in the table pass their count on undivided.
        st.triggerLevelDivisor = 4;
        DispatchKnob(p, st, c.knob, c.count);
        EXPECT_EQ(p.log, (std::vector<std::string>{"wake", c.expected})) << "knob " << c.knob << " count " << c.count;
    }
}

TEST(KnobDispatch, PositionAndIntensityFollowTheModes)
{
    // Knob 5 moves a different parameter in each delay mode, and in opposite directions: a count
    // of 3 gives +3 on tposMgr_mainHRef with the delay off, and -3 on horzCmdr_mainDTrigPosition
    // with it on.
    DispatchState st;
    Panel p;
    p.set("tposMgr_mainDelayMode", ENUM_OFF);
    DispatchKnob(p, st, 5, 3);
    p.set("tposMgr_mainDelayMode", ENUM_ON);
    DispatchKnob(p, st, 5, 3);
    EXPECT_EQ(p.log, (std::vector<std::string>{"wake", s("tposMgr_mainHRef", -1, 3, 1), "wake",
                                               s("horzCmdr_mainDTrigPosition", -1, -3, 1)}));

    struct Case {
        long zvh, mode, element;
    } cases[] = {{ENUM_ON, 0, 1}, {ENUM_OFF, ENUM_DIGwfmDB, 1}, {ENUM_OFF, 0, 0}};
    // The intensity knob picks element 1 if either acqMgr_zvhState is on or the acquisition mode
    // is ENUM_DIGwfmDB, otherwise element 0. The first two rows each meet just one of the
    // conditions. The readout is requested before its timer is started.
    for (const Case& c : cases) {
        Panel q;
        q.set("acqMgr_zvhState", c.zvh);
        q.set("horzCmdr_acqMode", c.mode);
        DispatchKnob(q, st, 1, -2);
        EXPECT_EQ(q.log, (std::vector<std::string>{"wake", s("dsyMgr_traceIntensity", c.element, -2, 1), "readout 1",
                                                   "timer"}));
    }
    Panel r;
    DispatchKnob(r, st, 4, 6);
    EXPECT_EQ(r.log, (std::vector<std::string>{"wake", s("horzCmdr_mainRecLength", -1, 6, 1), "readout 4", "timer"}));

    // Knobs 0 and 16 have no setting here, yet turning them still wakes the screen saver.
    Panel none;
    DispatchKnob(none, st, 16, 1);
    DispatchKnob(none, st, 0, 1);
    EXPECT_EQ(none.log, (std::vector<std::string>{"wake", "wake"}));
}

TEST(KnobDispatch, MultipurposeKnobsDivideByFourAndFollowTheirFineKeys)
{
    Panel p;
    // One host and one state serve the whole sequence, because a fine key has to affect knob turns
    // that come after it. Knob 7 drives index 0 and knob 6 index 1. Counts are divided by 4 as
    // above, so 9 gives 2, 0 gives -1 and 2 gives 1. Key 57 alone leaves knob 6 coarse until key
    // 58 is pressed.
    DispatchState st;
    DispatchKnob(p, st, 7, 9);
    DispatchKnob(p, st, 6, 0);
    DispatchKey(p, st, 57);
    DispatchKnob(p, st, 7, -4);
    DispatchKnob(p, st, 6, 2);
    DispatchKey(p, st, 58);
    DispatchKnob(p, st, 6, 2);
    DispatchKey(p, st, 57);
    DispatchKnob(p, st, 7, 1);
    EXPECT_EQ(p.log, (std::vector<std::string>{
                         "wake", "step 0 2", "knob 0 2 coarse", "wake", "step 1 -1", "knob 1 -1 coarse",
                         "wake", "mode 0 fine", "wake", "step 0 -1", "knob 0 -1 fine", "wake", "step 1 1",
                         "knob 1 1 coarse", "wake", "mode 1 fine", "wake", "step 1 1", "knob 1 1 fine",
                         "wake", "mode 0 coarse", "wake", "step 0 1", "knob 0 1 coarse"}));
    // Key 57 was pressed twice and key 58 once, so index 0 is coarse again with LED 63 dark, and
    // index 1 stays fine with LED 62 lit.
    EXPECT_FALSE(p.leds[63]);
    EXPECT_TRUE(p.leds[62]);
}

TEST(KeyDispatch, EdgeSourceCyclesBothWays)
{
    // The array holds the sources in cycle order, and the modulus checks the wrap: from
    // ENUM_LINEtrigSrc, the last entry, the next one is ENUM_WFMch1.
    const long four[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMch3, ENUM_WFMch4, ENUM_AUXtrigSrc, ENUM_LINEtrigSrc};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(NextEdgeSource(four[k], true, 4), four[(k + 1) % 6]);
        // Stepping down from the successor must lead back to the start, so both directions have to
        // keep the same order.
        EXPECT_EQ(NextEdgeSource(four[(k + 1) % 6], false, 4), four[k]);
    }
    const long two[] = {ENUM_WFMch1, ENUM_WFMch2, ENUM_AUXtrigSrc, ENUM_LINEtrigSrc};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(NextEdgeSource(two[k], true, 2), two[(k + 1) % 4]);
        EXPECT_EQ(NextEdgeSource(two[(k + 1) % 4], false, 2), two[k]);
    }
    // Channels 3 and 4 are not in the two-channel cycle; anything else becomes channel 1.
    EXPECT_EQ(NextEdgeSource(ENUM_WFMch3, true, 2), ENUM_WFMch1);
    EXPECT_EQ(NextEdgeSource(ENUM_WFMch4, false, 2), ENUM_WFMch1);
    EXPECT_EQ(NextEdgeSource(kNoValue, true, 4), ENUM_WFMch1);

    // Couplings cycle in this order whatever the number of channels, which NextEdgeCoupling does
    // not take as an argument.
    const long couplings[] = {ENUM_TRIGac, ENUM_TRIGdc, ENUM_TRIGnoiseRej, ENUM_TRIGlfRej, ENUM_TRIGhfRej};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(NextEdgeCoupling(couplings[k], true), couplings[(k + 1) % 5]);
        EXPECT_EQ(NextEdgeCoupling(couplings[(k + 1) % 5], false), couplings[k]);
    }
    // A coupling outside the cycle is returned unchanged, whereas an unlisted source falls back to
    // channel 1.
    EXPECT_EQ(NextEdgeCoupling(ENUM_ON, true), ENUM_ON);
}

TEST(KeyDispatch, EdgeOnlyKeysNeedTheEdgeTrigger)
{
    for (int key : {9, 10, 11, 12, 13}) {
        Panel p;
        DispatchState st;
        // The first press comes with another trigger type selected and must do nothing beyond the
        // wake-up. Source, coupling and slope all hold values, so the missing change cannot be put
        // down to a missing parameter.
        p.triggerType = ENUM_TRIGglitch;
        p.set("trigMgr_mainEdgeSource", ENUM_WFMch1);
        p.set("trigMgr_mainActualCoupling", ENUM_TRIGac);
        p.set("trigMgr_mainSlope", ENUM_TRIGslopePositive);
        DispatchKey(p, st, key);
        EXPECT_EQ(p.log, (std::vector<std::string>{"wake"})) << key;
        p.triggerType = ENUM_TRIGedge;
        DispatchKey(p, st, key);
        // The log is not cleared between the presses: one "wake" from the refused press, then
        // "wake" and one action from the accepted press make 3.
        EXPECT_EQ(p.log.size(), 3u) << key;
    }
    Panel p;
    DispatchState st;
    // With two channels key 10 goes from channel 2 straight to the auxiliary source, so the
    // channel count has to reach the cycle from the host.
    p.channels = 2;
    p.set("trigMgr_mainEdgeSource", ENUM_AUXtrigSrc);
    DispatchKey(p, st, 10);
    EXPECT_EQ(p.get("trigMgr_mainEdgeSource"), ENUM_LINEtrigSrc);
    p.set("trigMgr_mainEdgeSource", ENUM_WFMch2);
    DispatchKey(p, st, 10);
    EXPECT_EQ(p.get("trigMgr_mainEdgeSource"), ENUM_AUXtrigSrc);
    // This Panel has no slope stored yet. The absent value leads to negative, and the next press
    // gives positive.
    DispatchKey(p, st, 13);
    EXPECT_EQ(p.get("trigMgr_mainSlope"), ENUM_TRIGslopeNegative);
    DispatchKey(p, st, 13);
    EXPECT_EQ(p.get("trigMgr_mainSlope"), ENUM_TRIGslopePositive);
}

TEST(KeyDispatch, TogglesAndRequests)
{
    // Each row stores before, presses the key once and reads the same parameter again. Keys 17 and
    // 20 reach indexes 0 and 3 of wfmMgr_state. Key 63 switches on only from ENUM_OFF: ENUM_START
    // goes to ENUM_OFF just as ENUM_ON does. Keys 6 and 26 write a fixed value rather than
    // toggling.
    struct Case {
        int key;
        const char* name;
        long index, before, after;
    } cases[] = {
        {14, "trigMgr_UImode", -1, ENUM_TRIGnormal, ENUM_TRIGauto},
        {14, "trigMgr_UImode", -1, ENUM_TRIGauto, ENUM_TRIGnormal},
        {17, "wfmMgr_state", 0, ENUM_ON, ENUM_OFF},
        {20, "wfmMgr_state", 3, ENUM_OFF, ENUM_ON},
        {63, "acqMgr_zvhState", -1, ENUM_OFF, ENUM_ON},
        {63, "acqMgr_zvhState", -1, ENUM_ON, ENUM_OFF},
        {63, "acqMgr_zvhState", -1, ENUM_START, ENUM_OFF},
        {6, "trigMgr_uiMainType", -1, ENUM_TRIGglitch, ENUM_TRIGedge},
        {26, "trigMgr_mainTriggerInit50", -1, 0, ENUM_START},
        {64, "acqMgr_FPrunStop", -1, ENUM_OFF, ENUM_ON},
    };
    for (const Case& c : cases) {
        Panel p;
        DispatchState st;
        p.set(c.name, c.before, c.index);
        DispatchKey(p, st, c.key);
        EXPECT_EQ(p.get(c.name, c.index), c.after) << "key " << c.key;
    }
    // Keys 21 to 24 stand for indexes 0 to 3. The present termination is read from one parameter
    // and the opposite one is written to another, the request.
    for (int k = 0; k < 4; ++k) {
        Panel p;
        DispatchState st;
        p.set("signalPathMgr_termination", ENUM_VERT1Mohm, k);
        DispatchKey(p, st, 21 + k);
        EXPECT_EQ(p.get("signalPathMgr_terminationReq", k), ENUM_VERT50ohm);
        // The host does not turn a request into an actual termination, so the test stores the new
        // state itself. Without this the second press would ask for 50 ohm again.
        p.set("signalPathMgr_termination", ENUM_VERT50ohm, k);
        DispatchKey(p, st, 21 + k);
        EXPECT_EQ(p.get("signalPathMgr_terminationReq", k), ENUM_VERT1Mohm);
    }
}

TEST(KeyDispatch, KeysThatReachOtherWindows)
{
    // Key 1 hands the old delay mode to SwapDelayKnobs before it stores the new one. Keys 3, 4 and
    // 5 first need a successful SetTransient, and a refusal ends them after the wake-up. Key 3
    // then closes an open zoom window or opens one by command, and key 27 chooses in the same way
    // for the cursors. Key 62 exports only for a remap of 1: both 0 and 2 print. Keys 2 and 65
    // just wake the screen saver.
    struct Case {
        int key;
        long cursors, zoom, delay, remap;
        bool bindable;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 0, 0, ENUM_OFF, 0, true, {"wake", "swap " + std::to_string(ENUM_OFF), "set tposMgr_mainDelayMode -1 " + std::to_string(ENUM_ON)}},
        {3, 0, ENUM_ON, 0, 0, true, {"wake", "bind zoomMgr_UIstateButton " + std::to_string(ENUM_START), "close zoom", "sync cursors"}},
        {3, 0, ENUM_OFF, 0, 0, true, {"wake", "bind zoomMgr_UIstateButton " + std::to_string(ENUM_START), "command 40307", "restore"}},
        {3, 0, ENUM_OFF, 0, 0, false, {"wake"}},
        {4, 0, 0, 0, 0, true, {"wake", "bind zoomMgr_UIhorzButton " + std::to_string(ENUM_START), "command 40241"}},
        {5, 0, 0, 0, 0, true, {"wake", "bind zoomMgr_UIvertButton " + std::to_string(ENUM_START), "command 40242", "restore"}},
        {5, 0, 0, 0, 0, false, {"wake"}},
        {7, 0, 0, 0, 0, true, {"wake", "set trigMgr_uiMainAdvanced -1 " + std::to_string(ENUM_START), "button 1002", "restore"}},
        {27, ENUM_ON, 0, 0, 0, true, {"wake", "set cursorMgr_state -1 " + std::to_string(ENUM_OFF), "close cursors"}},
        {27, ENUM_OFF, 0, 0, 0, true, {"wake", "set cursorMgr_state -1 " + std::to_string(ENUM_ON), "button 1004", "restore"}},
        {60, 0, 0, 0, 0, true, {"wake", "autoset"}},
        {61, 0, 0, 0, 0, true, {"wake", "default"}},
        {62, 0, 0, 0, 1, true, {"wake", "export"}},
        {62, 0, 0, 0, 0, true, {"wake", "print"}},
        {62, 0, 0, 0, 2, true, {"wake", "print"}},
        {128, 0, 0, 0, 0, true, {"wake", "power off"}},
        {2, 0, 0, 0, 0, true, {"wake"}},
        {65, 0, 0, 0, 0, true, {"wake"}},
    };
    for (const Case& c : cases) {
        // A fresh host and state for each row keep one key's changes away from the next. All three
        // parameters are stored even where the key does not read them, and this goes through set,
        // so it is not logged.
        Panel p;
        DispatchState st;
        p.set("cursorMgr_state", c.cursors);
        p.set("zoomMgr_state", c.zoom);
        p.set("tposMgr_mainDelayMode", c.delay);
        p.remap = c.remap;
        p.transientOk = c.bindable;
        DispatchKey(p, st, c.key);
        EXPECT_EQ(p.log, c.expected) << "key " << c.key;
    }
}

TEST(KeyDispatch, SingleSequenceAndLockIndicator)
{
    Panel p;
    DispatchState st;
    DispatchKey(p, st, 8);
    EXPECT_TRUE(p.leds[56]);
    EXPECT_EQ(p.get("acqMgr_doSingleSequence"), ENUM_ON);
    // Only the log is emptied. LEDs, values and the dispatch state carry on, so the comparison
    // below covers just the two presses of key 59.
    p.log.clear();
    // The lock indicator changes with each press, on and then off, while the text written to the
    // device is the same both times. The LED is therefore what tells the two states apart.
    DispatchKey(p, st, 59);
    EXPECT_TRUE(p.leds[61]);
    DispatchKey(p, st, 59);
    EXPECT_FALSE(p.leds[61]);
    EXPECT_EQ(p.log, (std::vector<std::string>{"wake", "write Q", "wake", "write Q"}));
}

}  // namespace
