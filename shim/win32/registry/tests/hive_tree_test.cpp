// The hive's key tree and its text form.
#include "hive_tree.h"

#include <gtest/gtest.h>

namespace {

using hive::Key;

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

void expectSameTree(const Key& a, const Key& b, const std::string& where) {
    EXPECT_EQ(a.name, b.name) << where;
    ASSERT_EQ(a.values.size(), b.values.size()) << where;
    for (size_t i = 0; i < a.values.size(); ++i) {
        EXPECT_EQ(a.values[i].name, b.values[i].name) << where;
        EXPECT_EQ(a.values[i].type, b.values[i].type) << where << " " << a.values[i].name;
        EXPECT_EQ(a.values[i].data, b.values[i].data) << where << " " << a.values[i].name;
    }
    ASSERT_EQ(a.subkeys.size(), b.subkeys.size()) << where;
    for (auto ia = a.subkeys.begin(), ib = b.subkeys.begin(); ia != a.subkeys.end(); ++ia, ++ib)
        expectSameTree(*ia->second, *ib->second, where + "\\" + ia->second->name);
}

TEST(HiveTree, EveryTypeNameAndByteSurvivesTheTextForm) {
    Key root;
    root.setValue("root value", 1, bytes(std::string_view("at the root\0", 12)));
    Key& k = root.makeSubkey("SOFTWARE").makeSubkey("Morvantel").makeSubkey("MvlScope");
    k.setValue("Model", 1, bytes(std::string_view("TDS7104\0", 8)));
    k.setValue("NoZero", 1, bytes("PrintLengthInch"));
    k.setValue("", 1, bytes(std::string_view("default\0", 8)));
    k.setValue("Path", 2, bytes(std::string_view("%SystemRoot%\\x\0", 15)));
    k.setValue("List", 7, bytes(std::string_view("a\0b c\0\0", 7)));
    k.setValue("AccessCheck", 4, {1, 0, 0, 0});
    k.setValue("Big", 4, {0xff, 0xfe, 0x00, 0x80});
    k.setValue("ShortDword", 4, {7, 0, 0});
    k.setValue("Blob", 3, {0, 1, 0x7f, 0x80, 0xff});
    k.setValue("EmptyBlob", 3, {});
    k.setValue("Q", 11, {1, 2, 3, 4, 5, 6, 7, 8});
    k.setValue("Odd type", 0x12345678, {9});
    k.setValue("Odd sz", 1, {'"', '\\', '\t', '\n', '\r', 0x01, 0x7f, 0xe9, 0x80, 0});
    std::string allBytes;
    for (int c = 1; c < 256; ++c) allBytes += static_cast<char>(c);
    k.setValue(allBytes, 3, {1});
    std::string keyBytes = allBytes;  // a key name holds anything but the separator
    keyBytes.erase(keyBytes.find('\\'), 1);
    k.makeSubkey(keyBytes);
    k.makeSubkey("Menu").makeSubkey("My [App] 50%").setValue("Type", 1, bytes(std::string_view("MENUADDON\0", 10)));
    k.makeSubkey("Empty");

    std::string text = hive::format(root, "HKEY_LOCAL_MACHINE");
    Key back;
    hive::ParseResult r = hive::parse(text, back);
    ASSERT_TRUE(r.ok) << "line " << r.line << ": " << r.reason << "\n" << text;
    expectSameTree(root, back, "");
    EXPECT_EQ(hive::format(back, "HKEY_LOCAL_MACHINE"), text);
}

TEST(HiveTree, TheTextFormReadsAsKeysAndValues) {
    Key root;
    Key& k = root.makeSubkey("Software").makeSubkey("Morvantel").makeSubkey("MvlScope");
    k.setValue("Model", 1, bytes(std::string_view("TDS 7104\0", 9)));
    k.setValue("AccessCheck", 4, {1, 0, 0, 0});
    k.makeSubkey("DirPaths").setValue("ImagePath", 1, bytes("C:\\MvlScope\\images"));
    root.makeSubkey("Software").makeSubkey("Morvantel").makeSubkey("SSL").setValue("Bin", 3, {0xab, 0x01});
    EXPECT_EQ(hive::format(root, "HKEY_LOCAL_MACHINE"),
              "; registry hive HKEY_LOCAL_MACHINE: [key] lines, each followed by its values as \"name\" = type:data\n"
              "\n[Software]\n"
              "\n[Software\\Morvantel]\n"
              "\n[Software\\Morvantel\\MvlScope]\n"
              "\"Model\" = sz:\"TDS 7104\\0\"\n"
              "\"AccessCheck\" = dword:00000001\n"
              "\n[Software\\Morvantel\\MvlScope\\DirPaths]\n"
              "\"ImagePath\" = sz:\"C:\\\\MvlScope\\\\images\"\n"
              "\n[Software\\Morvantel\\SSL]\n"
              "\"Bin\" = binary:ab,01\n");
}

TEST(HiveTree, NamesMatchWithoutRegardToCaseAndKeepTheirFirstSpelling) {
    Key root;
    bool created = false;
    root.makeSubkey("SOFTWARE", &created).makeSubkey("morvantel");
    EXPECT_TRUE(created);
    Key& again = root.makeSubkey("Software", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(again.name, "SOFTWARE");
    EXPECT_EQ(hive::find(root, {"software", "MORVANTEL"}), again.subkey("Morvantel"));
    EXPECT_EQ(hive::find(root, {"software", "Morvantel", "MvlScope"}), nullptr);

    // Letters of code page 1252 beyond ASCII fold too; other bytes stay apart.
    Key& accented = root.makeSubkey("\xe9t\xe9");  // "été"
    EXPECT_EQ(root.subkey("\xc9T\xc9"), &accented);
    EXPECT_EQ(root.subkey("\xf7"), nullptr);
    root.makeSubkey("\xd7");
    EXPECT_EQ(root.subkey("\xf7"), nullptr);

    again.setValue("Model", 1, bytes("a"));
    again.setValue("MODEL", 4, {1, 0, 0, 0});
    ASSERT_EQ(again.values.size(), 1u);
    EXPECT_EQ(again.values[0].name, "Model");
    EXPECT_EQ(again.values[0].type, 4u);
    EXPECT_TRUE(again.removeValue("model"));
    EXPECT_TRUE(again.values.empty());
    EXPECT_TRUE(root.removeSubkey("software"));
    EXPECT_EQ(root.subkey("SOFTWARE"), nullptr);
}

TEST(HiveTree, SubkeysEnumerateInCaseBlindOrderValuesInTheOrderSet) {
    Key k;
    for (const char* n : {"beta", "Alpha", "gamma", "ALPHA2", "Beta1"}) k.makeSubkey(n);
    std::vector<std::string> names;
    for (const auto& [folded, sub] : k.subkeys) names.push_back(sub->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "ALPHA2", "beta", "Beta1", "gamma"}));

    k.setValue("z", 4, {1, 0, 0, 0});
    k.setValue("a", 4, {2, 0, 0, 0});
    k.setValue("Z", 4, {3, 0, 0, 0});  // replaced where it stands
    ASSERT_EQ(k.values.size(), 2u);
    EXPECT_EQ(k.values[0].name, "z");
    EXPECT_EQ(k.values[0].data[0], 3);
    EXPECT_EQ(k.values[1].name, "a");
}

TEST(HiveTree, HandWrittenFormsAreRead) {
    Key root;
    hive::ParseResult r = hive::parse("; a comment\r\n"
                                      "\n"
                                      "  [Software\\Morvantel\\MvlScope]   \r\n"
                                      "  \"Model\"=sz:\"X\\x41\\0\"  \n"
                                      "\"N\"\t=\tdword:0000000A\n"
                                      "[]\n"
                                      "\"top\" = hex(0):\n",
                                      root);
    ASSERT_TRUE(r.ok) << r.line << " " << r.reason;
    const Key* k = hive::find(root, {"SOFTWARE", "morvantel", "mvlscope"});
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(root.subkey("software")->name, "Software");  // made on the way
    ASSERT_NE(k->value("model"), nullptr);
    EXPECT_EQ(k->value("model")->data, bytes(std::string_view("XA\0", 3)));
    EXPECT_EQ(k->value("N")->data, (std::vector<uint8_t>{10, 0, 0, 0}));
    ASSERT_NE(root.value("top"), nullptr);
    EXPECT_EQ(root.value("top")->type, 0u);
    EXPECT_TRUE(root.value("top")->data.empty());
}

TEST(HiveTree, ABrokenLineIsFoundByItsNumber) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"\"v\" = dword:00000001\n", 1},                        // a value before any key
        {"[a]\n\"v\" dword:00000001\n", 2},                     // no '='
        {"[a]\n\"v\" = word:00000001\n", 2},                    // unknown type
        {"[a]\n\"v\" = hex(x1):00\n", 2},                       // unknown type number
        {"[a]\n\"v\" = hex(4294967296):00\n", 2},               // type beyond 32 bits
        {"[a]\n\"v\" = dword:1\n", 2},                          // short dword
        {"[a]\n\"v\" = dword:0000000g\n", 2},                   // not hex
        {"[a]\n\"v\" = binary:0,1\n", 2},                       // one-digit bytes
        {"[a]\n\"v\" = binary:00,\n", 2},                       // trailing comma
        {"[a]\n\"v\" = sz:\"abc\n", 2},                         // unterminated text
        {"[a]\n\"v\" = sz:\"a\\qb\"\n", 2},                     // unknown escape
        {"[a]\n\"v\" = sz:\"a\\x4\"\n", 2},                     // short escape
        {"[a]\n\"v\" = sz:\"\xc3\xa9\"\n", 2},                  // raw byte outside ASCII
        {"[a]\n\"v\" = sz:\"x\" trailing\n", 2},                // text after the quote
        {"[a]\n\"v = sz:\"x\"\n", 2},                           // broken name quote
        {"[a]\n\n[a\\b\n", 3},                                  // key line without ']'
        {"[a]\n[a\\\\b]\n", 2},                                 // empty key name
        {"[a]\n[b%4]\n", 2},                                    // short % escape
        {"[a]\n[A]\n", 2},                                      // the same key twice
        {"[a]\n\"v\" = dword:00000001\n\"V\" = dword:00000002\n", 3},  // the same value twice
    };
    for (const Case& c : cases) {
        Key root;
        hive::ParseResult r = hive::parse(c.text, root);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_FALSE(r.reason.empty()) << c.text;
    }
}

}  // namespace
