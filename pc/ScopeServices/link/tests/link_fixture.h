// Each test gets a runtime folder and a data root of its own (ctest runs tests
// in parallel), and waits pump the thread's messages until a state is reached.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "kernel/process.h"
#include "user/message.h"
#include "winsock/winsock.h"

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp") /
               (std::string("osvlink-") + info->test_suite_name() + "-" + info->name() + "-" +
                std::to_string(GetCurrentProcessId()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "runtime");
        std::filesystem::create_directories(dir_ / "root");
        setenv("MVL_WIN32_RUNTIME", (dir_ / "runtime").c_str(), 1);
        setenv("MVL_DATA_ROOT", (dir_ / "root").c_str(), 1);
        WSADATA data;
        ASSERT_EQ(0, WSAStartup(MAKEWORD(2, 2), &data));
    }
    void TearDown() override
    {
        WSACleanup();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dataRoot() const { return (dir_ / "root").string(); }

    // Dispatches this thread's messages until done() holds; false when it did not
    // within the bound (a generous one: it only catches a hang).
    static bool pumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 60000)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        MSG m;
        while (!done()) {
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&m);
                if (done())
                    return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 20)),
                                      QS_ALLINPUT);
        }
        return true;
    }

    std::filesystem::path dir_;
};
