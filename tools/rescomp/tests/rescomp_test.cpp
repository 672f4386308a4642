// The resource compiler stops the build on a faulty .rsrc, naming file and line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string output;
};

Outcome rescomp(const std::string& args)
{
    std::string command = std::string(RESCOMP_EXE) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class RescompTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        std::string pattern = (root / "rescomp_XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        write("good.idl",
              "[uuid(22222222-0000-0000-0000-000000000001)] library G {\n"
              "  [object, uuid(22222222-0000-0000-0000-000000000002)] interface I : IUnknown { HRESULT A(); };\n"
              "};\n");
        write("bad.idl",
              "[uuid(22222222-0000-0000-0000-000000000001)] library G {\n"
              "  [object, uuid(22222222-0000-0000-0000-000000000002)] interface I : IUnknown {\n"
              "    HRESULT A([in] Gadget g);\n"
              "  };\n};\n");
        write("server.rgs", "HKCR\n{\n    X = s 'y'\n}\n");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    std::string dir_;
};

TEST_F(RescompTest, FaultsNameTheFileAndLine)
{
    struct Case {
        const char* name;
        const char* text;
        std::string where;  // file:line
        const char* message;
    } cases[] = {
        {"dup", "[strings]\n101 = \"one\"\n102 = \"two\"\n101 = \"again\"\n", "dup.rsrc:4",
         "duplicate strings id 101 (also on line 2)"},
        {"noidl", "# resources\n\n[typelib]\n1 = \"missing.idl\"\n", "noidl.rsrc:4", "IDL file not found: missing.idl"},
        {"norgs", "[registry]\n100 = \"missing.rgs\"\n", "norgs.rsrc:2", "registry script not found: missing.rgs"},
        {"section", "[menus]\n", "section.rsrc:1", "unknown section 'menus'"},
        {"quote", "[strings]\n101 = unquoted\n", "quote.rsrc:2", "expected a quoted text"},
        {"badid", "[strings]\nten = \"x\"\n", "badid.rsrc:2", "bad id 'ten'"},
        {"idlfault", "[typelib]\n1 = \"bad.idl\"\n", "bad.idl:3", "unknown type 'Gadget'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rsrc = write(std::string(c.name) + ".rsrc", c.text);
        std::string out = dir_ + "/" + c.name + ".cpp";
        Outcome r = rescomp(rsrc + " -o " + out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(dir_ + "/" + c.where + ": error: " + c.message), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(RescompTest, TableHoldsEachResourceAndTheDependenciesAreListed)
{
    std::string rsrc = write("mod.rsrc",
                             "[strings]\n101 = \"say \\\"hi\\\" \\\\ there\"\n0x66 = \"hex\"\n"
                             "[typelib]\n1 = \"good.idl\"\n[registry]\n100 = \"server.rgs\"\n");
    Outcome r = rescomp(rsrc + " -o " + dir_ + "/mod.cpp -d " + dir_ + "/mod.d");
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dir_ + "/mod.cpp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* expected : {"{\"#6\", \"#101\", kData0, 16}", "{\"#6\", \"#102\", kData1, 3}",
                                 "{\"TYPELIB\", \"#1\", kData2,", "{\"REGISTRY\", \"#100\", kData3, 23}",
                                 "kTable = {kEntries, 4}"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The escaped text arrives as its bytes: say "hi" \ there
    EXPECT_NE(text.find("115,97,121,32,34,104,105,34,32,92,32,116,104,101,114,101,0"), std::string::npos);
    std::ifstream dep(dir_ + "/mod.d");
    std::string deps((std::istreambuf_iterator<char>(dep)), std::istreambuf_iterator<char>());
    EXPECT_NE(deps.find("good.idl"), std::string::npos);
    EXPECT_NE(deps.find("server.rgs"), std::string::npos);
}

}  // namespace
