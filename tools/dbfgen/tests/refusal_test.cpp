// Malformed sources are refused with a message naming the line.
#include <gtest/gtest.h>

#include "dbf_compiler.h"

namespace {

// One refused source: a label for failure output, the text, the 1-based line that the message must
// name, and a piece of text that the message must contain.
struct Case {
    const char* what;
    std::string source;
    int line;
    const char* message;
};

// One character over the limit of 63. It must stay above kCases, whose initialiser reads it:
// objects in one source file are initialised in order.
const std::string kLong64(64, 'x');

const Case kCases[] = {
    {"duplicate identifier", "param a_x 0x00004054 long\nparam a_y 0x00004054 long\n", 2, "duplicate identifier"},
    {"duplicate name", "param a_x 0x00004054 long\n\nparam a_x 0x00008054 long\n", 3, "duplicate name"},
    {"same key, other bits 7-13", "param a_x 0x00004054 long\nparam a_y 0x00004154 long\n", 2, "dictionary key"},
    {"same key across types", "param a_x 0x00004054 long\nparam a_y 0x00004050 short\n", 2, "dictionary key"},
    {"unknown type", "param a_x 0x00004054 int\n", 1, "unknown type 'int'"},
    {"type bits disagree", "param a_x 0x00004050 long\n", 1, "disagree with the declared type long"},
    {"enumerator type bits", "enum A 0x00004008\n", 1, "disagree"},
    {"not in hash form", "param a_x 0x00004055 long\n", 1, "not in hash form"},
    {"name too long", "# comment\nparam " + kLong64 + " 0x00004054 long\n", 2, "longer than 63"},
    {"name with blank quote", "enum A\"b 0x00004004\n", 1, "unterminated"},
    {"unknown enumerator in list", "enum A 0x00004004\nparam a_e 0x00004070 enum list=A,B\n", 2, "unknown enumerator B"},
    {"value not in list", "enum A 0x00004004\nparam a_e 0x00004070 enum list=A value=C\n", 2, "value C is not in the list"},
    {"value outside range", "param a_x 0x00004054 long min=0 max=5 value=6\n", 1, "outside min..max"},
    {"value below range", "param a_x 0x00004054 long min=2 max=5 value=1\n", 1, "outside min..max"},
    {"double below range", "param a_d 0x00004060 double min=-1.5 max=5 value=-1.75\n", 1, "outside min..max"},
    {"short overflow", "param a_x 0x00004050 short value=40000\n", 1, "out of range"},
    {"string too long", "param a_s 0x00004068 string maxlen=2 value=\"abc\"\n", 1, "longer than maxlen"},
    {"string maxlen over 127", "param a_s 0x00004068 string maxlen=128\n", 1, "out of range"},
    {"units too long", "param a_x 0x00004054 long units=\"123456789\"\n", 1, "longer than 8"},
    {"field of another type", "param a_x 0x00004054 long maxlen=3\n", 1, "does not apply"},
    {"values per element", "param a_x 0x00004054 long elems=3 value=1,2\n", 1, "3 elements but 2 values"},
    {"set-up array of 255", "param a_x 0x00004054 long elems=255 persist=setup\n", 1, "at most 254"},
    {"unknown member", "param a_g 0x00004064 aggregate members=b_x\n", 1, "unknown member b_x"},
    {"member element", "param b_x 0x00008054 long elems=2\nparam a_g 0x00004064 aggregate members=b_x[2]\n", 2,
     "names no element"},
    {"unknown statement", "parm a_x 0x00004054 long\n", 1, "unknown statement"},
    {"list without entries", "param a_l 0x00004074 longlist\n", 1, "needs list="},
    {"list range", "param a_l 0x00004074 longlist list=1,2 from=1 to=0\n", 1, "from is greater than to"},
    {"bad version", "database version=1.0\n", 1, "major.minor.patch"},
    {"unknown function", "param a_x 0x00004054 long\nconstraint 0x80 fn=setupSav priority=10\n", 2,
     "unknown function 'setupSav'"},
    {"placeholder marker", "param a_x 0x00004054 long value=1 min=0 max=5\n\nparam a_y 0x00008054 long  # default\n", 3,
     "placeholder marker"},
    {"placeholder marker with another", "param a_x 0x00004054 long #  default, fresh identifier\n", 1,
     "placeholder marker"},
    {"layout without stamp", "database layout=0x1\n", 1, "only goes with stamp="},
    {"placeholder function", "param a_x 0x00004054 long\n\nfunction 0x80 kind=get fn=zzUnnamedCFunction10 sets=1:a_x\n", 3,
     "unnamed function"},
};

TEST(DbfgenRefusal, NamesTheLineAndTheFault) {
    for (const Case& c : kCases) {
        // Starts with bytes in it, so that the check for an empty vector shows that a refusal
        // clears the output and does not merely leave it alone.
        std::vector<uint8_t> out{1, 2, 3};
        std::string error;
        EXPECT_FALSE(dbfCompile(c.source, "src.dbdef", out, error)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        std::string prefix = "src.dbdef:" + std::to_string(c.line) + ":";
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the file name and line.
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// The counterpart of the table above: sources just inside the limits, or close to a refused form,
// must compile.
TEST(DbfgenRefusal, TinySourcesAreAccepted) {
    std::vector<uint8_t> out;
    std::string error;
    // An empty source is a valid definition with no parameters.
    EXPECT_TRUE(dbfCompile("", "empty", out, error)) << error;
    // A # inside quotes belongs to the value; if it began a comment, the string on the second line
    // would lose its closing quote.
    EXPECT_TRUE(dbfCompile("param a_x 0x00004054 long # three parameters\n"
                           "param a_y 0x00008068 string value=\"a # b\"\n"
                           "param a_z 0x0000C060 double\n",
                           "tiny", out, error))
        << error;
    // 63 characters is the longest name accepted; the table refuses the same line with 64.
    EXPECT_TRUE(dbfCompile(std::string("param ") + std::string(63, 'x') + " 0x00004054 long\n", "63", out, error))
        << error;
    // Only a comment that begins with the word \"default\" is taken as a placeholder marker in the
    // table. \"defaults\" and a later \"default\" must pass.
    EXPECT_TRUE(dbfCompile("param a_x 0x00004054 long  # defaults to zero\n"
                           "param a_y 0x00008054 long  # choice: default of the menu\n",
                           "comments", out, error))
        << error;
    // Both ends of min..max belong to the range: 2 and 5 pass here, while the table refuses 1 and
    // 6 for the same limits.
    EXPECT_TRUE(dbfCompile("param a_x 0x00004054 long min=2 max=5 value=2\n"
                           "param a_y 0x00008054 long min=2 max=5 value=5\n",
                           "range ends", out, error))
        << error;
}

}  // namespace
