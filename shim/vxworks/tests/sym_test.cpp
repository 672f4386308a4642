// Symbol tables: exact names, duplicate policy, latest-wins look-up, removal,
// walking, deletion, and concurrent use.
#include "symLib.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Turns a plain number into a symbol value. These pointers are only compared or converted back,
// never dereferenced.
char* word(intptr_t v)
{
    return reinterpret_cast<char*>(v);
}

TEST(SymLib, FindsEveryNameExactlyWhateverTheHashSize)
{
    // As powers of two these are 1, 4 and 32 hash chains for 100 names, so names have to share
    // chains and a look-up must compare the full name.
    for (int log2 : {0, 2, 5}) {
        SYMTAB_ID t = symTblCreate(log2, FALSE, nullptr);
        ASSERT_NE(t, nullptr);
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(symAdd(t, ("sym" + std::to_string(k)).c_str(), word(1000 + k), SYM_DATA, 3), OK);
        for (int k = 0; k < 100; ++k) {
            // Fresh variables on each pass keep an earlier result from hiding a look-up that
            // stored nothing.
            char* value = nullptr;
            SYM_TYPE type = 0;
            ASSERT_EQ(symFindByName(t, ("sym" + std::to_string(k)).c_str(), &value, &type), OK);
            EXPECT_EQ(value, word(1000 + k));
            EXPECT_EQ(type, SYM_DATA);
        }
        // A marker no symbol here has as its value; it must survive both failed look-ups.
        char* value = word(-1);
        // The name "sym100" extends the existing "sym10", and "SYM1" differs from "sym1" only in
        // case, so neither a prefix nor a caseless match may count.
        EXPECT_EQ(symFindByName(t, "sym100", &value, nullptr), ERROR);
        EXPECT_EQ(symFindByName(t, "SYM1", &value, nullptr), ERROR);
        EXPECT_EQ(value, word(-1));
        EXPECT_EQ(symTblDelete(t), OK);
    }
}

TEST(SymLib, TrailingBlankAndCaseMakeDifferentNames)
{
    SYMTAB_ID t = symTblCreate(4, FALSE, nullptr);
    ASSERT_EQ(symAdd(t, "getArrayNumElems ", word(1), 0, 0), OK);
    // Zero is a valid symbol value, so only the returned status tells a found symbol from a
    // missing one.
    ASSERT_EQ(symAdd(t, "zero", word(0), 0, 0), OK);
    char* value = word(-1);
    EXPECT_EQ(symFindByName(t, "getArrayNumElems", &value, nullptr), ERROR);
    EXPECT_EQ(symFindByName(t, "getArrayNumElems ", &value, nullptr), OK);
    EXPECT_EQ(value, word(1));
    EXPECT_EQ(symFindByName(t, "zero", &value, nullptr), OK);
    EXPECT_EQ(value, nullptr);
    symTblDelete(t);
}

TEST(SymLib, DuplicatePolicyAndLatestWins)
{
    SYMTAB_ID strict = symTblCreate(3, FALSE, nullptr);
    EXPECT_EQ(symAdd(strict, "x", word(1), 0, 0), OK);
    EXPECT_EQ(symAdd(strict, "x", word(2), 0, 0), ERROR);
    // A different type does not help: with duplicates refused, the name alone decides.
    EXPECT_EQ(symAdd(strict, "x", word(2), SYM_TEXT, 0), ERROR);
    char* value = nullptr;
    symFindByName(strict, "x", &value, nullptr);
    EXPECT_EQ(value, word(1));

    SYMTAB_ID loose = symTblCreate(3, TRUE, nullptr);
    // Three symbols share the name, oldest first: 1 as data, 2 as text, 3 as data. A look-up by
    // name ignores the type and gives 3.
    EXPECT_EQ(symAdd(loose, "x", word(1), SYM_DATA, 0), OK);
    EXPECT_EQ(symAdd(loose, "x", word(2), SYM_TEXT, 0), OK);
    EXPECT_EQ(symAdd(loose, "x", word(3), SYM_DATA, 0), OK);
    symFindByName(loose, "x", &value, nullptr);
    EXPECT_EQ(value, word(3));
    // Removal takes the latest symbol of that name and type.
    EXPECT_EQ(symRemove(loose, "x", SYM_DATA), OK);
    symFindByName(loose, "x", &value, nullptr);
    EXPECT_EQ(value, word(2));
    // The first removal dropped 3. This one passes over the newer text symbol 2 and drops 1, so a
    // third removal of that type finds nothing.
    EXPECT_EQ(symRemove(loose, "x", SYM_DATA), OK);
    EXPECT_EQ(symRemove(loose, "x", SYM_DATA), ERROR);
    symFindByName(loose, "x", &value, nullptr);
    EXPECT_EQ(value, word(2));
    EXPECT_EQ(symRemove(loose, "x", SYM_TEXT), OK);
    EXPECT_EQ(symFindByName(loose, "x", &value, nullptr), ERROR);
    symTblDelete(strict);
    symTblDelete(loose);
}

TEST(SymLib, EachVisitsEverySymbolAndStopsWhereTheCallbackSaysSo)
{
    SYMTAB_ID t = symTblCreate(2, FALSE, nullptr);
    std::map<std::string, intptr_t> added;
    for (int k = 0; k < 20; ++k) {
        std::string name = "n" + std::to_string(k);
        added[name] = k;
        // The group equals the value, so the callback can check that both arrive from the same
        // symbol.
        symAdd(t, name.c_str(), word(k), 0, static_cast<UINT16>(k));
    }
    std::map<std::string, intptr_t> seen;
    // The map travels through the user argument as an integer, and returning TRUE continues the
    // walk.
    auto collect = [](const char* name, char* value, SYM_TYPE, _Vx_usr_arg_t arg, UINT16 group) -> BOOL {
        auto* out = reinterpret_cast<std::map<std::string, intptr_t>*>(arg);
        EXPECT_EQ(reinterpret_cast<intptr_t>(value), group);
        (*out)[name] = reinterpret_cast<intptr_t>(value);
        return TRUE;
    };
    // A null result means the walk reached the end without being stopped.
    EXPECT_EQ(symEach(t, collect, reinterpret_cast<_Vx_usr_arg_t>(&seen)), nullptr);
    EXPECT_EQ(seen, added);

    // Returns FALSE only for value 7, so the walk must stop there and report "n7", wherever that
    // symbol lies in the walk.
    auto stopAt7 = [](const char*, char* value, SYM_TYPE, _Vx_usr_arg_t, UINT16) -> BOOL {
        return reinterpret_cast<intptr_t>(value) != 7;
    };
    const char* stopped = symEach(t, stopAt7, 0);
    ASSERT_NE(stopped, nullptr);
    EXPECT_STREQ(stopped, "n7");
    symTblDelete(t);
}

TEST(SymLib, DeletedOrNullTablesAreRefused)
{
    SYMTAB_ID t = symTblCreate(1, FALSE, nullptr);
    symAdd(t, "a", word(1), 0, 0);
    EXPECT_EQ(symTblDelete(t), OK);
    // The id stays recognisable as deleted: a second deletion, a look-up and an addition each
    // return ERROR.
    EXPECT_EQ(symTblDelete(t), ERROR);
    char* value = nullptr;
    EXPECT_EQ(symFindByName(t, "a", &value, nullptr), ERROR);
    EXPECT_EQ(symAdd(t, "b", word(1), 0, 0), ERROR);
    EXPECT_EQ(symAdd(nullptr, "b", word(1), 0, 0), ERROR);
    EXPECT_EQ(symFindByName(nullptr, "a", &value, nullptr), ERROR);
    EXPECT_EQ(symTblCreate(-1, FALSE, nullptr), nullptr);
}

TEST(SymLib, ConcurrentAddsAndLookUpsLoseNothing)
{
    // Duplicates are refused, so every addition succeeds only if the threads use distinct names.
    SYMTAB_ID t = symTblCreate(4, FALSE, nullptr);
    std::vector<std::thread> threads;
    for (int th = 0; th < 4; ++th) {
        threads.emplace_back([t, th] {
            for (int k = 0; k < 500; ++k) {
                // The thread number makes names unique across threads, and k stays below 1000, so
                // values do not overlap either. Thread 2 at k = 7 adds "2_7" with value 2007.
                std::string name = std::to_string(th) + "_" + std::to_string(k);
                EXPECT_EQ(symAdd(t, name.c_str(), word(th * 1000 + k), 0, 0), OK);
                char* value = nullptr;
                // Each thread looks up its own symbol at once, while the others may still be
                // adding to the same chains.
                EXPECT_EQ(symFindByName(t, name.c_str(), &value, nullptr), OK);
                EXPECT_EQ(value, word(th * 1000 + k));
            }
        });
    }
    // All threads must have finished before the count, or additions still under way could be
    // missed.
    for (auto& th : threads)
        th.join();
    int count = 0;
    symEach(t, [](const char*, char*, SYM_TYPE, _Vx_usr_arg_t arg, UINT16) -> BOOL {
        ++*reinterpret_cast<int*>(arg);
        return TRUE;
    }, reinterpret_cast<_Vx_usr_arg_t>(&count));
    // Four threads with 500 names each give 2000. A symbol lost from a chain would lower the count
    // even though its addition returned OK.
    EXPECT_EQ(count, 2000);
    symTblDelete(t);
}

}  // namespace
