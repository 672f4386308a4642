// Each test gets a runtime folder of its own, since ctest runs tests in parallel.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};
