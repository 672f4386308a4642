// The dbfgen program and the instrument's own definition source.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dbf_compiler.h"
#include "dbf_test_reader.h"

namespace fs = std::filesystem;

namespace {

// Opens in binary mode so that the bytes compare exactly on every platform. A path that cannot be
// opened gives an empty string, not a failure, so callers notice a missing file only through their
// later checks.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes when the function returns, so the text is on disk
// before a following run() starts the program.
void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Gives each test its own scratch directory and runs the real dbfgen program in it, so that the
// exit status, the messages and the files left behind can be checked from outside.
class DbfgenProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // MVL_TEST_TMP moves the scratch area; without it /tmp is used. The test's name is part of
        // the directory name, which keeps tests of this fixture apart.
        const char* base = std::getenv("MVL_TEST_TMP");
        dir = fs::path(base ? base : "/tmp") / ("dbfgen_program_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run never reaches TearDown, so its leftovers are cleared first; otherwise an
        // old out.dbf could satisfy a check.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Returns the status of std::system, which the tests compare only with zero. The program's
    // stderr goes to stderr.txt in the scratch directory, and each run overwrites it, so the
    // messages must be read before the next call.
    int run(const fs::path& source, const fs::path& output) {
        std::string cmd = std::string(DBFGEN_PROGRAM) + " " + source.string() + " " + output.string() + " 2>" +
                          (dir / "stderr.txt").string();
        return std::system(cmd.c_str());
    }

    fs::path dir;
};

TEST_F(DbfgenProgram, WritesTheCompiledFileAndRefusesBadSourcesWithoutTouchingTheOutput) {
    const std::string good = "param a_x 0x00004054 long value=3\n";
    writeFile(dir / "good.dbdef", good);
    writeFile(dir / "bad.dbdef", "param a_x 0x00004054 long\nparam a_y 0x00004050 long\n");

    ASSERT_EQ(run(dir / "good.dbdef", dir / "out.dbf"), 0);
    std::vector<uint8_t> expected;
    std::string error;
    // The same text compiled in-process is the reference for the program's output. The source name
    // differs here (\"good\" against a full path), so the comparison also shows that the name does
    // not enter the file.
    ASSERT_TRUE(dbfCompile(good, "good", expected, error));
    std::string written = readFile(dir / "out.dbf");
    EXPECT_EQ(written, std::string(expected.begin(), expected.end()));

    // Aims at the out.dbf that the good source just produced, so a program that opened its output
    // before checking the source would be caught by the next line.
    EXPECT_NE(run(dir / "bad.dbdef", dir / "out.dbf"), 0);
    EXPECT_EQ(readFile(dir / "out.dbf"), written) << "a refused source leaves the old file";
    EXPECT_NE(readFile(dir / "stderr.txt").find("bad.dbdef:2:"), std::string::npos);

    // Only the two sources, the output and the captured stderr may remain; a temporary file that
    // the program did not remove or rename fails here.
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "good.dbdef" || name == "bad.dbdef" || name == "out.dbf" || name == "stderr.txt")
            << "left behind: " << name;
    }
    EXPECT_NE(run(dir / "missing.dbdef", dir / "other.dbf"), 0);
    EXPECT_FALSE(fs::exists(dir / "other.dbf"));
}

TEST(DbfgenDefinition, CompilationIsDeterministicAndTheStampFollowsTheContents) {
    const std::string source = "enum OFF 0x00264004\nparam a_e 0x00004070 enum list=OFF persist=setup\n"
                               "param a_x 0x00008054 long value=3\n";
    std::vector<uint8_t> first, second, changed;
    std::string error;
    ASSERT_TRUE(dbfCompile(source, "s", first, error));
    ASSERT_TRUE(dbfCompile(source, "s", second, error));
    EXPECT_EQ(first, second);
    std::string other = source;
    // The new text has the same length as the old, so only the contents differ, not the size of
    // the source.
    other.replace(other.find("value=3"), 7, "value=4");
    ASSERT_TRUE(dbfCompile(other, "s", changed, error));
    DbfReader a(first), b(changed);
    // The stamp is read as the 32-bit value at offset 24 of the compiled file.
    EXPECT_NE(a.u32(24), b.u32(24)) << "another definition, another stamp";
    ASSERT_TRUE(dbfCompile("database stamp=0x12345678\n" + source, "s", changed, error));
    EXPECT_EQ(DbfReader(changed).u32(24), 0x12345678u);
}

// The stamp of the stored values can be kept across new factory values, never
// across a change of what the value files hold.
TEST(DbfgenDefinition, AKeptStampHoldsOnlyWhileTheStoredLayoutStays) {
    // Mixes the cases that matter for the layout: parameters with persist=setup, one with
    // persist=only, and a_v, which has no persist and so is not stored.
    const std::string body = "enum OFF 0x00264004\nenum ON 0x00268004\n"
                             "param a_e 0x00004070 enum list=OFF,ON value=OFF persist=setup\n"
                             "param a_s 0x00008068 string maxlen=8 value=\"ab\" persist=only\n"
                             "param a_x 0x0000C054 long elems=2 value=3,4 min=0 max=9 units=\"V\" persist=setup\n"
                             "param a_v 0x00010054 long value=1\n";
    std::vector<uint8_t> out;
    std::string error;
    // A wrong layout is given on purpose: the refusal message states the current one, which the
    // test then uses instead of a fixed number.
    ASSERT_FALSE(dbfCompile("database stamp=0x12345678 layout=0x0\n" + body, "s", out, error));
    const std::string now = "layout is now 0x";
    ASSERT_NE(error.find(now), std::string::npos) << error;
    // The search text ends in \"0x\", so stepping back two characters keeps that prefix; ten
    // characters are \"0x\" and eight hex digits.
    const std::string layout = error.substr(error.find(now) + now.size() - 2, 10);
    const std::string head = "database stamp=0x12345678 layout=" + layout + "\n";
    ASSERT_TRUE(dbfCompile(head + body, "s", out, error)) << error;
    EXPECT_EQ(DbfReader(out).u32(24), 0x12345678u);

    // Replaces the first occurrence of a piece of the body and puts the kept stamp and layout in
    // front. The piece must occur in the body, since replace throws on npos.
    auto edit = [&](const std::string& from, const std::string& to) {
        std::string s = body;
        s.replace(s.find(from), from.size(), to);
        return head + s;
    };
    // Factory values, ranges, units, lists and volatile parameters leave it.
    for (const std::string& source :
         {edit("value=3,4", "value=5,6"), edit("max=9", "max=20"), edit("units=\"V\"", "units=\"A\""),
          edit("list=OFF,ON value=OFF", "list=ON,OFF value=ON"), edit("value=\"ab\"", "value=\"xyz\""),
          edit("param a_v 0x00010054 long value=1", "param a_v 0x00010054 long elems=3")}) {
        EXPECT_TRUE(dbfCompile(source, "s", out, error)) << source << error;
        EXPECT_EQ(DbfReader(out).u32(24), 0x12345678u);
    }
    // What is stored, and where, moves it.
    for (const std::string& source :
         {edit("value=OFF persist=setup", "value=OFF"), edit("value=1\n", "value=1 persist=setup\n"),
          edit("persist=only", "persist=setup"), edit("elems=2 value=3,4", "elems=3 value=3,4,5"),
          edit("maxlen=8", "maxlen=12"), edit("0x0000C054", "0x00014054")}) {
        EXPECT_FALSE(dbfCompile(source, "s", out, error)) << source;
        EXPECT_NE(error.find("s:1: the stored values' layout is now"), std::string::npos) << error;
    }
}

// Users' instruments hold values saved under the earlier definition: the current
// one keeps its stamp, and the stored layout the stamp stands for. The stamp is the
// one the earlier definition's file had when it shipped (its checksum then); the
// texts a later compiler derives for it differ, the stamp those users hold does not.
TEST(DbfgenDefinition, InstrumentSourceKeepsTheEarlierDefinitionsStoredValues) {
    constexpr uint32_t kShippedStamp = 0x0A95066F;
    const std::string current = readFile(DBDEF_SOURCE);
    std::string earlier = readFile(EARLIER_DBDEF_SOURCE);
    std::vector<uint8_t> now, before;
    std::string error;
    ASSERT_TRUE(dbfCompile(current, DBDEF_SOURCE, now, error)) << error;
    ASSERT_TRUE(dbfCompile(earlier, EARLIER_DBDEF_SOURCE, before, error)) << error;
    EXPECT_EQ(DbfReader(now).u32(24), kShippedStamp);

    // The +1 steps over the newline that anchors the search to a line start. With no match, npos +
    // 1 wraps to 0 and the first line is taken, which the layout check below is there to stop.
    const size_t at = current.find("\ndatabase ") + 1;
    const std::string line = current.substr(at, current.find('\n', at) - at);
    ASSERT_NE(line.find(" layout="), std::string::npos) << line;
    const size_t was = earlier.find("\ndatabase ") + 1;
    // The earlier source now claims the current stamp and layout. It compiles only if its own
    // stored layout equals that claim, which is the proof that saved values still fit.
    earlier.replace(was, earlier.find('\n', was) - was, line);
    EXPECT_TRUE(dbfCompile(earlier, EARLIER_DBDEF_SOURCE, before, error)) << error;
}

TEST(DbfgenDefinition, InstrumentSourceHoldsTheWholeVocabulary) {
    std::vector<uint8_t> dbf;
    std::string error;
    ASSERT_TRUE(dbfCompile(readFile(DBDEF_SOURCE), DBDEF_SOURCE, dbf, error)) << error;
    DbfReader r(dbf);
    // These totals are exact, so adding or removing an entry in either table means changing the
    // number here too.
    EXPECT_EQ(r.toc(62).numElements, 1119u);
    EXPECT_EQ(r.toc(63).numElements, 962u);
    struct Count { int header; uint32_t n; };
    const Count perType[] = {{2, 94}, {7, 128}, {27, 14}, {15, 108}, {22, 145}, {35, 76},
                             {12, 448}, {37, 7}, {42, 1}, {47, 5}};
    for (const Count& c : perType) {
        // header records count elements: at least one per parameter
        EXPECT_GE(r.toc(c.header).numElements, c.n) << "header table " << c.header;
    }
    // identifiers the firmware uses by number
    for (uint32_t id : {0x00494070u, 0x016F0070u, 0x0107C068u, 0x00004058u, 0x0000C270u})
        EXPECT_TRUE(r.header(id, -1).has_value()) << std::hex << id;
    for (uint32_t id : {0x00264004u, 0x00268004u, 0x002A8004u, 0x002AC004u, 0x00280004u, 0x00284004u, 0x00A38004u,
                        0x00018004u})
        EXPECT_TRUE(r.native(63, id).has_value()) << std::hex << id;
    // meta_inProgress chooses between OFF and ON
    size_t h = *r.header(0x00494070, -1);
    // The header holds the number of list entries at +24 and the reference to the list at +28; the
    // entries are consecutive 32-bit enumerator identifiers.
    size_t list = r.at(r.u32(h + 28));
    EXPECT_EQ(r.u32(h + 24), 2u);
    EXPECT_EQ(r.u32(list), 0x00264004u);
    EXPECT_EQ(r.u32(list + 4), 0x00268004u);
    // the serial number holds a whole text (NVRAM keeps its first 16 characters)
    EXPECT_EQ(r.u32(*r.header(0x0107C068, -1) + 20), 127u);
}

}  // namespace
