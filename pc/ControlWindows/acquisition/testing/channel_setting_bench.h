// The checks the coupling, termination and bandwidth panels share on the
// bench: each panel's test runs them on its own panel description.
#pragma once

#include "vertical_bench.h"

namespace vbench {

struct SettingPanel {
    const char* progId;
    int selector, list, selection, close;
    const char* setParam;
    const char* getParam;   // nullptr: the list shows what it writes
    bool closeTiedToWeb;
    long help;
};

// Element indices of the list, set then get (get only where it has one).
inline std::vector<long> listIndices(const BenchPanel& p, const SettingPanel& s)
{
    std::vector<long> v{p.itemLong(s.list, "SetParamIndex")};
    if (s.getParam) v.push_back(p.itemLong(s.list, "GetParamIndex"));
    return v;
}
inline std::vector<long> at(const SettingPanel& s, long index)
{
    return std::vector<long>(s.getParam ? 2 : 1, index);
}

// Opened on channel 3: element 2 at once; a selection elsewhere waits for the
// host's WindowStatusNotify(5) (any other value does nothing); a pick in the
// selector re-addresses at once.
inline void checkFollowsTheChannel(const SettingPanel& s)
{
    instrument(2);
    BenchHost host;
    BenchPanel panel(s.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    pumpMessages();
    EXPECT_EQ(listIndices(panel, s), at(s, 2));
    panel.openAsHost();
    pumpMessages();
    EXPECT_EQ(listIndices(panel, s), at(s, 2));
    selectElsewhere(0);
    for (long other : {0L, 1L, 4L, 6L}) {
        SCOPED_TRACE(other);
        panel.callLong("WindowStatusNotify", other);
        pumpMessages();
        EXPECT_EQ(listIndices(panel, s), at(s, 2));
    }
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_EQ(listIndices(panel, s), at(s, 0));
    clickChannel(panel, s.selector, 3);
    EXPECT_EQ(listIndices(panel, s), at(s, 3));
    EXPECT_EQ(fake().longValue("wfmMgr_lastSelectedCHAN", -1), ENUM_WFMch4);
    panel.closeAsHost();
}

// Channel 1 with its optical menu shown: no list; other channels show it; the
// flag turning false on channel 1 brings it back at once, true hides it again.
inline void checkOpticalRule(const SettingPanel& s)
{
    instrument(0, 0, ENUM_DBMStrue);
    BenchHost host;
    BenchPanel panel(s.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    EXPECT_FALSE(panel.itemShown(s.list));
    for (int channel : {1, 2, 3}) {
        SCOPED_TRACE(channel);
        clickChannel(panel, s.selector, channel);
        EXPECT_TRUE(panel.itemShown(s.list));
    }
    // Back to channel 1 through another window and the host's 5.
    selectElsewhere(0);
    EXPECT_TRUE(panel.itemShown(s.list));
    panel.callLong("WindowStatusNotify", 5);
    pumpMessages();
    EXPECT_FALSE(panel.itemShown(s.list));
    change("signalPathMgr_showOpticalMenuForCh1", ENUM_DBMSfalse);
    EXPECT_TRUE(panel.itemShown(s.list));
    // A change of another parameter is no cause to look again.
    fake().setLong("signalPathMgr_showOpticalMenuForCh1", -1, ENUM_DBMStrue);
    fake().notify("wfmMgr_lastSelectedWFM", -1);
    pumpMessages();
    EXPECT_TRUE(panel.itemShown(s.list));
    fake().notify("signalPathMgr_showOpticalMenuForCh1", -1);
    pumpMessages();
    EXPECT_FALSE(panel.itemShown(s.list));
    panel.closeAsHost();
}

// OnWebPage and the host name reach the selector, the list and the small
// enumeration; the Close button hides on a web page where it is tied to it.
inline void checkHostAndWebPage(const SettingPanel& s)
{
    instrument(1);
    BenchHost host;
    BenchPanel panel(s.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    const std::initializer_list<int> widgets = {s.selector, s.list, s.selection};
    auto web = [&] {
        std::vector<bool> v;
        for (int id : widgets) v.push_back(panel.itemFlag(id, "OnWebPage"));
        return v;
    };
    auto hosts = [&] {
        std::vector<std::string> v;
        for (int id : widgets) v.push_back(panel.itemText(id, "HostName"));
        return v;
    };
    // Created off the host: on a web page.
    EXPECT_EQ(web(), std::vector<bool>(3, true));
    EXPECT_EQ(panel.itemShown(s.close), !s.closeTiedToWeb);
    panel.openAsHost();
    EXPECT_EQ(web(), std::vector<bool>(3, false));
    EXPECT_TRUE(panel.itemShown(s.close));
    panel.putFlag("OnWebPage", true);
    EXPECT_EQ(web(), std::vector<bool>(3, true));
    EXPECT_EQ(panel.itemShown(s.close), !s.closeTiedToWeb);
    panel.putFlag("OnWebPage", false);
    const std::string name = benchLocalName();
    panel.putText("Hostname", name.c_str());
    pumpMessages();
    EXPECT_EQ(hosts(), std::vector<std::string>(3, name));
    panel.putText("Hostname", "");
    EXPECT_EQ(hosts(), std::vector<std::string>(3, name));
    EXPECT_EQ(panel.text("Hostname"), "");
    panel.putFlag("AutoConnection", true);
    pumpMessages();
    EXPECT_EQ(hosts(), std::vector<std::string>(3, ""));
    press(panel, s.close);
    EXPECT_EQ(host.events, std::vector<std::string>{"CloseControl"});
    EXPECT_EQ(panel.helpId(), s.help);
    HELPINFO info{};
    info.cbSize = sizeof info;
    EXPECT_EQ(::SendMessageA(panel.hwnd(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info)), TRUE);
    panel.closeAsHost();
}

// The list writes its set parameter of the selected channel only, and shows
// the get parameter where it has one.
inline void checkWritesTheSelectedChannel(const SettingPanel& s, long written, long inForce)
{
    instrument(1);
    std::vector<long> before;
    for (long i = 0; i < 4; ++i) before.push_back(fake().longValue(s.setParam, i));
    BenchHost host;
    BenchPanel panel(s.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    panel.openAsHost();
    pumpMessages();
    panel.putItemLong(s.list, "Value", written);
    pumpMessages();
    std::vector<long> after = before;
    after[1] = written;
    std::vector<long> now;
    for (long i = 0; i < 4; ++i) now.push_back(fake().longValue(s.setParam, i));
    EXPECT_EQ(now, after);
    if (s.getParam) {
        fake().setLong(s.getParam, 1, inForce);
        fake().notify(s.getParam, 1);
        pumpMessages();
        EXPECT_EQ(panel.itemLong(s.list, "Value"), inForce);
    } else {
        EXPECT_EQ(panel.itemLong(s.list, "Value"), written);
    }
    panel.closeAsHost();
}

// The optical flag's binding never connected (the link was down for its 30 s
// of retries while the panel opened): on channel 1 the rule reads nothing
// through it and the list stays, even with the flag true on the instrument.
inline void checkOpticalFlagNeverConnected(const SettingPanel& s)
{
    instrument(1, 0, ENUM_DBMStrue);
    fake().setState(fakeisdb::State::LinkDown);
    BenchHost host;
    ::testing::internal::CaptureStderr();
    BenchPanel panel(s.progId, host, kLowerRight);
    ASSERT_TRUE(panel.created());
    fake().setState(fakeisdb::State::Up);
    panel.openAsHost();
    // The widgets come back with a host name; the binding does not.
    panel.putText("Hostname", benchLocalName().c_str());
    pumpMessages();
    clickChannel(panel, s.selector, 0);
    EXPECT_EQ(panel.itemLong(s.selector, "CurrentChannel"), 0);
    EXPECT_EQ(listIndices(panel, s), at(s, 0));
    EXPECT_TRUE(panel.itemShown(s.list));
    change("signalPathMgr_showOpticalMenuForCh1", ENUM_DBMStrue);
    EXPECT_TRUE(panel.itemShown(s.list));
    panel.closeAsHost();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("without a parameter"), std::string::npos) << err;
}

}  // namespace vbench
