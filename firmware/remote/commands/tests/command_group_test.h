// The fixture of a command group's tests: one harness, headers off, answers
// without their terminator.
#ifndef MVL_COMMAND_GROUP_TEST_H
#define MVL_COMMAND_GROUP_TEST_H

#include <gtest/gtest.h>

#include <string>

#include "gpib_harness.h"

namespace cmdtest {

class CommandGroupTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(h.send(0, ":HEADER OFF"), ""); }

    std::string ask(const std::string& query, int channel = 0) { return h.ask(channel, query); }

    GpibHarness h;
};

}  // namespace cmdtest

#endif
