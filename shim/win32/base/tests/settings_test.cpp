#include "base/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// C: and the link devices must be the board's folder, found in the board's order.
TEST(Win32Settings, TheDataRootIsFoundAsTheBoardFindsIt)
{
    struct Case {
        const char* dataRoot;
        const char* stateHome;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/scope", "/home/u/.state", "/srv/scope"},
        {nullptr, "/home/u/.state", "/home/u/.state/mvlscope"},
        {nullptr, nullptr, "/home/u/.local/state/mvlscope"},
    };
    ::setenv("HOME", "/home/u", 1);
    for (const Case& c : cases) {
        c.dataRoot ? ::setenv("MVL_DATA_ROOT", c.dataRoot, 1) : ::unsetenv("MVL_DATA_ROOT");
        c.stateHome ? ::setenv("XDG_STATE_HOME", c.stateHome, 1) : ::unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(win32::dataRoot(), c.expected);
    }
}

}  // namespace
