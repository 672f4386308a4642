// Command tables as the keyword tree sees them: the records built from the rows
// (flag word and attribute words by their bits, membership per flag combination),
// the argument grammars and the objects their factories build, and the loader's
// stop at the first error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "remote/commands/framework_rows_ids.h"
#include "remote/commands/gpib_cmd_table.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/parse_tree_srun.h"
#include "remote/parser/pt_error_srun.h"

// The table's hand-written actions; the tests here only look at the records.
void frameworkRepetSet(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { s.setSuccess(); }
void frameworkRepetGet(CPSrun*, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s)
{
    s.setSuccess();
}
void frameworkStateSet(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { s.setSuccess(); }

namespace {

const GpibCmdTable& table() { return gpibFrameworkRowsCmdsTable; }

int rowOf(const char* header)
{
    for (int i = 0; i < table().count; ++i)
        if (std::strcmp(table().rows[i].header, header) == 0)
            return i;
    ADD_FAILURE() << header;
    return 0;
}

const CommandIABSrun* attachment(ParseTreeSrun& tree, const char* text)
{
    HeaderSrun parsed, canonical;
    ParseStatusSrun status;
    parsed.parseToken(text, static_cast<int>(std::strlen(text)), status);
    EXPECT_TRUE(status.isSuccess()) << text;
    IABSrun* iab = tree.match(parsed, canonical);
    return iab != nullptr ? iab->asCommandIAB() : nullptr;
}

struct Loaded {
    ParseTreeSrun tree;
    PTErrorSrun error;
    Loaded() { EXPECT_FALSE(gpibLoadCmdTable(table(), &tree, 7, &error)) << error.detail(); }
};

TEST(CmdTable, RecordWordsFollowTheFlagBitsInBitOrder)
{
    // Attribute words of each bit that is set, in bit order, after the flag word.
    struct Case {
        const char* header;
        uint32_t attributes;   // bits 1 to 13
    } cases[] = {
        {":TSTframe:STOPAfter", 0x2A},                 // set grammar, set, query
        {":TSTframe:GPKNOB2:MODe", 0x20},              // query only
        {":TSTframe:CH?:NUMAVg", 0x62A},               // + generator and check
        {":TSTframe:STATE", 0x42A},                    // + flush as check
        {":TSTframe:RELative", 0x40A},                 // set only, gate as check
        {":TSTframe:ACTivate", 0x0A},
    };
    for (const Case& c : cases) {
        const GpibCmdRow& row = table().rows[rowOf(c.header)];
        const uint32_t* record = gpibCmdRecord(table(), rowOf(c.header));
        EXPECT_EQ(c.attributes, record[0] & 0x3FFFu) << c.header;
        EXPECT_EQ(0u, record[0] & (1u | 0xFFF80000u)) << c.header;   // bit 0 and 19-31 clear
        const void* expected[14] = {nullptr,
                                    nullptr,   // grammars checked below
                                    nullptr,
                                    reinterpret_cast<const void*>(row.set),
                                    nullptr,
                                    reinterpret_cast<const void*>(row.query),
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    reinterpret_cast<const void*>(row.generator),
                                    reinterpret_cast<const void*>(row.check),
                                    reinterpret_cast<const void*>(row.branchQuery),
                                    reinterpret_cast<const void*>(row.learn),
                                    nullptr};
        int word = 1;
        for (int bit = 1; bit <= 13; ++bit) {
            if (((record[0] >> bit) & 1u) == 0)
                continue;
            ASSERT_NE(0u, record[word]) << c.header << " bit " << bit;
            if (expected[bit] != nullptr) {
                EXPECT_EQ(expected[bit], iabAddressSrun(record[word])) << c.header << " bit " << bit;
            }
            ++word;
        }
    }
}

TEST(CmdTable, MembershipPerFlagCombination)
{
    Loaded loaded;
    struct Case {
        const char* header;
        uint32_t bits;   // 15 to 18
        bool branch, learn;
    } cases[] = {
        {":TSTframe:STOPAfter", 0x50000, true, true},     // default: 16 and 18
        {":TSTframe:COUNt", 0x48000, false, true},        // no BQ: 15 without 16
        {":TSTframe:GATEd", 0x30000, true, false},        // no LRN: 17 without 18
        {":TSTframe:REPEt", 0x28000, false, false},       // both: neither
    };
    for (const Case& c : cases) {
        const CommandIABSrun* iab = attachment(loaded.tree, c.header);
        ASSERT_NE(nullptr, iab) << c.header;
        EXPECT_EQ(c.bits, iab->mask() & 0x78000u) << c.header;
        HeaderSrun h;
        EXPECT_EQ(c.branch, iab->inBranchQuery(&h, nullptr) == TrueSrun) << c.header;
        EXPECT_EQ(c.learn, iab->inStarLrn(&h, nullptr) == TrueSrun) << c.header;
    }
}

TEST(CmdTable, GrammarsBuildTheKindsOfTheirLeaves)
{
    Loaded loaded;
    struct Case {
        const char* header;
        const char* program;
        DTOClassSrun first;   // class of the first leaf's object
    } cases[] = {
        {":TSTframe:STOPAfter", "d", enumDTO},
        {":TSTframe:NUMAVg", "d", nrfDTO},
        {":TSTframe:HASTlume", "d", boolDTO},
        {":TSTframe:ACTivate", "d", stringDTO},
        {":TSTframe:STATE", "A2dd", nrfDTO},
        {":TSTframe:RELative", "Q3ddOd", numericDTO},
        {":TSTframe:LEVel", "A2dd", nrfDTO},
    };
    for (const Case& c : cases) {
        const CommandIABSrun* iab = attachment(loaded.tree, c.header);
        ASSERT_NE(nullptr, iab) << c.header;
        const GrammarWordSrun* vector = iab->cdto();
        ASSERT_NE(nullptr, vector) << c.header;
        EXPECT_STREQ(c.program, reinterpret_cast<const char*>(vector[0])) << c.header;
        DTO* object = reinterpret_cast<DTOFactorySrun>(vector[1])(vector, nullptr, 'd', 1);
        ASSERT_NE(nullptr, object) << c.header;
        EXPECT_EQ(c.first, object->classType()) << c.header;
        delete object;
    }
    // The keyword leaf accepts the row's keywords, each object on the row's list.
    const GrammarWordSrun* state = attachment(loaded.tree, ":TSTframe:STATE")->cdto();
    auto* words = dynamic_cast<EnumDTO*>(reinterpret_cast<DTOFactorySrun>(state[2])(state, nullptr, 'd', 2));
    ASSERT_NE(nullptr, words);
    ParseStatusSrun status;
    words->setValue("on", status);
    EXPECT_TRUE(status.isSuccess());
    words->setValue("RUN", status);
    EXPECT_FALSE(status.isSuccess());
    delete words;
}

TEST(CmdTable, LoaderStopsAtTheFirstErrorWithPackageAndHeader)
{
    ParseTreeSrun tree;
    PTErrorSrun error;
    // Another package defined one of the table's headers first.
    ASSERT_TRUE(tree.addCommand(":TSTframe:NUMAVg", gpibCmdRecord(table(), rowOf(":TSTframe:NUMAVg")),
                                INHERIT_CRR_SRUN, 1, &error));
    EXPECT_TRUE(gpibLoadCmdTable(table(), &tree, 2, &error));
    ASSERT_TRUE(error.hasError());
    const std::string detail = error.detail();
    EXPECT_NE(std::string::npos, detail.find("In Package 2")) << detail;
    EXPECT_NE(std::string::npos, detail.find(":TSTframe:NUMAVg")) << detail;
    // The rows before it are in, none after it.
    EXPECT_NE(nullptr, attachment(tree, ":TSTframe:STOPAfter"));
    EXPECT_NE(nullptr, attachment(tree, ":TSTframe:MODe"));
    EXPECT_EQ(nullptr, attachment(tree, ":TSTframe:HASTlume"));
    EXPECT_EQ(3, tree.numHeaders());
}

TEST(CmdTable, RecordsAreBuiltOnceForEveryTree)
{
    Loaded a, b;
    EXPECT_EQ(gpibCmdRecord(table(), 0), gpibCmdRecord(table(), 0));
    EXPECT_EQ(attachment(a.tree, ":TSTframe:STOPAfter")->cdto(), attachment(b.tree, ":TSTframe:STOPAfter")->cdto());
    EXPECT_EQ(table().count, a.tree.numHeaders());
}

}  // namespace
