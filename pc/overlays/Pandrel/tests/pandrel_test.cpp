// The readout manager as the main program finds it: by name, through its export,
// each operation in its slot recorded with what it was given.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "ReadoutManager.h"
#include "gdi/gdi.h"
#include "kernel/module.h"
#include "mfc/gdi.h"

namespace {

// Loads the library for each test, has its manager write to a private log, and compares that log
// with the calls made. SetUp() points the environment variable at the log before it asks for the
// manager, since that request is itself logged. lines() reads back what has been recorded so far,
// and TearDown() frees the manager, the module and the log.
class Pandrel : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        const std::filesystem::path folder = base ? base : "/tmp";
        std::filesystem::create_directories(folder);
        // The process id keeps test processes running at the same time out of each other's log.
        log = (folder / ("pandrel_" + std::to_string(getpid()) + ".log")).string();
        // The library appends, so lines left by an earlier run would spoil the comparison.
        std::remove(log.c_str());
        setenv("MVL_PANDREL_LOG", log.c_str(), 1);
        module = LoadLibraryA("Pandrel.dll");
        ASSERT_NE(module, nullptr);
        auto get = reinterpret_cast<GetReadoutManagerInterfaceFn>(GetProcAddress(module, "GetReadoutManagerInterface"));
        ASSERT_NE(get, nullptr);
        manager = get();
        ASSERT_NE(manager, nullptr);
    }
    // Also runs when an assertion in SetUp() fails, so manager and module may still be null here.
    void TearDown() override
    {
        ::operator delete(static_cast<void*>(manager));
        if (module) FreeLibrary(module);
        std::remove(log.c_str());
        unsetenv("MVL_PANDREL_LOG");
    }
    // The library closes the log after each line, so it can be read while the manager is alive. A
    // log that does not exist gives an empty list.
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

    std::string log;
    HMODULE module = nullptr;
    IReadoutManager* manager = nullptr;
};

TEST_F(Pandrel, RecordsEachOperationWithItsArguments)
{
    SharedData data{};
    data.DisplayLayout = 5;
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(&data));
    // The handle is only printed, so it need not belong to a real window.
    HWND view = reinterpret_cast<HWND>(0x1234);
    char viewText[32];
    std::snprintf(viewText, sizeof viewText, "%p", static_cast<void*>(view));

    manager->Connect(&data, view, 0xC123);
    manager->SetMode(0);
    manager->UpdateLayout();
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(nullptr));
    manager->Draw(&memory);
    manager->DrawSideReadouts(&memory);
    const int32_t pair[2] = {7, -3};
    manager->HandleObjectMessage(9, pair);
    manager->SetKnobActivity(1);
    manager->SetLowerWindowShown(1);
    EXPECT_EQ(manager->HitTest(100, 200), 0);
    manager->Disconnect();
    // Called again after Disconnect() to show that the record has been let go: the layout reads 5
    // before and -1 now.
    manager->UpdateLayout();

    // The whole sequence must match, order included. The first line comes from SetUp(), and 49443
    // is 0xC123 in decimal.
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "GetReadoutManagerInterface",
                           std::string("Connect ") + address + " " + viewText + " 49443",
                           "SetMode 0",
                           "UpdateLayout 5",
                           "Draw memory",
                           "DrawSideReadouts memory",
                           "HandleObjectMessage 9 7 -3",
                           "SetKnobActivity 1",
                           "SetLowerWindowShown 1",
                           "HitTest 100 200",
                           "Disconnect",
                           "UpdateLayout -1",
                       }));
}

}  // namespace
