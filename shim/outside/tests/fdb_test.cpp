// The field database: the documented text format, look-ups and malformed files.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "outside/core.h"
#include "outside/rasvendt.h"

namespace {

struct Fdb : ::testing::Test {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("rasvendt-" + std::to_string(getpid()) + ".fdb");
    void write(const std::string& text)
    {
        std::ofstream(file) << text;
    }
    void TearDown() override { std::filesystem::remove(file); }
    std::string lastRecord()
    {
        auto r = outside::recordedCalls();
        return r.empty() ? "" : r.back();
    }
};

TEST_F(Fdb, LoadsTheTypeTagsTheProgramsRead)
{
    write("# report fields\n\nMVLFDB 1\n100 14 record length\n101 15\n102 16 label\n103\t17\ttitle\n"
          "65535 22 amplitude with unit\r\n");
    CFDBFile db;
    ASSERT_TRUE(db.Load(file.c_str()));
    struct Row {
        WORD fid;
        int tag;
        const char* name;
    };
    for (Row r : {Row{100, 14, "record length"}, Row{101, 15, ""}, Row{102, 16, "label"}, Row{103, 17, "title"},
                  Row{65535, 22, "amplitude with unit"}}) {
        CFDBField f;
        ASSERT_TRUE(db.GetField(r.fid, f)) << r.fid;
        EXPECT_EQ(f.fid, r.fid);
        EXPECT_EQ(f.type, r.tag);
        EXPECT_STREQ(LPCSTR(f.name), r.name);
    }
    CFDBField unknown;
    unknown.type = 99;
    EXPECT_FALSE(db.GetField(0, unknown));
    EXPECT_FALSE(db.GetField(104, unknown));
    EXPECT_EQ(unknown.type, 99);  // left as it was
}

TEST_F(Fdb, AMalformedLineFailsNamingIt)
{
    struct Case {
        const char* text;
        const char* named;
    };
    for (Case c : {Case{"MVLFDB 1\n100 14\n101 x5\n", "line 3"}, Case{"MVLFDB 1\n100 14\n65536 14\n", "line 3"},
                   Case{"MVLFDB 1\n7 256\n", "line 2"}, Case{"MVLFDB 1\n5 14\n5 15\n", "line 3"},
                   Case{"MVLFDB 2\n5 14\n", "line 1"}, Case{"5 14\n", "line 1"}, Case{"# nothing\n", "header"},
                   Case{"MVLFDB 1\n-4 14\n", "line 2"}}) {
        write(c.text);
        CFDBFile db;
        EXPECT_FALSE(db.Load(file.c_str())) << c.text;
        EXPECT_NE(lastRecord().find(c.named), std::string::npos) << lastRecord();
        CFDBField f;
        EXPECT_FALSE(db.GetField(5, f));
    }
}

TEST_F(Fdb, AFailedReloadLeavesNoOldEntries)
{
    write("MVLFDB 1\n5 14\n");
    CFDBFile db;
    ASSERT_TRUE(db.Load(file.c_str()));
    write("MVLFDB 1\n5 14\nbroken\n");
    EXPECT_FALSE(db.Load(file.c_str()));
    CFDBField f;
    EXPECT_FALSE(db.GetField(5, f));
    EXPECT_FALSE(db.Load("/nonexistent/field.fdb"));
}

}  // namespace
