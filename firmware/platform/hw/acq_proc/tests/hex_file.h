// Test helpers: Intel-HEX records with their checksums, and HEX files on a volume
// of the test's own (the firmware opens files on volumes only).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ramDrv.h"
#include "vxfs.h"

namespace hextest {

// One record: ":" count, address, type, data, checksum, as upper-case hex pairs.
inline std::string record(unsigned address, const std::vector<unsigned>& data, unsigned type = 0)
{
    std::vector<unsigned> pairs = {static_cast<unsigned>(data.size()), (address >> 8) & 0xFF,
                                   address & 0xFF, type};
    pairs.insert(pairs.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (unsigned p : pairs)
        sum += p;
    pairs.push_back((0x100 - (sum & 0xFF)) & 0xFF);
    std::string text = ":";
    char hex[3];
    for (unsigned p : pairs) {
        std::snprintf(hex, sizeof hex, "%02X", p & 0xFF);
        text += hex;
    }
    return text;
}

inline std::string endOfFile() { return ":00000001FF"; }

// The volume "/hex" in a data root of its own, removed with the object.
class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        path_ = std::filesystem::path(base ? base : "/tmp") /
                ("hex_" + std::to_string(getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        vxfsResetDevices();
        vxfsSetDataRoot(path_.string());
        EXPECT_NE(dosFsMkfs("/hex", ramDevCreate(nullptr, 512, 0, 4096, 0)), nullptr);
    }
    ~TempDir()
    {
        vxfsResetDevices();
        std::filesystem::remove_all(path_);
    }

    // Writes the text as it stands and returns the file's path on the volume.
    std::string write(const std::string& name, const std::string& text) const
    {
        std::string file = "/hex/" + name;
        std::ofstream(vxfsHostPath(file.c_str()), std::ios::binary) << text;
        return file;
    }
    // One line per record, each ended by a line feed.
    std::string writeLines(const std::string& name, const std::vector<std::string>& lines) const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return write(name, text);
    }

private:
    std::filesystem::path path_;
};

}  // namespace hextest
