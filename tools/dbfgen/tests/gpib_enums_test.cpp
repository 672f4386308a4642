// The remote commands' enumeration keyword table as dbfgen writes it: values from
// the definition, rows in the rows file's order, and the rows it refuses.
#include <gtest/gtest.h>

#include <string>

#include "dbf_gpib_enums.h"

namespace {

// Feeds short row files to dbfGpibEnums and compares the C++ rows or the error text it returns. A
// row names a parameter, its identifier and KEYWORD=ENUMERATOR pairs, and the numbers for each
// pair come from this definition. a_mode lists OFF and ON while b_go lists only START, so an
// existing enumerator can still be wrong for a parameter.
const std::string kSource = "enum ON 0x00268004\nenum OFF 0x00264004\nenum START 0x002B4004\n"
                            "param a_mode 0x00004070 enum list=OFF,ON\n"
                            "param b_go 0x00008070 enum list=START\n";

TEST(DbfgenGpibEnums, RowsTakeTheirValuesFromTheDefinition)
{
    std::string cpp, error;
    ASSERT_TRUE(dbfGpibEnums(kSource, "s", "# comment\na_mode 0x00004070 ON=ON OFf=OFF  # two\n"
                                          "b_go 0x8070 RESET=START\n",
                             "r", 3, cpp, error))
        << error;
    const size_t on = cpp.find("{0x00268004u, 0x00004070u, \"ON\"}");
    const size_t off = cpp.find("{0x00264004u, 0x00004070u, \"OFf\"}");
    // An output row holds the enumerator's number, then the parameter's, so 0x8070 in the input
    // comes out padded as 0x00008070u.
    const size_t reset = cpp.find("{0x002B4004u, 0x00008070u, \"RESET\"}");
    ASSERT_NE(std::string::npos, on) << cpp;
    ASSERT_NE(std::string::npos, off) << cpp;
    ASSERT_NE(std::string::npos, reset) << cpp;
    // The asserts above must come first, because find returns the largest size_t for a missing row
    // and that could still satisfy a less-than.
    EXPECT_TRUE(on < off && off < reset);
}

TEST(DbfgenGpibEnums, RefusedRows)
{
    // count is the number of pairs promised. The case without keywords passes 0 and the repeated
    // ON passes 2, so the count cannot be what is refused there.
    struct Case {
        const char* rows;
        int count;
        const char* message;
    } cases[] = {
        {"a_mode 0x00004070 GO=START\n", 1, "r:1: a_mode: START is not in the parameter's list"},
        {"a_mode 0x00004070 X=NOSUCH\n", 1, "r:1: a_mode: no enumerator NOSUCH in the definition"},
        {"a_mode 0x00008070 ON=ON\n", 1, "r:1: a_mode: identifier 0x00008070 is not the definition's"},
        {"z_none 0x00004070 ON=ON\n", 1, "r:1: no parameter z_none in the definition"},
        {"a_mode 0x00004070 ON\n", 1, "r:1: a_mode: ON is not KEYWORD=ENUMERATOR"},
        {"a_mode 0x00004070 ON=ON ON=OFF\n", 2, "r:1: a_mode: keyword ON names two enumerators"},
        {"a_mode 0x00004070\n", 0, "r:1: a_mode: no keywords"},
        {"a_mode 0x00004070 ON=ON\n", 2, "r: 1 rows, expected 2"},
        {"\n\na_mode 0x00004070 O-N=ON\n", 1, "r:3: a_mode: bad keyword O-N"},
    };
    for (const Case& c : cases) {
        std::string cpp, error;
        EXPECT_FALSE(dbfGpibEnums(kSource, "s", c.rows, "r", c.count, cpp, error)) << c.rows;
        EXPECT_EQ(c.message, error) << c.rows;
    }
    std::string cpp, error;
    const std::string longKeyword(64, 'K');
    EXPECT_FALSE(dbfGpibEnums(kSource, "s", "a_mode 0x00004070 " + longKeyword + "=ON\n", "r", 1, cpp, error));
    // The same pair twice with one enumerator is allowed (a table may repeat a row).
    EXPECT_TRUE(dbfGpibEnums(kSource, "s", "a_mode 0x00004070 ON=ON ON=ON\n", "r", 2, cpp, error)) << error;
}

}  // namespace
