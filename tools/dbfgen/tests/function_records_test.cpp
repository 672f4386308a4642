// Constraint, pseudo-function, constant and stored-queue records: the tables the
// managers read (68-80, 52-61) laid out as they read them, and what is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf_compiler.h"
#include "dbf_test_reader.h"

namespace {

// Compiles short definition sources in memory and reads the bytes back through DbfReader, so a
// change of table number, record layout or order shows as a failed comparison. The fixture tests
// share this source; the later ones bring their own, for absent tables, function names, computed
// attributes and refusals. A record's index is its identifier shifted right by 7, so constraint
// 0x200 is index 4 and function 0x100 is index 2. A parameter's type is in bits 2-6, so 0x0000C068
// is type 26, a string.
const char* kSource =
    "param p_a 0x00004054 long\n"
    "param p_b 0x00008054 long elems=3\n"
    "param p_s 0x0000C068 string maxlen=20\n"
    "const c_short short -2\n"
    "const c_long long 70000\n"
    "const c_ll longlong 0x100000000\n"
    "const c_f float 1.5\n"
    "const c_d double -0.25\n"
    "const c_text string \"abc\"\n"
    "const c_text2 string \"hello\"\n"
    // Records of constraint 0x200 (index 4) are given apart: they must end up together.
    "constraint 0x200 fn=5 priority=20 sets=1:p_a inputs=1:p_b[2],const:c_text2 force=p_b\n"
    "constraint 0x080 fn=7 priority=90 class=1 trigger=value sets=73:p_b,0:p_s"
    " inputs=const:c_short,const:c_long,const:c_ll,const:c_f,const:c_d,const:c_text\n"
    "constraint 0x200 fn=6 priority=10 force=p_b[1]\n"
    "function 0x100 kind=set attr=1 fn=9 sets=1:p_a inputs=1:p_b[0],const:c_long\n"
    "function 0x100 kind=get attr=1 fn=8 sets=1:p_a\n"
    "queue p_b[1] attr=1\n"
    "queue p_a\n";

class DbfgenFunctionRecords : public ::testing::Test {
protected:
    // A failed assertion here is fatal, so the test body does not run on an empty or partial file.
    void SetUp() override { ASSERT_TRUE(dbfCompile(kSource, "records", bytes, error)) << error; }

    // Position of descriptor `k` of the table that location word `loc` points into.
    size_t descriptor(int table, uint32_t loc, uint32_t k) const {
        // Bits 7-23 of the location word are an element index here, and the reader multiplies it
        // by the element size. Locations that point into tables 69 and 53 hold byte offsets
        // instead and must not go through this helper.
        return DbfReader(bytes).element(table, ((loc >> 7) & 0x1FFFF) + k);
    }

    std::vector<uint8_t> bytes;
    std::string error;
};

TEST_F(DbfgenFunctionRecords, ConstraintIndexGroupsRecordsOfOneIdentifier) {
    DbfReader r(bytes);
    // The table is dense up to the highest index used, 0x200 >> 7 = 4, so the unused indices 0, 2
    // and 3 still have rows.
    EXPECT_EQ(r.toc(68).numElements, 5u) << "indices 0 to 4";
    EXPECT_EQ(r.toc(69).elementSize, 36u);
    EXPECT_EQ(r.toc(69).numElements, 3u);
    EXPECT_EQ(r.toc(73).flags, 0u) << "table 73 is not written";
    EXPECT_EQ(r.u32(r.element(68, 0)), 0u);
    EXPECT_EQ(r.u32(r.element(68, 2)), 0u) << "an index without records";

    uint32_t count = r.u32(r.element(68, 4));
    uint32_t first = (r.u32(r.element(68, 4) + 4) >> 7) & 0x1FFFF;   // byte offset in 69
    ASSERT_EQ(count, 2u);
    // The offset is already in bytes, so it is added to the table's start; element(69, first)
    // would multiply it by 36 again.
    size_t rec0 = r.toc(69).offset + first;
    size_t rec1 = rec0 + 36;
    // Function 5 stays before 6 although their priorities are 20 and 10, so priority plays no part
    // in the stored order.
    EXPECT_EQ(r.u32(rec0 + 8), 5u) << "source order within the identifier";
    EXPECT_EQ(r.u32(rec1 + 8), 6u);
    EXPECT_EQ(static_cast<int16_t>(r.u16(rec0 + 2)), 20);
    EXPECT_EQ(static_cast<int16_t>(r.u16(rec1 + 2)), 10);
    EXPECT_EQ((r.u32(rec0 + 4) >> 2) & 0x1F, 7u);
    EXPECT_NE(r.u32(rec0 + 4), r.u32(rec1 + 4)) << "node identifiers are unique per record";

    // Outputs, inputs, force sets of the first record.
    ASSERT_EQ(r.u32(rec0 + 20), 1u);
    // Bytes 20 and 24 hold the output count and location, bytes 12 and 16 the inputs, bytes 28 and
    // 32 the force sets.
    size_t set = descriptor(70, r.u32(rec0 + 24), 0);
    EXPECT_EQ(r.u32(set), 1u);
    EXPECT_EQ(r.u32(set + 4), 0x00004054u);
    EXPECT_EQ(r.u32(set + 8), 0xFFFFFFFFu);
    ASSERT_EQ(r.u32(rec0 + 12), 2u);
    size_t in0 = descriptor(71, r.u32(rec0 + 16), 0);
    EXPECT_EQ(r.u32(in0), 1u);
    EXPECT_EQ(r.u32(in0 + 4), 0x00008054u);
    EXPECT_EQ(r.u32(in0 + 8), 2u);
    size_t in1 = descriptor(71, r.u32(rec0 + 16), 1);
    // The all-ones attribute word marks a constant and changes the meaning of the next word from a
    // parameter identifier to a location in a constant pool.
    EXPECT_EQ(r.u32(in1), 0xFFFFFFFFu) << "a constant";
    uint32_t textLoc = r.u32(in1 + 4);
    EXPECT_EQ((textLoc >> 2) & 0x1F, 26u);
    // Text is addressed in bytes: the location leads to a 32-bit length, and the characters start
    // four bytes later.
    size_t text = r.toc(77).offset + ((textLoc >> 7) & 0x1FFFF);
    EXPECT_EQ(r.u32(text), 5u);
    EXPECT_EQ(r.text(text + 4, 5), "hello");
    ASSERT_EQ(r.u32(rec0 + 28), 1u);
    size_t force = descriptor(72, r.u32(rec0 + 32), 0);
    EXPECT_EQ(r.u32(force), 0x00008054u);
    // p_b has three elements, but naming it without an index gives one force descriptor holding
    // -1, not one per element.
    EXPECT_EQ(r.u32(force + 4), 0xFFFFFFFFu);
    size_t force1 = descriptor(72, r.u32(rec1 + 32), 0);
    EXPECT_EQ(r.u32(force1 + 4), 1u);
}

TEST_F(DbfgenFunctionRecords, ClassTriggerKindAndEveryConstantType) {
    DbfReader r(bytes);
    uint32_t first = (r.u32(r.element(68, 1) + 4) >> 7) & 0x1FFFF;
    size_t rec = r.toc(69).offset + first;
    EXPECT_EQ((r.bytes()[rec] >> 5) & 7, 1) << "class in bits 5-7";
    // trigger=value changes the type bits of the node identifier from the 7 seen in the previous
    // test to 6.
    EXPECT_EQ((r.u32(rec + 4) >> 2) & 0x1F, 6u) << "runs on value changes only";
    ASSERT_EQ(r.u32(rec + 20), 2u);
    EXPECT_EQ(r.u32(descriptor(70, r.u32(rec + 24), 0)), 73u);
    EXPECT_EQ(r.u32(descriptor(70, r.u32(rec + 24), 1) + 4), 0x0000C068u);

    // Each constant read back from its pool as the store reads it.
    ASSERT_EQ(r.u32(rec + 12), 6u);
    auto constant = [&](uint32_t k) { return r.u32(descriptor(71, r.u32(rec + 16), k) + 4); };
    // Numeric pools are indexed in elements, so the index is multiplied by the width. Text in
    // table 77 is addressed in bytes and is read separately below.
    auto pool = [&](uint32_t loc, int table, uint32_t width) {
        return r.toc(table).offset + ((loc >> 7) & 0x1FFFF) * width;
    };
    EXPECT_EQ(static_cast<int16_t>(r.u16(pool(constant(0), 74, 2))), -2);
    EXPECT_EQ(r.u32(pool(constant(1), 75, 4)), 70000u);
    // The value needs 33 bits, so a pool that kept only the low word would read back as zero.
    EXPECT_EQ(r.u64(pool(constant(2), 76, 8)), 0x100000000ull);
    EXPECT_EQ(asFloat(r.u32(pool(constant(3), 78, 4))), 1.5f);
    EXPECT_EQ(asDouble(r.u64(pool(constant(4), 79, 8))), -0.25);
    size_t text = r.toc(77).offset + ((constant(5) >> 7) & 0x1FFFF);
    EXPECT_EQ(r.u32(text), 3u);
    EXPECT_EQ(r.text(text + 4, 3), "abc");
    // DbfReader::at takes the table number from these bits, so it cannot resolve a constant; the
    // reader has to choose the pool by the constant's type.
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(constant(k) >> 24, 0u) << "no table bits in a constant's location";
}

TEST_F(DbfgenFunctionRecords, FunctionRecordsAndTheirOwnConstantPools) {
    DbfReader r(bytes);
    EXPECT_EQ(r.toc(52).numElements, 3u);
    EXPECT_EQ(r.toc(53).elementSize, 24u);
    ASSERT_EQ(r.u32(r.element(52, 2)), 2u);
    size_t rec = r.toc(53).offset + ((r.u32(r.element(52, 2) + 4) >> 7) & 0x1FFFF);
    EXPECT_EQ(static_cast<int16_t>(r.u16(rec)), 2) << "set";
    EXPECT_EQ(static_cast<int16_t>(r.u16(rec + 2)), 1);
    EXPECT_EQ(r.u32(rec + 4), 9u);
    // Outputs come first in this record, at bytes 8 and 12, and inputs follow at 16 and 20, the
    // reverse of the constraint record.
    ASSERT_EQ(r.u32(rec + 8), 1u);
    EXPECT_EQ(r.u32(descriptor(54, r.u32(rec + 12), 0) + 4), 0x00004054u);
    ASSERT_EQ(r.u32(rec + 16), 2u);
    size_t constIn = descriptor(55, r.u32(rec + 20), 1);
    EXPECT_EQ(r.u32(constIn), 0xFFFFFFFFu);
    // The same c_long that a constraint finds in table 75 is found in table 57 here, because
    // functions and constraints do not share pools.
    EXPECT_EQ(r.u32(r.toc(57).offset + ((r.u32(constIn + 4) >> 7) & 0x1FFFF) * 4), 70000u);
    EXPECT_EQ(static_cast<int16_t>(r.u16(rec + 24)), 1) << "get follows";
    EXPECT_EQ(r.u32(rec + 24 + 4), 8u);
}

TEST_F(DbfgenFunctionRecords, StoredQueueInSourceOrder) {
    DbfReader r(bytes);
    ASSERT_EQ(r.toc(80).elementSize, 20u);
    ASSERT_EQ(r.toc(80).numElements, 2u);
    size_t e0 = r.element(80, 0);
    // p_b comes first although its identifier is the larger, so the queue is not sorted.
    EXPECT_EQ(r.u32(e0 + 4), 0x00008054u);
    EXPECT_EQ(r.u32(e0 + 8), 1u);
    EXPECT_EQ(r.u32(e0 + 12), 1u);
    size_t e1 = r.element(80, 1);
    EXPECT_EQ(r.u32(e1 + 4), 0x00004054u);
    EXPECT_EQ(r.u32(e1 + 8), 0xFFFFFFFFu);
    EXPECT_EQ(r.u32(e1 + 12), 1u) << "value by default";
}

// A table is absent when its contents entry has flags 0. The constant c is declared but no record
// uses it, and that alone must not bring a pool into the file.
TEST(DbfgenFunctionTables, AbsentWithoutRecords) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(dbfCompile("param p_a 0x00004054 long\nconst c long 1\n", "none", bytes, error)) << error;
    DbfReader r(bytes);
    for (int t = 52; t <= 61; ++t) EXPECT_EQ(r.toc(t).flags, 0u) << t;
    for (int t = 68; t <= 80; ++t) EXPECT_EQ(r.toc(t).flags, 0u) << t;
}

TEST(DbfgenFunctionTables, FnTakesAFunctionNameOrIndex) {
    // setupSave is given once by name and once as 268, so both spellings must reach the same
    // entry.
    const char* source =
        "param p_a 0x00004054 long\n"
        "constraint 0x80 fn=setupSave priority=10 sets=1:p_a\n"
        "constraint 0x100 fn=AcqMgrSetRunStopOpcInfo priority=10\n"
        "constraint 0x180 fn=268 priority=10\n"
        "function 0x80 kind=get fn=zvhOnlyFeature sets=1:p_a\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(dbfCompile(source, "names", bytes, error)) << error;
    DbfReader r(bytes);
    auto constraintFn = [&](uint32_t index) {
        size_t rec = r.toc(69).offset + ((r.u32(r.element(68, index) + 4) >> 7) & 0x1FFFF);
        return r.u32(rec + 8);
    };
    EXPECT_EQ(constraintFn(1), 268u) << "setupSave";
    EXPECT_EQ(constraintFn(2), 1u) << "the first entry";
    EXPECT_EQ(constraintFn(3), 268u) << "the same entry by index";
    size_t rec = r.toc(53).offset + ((r.u32(r.element(52, 1) + 4) >> 7) & 0x1FFFF);
    EXPECT_EQ(r.u32(rec + 4), 413u) << "the last named entry";
}

// The store asks the pseudo-function manager only for an attribute whose
// location word is 0: exactly what a parameter's get and set records compute.
TEST(DbfgenFunctionTables, ComputedAttributesHaveNoStoredLocation) {
    // p_r has a get of attribute 4 and a set of attribute 1, p_l has gets of 13 and 45, and p_b
    // has only a before record for its value. The cases below can therefore tell computed
    // attributes from stored ones within one parameter.
    const char* source =
        "enum E_A 0x00004004\n"
        "param p_v 0x00004054 long function=0x80\n"
        "param p_r 0x00008060 double function=0x100\n"
        "param p_s 0x0000C068 string function=0x180\n"
        "param p_l 0x00010074 longlist elems=2 list=1,2 function=0x200\n"
        "param p_b 0x0001406C block function=0x280\n"
        "param p_e 0x00018070 enum list=E_A function=0x300\n"
        "param p_plain 0x0001C054 long\n"
        "function 0x80 kind=get fn=1 sets=1:p_v\n"
        "function 0x100 kind=get attr=4 fn=1 sets=4:p_r\n"
        "function 0x100 kind=set attr=1 fn=1 sets=1:p_v\n"
        "function 0x180 kind=get fn=1 sets=1:p_s\n"
        "function 0x200 kind=get attr=13 fn=1 sets=13:p_l\n"
        "function 0x200 kind=get attr=45 fn=1 sets=45:p_l\n"
        "function 0x280 kind=before fn=1 sets=1:p_v\n"
        "function 0x280 kind=get attr=45 fn=1 sets=45:p_b\n"
        "function 0x300 kind=set fn=1 sets=1:p_v\n";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(dbfCompile(source, "computed", bytes, error)) << error;
    DbfReader r(bytes);
    // offset is the byte position of a location word in the header record and depends on the type:
    // the value is at 28 for a long, 24 for a string, 52 for a long list and 20 for an
    // enumeration. elem is -1 for a scalar.
    const struct {
        const char* what;
        uint32_t id;
        int32_t elem;
        int offset;
        bool computed;
    } cases[] = {
        {"long value", 0x00004054, -1, 28, true},
        {"long range", 0x00004054, -1, 24, false},
        {"long units", 0x00004054, -1, 20, false},
        {"double range, from its minimum", 0x00008060, -1, 24, true},
        {"double value, from a set record", 0x00008060, -1, 28, true},
        {"double resolution", 0x00008060, -1, 32, false},
        {"string value", 0x0000C068, -1, 24, true},
        {"list's list, element 0", 0x00010074, 0, 32, true},
        {"list's list, element 1", 0x00010074, 1, 32, true},
        {"list units", 0x00010074, 1, 56, true},
        {"list value", 0x00010074, 1, 52, false},
        {"list resolution list", 0x00010074, 0, 48, false},
        {"block value: a before-set record computes nothing", 0x0001406C, -1, 28, false},
        {"block units", 0x0001406C, -1, 20, true},
        {"enumeration value", 0x00018070, -1, 20, true},
        {"enumeration list", 0x00018070, -1, 28, false},
        {"no function", 0x0001C054, -1, 28, false},
    };
    for (const auto& c : cases) {
        auto h = r.header(c.id, c.elem);
        ASSERT_TRUE(h) << c.what;
        uint32_t loc = r.u32(*h + static_cast<size_t>(c.offset));
        if (c.computed)
            EXPECT_EQ(loc, 0u) << c.what;
        else
            EXPECT_NE(loc, 0u) << c.what;
    }
}

struct Refusal {
    const char* what;
    std::string line;
    const char* message;
};

TEST(DbfgenFunctionTables, RefusesWhatTheManagersCannotRun) {
    // These two legal records precede each case, so p_a has elements 0 and 1 and the names p_a and
    // c are taken.
    const std::string base = "param p_a 0x00004054 long elems=2\nconst c long 1\n";
    // One input plus 73 more gives 74, while the expected message counts 76, two more than the
    // list itself.
    std::string many = "1:p_a";
    for (int i = 1; i < 74; ++i) many += ",1:p_a";
    std::string fifty = "1:p_a";
    for (int i = 1; i < 51; ++i) fifty += ",1:p_a";
    // Index 0 and 424 are out of range, while 423 is inside the table but refused as unnamed.
    // Names are case-sensitive, so setupsave does not find setupSave.
    const Refusal cases[] = {
        {"empty table entry", "constraint 0x80 fn=0 priority=10\n", "out of range"},
        {"past the table", "constraint 0x80 fn=424 priority=10\n", "out of range"},
        {"unknown function", "constraint 0x80 fn=setupsave priority=10\n", "unknown function 'setupsave'"},
        {"placeholder by name", "function 0x80 kind=get fn=zzUnnamedCFunction01 sets=1:p_a\n", "unnamed function"},
        {"placeholder by index", "constraint 0x80 fn=423 priority=10\n", "unnamed function"},
        {"unknown priority", "constraint 0x80 fn=1 priority=11\n", "priority 11"},
        {"class 2", "constraint 0x80 fn=1 priority=10 class=2\n", "out of range"},
        {"identifier bits", "constraint 0x81 fn=1 priority=10\n", "bits 7-23"},
        {"76 arguments", "constraint 0x80 fn=1 priority=10 inputs=" + many + "\n", "76 arguments"},
        {"unknown parameter", "constraint 0x80 fn=1 priority=10 sets=1:p_x\n", "unknown parameter p_x"},
        {"element outside", "constraint 0x80 fn=1 priority=10 force=p_a[2]\n", "names no element"},
        {"constant output", "constraint 0x80 fn=1 priority=10 sets=const:c\n", "input only"},
        {"unknown constant", "constraint 0x80 fn=1 priority=10 inputs=const:d\n", "unknown constant d"},
        {"attribute above 105", "constraint 0x80 fn=1 priority=10 sets=106:p_a\n", "out of range"},
        {"function kind", "function 0x80 kind=put fn=1 sets=1:p_a\n", "kind must be"},
        {"function without arguments", "function 0x80 kind=get fn=1\n", "1 to 50"},
        {"51 pseudo arguments", "function 0x80 kind=get fn=1 sets=" + fifty + "\n", "1 to 50"},
        {"same kind and attribute", "function 0x80 kind=get fn=1 sets=1:p_a\nfunction 0x80 kind=get fn=2 sets=1:p_a\n",
         "already has"},
        {"constant type", "const e enum 1\n", "a constant is"},
        {"constant name taken", "const p_a long 1\n", "duplicate name"},
        {"queue element", "queue p_a[5]\n", "names no element"},
    };
    for (const Refusal& c : cases) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(dbfCompile(base + c.line, "bad", bytes, error)) << c.what;
        // Matching the text shows that the refusal came from the rule under test and not from
        // another fault in the line.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.rfind("bad:", 0), 0u) << c.what << ": " << error;
    }
}

}  // namespace
