// Bench helpers for the panels whose widgets are only bound: each widget's
// parameter name as the panel set it, checked against the client's dictionary
// (the name must be the instrument's, with the identifier the test expects), and
// a user's press of a widget seen as the write the fake server takes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_dictionary.h"
#include "ostrivel.h"
#include "panel_bench.h"
#include "widget_environment.h"

// One widget property naming a parameter: the item, the property
// ("SetParamID", "GetParamID", "SetBuddyParamID" ...), the name and its identifier.
struct BenchBinding {
    int item;
    const char* property;
    const char* name;
    long id;
};

inline void expectBindings(BenchPanel& panel, const std::vector<BenchBinding>& rows)
{
    for (const BenchBinding& b : rows) {
        SCOPED_TRACE(std::to_string(b.item) + " " + b.property);
        EXPECT_EQ(panel.itemText(b.item, b.property), b.name);
        EXPECT_EQ(brv::clientDictionary().GetID(b.name), b.id) << b.name << " is not the dictionary's";
    }
}

// The fake server's writes of one parameter: a value set ("SetISDBParamValue
// 0x... ...") or a step to the next one offered ("IncrementISDBParam ...").
inline int writesOf(long id)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%lx", id);
    int n = 0;
    for (const std::string& line : fakeisdb::Table::instance().journal())
        if ((line.rfind("SetISDB", 0) == 0 || line.rfind("SyncSetISDB", 0) == 0 ||
             line.rfind("IncrementISDB", 0) == 0) &&
            line.find(std::string(" ") + hex + " ") != std::string::npos)
            ++n;
    return n;
}

// A user's press of a button (Enter) or of a toggle (Space), as its keyboard
// handles it.
inline void pressItem(BenchPanel& panel, int id)
{
    ::SendMessageA(panel.item(id), WM_KEYDOWN, VK_RETURN, 0);
    pumpMessages();
}
inline void pressToggle(BenchPanel& panel, int id)
{
    ::SendMessageA(panel.item(id), WM_KEYDOWN, VK_SPACE, 0);
    pumpMessages();
}

// The segmented-acquisition sources in the order a four-channel model lists
// them, and the six a two-channel model shows.
inline const std::vector<long>& fourChannelSources()
{
    static const std::vector<long> v{ENUM_WFMch1,   ENUM_WFMch2,   ENUM_WFMch3,   ENUM_WFMch4,
                                     ENUM_WFMmath1, ENUM_WFMmath2, ENUM_WFMmath3, ENUM_WFMmath4,
                                     ENUM_WFMref1,  ENUM_WFMref2,  ENUM_WFMref3,  ENUM_WFMref4};
    return v;
}
inline const std::vector<long>& twoChannelSources()
{
    static const std::vector<long> v{ENUM_WFMch1, ENUM_WFMch2, ENUM_WFMmath1, ENUM_WFMmath2, ENUM_WFMref1, ENUM_WFMref2};
    return v;
}

// An enumeration the instrument offers with its current value.
inline void benchOffer(const char* name, const std::vector<long>& ids, long current)
{
    std::vector<fakeisdb::Offered> list;
    for (long id : ids) list.push_back({id, "", true});
    fakeisdb::Table::instance().setOffered(name, -1, list);
    fakeisdb::Table::instance().setLong(name, -1, current);
}

// A change made on the instrument, as its notification arrives.
inline void benchChange(const char* name, long v)
{
    fakeisdb::Table::instance().setLong(name, -1, v);
    fakeisdb::Table::instance().notify(name, -1);
    pumpMessages();
}

// The knob assignments the fake server took (SetRedirectionEx).
inline int knobCallCount()
{
    int n = 0;
    for (const std::string& line : fakeisdb::Table::instance().journal())
        if (line.rfind("SetRedirectionEx", 0) == 0) ++n;
    return n;
}

// SuppressDisplayCtrlsActivation(1) keeps the displays off the knobs when they
// take the focus; without it the first of them takes the knobs.
inline void expectSuppressedActivation(BenchPanel& panel, const std::vector<int>& displays)
{
    fakeisdb::Table::instance().clearJournal();
    ::SetFocus(panel.item(displays.front()));
    pumpMessages();
    EXPECT_GT(knobCallCount(), 0) << "a focused display takes the knobs";
    panel.callShort("SuppressDisplayCtrlsActivation", 1);
    fakeisdb::Table::instance().clearJournal();
    for (int id : displays) {
        ::SetFocus(panel.item(id));
        pumpMessages();
    }
    EXPECT_EQ(knobCallCount(), 0);
}
