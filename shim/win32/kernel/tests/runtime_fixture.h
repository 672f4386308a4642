// Each test gets a runtime folder of its own, since ctest runs tests in parallel,
// and the programs it starts are ended by pid when it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/process.h"
#include "kernel/wait.h"

class Win32Runtime : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp")
               / (std::string("win32-") + info->test_suite_name() + "-" + info->name() + "-"
                  + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        ::setenv("MVL_WIN32_RUNTIME", dir_.c_str(), 1);
#ifdef WIN32_TEST_PROGRAM_DIR
        ::setenv("MVL_PROGRAM_PATH", WIN32_TEST_PROGRAM_DIR, 1);
#endif
    }

    void TearDown() override
    {
        for (HANDLE h : started_) {
            TerminateProcess(h, 1);
            WaitForSingleObject(h, INFINITE);
            CloseHandle(h);
        }
        std::filesystem::remove_all(dir_);
    }

    // Starts a program by its command line; the fixture ends it at the latest.
    PROCESS_INFORMATION start(const std::string& commandLine)
    {
        std::string line = commandLine;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        EXPECT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &si, &pi))
            << commandLine;
        if (pi.hProcess != nullptr) {
            started_.push_back(pi.hProcess);
            CloseHandle(pi.hThread);
        }
        return pi;
    }

    // Starts kpeer in a mode and waits until it holds what the mode makes.
    PROCESS_INFORMATION startPeer(const std::string& mode)
    {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "PeerReady");
        ResetEvent(ready);
        PROCESS_INFORMATION pi = start("kpeer.exe " + mode);
        HANDLE hs[] = {ready, pi.hProcess};
        EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE, INFINITE), WAIT_OBJECT_0) << "peer ended early";
        CloseHandle(ready);
        return pi;
    }

    // Waits for a started program's end and returns its exit code.
    DWORD finish(const PROCESS_INFORMATION& pi)
    {
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, INFINITE), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        return code;
    }

    std::filesystem::path dir_;
    std::vector<HANDLE> started_;
};
