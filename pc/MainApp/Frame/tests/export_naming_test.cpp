// The names of screen exports: the time stamp of an empty name, the next free
// second, the extension of a name without one, and the names a client of the
// instrument may not write.
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>
#include <string>

#include "ExportNaming.h"

namespace {

std::time_t localTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // -1 lets mktime work out whether daylight saving time applies, so the value converts back to
    // the same local clock time in whichever zone the test runs.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(ExportName, EmptyNameIsTheLocalTimeNow)
{
    // The stamp is year, month, day, a dash, then hour, minute, second, two digits each.
    const std::time_t now = localTime(2026, 12, 20, 18, 5, 9);
    EXPECT_STREQ(MakeExportFileName("", ".jpg", now, nullptr).GetString(), "261220-180509.jpg");
    // Today's, not the 1970s of a tick count.
    const CString today = MakeExportFileName("", ".png", std::time(nullptr), nullptr);
    // The clock cannot be foretold here, so only the shape of the name is checked.
    EXPECT_TRUE(std::regex_match(std::string(today.GetString()), std::regex(R"(\d{6}-\d{6}\.png)")));
    EXPECT_STRNE(today.Left(2).GetString(), "70");
}

TEST(ExportName, ATakenSecondMovesOnToTheNextFree)
{
    // Two seconds before the month ends: with :58 and :59 taken, the next candidate carries
    // through minute, hour, day and month to 1 February, which adding to the digits of the name
    // would not give.
    const std::time_t now = localTime(2026, 1, 31, 23, 59, 58);
    std::set<std::string> taken = {"260131-235958.bmp", "260131-235959.bmp"};
    auto exists = [&](const CString& n) { return taken.count(n.GetString()) != 0; };
    EXPECT_STREQ(MakeExportFileName("", ".bmp", now, exists).GetString(), "260201-000000.bmp");
}

TEST(ExportName, GivenNamesKeepTheirExtension)
{
    // An extension already in the name wins over the one asked for, and the last part of "a.b.c"
    // counts as one. The time is 0 because no stamp is made for a given name.
    struct Case {
        const char* given;
        const char* extension;
        const char* want;
    } cases[] = {
        {"shot.png", ".jpg", "shot.png"},
        {"shot.png", ".bmp", "shot.png"},
        {"shot", ".jpg", "shot.jpg"},
        {"a.b.c", ".png", "a.b.c"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(MakeExportFileName(c.given, c.extension, 0, nullptr).GetString(), c.want) << c.given;
}

TEST(ExportName, OnlyPlainNamesOrNamesInTheDataFolders)
{
    // One folder ends in a backslash and one does not; both forms must work. Case and forward
    // slashes make no difference, but the folder must match as a whole ("ImagesOther" is refused)
    // and the file must lie directly in it. Two dots in a row are refused even inside a plain
    // name, and so is a drive letter without a folder.
    const std::vector<CString> folders = {"C:\\MvlScope\\Images", "C:\\MvlScope\\Waveforms\\"};
    struct Case {
        const char* name;
        bool allowed;
    } cases[] = {
        {"shot.png", true},
        {"C:\\MvlScope\\Images\\shot.png", true},
        {"c:/mvlscope/waveforms/w.bmp", true},
        {"..\\shot.png", false},
        {"shot..png", false},
        {"C:\\MvlScope\\Images\\..\\..\\Windows\\x.bmp", false},
        {"C:\\Windows\\system32\\x.bmp", false},
        {"C:\\MvlScope\\ImagesOther\\x.bmp", false},
        {"C:\\MvlScope\\Images\\sub\\x.bmp", false},
        {"D:shot.png", false},
        {"sub\\shot.png", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportNameAllowed(c.name, folders), c.allowed) << c.name;
}

}  // namespace
