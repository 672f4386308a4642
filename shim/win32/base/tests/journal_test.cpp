#include "base/journal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "base/settings.h"

namespace {

class Win32Journal : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        dir_ = std::filesystem::path(tmp ? tmp : "/tmp")
               / ("win32-journal-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        ::setenv("MVL_WIN32_RUNTIME", dir_.c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

}  // namespace

TEST_F(Win32Journal, LinesOfManyWritersStayWhole)
{
    auto writer = [](int id) {
        for (int i = 0; i < 200; ++i)
            win32::journal("Call" + std::to_string(id), "detail " + std::to_string(i) + " line\nbreak");
    };
    std::thread a(writer, 1), b(writer, 2);
    a.join();
    b.join();
    auto entries = win32::readJournal();
    ASSERT_EQ(entries.size(), 400u);
    int seen[3] = {};
    for (const auto& e : entries) {
        EXPECT_EQ(e.pid, ::getpid());
        ASSERT_TRUE(e.call == "Call1" || e.call == "Call2") << e.call;
        int id = e.call[4] - '0';
        // Each writer's lines keep their order and their text.
        EXPECT_EQ(e.detail, "detail " + std::to_string(seen[id]++) + " line\nbreak");
    }
    EXPECT_TRUE(std::filesystem::exists(dir_ / "journal.log"));
}

TEST_F(Win32Journal, SettingsFallBackOnlyWhenUnsetOrEmpty)
{
    ::setenv("MVL_PROGRAM_PATH", "/a/b::/c", 1);
    EXPECT_EQ(win32::programPath(), (std::vector<std::string>{"/a/b", "/c"}));
    ::setenv("MVL_PROGRAM_PATH", "", 1);
    EXPECT_FALSE(win32::programPath().empty());  // the build's folders
    ::unsetenv("MVL_PROGRAM_PATH");
    EXPECT_EQ(win32::runtimeDir(), dir_.string());
    EXPECT_TRUE(std::filesystem::is_directory(dir_));
    ::setenv("MVL_WIN32_TEST_SETTING", "", 1);
    EXPECT_EQ(win32::setting("MVL_WIN32_TEST_SETTING", "x"), "x");
}
