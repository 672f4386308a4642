// The set logger's name tables as dbfgen writes them.
#include <gtest/gtest.h>

#include <string>

#include "dbf_logger_names.h"

namespace {

// A missing text is a non-fatal failure: the caller goes on with npos, the largest size_t. Some
// calls ignore the position and use the check alone.
size_t at(const std::string& text, const std::string& what) {
    size_t p = text.find(what);
    EXPECT_NE(p, std::string::npos) << "missing: " << what << "\n" << text;
    return p;
}

TEST(DbfgenLoggerNames, TablesAreSortedByTheWholeUnsignedIdentifier) {
    // By dictionary key a_hi (key 1) comes first; bit 31 puts it last by whole identifier.
    const std::string source = "enum ON 0x00268004\nenum OFF 0x00264004\n"
                               "param a_hi 0x80004054 long\n"
                               "param b_lo 0x00008054 long\n"
                               "param c_mid 0x0000C1D4 long\n"
                               "param d_agg 0x00010064 aggregate members=b_lo\n";
    std::string cpp, error;
    ASSERT_TRUE(dbfLoggerNames(source, "s", cpp, error)) << error;
    size_t params = at(cpp, "loggerParamStrings[] = {");
    size_t lo = at(cpp, "{0x00008054u, \"b_lo\"}");
    size_t mid = at(cpp, "{0x0000C1D4u, \"c_mid\"}");
    size_t agg = at(cpp, "{0x00010064u, \"d_agg\"}");
    size_t hi = at(cpp, "{0x80004054u, \"a_hi\"}");
    size_t enums = at(cpp, "loggerEnumStrings[] = {");
    // The chain also places all four rows between the two array headings, so an aggregate counts
    // as a parameter here and no parameter lands among the enumerators.
    EXPECT_TRUE(params < lo && lo < mid && mid < agg && agg < hi && hi < enums);
    EXPECT_LT(at(cpp, "{0x00264004u, \"OFF\"}"), at(cpp, "{0x00268004u, \"ON\"}"));
    at(cpp, "const int32_t loggerNumParamStrings = 4;");
    at(cpp, "const int32_t loggerNumEnumStrings = 2;");
}

TEST(DbfgenLoggerNames, EmptyTablesCountZeroAndBadSourcesAreRefused) {
    std::string cpp, error;
    ASSERT_TRUE(dbfLoggerNames("param a_x 0x00004054 long\n", "s", cpp, error)) << error;
    at(cpp, "const int32_t loggerNumEnumStrings = 0;");

    EXPECT_FALSE(dbfLoggerNames("param a_x 0x00004054 long\nparam a_x 0x00008054 long\n", "bad", cpp, error));
    // cpp still held the first call's text, so this shows that a refused source clears the output.
    EXPECT_TRUE(cpp.empty());
    EXPECT_EQ(error.rfind("bad:2:", 0), 0u) << error;
}

}  // namespace
