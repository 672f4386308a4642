// The computer's name as the client library obtains it: once per process, and
// again on the next call while it could not be had. A program of its own, so
// that no earlier call in the process has obtained the name already.
#include <gtest/gtest.h>

#include "readout.h"
#include "winsock/winsock.h"

namespace {

TEST(LocalHost, NameIsTriedAgainAfterAFailureAndKeptOnceObtained)
{
    win32::setHostNameFailure(10050);   // WSAENETDOWN
    EXPECT_EQ(LocalHostName(), "");
    EXPECT_EQ(LocalHostName(), "");
    win32::setHostNameFailure(0);
    const CString name = LocalHostName();
    EXPECT_FALSE(name.IsEmpty());
    win32::setHostNameFailure(10050);
    EXPECT_EQ(LocalHostName(), name);
    win32::setHostNameFailure(0);
}

}  // namespace
