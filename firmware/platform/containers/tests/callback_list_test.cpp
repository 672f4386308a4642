// Callback lists: each function once, in the order of first registration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/callback_list.h"

namespace {

std::string calls;
void f() { calls += "f"; }
void g() { calls += "g"; }
int h() { calls += "h"; return 7; }

}  // namespace

TEST(OrderedUniqueCallbackList, PerformsOnceEachInRegistrationOrder)
{
    struct Case { std::vector<char> adds; std::string expected; };
    for (const Case& c : {Case{{'f', 'g', 'f'}, "fg"}, Case{{'g', 'f', 'g', 'g'}, "gf"},
                          Case{{'h', 'f', 'h', 'g'}, "hfg"}, Case{{}, ""}}) {
        OrderedUniqueCallbackList list;
        for (char a : c.adds) {
            if (a == 'f') list.add(f);
            if (a == 'g') list.add(g);
            if (a == 'h') list.add(h);
        }
        calls.clear();
        list.perform();
        EXPECT_EQ(c.expected, calls);
        EXPECT_EQ(c.expected.size(), list.getList()->size());
        calls.clear();
        list.perform();   // performing again runs the same sequence
        EXPECT_EQ(c.expected, calls);
        list.getList()->discardContents();
    }
}

TEST(UniqueCallback, PerformRunsTheLaterPartOfTheList)
{
    OrderedUniqueCallbackList list;
    list.add(f);
    list.add(g);
    list.add(h);
    // The list holds h, g, f from the front; performing g's callback runs f, then g.
    ListNode* gNode = list.getList()->first()->next();
    calls.clear();
    static_cast<UniqueCallback*>(static_cast<Thingie*>(gNode->content()))->perform();
    EXPECT_EQ("fg", calls);
    list.getList()->discardContents();
}

TEST(UniqueCallback, EqualWhenTheFunctionIsTheSame)
{
    UniqueCallback a(f), b(f), c(g), d(h);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == d);
    EXPECT_EQ(912, a.classID());
    EXPECT_EQ(static_cast<Thingie*>(&a), a.node()->content());
}
