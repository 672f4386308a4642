// The alias table: the label rules, conflicts with the keyword tree, duplicates,
// the ten slots in slot order, deletion, and lookups by text and by header.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "remote/parser/alias_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

CommandRecordSrun command(const char* definition)
{
    CommandRecordSrun r;
    r.definition = definition;
    r.set = [](CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& s) { s.setSuccess(); };
    return r;
}

class AliasTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.addCommand(command("ACQuire:MODe")));
        ASSERT_TRUE(tree.addCommand(command("CH<x>:POSition")));
        ASSERT_TRUE(tree.addCommand(command("MASK:USER:LABel")));
    }
    void add(const std::string& label, const std::string& body, ParseStatusSrun& status)
    {
        table.addAlias(label.data(), static_cast<int>(label.size()), body.data(), static_cast<int>(body.size()), &tree,
                       status);
    }
    std::vector<std::string> catalog()
    {
        AliasLabelSrun labels[MAX_ALIAS_DEFINITIONS_SRUN];
        int count = -1;
        table.catalog(labels, count);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            char text[MAXKWSIZE_SRUN + 8];
            labels[i].getString(text, sizeof text);
            names.emplace_back(text);
        }
        return names;
    }
    std::string bodyOf(const std::string& label)
    {
        AliasSrun alias;
        if (table.aliasFor(label.data(), static_cast<int>(label.size()), alias) == FalseSrun)
            return "(none)";
        return std::string(alias.getBody(), static_cast<size_t>(alias.getBodySize()));
    }

    ParseTreeSrun tree;
    AliasesSrun table;
};

std::string secondary(const ParseStatusSrun& status)
{
    return status.secondaryString() != nullptr ? status.secondaryString() : "(none)";
}

}  // namespace

TEST_F(AliasTable, LabelRules)
{
    struct Row {
        std::string label;
        int32_t code;            // 0: accepted
        const char* secondary;   // for a refused label
    } rows[] = {
        {"SETUP1", 0, nullptr},
        {"MY_ALIAS", 0, nullptr},
        {std::string(20, 'L'), 0, nullptr},
        {std::string(21, 'L'), 2273, "Alias label too long"},
        {":" + std::string(20, 'M'), 0, nullptr},
        {"A123456", 0, nullptr},
        {"A1234567", 2273, "Suffix too large"},
        {"1ABC", 2273, "Illegal leading character"},
        {"_ABC", 2273, "Illegal leading character"},
        {"AB-C", 2273, "Illegal character data"},
        {"AB C", 2273, "Illegal character data"},
        {"", 2273, "Empty alias label"},
        {":", 2273, "Empty alias label"},
        {"SETUP01", 2273, "(none)"},
        {"A0", 0, nullptr},
        {"MODE", 2273, "Label conflicts with predefined keyword"},
        {"acq", 2273, "Label conflicts with predefined keyword"},
        {"CH2", 2273, "Label conflicts with predefined keyword"},
        {"label", 2273, "Label conflicts with predefined keyword"},
        {"CHAN", 0, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("label '" + r.label + "'");
        ParseStatusSrun status;
        add(r.label, "*CLS", status);
        if (r.code == 0) {
            EXPECT_TRUE(status.isSuccess()) << status.errorCode() << " " << secondary(status);
            EXPECT_EQ(bodyOf(r.label), "*CLS");
            ParseStatusSrun deleted;
            table.deleteAlias(r.label.data(), static_cast<int>(r.label.size()), deleted);
            EXPECT_TRUE(deleted.isSuccess());
        } else {
            EXPECT_TRUE(status.isErrorType(r.code)) << status.errorCode();
            EXPECT_EQ(secondary(status), r.secondary);
            EXPECT_TRUE(catalog().empty()) << "a refused alias leaves nothing";
        }
    }
}

TEST_F(AliasTable, LabelsWithAndWithoutASuffixAreDifferentAliases)
{
    ParseStatusSrun status;
    add("SETUP1", "first", status);
    ASSERT_TRUE(status.isSuccess());
    add("SETUP", "plain", status);
    ASSERT_TRUE(status.isSuccess()) << "no suffix is another label";
    EXPECT_EQ(bodyOf(":setup1"), "first");
    EXPECT_EQ(bodyOf("Setup1"), "first");
    EXPECT_EQ(bodyOf("setup"), "plain");
    EXPECT_EQ(bodyOf("SETUP2"), "(none)");
    EXPECT_EQ(bodyOf("SETUP01"), "(none)") << "a text that is no label finds nothing";
    int index = -1;
    EXPECT_EQ(table.findMatch("Setup1", 6, index), TrueSrun);
    EXPECT_EQ(index, 0);

    add(":Setup1", "again", status);
    EXPECT_TRUE(status.isErrorType(2277));
    EXPECT_EQ(secondary(status), "Duplicate alias labels");
    EXPECT_EQ(bodyOf("SETUP1"), "first") << "the first definition stays";
    EXPECT_EQ(catalog(), (std::vector<std::string>{"SETUP1", "SETUP"}));
}

TEST_F(AliasTable, BodiesUpTo256BytesAreKeptWhole)
{
    ParseStatusSrun status;
    std::string body(MAX_SIZE_OF_ALIAS_BODY, ';');
    body[0] = '*';
    body.back() = '\0';   // bytes, not a text
    add("LONG", body, status);
    ASSERT_TRUE(status.isSuccess());
    EXPECT_EQ(bodyOf("LONG"), body);
    add("LONGER", std::string(MAX_SIZE_OF_ALIAS_BODY + 1, 'x'), status);
    EXPECT_TRUE(status.isErrorType(2273));
    EXPECT_EQ(secondary(status), "Alias body too long");
    add("EMPTY", "", status);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(bodyOf("EMPTY"), "");
    EXPECT_EQ(catalog(), (std::vector<std::string>{"LONG", "EMPTY"}));
}

TEST_F(AliasTable, TenSlotsTakenLowestFreeFirst)
{
    ParseStatusSrun status;
    std::vector<std::string> names;
    for (int i = 1; i <= MAX_ALIAS_DEFINITIONS_SRUN; ++i) {
        names.push_back("A" + std::to_string(i));
        add(names.back(), "*CLS", status);
        ASSERT_TRUE(status.isSuccess()) << names.back();
    }
    add("ELEVENTH", "*CLS", status);
    EXPECT_TRUE(status.isErrorType(2270));
    EXPECT_EQ(secondary(status), "No more alias definitions allowed");
    EXPECT_EQ(catalog(), names);

    table.deleteAlias("A3", 2, status);
    ASSERT_TRUE(status.isSuccess());
    add("NEWONE", "*RST", status);
    ASSERT_TRUE(status.isSuccess());
    names[2] = "NEWONE";
    EXPECT_EQ(catalog(), names) << "the freed third slot is taken";

    table.deleteAlias("UNKNOWN", 7, status);
    EXPECT_TRUE(status.isErrorType(2278));
    EXPECT_EQ(secondary(status), "(none)");
    table.deleteAlias("1BAD", 4, status);
    EXPECT_TRUE(status.isErrorType(2278)) << "a text that is no label names no alias";
    EXPECT_EQ(catalog(), names) << "a failed delete changes nothing";
    table.selfCheck();

    table.deleteAll();
    EXPECT_TRUE(catalog().empty());
    add("A1", "*CLS", status);
    EXPECT_TRUE(status.isSuccess());
}

TEST_F(AliasTable, OnlyAHeaderOfOneKeywordNamesAnAlias)
{
    ParseStatusSrun status;
    add("SETUP1", "*CLS", status);
    add("SETUP", "*RST", status);
    struct Row {
        const char* header;
        const char* body;
    } rows[] = {
        {"setup1", "*CLS"}, {":SETUP1", "*CLS"}, {"SETUP", "*RST"}, {"SETUP2", "(none)"}, {"SETUP1:SETUP", "(none)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.header);
        HeaderSrun header;
        ParseStatusSrun parsed;
        header.parseToken(r.header, static_cast<int>(std::strlen(r.header)), parsed);
        ASSERT_TRUE(parsed.isSuccess());
        AliasSrun alias;
        const BoolSrun found = table.aliasFor(header, alias);
        EXPECT_EQ(found == TrueSrun ? std::string(alias.getBody(), static_cast<size_t>(alias.getBodySize()))
                                    : std::string("(none)"),
                  r.body);
    }
}
