// The shell's process list: a process waiting inside a procedure shows its state,
// the procedure's state and its saved records; one blocked in a transition shows
// as not waiting for input.
#include <gtest/gtest.h>

#include <string>

#include "sdt_test_support.h"
#include "semLib.h"

using namespace sdttest;

namespace {

enum : int32_t { ENTER = 1, SAVED = 2, LEAVE = 3, BLOCK = 4, DIE = 9 };

// Created by the test that sends BLOCK, before it does so; the other test does not touch it.
SEM_ID blockGate = nullptr;

void showStart(xPrsNode* self, xSignalNode) { xNextState(self, "Idle"); }
// Leaves the procedure waiting in its own state. The call in idleEnter stays open until holdLeave
// returns from the frame.
void holdStart(xPrsNode*, xPrdNode* f, xSignalNode) { xPrdNextState(f, "Waiting"); }
void holdLeave(xPrsNode*, xPrdNode* f, xSignalNode) { xReturn(f); }
xProcedureType holdProc("HoldOn", 0, holdStart);
// Sets no next state, so the process remains in Idle during and after the call.
void idleEnter(xPrsNode* self, xSignalNode) { xCallProcedure(self, &holdProc); }
void idleBlock(xPrsNode*, xSignalNode) { semTake(blockGate, WAIT_FOREVER); }
void idleDie(xPrsNode* self, xSignalNode) { xStop(self); }

xProcessType showType("Shown", nullptr, 0);
xInstanceSet showSet("aShown", &showType);

const bool declared = [] {
    showType.start(showStart);
    showType.state("Idle").input(ENTER, idleEnter).input(BLOCK, idleBlock).input(DIE, idleDie);
    holdProc.state("Waiting").save(SAVED).input(LEAVE, holdLeave);
    return true;
}();

// sdtShow's line of a pid.
std::string lineOf(SDL_PId pid)
{
    testing::internal::CaptureStdout();
    sdtShow();
    const std::string all = testing::internal::GetCapturedStdout();
    // The blank after the number keeps pid 1 from matching the line of pid 12.
    const std::string key = "pid " + std::to_string(pid) + " ";
    const size_t at = all.find(key);
    // An empty result contains none of the texts searched for, so a poll simply tries again.
    if (at == std::string::npos)
        return "";
    const size_t begin = all.rfind('\n', at) == std::string::npos ? 0 : all.rfind('\n', at) + 1;
    // With no line break after the match, find gives npos. The length is then still larger than
    // the rest, and substr stops at the end of the text.
    return all.substr(begin, all.find('\n', at) - begin);
}

}  // namespace

TEST(ProcessList, ShowsTheStateTheProcedureItWaitsInAndItsSavedRecords)
{
    Failures::install();
    SDL_PId pid = xCreate(nullptr, &showSet);
    ASSERT_NE(pid, SDL_NULL);
    EXPECT_TRUE(eventually([&] { return lineOf(pid).find("state Idle;") != std::string::npos; }));

    send(pid, ENTER);
    send(pid, SAVED);
    send(pid, SAVED);
    std::string line;
    // The two signals are taken in one by one, so the line is polled until both are saved: "saved
    // 2: 2 2" is the count, followed by the id of each record.
    EXPECT_TRUE(eventually([&] {
        line = lineOf(pid);
        return line.find("state Idle > HoldOn:Waiting; saved 2: 2 2; queued 0") != std::string::npos;
    })) << line;
    EXPECT_EQ(line.rfind("aShown ", 0), 0u) << line;

    send(pid, LEAVE);
    EXPECT_TRUE(eventually([&] { return lineOf(pid).find("state Idle; saved 0:") != std::string::npos; }));
    send(pid, DIE);
    EXPECT_TRUE(eventually([&] { return xQueuedCount(pid) == ERROR; }));
}

TEST(ProcessList, AProcessBlockedInATransitionIsNotWaitingForInput)
{
    Failures::install();
    // Created empty, so the transition blocks at once and stays blocked until the test gives it.
    blockGate = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    SDL_PId pid = xCreate(nullptr, &showSet);
    ASSERT_NE(pid, SDL_NULL);
    EXPECT_TRUE(eventually([&] { return lineOf(pid).find("state Idle;") != std::string::npos; }));
    send(pid, BLOCK);
    EXPECT_TRUE(eventually([&] { return lineOf(pid).find("(not waiting for input)") != std::string::npos; }));
    semGive(blockGate);
    // The request that found it blocked is answered, never handed to a state.
    EXPECT_TRUE(eventually([&] { return lineOf(pid).find("state Idle; saved 0:") != std::string::npos; }));
    send(pid, DIE);
    // The process must be gone before the semaphore it uses is deleted.
    EXPECT_TRUE(eventually([&] { return xQueuedCount(pid) == ERROR; }));
    semDelete(blockGate);
}
