// The error display by report type, with the program's frame, view and notices
// played by a host of the test: what is shown at once, what waits for the frame
// and view, and the one type-2 notice at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ErrorDisplay.h"
#include "MainFrame.h"

namespace {

// Turns each display call into one line of text, "kind text ...", so a test compares plain
// strings. Reports may come from several threads at once, so the list is read and written under
// lock, while exists and errorShown are atomics that a test changes while reports wait on them.
class RecordingHost : public ErrorDisplayHost {
public:
    bool FrameAndViewExist() override { return exists; }
    // The flag goes with the frame: while exists is false the answer is null, so a caller has to
    // check the pointer before use.
    std::atomic<long>* ErrorShown() override { return exists ? &errorShown : nullptr; }
    void Confirm(const CString& text, const CString& name, long index) override
    {
        add("confirm " + std::string(text) + " " + std::string(name) + " " + std::to_string(index));
    }
    // The text comes as a heap object that passes to the receiver. It is copied into the line
    // first and deleted after, so each post needs its own CString made with new.
    void Post(unsigned code, CString* text) override
    {
        add("post " + std::to_string(code) + " " + std::string(*text));
        delete text;
    }
    void StatusLine(const CString& text, int seconds) override
    {
        add("status " + std::string(text) + " " + std::to_string(seconds));
    }
    // Hands out a copy taken under the lock, so a caller can walk it while other threads add
    // lines.
    std::vector<std::string> shown()
    {
        std::lock_guard<std::mutex> hold(lock);
        return lines;
    }
    // Waits up to ms for count lines.
    bool waitFor(size_t count, int ms = 3000)
    {
        // Polls every 20 ms, 150 times for the default 3000. The check after the loop catches a
        // line that came during the last sleep.
        for (int t = 0; t < ms; t += 20) {
            if (shown().size() >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return shown().size() >= count;
    }

    std::atomic<bool> exists{true};
    std::atomic<long> errorShown{0};

private:
    void add(const std::string& l)
    {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(l);
    }
    std::mutex lock;
    std::vector<std::string> lines;
};

class ErrorDisplay : public ::testing::Test {
protected:
    void SetUp() override { SetErrorDisplayHostForTests(&host); }
    void TearDown() override
    {
        // Workers still waiting end before the host goes.
        host.exists = true;
        // A waiting type-2 report needs a zero flag as well as the frame. Both are granted, and
        // the sleep lets it finish before the host is detached and destroyed with the fixture.
        host.errorShown = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        SetErrorDisplayHostForTests(nullptr);
    }
    RecordingHost host;
    ErrorDisplayTarget target;
};

TEST_F(ErrorDisplay, EachTypeReachesItsDisplay)
{
    struct Case {
        long type;
        std::string expected;
    } cases[] = {
        {0, "confirm Probe changed? ch1Probe 2"},
        {1, "post " + std::to_string(kRequestStatusText) + " Probe changed?"},
        {2, "post " + std::to_string(kRequestTimedNotice) + " Probe changed?"},
        {3, "post " + std::to_string(kRequestFatalNotice) + " Probe changed?"},
        {4, "status Probe changed? 4"},
        {5, "status Probe changed? 4"},
        {-1, "status Probe changed? 4"},
    };
    for (const Case& c : cases) {
        // Without this, the 1 left by the type-2 case would still stand at the type-3 case, which
        // expects 0.
        host.errorShown = 0;
        const size_t before = host.shown().size();
        target.Error(1234, c.type, 0x100, -1, "ch1Probe", 2, "Probe changed?");
        // There is no wait here: with the frame and view present, the line must be there when
        // Error returns.
        ASSERT_EQ(host.shown().size(), before + 1) << "type " << c.type;
        EXPECT_EQ(host.shown().back(), c.expected) << "type " << c.type;
        // A type-2 report leaves its flag set for the frame to clear; no other does.
        EXPECT_EQ(host.errorShown.load(), c.type == 2 ? 1 : 0) << "type " << c.type;
    }
}

TEST_F(ErrorDisplay, AReportBeforeTheFrameAndViewIsShownOnceTheyExist)
{
    host.exists = false;
    target.Error(7, 5, 0, -1, "", -1, "Early report");
    target.Error(8, 2, 0, -1, "", -1, "Early notice");
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_TRUE(host.shown().empty());
    host.exists = true;
    ASSERT_TRUE(host.waitFor(2));
    // The extra time would let a report shown twice appear. The two lines may come in either
    // order, so each is searched for.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const std::vector<std::string> shown = host.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "status Early report 4"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "post " + std::to_string(kRequestTimedNotice) + " Early notice"),
              shown.end());
}

TEST_F(ErrorDisplay, TypeTwoNoticesComeOneAtATimeEvenWhenTheyArriveTogether)
{
    constexpr int kReports = 8;
    std::vector<std::thread> reporters;
    std::atomic<bool> go{false};
    // k is captured by value because the loop changes it. The threads spin on go so that their
    // calls start nearly together.
    for (int k = 0; k < kReports; ++k)
        reporters.emplace_back([&, k] {
            while (!go) std::this_thread::yield();
            target.Error(k, 2, 0, -1, "", -1, ("notice " + std::to_string(k)).c_str());
        });
    go = true;
    for (auto& t : reporters) t.join();
    // One shows; the others wait until the notice on screen is dismissed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(host.shown().size(), 1u);
    // One notice already shows, so each clearing must bring exactly one more: at k = 3 the flag is
    // cleared, a third line comes, and 600 ms later there are still three.
    for (int k = 2; k <= kReports; ++k) {
        host.errorShown = 0;
        ASSERT_TRUE(host.waitFor(static_cast<size_t>(k))) << "notice " << k << " never came";
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        ASSERT_EQ(host.shown().size(), static_cast<size_t>(k)) << "two notices came at one dismissal";
    }
}

}  // namespace
