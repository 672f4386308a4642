// The compiler stops the build on faulty IDL, naming the file and line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs the built compiler as a child process on small IDL texts and checks its exit status, its
// printed output and the header it leaves behind. The fixture gives each test a fresh directory
// and removes it afterwards, so sources, outputs and import libraries of one test never meet those
// of another. One test feeds a table of faulty sources and compares the reported position and
// message. The other compiles a correct source and looks for expected lines in the generated
// header.
struct Outcome {
    int status;
    std::string output;
};

// The arguments go through the shell as one string, so blanks separate them and paths passed in
// must contain none.
Outcome idlc(const std::string& args)
{
    // The compiler prints faults on stderr while popen reads only stdout, so the two are merged
    // here; without it the message checks would see an empty text.
    std::string command = std::string(IDLC_EXE) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    // pclose returns a wait status, not the exit code. A compiler killed by a signal becomes -1,
    // which matches neither the expected 0 nor the expected 1, so a crash can't pass for a
    // reported fault.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class IdlcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (root / "idlc_XXXXXX").string();
        // mkdtemp returns a pointer into pattern itself; the assignment copies the name before
        // pattern goes out of scope.
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& text)
    {
        std::string path = dir_ + "/" + name;
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the compiler is started on it.
        std::ofstream(path) << text;
        return path;
    }
    std::string dir_;
};

// Three lines stand before each case's body, and the expected line numbers count them. Adding or
// removing a line here shifts those numbers.
const char* kHead = "[uuid(11111111-0000-0000-0000-000000000001), version(1.0)]\n"  // line 1
                    "library L {\n"                                                  // line 2
                    "  importlib(\"stdole2.tlb\");\n";                               // line 3

TEST_F(IdlcTest, FaultsNameTheFileAndLineAndWriteNothing)
{
    struct Case {
        const char* name;
        std::string body;  // from line 4
        int line;
        // Matched as the beginning of the message, so import_damaged can stop after the colon and
        // leave the reason open.
        const char* message;
    } cases[] = {
        {"duplicate_dispid",
         "  [object, uuid(11111111-0000-0000-0000-000000000002), dual] interface I : IDispatch {\n"
         "    [id(1)] HRESULT A();\n"
         "    [id(1)] HRESULT B();\n"
         "  };\n};\n",
         6, "duplicate DISPID 1 of 'B' (also used by 'A' on line 5)"},
        {"unknown_type",
         "  [object, uuid(11111111-0000-0000-0000-000000000002)] interface I : IUnknown {\n"
         "    HRESULT A([in] long a,\n"
         "              [in] Widget w);\n"
         "  };\n};\n",
         6, "unknown type 'Widget'"},
        {"missing_uuid",
         "  [object, dual] interface I : IDispatch {\n"
         "    HRESULT A();\n"
         "  };\n};\n",
         4, "interface 'I' has no uuid"},
        {"missing_coclass_uuid",
         "  [object, uuid(11111111-0000-0000-0000-000000000002)] interface I : IUnknown { HRESULT A(); };\n"
         "  coclass C { [default] interface I; };\n};\n",
         5, "coclass 'C' has no uuid"},
        {"retval_not_last",
         "  [object, uuid(11111111-0000-0000-0000-000000000002)] interface I : IUnknown {\n"
         "    HRESULT A([out, retval] long* r,\n"
         "              [in] long x);\n"
         "  };\n};\n",
         5, "[retval] parameter 'r' is not the last parameter"},
        {"unknown_attribute",
         "  [object, uuid(11111111-0000-0000-0000-000000000002), shiny] interface I : IUnknown { HRESULT A(); };\n};\n",
         4, "unknown attribute 'shiny'"},
        {"syntax",
         "  [object, uuid(11111111-0000-0000-0000-000000000002)] interface I : IUnknown {\n"
         "    HRESULT A(long x\n"
         "  };\n};\n",
         6, "expected ','"},
        {"import_missing", "  importlib(\"nowhere.tlb\");\n};\n", 2, "cannot import 'nowhere.tlb': not found"},
        {"import_damaged", "  importlib(\"damaged.tlb\");\n};\n", 2, "cannot import 'damaged.tlb': "},
        {"import_path", "  importlib(\"../x.tlb\");\n};\n", 2,
         "cannot import '../x.tlb': a library is named by its file name"},
    };
    // Has to exist before the loop: import_damaged must find a file through -I and fail on its
    // content, not on the search as import_missing does.
    write("damaged.tlb", "not a type library");
    for (const Case& c : cases) {
        // The checks below don't stop the loop, so the case name is attached to tell failures
        // apart.
        SCOPED_TRACE(c.name);
        std::string idl = write(std::string(c.name) + ".idl", kHead + c.body);
        std::string header = dir_ + "/" + c.name + ".h";
        Outcome r = idlc(idl + " -h " + header + " -t " + dir_ + "/" + c.name + ".tlb -I " + dir_);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(idl + ":" + std::to_string(c.line) + ": error: " + c.message), std::string::npos)
            << r.output;
        // The compiler opens its outputs only after the whole source has compiled, hence a fault
        // must leave no header.
        EXPECT_FALSE(std::filesystem::exists(header));
    }
    Outcome missing = idlc(dir_ + "/absent.idl -t " + dir_ + "/absent.tlb");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("absent.idl:0: error: cannot read the file"), std::string::npos) << missing.output;
}

TEST_F(IdlcTest, PropertyPairsShareTheirDispidAndTheHeaderNamesThem)
{
    // A getter and a setter may both carry id 1, unlike the two plain methods in duplicate_dispid.
    std::string idl = write("good.idl", std::string(kHead)
                                            + "  [object, uuid(11111111-0000-0000-0000-000000000002), dual]\n"
                                              "  interface I : IDispatch {\n"
                                              "    [id(1), propget] HRESULT Level([out, retval] double* v);\n"
                                              "    [id(1), propput] HRESULT Level([in] double v);\n"
                                              "    [id(-4)] HRESULT Items([out, retval] IUnknown** e);\n"
                                              "  };\n};\n");
    std::string header = dir_ + "/good.h";
    Outcome r = idlc(idl + " -h " + header + " -t " + dir_ + "/good.tlb");
    // Stops here on failure, as there would be no header worth searching.
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(header);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Slots count from 0 through the inherited methods: IUnknown takes 0 to 2 and IDispatch 3 to
    // 6, so the first own method gets 7. The pair takes two slots despite its shared id, which
    // puts Items on 9.
    for (const char* expected :
         {"virtual HRESULT get_Level(DOUBLE* v) = 0;  // slot 7", "virtual HRESULT put_Level(DOUBLE v) = 0;  // slot 8",
          "virtual HRESULT Items(IUnknown** e) = 0;  // slot 9", "_COM_SMARTPTR_TYPEDEF(I, __uuidof(I));",
          "inline constexpr IID IID_I = {0x11111111, 0x0000, 0x0000,"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

}  // namespace
