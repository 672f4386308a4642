// Private-profile text: reading values and lists, and writes that keep the rest.
#include "profile_text.h"

#include <gtest/gtest.h>

namespace {

// The text mixes the cases the tests need: blanks around "=", a quoted value with its own blanks,
// a commented-out key, and a last line ending in a bare LF.
const std::string kFile =
    "; printer set-up\r\n"
    "[Printer]\r\n"
    "Series = 1 \r\n"
    "Name=\" Thermal \"\r\n"
    ";Port=LPT1\r\n"
    "\r\n"
    "[Other]\r\n"
    "series=other\n";

TEST(Win32ProfileText, ValuesAndLists)
{
    struct Case {
        const char* section;
        const char* key;
        const char* value;   // null: none
    };
    // Names match whatever their case, unquoted values lose outer blanks while quoted ones keep
    // them, and a key behind ";" counts as absent.
    const Case cases[] = {
        {"Printer", "Series", "1"},
        {"PRINTER", "series", "1"},
        {"printer", "Name", " Thermal "},
        {"Printer", "Port", nullptr},
        {"Other", "Series", "other"},
        {"Missing", "Series", nullptr},
    };
    for (const Case& c : cases) {
        auto v = mvlfiles::profileValue(kFile, c.section, c.key);
        if (c.value == nullptr)
            EXPECT_FALSE(v.has_value()) << c.section << "/" << c.key;
        else
            EXPECT_EQ(c.value, v.value_or("(none)")) << c.section << "/" << c.key;
    }
    EXPECT_EQ((std::vector<std::string>{"Printer", "Other"}), mvlfiles::profileSections(kFile));
    // Keys come back in file order with the file's spelling, and the commented-out Port is not
    // among them.
    EXPECT_EQ((std::vector<std::string>{"Series", "Name"}), mvlfiles::profileKeys(kFile, "printer"));
}

TEST(Win32ProfileText, WritesKeepEveryOtherLine)
{
    // A replaced line is written without the blanks around "=", and the last line's bare LF
    // becomes CRLF.
    EXPECT_EQ("; printer set-up\r\n[Printer]\r\nSeries=0\r\nName=\" Thermal \"\r\n;Port=LPT1\r\n\r\n"
              "[Other]\r\nseries=other\r\n",
              mvlfiles::profileWrite(kFile, "printer", "SERIES", "0"))
        << "the key keeps its own spelling";
    EXPECT_EQ("; printer set-up\r\n[Printer]\r\nSeries = 1 \r\nName=\" Thermal \"\r\n;Port=LPT1\r\n"
              "Copies=2\r\n\r\n[Other]\r\nseries=other\r\n",
              mvlfiles::profileWrite(kFile, "Printer", "Copies", "2"))
        << "a new key goes after the section's last line";
    // A null value removes just the key's line.
    EXPECT_EQ("; printer set-up\r\n[Printer]\r\nName=\" Thermal \"\r\n;Port=LPT1\r\n\r\n"
              "[Other]\r\nseries=other\r\n",
              mvlfiles::profileWrite(kFile, "Printer", "Series", nullptr));
    // A null key removes the whole section, its comment and blank line included, but the comment
    // ahead of the header stays.
    EXPECT_EQ("; printer set-up\r\n[Other]\r\nseries=other\r\n",
              mvlfiles::profileWrite(kFile, "Printer", nullptr, nullptr));
    // A missing section is created along with its first key.
    EXPECT_EQ("[New]\r\nk=v\r\n", mvlfiles::profileWrite("", "New", "k", "v"));
    EXPECT_EQ("", mvlfiles::profileWrite("", "New", "k", nullptr)) << "removing nothing adds nothing";
}

}  // namespace
