// Test support for the hardware inventory and the waveform memory: the database
// they read, started by TmgrInit from a small definition on a fresh data root.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "boardsim.h"
#include "dbf_compiler.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/tmgr_init.h"
#include "platform/sys_log.h"
#include "ramDrv.h"
#include "vxfs.h"

namespace hwtest {

constexpr uint32_t kSystemWfmMemSizeId = 0x010380D4;   // hwAccount_systemWfmMemSize
constexpr uint32_t kScopeSerialId = 0x0107C068;        // hwAccount_Scope_serial

// The data roots of the program's databases, removed when it ends (a failed test
// too): a database started here stays reachable until then, as on the board.
struct DataRoots {
    std::vector<std::filesystem::path> made;
    ~DataRoots()
    {
        std::error_code ec;
        for (const auto& root : made)
            std::filesystem::remove_all(root, ec);
    }
};
inline DataRoots dataRoots;

inline void setSerial(const char* text);

// Starts the database; wfmMemSize is the factory value of the waveform memory size.
// TmgrInit runs once per process, as at boot (a second finds the mapper's and the
// manager's tables registered and stops its caller), so the fixtures of one program
// share the first database, its serial number emptied again as in a fresh one.
inline void startDatabase(int32_t wfmMemSize)
{
    static int32_t startedWith = -1;
    static bool started = false;
    if (started) {
        ASSERT_EQ(startedWith, wfmMemSize) << "one program, two waveform memory sizes: the database starts once";
        setSerial("");
        return;
    }
    started = true;
    startedWith = wfmMemSize;
    const char* base = std::getenv("MVL_TEST_TMP");
    static int serial = 0;
    auto root = std::filesystem::path(base ? base : "/tmp") /
                ("hwinv" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    dataRoots.made.push_back(root);
    vxfsResetDevices();
    vxfsSetDataRoot(root.string());
    boardsimSetNvramFile("");
    BLK_DEV* dev = ramDevCreate(nullptr, 512, 254, 254, 0);
    ASSERT_NE(dev, nullptr);
    ASSERT_NE(dosFsMkfs("/nvram", dev), nullptr);
    // The start-up directory is a volume of its own: the store opens files on volumes only.
    ASSERT_NE(dosFsMkfs("/startup", ramDevCreate(nullptr, 512, 0, 2000, 0)), nullptr);
    semInitForQueueCheckLogMsg();

    std::string source = "database signature=HWINVTST id=HwInvTest version=1.0.1\n"
                         "param hwAccount_systemWfmMemSize 0x010380D4 long value=" +
                         std::to_string(wfmMemSize) +
                         " min=-2147483648 max=2147483647 res=1\n"
                         "param hwAccount_Scope_serial 0x0107C068 string maxlen=16 persist=only\n";
    std::vector<uint8_t> dbf;
    std::string error;
    ASSERT_TRUE(dbfCompile(source, "hwinv", dbf, error)) << error;
    std::ofstream out(vxfsHostPath("/startup/MvlScope.DBF"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(dbf.data()), static_cast<std::streamsize>(dbf.size()));
    out.close();
    ASSERT_EQ(0, TmgrInit("/startup"));
}

// The serial number in the working area.
inline void setSerial(const char* text)
{
    dbmsNString s = {};
    s.fillWith(text);
    ASSERT_EQ(0, DbmsInterfaceLibPtr->dbmsSetCurrentValue(0, kScopeSerialId, &s, -1));
}

}  // namespace hwtest
