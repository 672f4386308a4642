// The status line without an instrument: the readouts from their values, the
// message and its ticks, texts handed over from other threads while the window
// paints, and the pixels of the glyph, the readouts and a message.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FrontPanelBindings.h"
#include "StatusLine.h"
#include "mfc/gdi.h"
#include "fake_server.h"
#include "ostrivel.h"
#include "server_list.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"
#include "widget_environment.h"

namespace {

// A static initialiser registers the environment before RUN_ALL_TESTS starts. GoogleTest takes
// ownership of the object, so nothing here may delete it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment("mainframe_status_line"));

// Handles what is waiting for this thread and returns once the queue is empty, without blocking.
// Windows delivers WM_PAINT only when no other posted message is left, so a pending paint is done
// here too.
void pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

TEST(StatusLineReadouts, FollowTheRunStateTheDateAndTheTables)
{
    // Each set of readings copies the one before and changes only what its row is about, so an
    // edit to running carries through to the stopped and dated rows.
    StatusLineReadings running;
    running.acqStatus = ENUM_ACQrunning;
    running.runStop = ENUM_ACQrun;
    running.acqMode = ENUM_DIGhiRes;
    running.triggerState = ENUM_TRIGaTriggerWait;
    running.stopAfter = ENUM_ACQsingleSeq;   // not shown while running
    running.haveCount = true;
    running.count = "12";
    StatusLineReadings stopped = running;
    stopped.runStop = ENUM_ACQstop;
    stopped.acqStatus = ENUM_ACQstopped;
    StatusLineReadings stoppedRunForever = stopped;
    stoppedRunForever.stopAfter = ENUM_ACQbuttonStop;
    StatusLineReadings dated = stoppedRunForever;
    dated.dateTimeState = ENUM_ON;
    // Values missing from the tables still take their columns, with empty texts, whereas a
    // parameter that is not held gives no entry, as the bare row shows.
    StatusLineReadings unlisted = running;
    unlisted.acqStatus = ENUM_ON;
    unlisted.acqMode = ENUM_OFF;
    unlisted.triggerState = 12345;
    StatusLineReadings bare;   // no parameter held

    // While running the line shows status, mode and trigger state at 40, 90 and 190. Once stopped
    // it shows the reason at 85 and the count at 200 instead. The date is put first in the list
    // although it stands furthest right, and since vectors are compared in order, that position
    // matters. With no parameter held only the blank at 85 remains.
    struct Case {
        const char* what;
        StatusLineReadings readings;
        std::vector<StatusLineText> texts;
    } cases[] = {
        {"running", running, {{40, "Run"}, {90, "Hi Res"}, {190, "Trig?"}}},
        {"stopped after a single sequence", stopped, {{40, "Stopped"}, {85, "Single Seq"}, {200, "12 Acqs"}}},
        {"stopped", stoppedRunForever, {{40, "Stopped"}, {85, " "}, {200, "12 Acqs"}}},
        {"with the date", dated, {{480, "date"}, {40, "Stopped"}, {85, " "}, {200, "12 Acqs"}}},
        {"values no table lists", unlisted, {{40, ""}, {90, ""}, {190, ""}}},
        {"no parameters", bare, {{85, " "}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatusLineReadouts(c.readings, "date", 480), c.texts) << c.what;

    // Each value is paired with the function that must know it. ENUM_TRIGtriggered has a text of
    // one space, which differs from the empty text of an unlisted value.
    struct Word {
        long value;
        const char* (*table)(long);
        const char* text;
    } words[] = {
        {ENUM_ACQzvhing, AcquisitionStatusText, "Hastlume"},  {ENUM_ACQrolling, AcquisitionStatusText, "Roll"},
        {ENUM_ACQtrevanishing, AcquisitionStatusText, "Trevanish"},
        {ENUM_ACQpreviewing, AcquisitionStatusText, "Preview"},
        {ENUM_DIGaverage, AcquisitionModeText, "Average"},    {ENUM_DIGenvelope, AcquisitionModeText, "Envelope"},
        {ENUM_DIGpkDetect, AcquisitionModeText, "Pk Detect"}, {ENUM_DIGsample, AcquisitionModeText, "Sample"},
        {ENUM_DIGwfmDB, AcquisitionModeText, "ZizIR"},        {ENUM_TRIGtriggered, TriggerStateText, " "},
        {ENUM_TRIGautoTrigOccurred, TriggerStateText, "Auto"}, {ENUM_TRIGbTriggerWait, TriggerStateText, "BTrig?"},
        {ENUM_TRIGpreTrig, TriggerStateText, "PrTrig"},
    };
    for (const Word& w : words)
        EXPECT_STREQ(w.table(w.value), w.text) << w.text;
}

TEST(StatusLineDate, DayMonthYearAndTime)
{
    // Single digits are chosen so that the zero padding shows: day 3 becomes "03" and 7:05:09
    // becomes "07:05:09". The year 2026 is cut to "26". The day of the week stays 0 and has no
    // part in the text.
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 12;
    t.wDay = 3;
    t.wHour = 7;
    t.wMinute = 5;
    t.wSecond = 9;
    EXPECT_EQ(StatusLineDate(t), "03 Dec 26 07:05:09");
}

// Gives each test an emptied fake server, an open connection and a created line whose program
// bindings count as incomplete. A test that wants the line bound to its own values destroys this
// one and creates another, and it must leave a created line behind because TearDown uses it.
class StatusLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This flag belongs to the whole program and not to the line, so it is cleared before and
        // after each test. Otherwise a test that sets it would change what the next one paints.
        SetProgramBindingsComplete(false);
        fakeisdb::Table::instance().reset();
        ScopeServerInit();
        line_ = std::make_unique<CStatusLineWnd>();
        ASSERT_TRUE(parent_.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE, 0, 0, 640, 100, nullptr, nullptr));
        ASSERT_TRUE(line_->Create(&parent_));
        pump();
    }
    void TearDown() override
    {
        SetProgramBindingsComplete(false);
        // Takes things down in the reverse order of SetUp: the line before its parent, and the
        // line object before the server connection closes.
        line_->DestroyWindow();
        parent_.DestroyWindow();
        pump();
        line_.reset();
        ScopeServerClose();
    }
    // Pixels of `colour` in the line's columns [from, to), painted from the queue
    // as the program's line is (the readouts call the instrument, which a paint
    // sent from outside the queue may not).
    int pixels(COLORREF colour, int from, int to)
    {
        line_->Invalidate(TRUE);
        pump();
        auto shot = win32::captureWindow(line_->m_hWnd);
        // -1 fails both kinds of check made on the result, equal to 0 and greater than 0, so a
        // failed capture cannot pass as an empty area.
        if (!shot) return -1;
        // A COLORREF keeps red in its lowest byte, while the captured pixels have it in the third.
        // RGB(255, 0, 0) is 0x0000FF as a COLORREF and becomes 0xFF0000 here. The top byte of each
        // pixel is masked off below.
        const std::uint32_t want = static_cast<std::uint32_t>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 |
                                   GetBValue(colour);
        int n = 0;
        for (int y = 0; y < shot->height; ++y)
            for (int x = from; x < to && x < shot->width; ++x)
                n += (shot->row(y)[x] & 0xFFFFFF) == want;
        return n;
    }
    CWnd parent_;
    std::unique_ptr<CStatusLineWnd> line_;
};

TEST_F(StatusLine, MessageKeepsItsTicksAndIgnoresRepeatsAndNothing)
{
    // An empty text, a time of 0 and a negative time are each dropped without touching the message
    // or its countdown.
    line_->ShowMessage("", 4);
    line_->ShowMessage("no time", 0);
    line_->ShowMessage("negative", -2);
    EXPECT_EQ(line_->Message(), "");
    EXPECT_EQ(line_->Countdown(), 0);

    line_->ShowMessage("first", 4);
    EXPECT_EQ(line_->Countdown(), 4);
    // Sending the timer message directly makes one tick at a known moment: the countdown goes from
    // 4 to 3, and the repeated text below must leave it there.
    line_->SendMessage(WM_TIMER, 47, 0);
    line_->ShowMessage("first", 4);   // the same text does not renew its time
    EXPECT_EQ(line_->Countdown(), 3);
    line_->ShowMessage("second", 4);   // another one replaces it at once
    EXPECT_EQ(line_->Message(), "second");
    EXPECT_EQ(line_->Countdown(), 4);
    // Four ticks take the countdown from 4 to 0 but leave the text in place. The fifth tick, sent
    // after the checks, is the one that empties it.
    for (int tick = 0; tick < 4; ++tick)
        line_->SendMessage(WM_TIMER, 47, 0);
    EXPECT_EQ(line_->Countdown(), 0);
    EXPECT_EQ(line_->Message(), "second");   // emptied at the next tick
    line_->SendMessage(WM_TIMER, 47, 0);
    EXPECT_EQ(line_->Message(), "");
    line_->ShowMessage("second", 4);   // no longer current: shown again
    EXPECT_EQ(line_->Countdown(), 4);
}

TEST_F(StatusLine, TextsFromOtherThreadsArriveWholeWhileTheWindowPaints)
{
    constexpr int kThreads = 8, kEach = 200;
    // Thread and running number make each text unique, and the long tail makes it likely that a
    // half-copied text would show as one nobody sent.
    auto text = [](int t, int k) { return "thread " + std::to_string(t) + " text " + std::to_string(k) + std::string(40, 'x'); };
    std::set<std::string> sent;
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kEach; ++k)
            sent.insert(text(t, k));
    // Each thread lowers this after its last text, so the loop below keeps painting until all of
    // them have finished sending.
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int k = 0; k < kEach; ++k)
                line_->ShowMessage(text(t, k).c_str(), 4);
            --running;
        });
    SetProgramBindingsComplete(true);
    std::set<std::string> seen;
    while (running > 0) {
        line_->Invalidate(TRUE);
        pump();
        seen.insert(static_cast<const char*>(line_->Message()));
    }
    for (auto& t : threads)
        t.join();
    // Texts may have been handed over after the loop's last pump. With the threads joined no more
    // can follow, so this takes in the remainder.
    pump();
    seen.insert(static_cast<const char*>(line_->Message()));
    // The line may have been read before the first text arrived, so the empty message is not
    // counted as torn. The next check still requires that at least one real text was seen.
    seen.erase("");
    ASSERT_FALSE(seen.empty());
    for (const std::string& s : seen)
        EXPECT_TRUE(sent.count(s)) << "torn text: " << s;
    EXPECT_EQ(line_->Countdown(), 4);
}

// The date must not wait for the next tick when the clock is set.
TEST_F(StatusLine, AClockChangeRepaintsTheLineAtOnceWithoutATick)
{
    line_->ShowMessage("shown", 4);
    pump();
    // The pump has painted everything, so an update region found later can only come from the
    // clock change.
    ASSERT_FALSE(::GetUpdateRect(line_->m_hWnd, nullptr, FALSE));
    line_->SendMessage(WM_TIMECHANGE, 0, 0);
    // Checked without pumping first, because a paint would clear the update region. The unchanged
    // countdown below shows that the clock change was not handled as a tick.
    EXPECT_TRUE(::GetUpdateRect(line_->m_hWnd, nullptr, FALSE));
    EXPECT_EQ(line_->Countdown(), 4);
}

TEST_F(StatusLine, GlyphFirstThenTheMessageFromColumn40)
{
    const int width = 524;
    EXPECT_GT(pixels(kStatusLineGround, 0, width), 0);
    // Counted before any message is shown and used as the reference: a message must leave these
    // columns exactly as they were.
    const int glyph = pixels(kStatusLineText, 0, 38);   // the 0xA4 glyph at (2, -1)
    EXPECT_GT(glyph, 0);
    EXPECT_EQ(pixels(kStatusLineText, 38, width), 0);
    SetProgramBindingsComplete(true);
    line_->ShowMessage("Screen export refused", 4);
    EXPECT_EQ(pixels(kStatusLineText, 0, 38), glyph);
    EXPECT_GT(pixels(kStatusLineText, 40, width), 0);
    for (int tick = 0; tick < 4; ++tick)
        line_->SendMessage(WM_TIMER, 47, 0);
    // The countdown has reached 0. Message() would still return the text until the next tick, but
    // it is no longer drawn.
    EXPECT_EQ(pixels(kStatusLineText, 40, width), 0);
}

TEST_F(StatusLine, ReadoutsOfTheInstrumentsValuesOnlyOnceTheBindingsAreComplete)
{
    // The values have to be in the fake server before the new line binds, so the line from SetUp
    // is replaced.
    line_->DestroyWindow();   // a line bound with the values below takes its place
    line_.reset();
    auto& fake = fakeisdb::Table::instance();
    fake.setLong("acqMgr_acqStatus", -1, ENUM_ACQrunning);
    fake.setLong("acqMgr_runStop", -1, ENUM_ACQrun);
    fake.setLong("horzCmdr_acqMode", -1, ENUM_DIGsample);
    fake.setLong("trigMgr_uiLineStatus", -1, ENUM_TRIGaTriggerWait);
    fake.setLong("acqMgr_stopAfter", -1, ENUM_ACQbuttonStop);
    fake.setLong("dsyMgr_dateTimeState", -1, ENUM_OFF);
    fake.setText("acqMgr_UIacqCount", -1, "37");
    line_ = std::make_unique<CStatusLineWnd>();
    ASSERT_TRUE(line_->Create(&parent_));
    EXPECT_EQ(line_->Readings().acqStatus, kNoReading);   // bound at the first tick
    line_->SendMessage(WM_TIMER, 47, 0);
    const StatusLineReadings r = line_->Readings();
    EXPECT_EQ(r.acqStatus, ENUM_ACQrunning);
    EXPECT_EQ(r.triggerState, ENUM_TRIGaTriggerWait);
    EXPECT_TRUE(r.haveCount);
    EXPECT_EQ(CString(r.count), CString("37"));
    // The line already holds the values at this point, yet it draws no readout until the program's
    // bindings are declared complete.
    EXPECT_EQ(pixels(kStatusLineReadout, 0, 524), 0);
    SetProgramBindingsComplete(true);
    // The ranges follow the columns where the readouts start, 40, 90 and 190, and each ends before
    // the next begins, so one text cannot pass for another.
    EXPECT_GT(pixels(kStatusLineReadout, 40, 85), 0);    // "Run"
    EXPECT_GT(pixels(kStatusLineReadout, 90, 185), 0);   // "Sample"
    EXPECT_GT(pixels(kStatusLineReadout, 190, 240), 0);  // "Trig?"
    EXPECT_EQ(pixels(kStatusLineReadout, 300, 524), 0);  // no date
    // Both values change after the line has been bound, and no tick is sent, so the line has to
    // learn of them through the notifications.
    for (const auto& [name, value] : {std::pair{"dsyMgr_dateTimeState", ENUM_ON}, {"acqMgr_runStop", ENUM_ACQstop}}) {
        fake.setLong(name, -1, value);
        fake.notify(name, -1);
    }
    pump();
    EXPECT_GT(pixels(kStatusLineReadout, 400, 524), 0);  // the date
    // The range covers the former mode and trigger columns. The stop reason at 85 is a single
    // space and leaves no pixels, and the count begins at 200.
    EXPECT_EQ(pixels(kStatusLineReadout, 90, 199), 0);   // " " at 85, no mode
    EXPECT_GT(pixels(kStatusLineReadout, 200, 300), 0);  // "37 Acqs"
}

// A read of the count waits for the services server, and the message filter runs
// the thread's paint messages meanwhile. The line's own paint must not come back
// into it: it did, reading again before every nested paint, without end (the
// program's link then stalled behind the ever deeper waits).
TEST_F(StatusLine, APaintThatWaitsForTheServerIsNotPaintedAgainInsideTheWait)
{
    line_->DestroyWindow();
    line_.reset();
    auto& fake = fakeisdb::Table::instance();
    fake.setLong("acqMgr_acqStatus", -1, ENUM_ACQstopped);
    fake.setLong("acqMgr_runStop", -1, ENUM_ACQstop);
    fake.setLong("acqMgr_stopAfter", -1, ENUM_ACQbuttonStop);
    fake.setText("acqMgr_UIacqCount", -1, "37");
    line_ = std::make_unique<CStatusLineWnd>();
    ASSERT_TRUE(line_->Create(&parent_));
    line_->SendMessage(WM_TIMER, 47, 0);   // bound
    SetProgramBindingsComplete(true);
    for (bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "the line made invalid again during the read" : "a plain paint");
        int reads = 0, nested = 0;
        bool waiting = false;
        // Runs inside the server call and plays the part of the message filter. Only the outermost
        // call dispatches paints: a call that arrives while waiting is set is counted as nested
        // and returns, which ends the recursion in the test itself.
        fake.whileCalling("GetISDBParamAsciiValueEx", [&] {
            ++reads;
            if (waiting) {
                ++nested;
                return;
            }
            waiting = true;
            if (changedMeanwhile) line_->Invalidate(TRUE);   // a change notification came in
            // What the program's message filter does while a call waits.
            MSG m;
            // Windows keeps supplying WM_PAINT as long as a window has an update region, and a
            // paint held back during the wait may leave it there. The limit of 5 keeps this loop
            // from running forever.
            for (int k = 0; k < 5 && PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++k)
                DispatchMessageA(&m);
            waiting = false;
        });
        // Clears the recorded calls so that the count checked below belongs to this round alone.
        fake.clearJournal();
        EXPECT_GT(pixels(kStatusLineReadout, 200, 300), 0);   // "37 Acqs", read from the server
        // The hook refers to variables of this round, so it is removed before they go out of
        // scope. It also keeps the later paint out of the counts.
        fake.whileCalling("GetISDBParamAsciiValueEx", nullptr);
        EXPECT_EQ(nested, 0);
        // One read is expected in both rounds, even where the line was made invalid again while
        // that read was waiting.
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(fake.count("GetISDBParamAsciiValueEx"), 1u);
        EXPECT_GT(pixels(kStatusLineReadout, 40, 85), 0);   // "Stopped"
    }
}

TEST_F(StatusLine, MadeWhileTheLinkIsDownItBindsAtTheFirstTickThatFindsItUp)
{
    line_->DestroyWindow();
    line_.reset();
    auto& fake = fakeisdb::Table::instance();
    fake.setLong("acqMgr_acqStatus", -1, ENUM_ACQstopped);
    // The line is created and ticked once with the link down. It must stay unbound without giving
    // up, so that the first tick after the link returns picks up the value without a new window.
    fake.setState(fakeisdb::State::LinkDown);
    line_ = std::make_unique<CStatusLineWnd>();
    ASSERT_TRUE(line_->Create(&parent_));
    EXPECT_EQ(line_->Readings().acqStatus, kNoReading);
    line_->SendMessage(WM_TIMER, 47, 0);
    EXPECT_EQ(line_->Readings().acqStatus, kNoReading);
    fake.setState(fakeisdb::State::Up);
    line_->SendMessage(WM_TIMER, 47, 0);
    EXPECT_EQ(line_->Readings().acqStatus, ENUM_ACQstopped);
}

TEST_F(StatusLine, ATextFromAnotherThreadBeforeTheWindowExistsIsShownWhenItDoes)
{
    line_->DestroyWindow();
    line_.reset();
    line_ = std::make_unique<CStatusLineWnd>();
    // Joined at once, so ShowMessage has returned before the window is created and the text cannot
    // have arrived later.
    std::thread([&] { line_->ShowMessage("early report", 4); }).join();
    EXPECT_EQ(line_->Message(), "");
    // No pump follows, so the waiting text has to be taken over during Create, with its full 4
    // ticks.
    ASSERT_TRUE(line_->Create(&parent_));
    EXPECT_EQ(line_->Message(), "early report");
    EXPECT_EQ(line_->Countdown(), 4);
}

}  // namespace
