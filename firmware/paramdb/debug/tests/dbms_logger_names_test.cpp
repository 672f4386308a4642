// The set logger's name tables compiled into the firmware, against the definition
// source they are generated from.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dbf_source.h"
#include "paramdb/dbms_logger_names.h"
#include "mvl_test_paths.h"

namespace {

dbfgen::Definition instrumentDefinition()
{
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    return dbfgen::parseDefinition(text.str());
}

void expectSorted(const dbmsLoggerStringType* table, int32_t count)
{
    for (int32_t k = 1; k < count; ++k)
        ASSERT_LT(table[k - 1].id, table[k].id) << "entry " << k << " " << table[k].name;
}

TEST(LoggerNameTables, AreSortedByTheWholeIdentifierAndFoundByBinarySearch)
{
    expectSorted(loggerParamStrings, loggerNumParamStrings);
    expectSorted(loggerEnumStrings, loggerNumEnumStrings);

    const struct {
        uint32_t id;
        const char* name;
    } params[] = {{0x00004058, "acqMgr_acqCount"},
                  {0x0000C270, "acqMgr_repet"},
                  {0x0107C068, "hwAccount_Scope_serial"}},
      enums[] = {{0x00004004, "ACQbuttonStop"}, {0x000B8004, "DONE"}, {0x002A8004, "SETUPfactory"}};
    for (const auto& p : params)
        EXPECT_STREQ(dbmsLoggerParamName(p.id), p.name);
    for (const auto& e : enums)
        EXPECT_STREQ(dbmsLoggerEnumName(e.id), e.name);
    EXPECT_EQ(dbmsLoggerParamId("hwAccount_Scope_serial"), 0x0107C068u);

    // The whole identifier counts: other bits 7-13 or bit 31 name nothing.
    EXPECT_EQ(dbmsLoggerParamName(0x0000C270 | 0x80), nullptr);
    EXPECT_EQ(dbmsLoggerParamName(0x80004058), nullptr);
    EXPECT_EQ(dbmsLoggerEnumName(0x000B8005), nullptr);
    EXPECT_EQ(dbmsLoggerParamId("no_suchParameter"), 0u);
}

TEST(LoggerNameTables, HoldEveryNameOfTheDefinitionOnce)
{
    dbfgen::Definition def = instrumentDefinition();
    ASSERT_EQ(loggerNumParamStrings, static_cast<int32_t>(def.parameters.size()));
    ASSERT_EQ(loggerNumEnumStrings, static_cast<int32_t>(def.enumerators.size()));
    for (const dbfgen::Parameter& p : def.parameters)
        EXPECT_STREQ(dbmsLoggerParamName(p.id), p.name.c_str());
    for (const dbfgen::Enumerator& e : def.enumerators)
        EXPECT_STREQ(dbmsLoggerEnumName(e.id), e.name.c_str());
}

}  // namespace
