// The resource compiler stops the build on a faulty .rsrc, naming file and line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bitmap_format.h"
#include "dialog_format.h"
#include "menu_format.h"
#include "property_bag.h"
#include "gdi/gdi.h"
#include "rescomp.h"

namespace {

// Checks the resource compiler from outside and from inside. Tests of faults, written output and
// rendering run the program through a shell and look at its exit status, its messages and the
// files it leaves. Tests of binary layouts call rescomp::compile in this process and decode the
// bytes with the readers in the win32 namespaces, so what the compiler packs must match what those
// readers unpack. Both kinds share a fixture that gives each test a fresh folder of input files,
// and a test must look at its files before that folder is removed.
struct Outcome {
    // The exit code, or -1 when the shell did not end by a normal exit, for example when a signal
    // killed it.
    int status;
    // Standard output and standard error in one text, because the command ends in 2>&1; the faults
    // are printed to standard error.
    std::string output;
};

// The arguments reach the shell as they stand, without quoting, so paths in them must hold no
// spaces or shell characters.
Outcome rescomp(const std::string& args)
{
    std::string command = std::string(RESCOMP_EXE) + " " + args + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 256> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    // Only called once the loop has read to the end of the pipe, so the program is never cut off
    // while writing. pclose gives a wait status, not an exit code: exit(1) has to be unpacked with
    // WEXITSTATUS to become 1.
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// GoogleTest makes a new object for each TEST_F, so tests can reuse file names without seeing one
// another's files.
class RescompTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MVL_TEST_TMP moves the test folders elsewhere; without it they go under /tmp.
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
        // that ends with them.
        std::string pattern = (root / "rescomp_XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
        write("good.idl",
              "[uuid(22222222-0000-0000-0000-000000000001)] library G {\n"
              "  [object, uuid(22222222-0000-0000-0000-000000000002)] interface I : IUnknown { HRESULT A(); };\n"
              "};\n");
        // The unknown type stands on the third line of this file, which is where the "idlfault"
        // case expects the message to point.
        write("bad.idl",
              "[uuid(22222222-0000-0000-0000-000000000001)] library G {\n"
              "  [object, uuid(22222222-0000-0000-0000-000000000002)] interface I : IUnknown {\n"
              "    HRESULT A([in] Gadget g);\n"
              "  };\n};\n");
        // Exactly 23 bytes (5 + 2 + 14 + 2); the table test expects that number. It also serves as
        // a file that is no PNG in the "badpng" case.
        write("server.rgs", "HKCR\n{\n    X = s 'y'\n}\n");
        // The properties differ on purpose: Caption has a put and a get form, Count and Shown only
        // a put, Gain only a get. The ActiveX tests set them through the default interface of
        // ScopeView, so changing a name, a type or the coclass's uuid here changes what they
        // expect.
        write("view.idl",
              "[uuid(22222222-0000-0000-0000-000000000010)] library V {\n"
              "  importlib(\"stdole2.tlb\");\n"
              "  [object, uuid(22222222-0000-0000-0000-000000000011), dual] interface IView : IDispatch {\n"
              "    [id(1), propput] HRESULT Caption([in] BSTR v);\n"
              "    [id(1), propget] HRESULT Caption([out, retval] BSTR* v);\n"
              "    [id(2), propput] HRESULT Count([in] long v);\n"
              "    [id(3), propget] HRESULT Gain([out, retval] double* v);\n"
              "    [id(4), propput] HRESULT Shown([in] VARIANT_BOOL v);\n"
              "    [id(5)] HRESULT Reset();\n"
              "  };\n"
              "  [uuid(22222222-0000-0000-0000-000000000012)] coclass ScopeView { [default] interface IView; };\n"
              "};\n");
    }
    // GoogleTest also runs this after a failed ASSERT, so a failing test leaves no folder behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before any compiler run reads it. An existing file of that name is overwritten.
    std::string write(const std::string& name, const std::string& text)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // The folder without a trailing slash. The expected messages are built from it, since the
    // compiler prints paths with the folder they were given.
    std::string dir_;
};

TEST_F(RescompTest, FaultsNameTheFileAndLine)
{
    struct Case {
        const char* name;
        const char* text;
        std::string where;  // file:line
        // Looked for as part of the output, so the program may print more after it.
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
        {"dupctl", "[dialog 5]\ncontrol = 7, edit, \"\", 0, 0, 9, 9\ncontrol = 7, button, \"B\", 0, 0, 9, 9\n",
         "dupctl.rsrc:3", "duplicate control id 7 (also on line 2)"},
        {"kind", "[dialog 5]\n\ncontrol = 7, gadget, \"\", 0, 0, 9, 9\n", "kind.rsrc:3", "unknown control kind 'gadget'"},
        {"style", "[dialog 5]\nstyle = WS_POPUP | WS_SPARKLE\n", "style.rsrc:2", "unknown style 'WS_SPARKLE'"},
        {"fields", "[dialog 5]\ncontrol = 7, edit, \"\", 0, 0\n", "fields.rsrc:2",
         "expected 'control = id, kind, \"text\", x, y, cx, cy [, styles [, exstyles]]'"},
        {"dupdlg", "[dialog 5]\n[dialog 5]\n", "dupdlg.rsrc:2", "duplicate dialog id 5 (also on line 1)"},
        {"noinc", "include \"gone.rsrc\"\n", "noinc.rsrc:1", "included file not found: gone.rsrc"},
        {"nopng", "[bitmap]\n1 = \"gone.png\"\n", "nopng.rsrc:2", "PNG file not found: gone.png"},
        {"badpng", "[bitmap]\n\n3 = \"server.rgs\"\n", "badpng.rsrc:3", "cannot read the PNG file server.rgs"},
        {"frames", "[animation]\n122 = \"x.png\"\n", "frames.rsrc:2", "expected 'id = \"strip.png\", frames'"},
        {"popup", "[menu 1]\npopup = \"&File\"\nitem = 5, \"&Open\"\n[strings]\n", "popup.rsrc:2", "a pop-up without its 'end'"},
        {"end", "[menu 1]\nitem = 5, \"&Open\"\nend\n", "end.rsrc:3", "'end' without a pop-up"},
        {"mflag", "[menu 1]\nitem = 5, \"&Open\", shiny\n", "mflag.rsrc:2", "unknown menu flag 'shiny'"},
        {"samekey", "[accelerators 1]\nkey = VK_F1, 5, VIRTKEY\nkey = 0x70, 6, VIRTKEY\n", "samekey.rsrc:3",
         "the same key as on line 2"},
        {"vk", "[accelerators 1]\nkey = VK_SPARKLE, 5\n", "vk.rsrc:2", "unknown key 'VK_SPARKLE'"},
        {"axprop", "[dialog 5]\nactivex = 9, \"view.idl\", \"ScopeView\", 0, 0, 9, 9\nproperty = 9, \"Colour\", 3\n",
         "axprop.rsrc:3", "unknown property 'Colour' of ScopeView"},
        {"axtype", "[dialog 5]\nactivex = 9, \"view.idl\", \"ScopeView\", 0, 0, 9, 9\nproperty = 9, \"Count\", \"many\"\n",
         "axtype.rsrc:3", "property 'Count' of ScopeView takes another type than \"many\""},
        {"axdup", "[dialog 5]\ncontrol = 9, edit, \"\", 0, 0, 9, 9\nactivex = 9, \"view.idl\", \"ScopeView\", 0, 0, 9, 9\n",
         "axdup.rsrc:3", "duplicate control id 9 (also on line 2)"},
        {"axidl", "[dialog 5]\nactivex = 9, \"gone.idl\", \"ScopeView\", 0, 0, 9, 9\n", "axidl.rsrc:2",
         "IDL file not found: gone.idl"},
        {"axclass", "[dialog 5]\nactivex = 9, \"view.idl\", \"Scope\", 0, 0, 9, 9\n", "axclass.rsrc:2",
         "no control 'Scope' in view.idl"},
        {"axnot", "[dialog 5]\ncontrol = 9, edit, \"\", 0, 0, 9, 9\nproperty = 9, \"Count\", 3\n", "axnot.rsrc:3",
         "control 9 is no activex item of this dialog"},
        {"font", "[dialog 5]\nfont = Mvl, 10\n", "font.rsrc:2", "expected 'font = \"face\", points'"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below. The checks are EXPECTs, so one failing case
        // does not stop the rest.
        SCOPED_TRACE(c.name);
        std::string rsrc = write(std::string(c.name) + ".rsrc", c.text);
        std::string out = dir_ + "/" + c.name + ".cpp";
        Outcome r = rescomp(rsrc + " -o " + out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(dir_ + "/" + c.where + ": error: " + c.message), std::string::npos) << r.output;
        // The program returns on a fault before it opens the output, so a build cannot pick up a
        // half-written source file.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(RescompTest, TableHoldsEachResourceAndTheDependenciesAreListed)
{
    // Covers both number forms, as 0x66 is id 102, and the two escapes in a text.
    std::string rsrc = write("mod.rsrc",
                             "[strings]\n101 = \"say \\\"hi\\\" \\\\ there\"\n0x66 = \"hex\"\n"
                             "[typelib]\n1 = \"good.idl\"\n[registry]\n100 = \"server.rgs\"\n");
    Outcome r = rescomp(rsrc + " -o " + dir_ + "/mod.cpp -d " + dir_ + "/mod.d");
    // Fatal, because the checks below read files that exist only after a successful run.
    ASSERT_EQ(r.status, 0) << r.output;
    std::ifstream in(dir_ + "/mod.cpp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Data arrays are numbered in file order. The string's size is 16, its characters without the
    // closing zero, although the zero is written to the array, as the byte list below shows. The
    // type library's entry is matched only up to its size, because that depends on the IDL
    // compiler.
    for (const char* expected : {"{\"#6\", \"#101\", kData0, 16}", "{\"#6\", \"#102\", kData1, 3}",
                                 "{\"TYPELIB\", \"#1\", kData2,", "{\"REGISTRY\", \"#100\", kData3, 23}",
                                 "kTable = {kEntries, 4}"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The escaped text arrives as its bytes: say "hi" \ there
    EXPECT_NE(text.find("115,97,121,32,34,104,105,34,32,92,32,116,104,101,114,101,0"), std::string::npos);
    // The rule must list files that the .rsrc only names, so that editing the IDL file or the
    // script triggers a new build.
    std::ifstream dep(dir_ + "/mod.d");
    std::string deps((std::istreambuf_iterator<char>(dep)), std::istreambuf_iterator<char>());
    EXPECT_NE(deps.find("good.idl"), std::string::npos);
    EXPECT_NE(deps.find("server.rgs"), std::string::npos);
}

TEST_F(RescompTest, DialogTemplatesReadBackWithTheirControls)
{
    write("ids.rsrc", "[strings]\n7 = \"shared\"\n");
    // The include comes first, so its string becomes resource 0 and the dialog resource 1. The two
    // controls with id -1 must both be accepted, although any other repeated id is a fault.
    std::string rsrc = write("dlg.rsrc",
                             "include \"ids.rsrc\"\n"
                             "[dialog 201]\nsize = 0, 0, 129, 90\nfont = \"Mvl\", 9\n"
                             "style = WS_POPUP | WS_BORDER | DS_CENTER\nexstyle = WS_EX_TOPMOST\n"
                             "control = 203, static, \"Please wait, \\\"now\\\"\", 5, 10, 119, 30, SS_CENTER\n"
                             "control = 204, radio, \"R\", 1, 2, 3, 4, WS_TABSTOP | WS_GROUP | hidden\n"
                             "control = -1, static, \"a\", 0, 0, 1, 1\ncontrol = -1, static, \"b\", 0, 0, 1, 1\n"
                             "control = 205, \"MyClass\", \"\", 0, 0, 1, 1, 0x5, WS_EX_CLIENTEDGE\n");
    rescomp::Result r;
    std::string error;
    ASSERT_TRUE(rescomp::compile(rsrc, r, error)) << error;
    ASSERT_EQ(r.resources.size(), 2u);
    EXPECT_EQ(r.resources[0].type, "#6");  // the included file's string
    const rescomp::Resource& d = r.resources[1];
    EXPECT_EQ(d.type, "#5");
    EXPECT_EQ(d.id, 201u);
    win32::dialogformat::Template t;
    ASSERT_TRUE(win32::dialogformat::read(d.data.data(), d.data.size(), t));
    EXPECT_EQ(t.cx, 129);
    EXPECT_EQ(t.cy, 90);
    EXPECT_EQ(t.font, "Mvl");
    EXPECT_EQ(t.pointSize, 9);
    // The source names only WS_POPUP, WS_BORDER and DS_CENTER. The compiler adds WS_VISIBLE
    // (0x10000000) because "hidden" is absent, and DS_SETFONT (0x40) because a font is given.
    EXPECT_EQ(t.style, 0x80000000u | 0x00800000u | 0x800u | 0x10000000u | 0x40u);  // visible, font set
    EXPECT_EQ(t.exStyle, 0x8u);
    ASSERT_EQ(t.items.size(), 5u);
    EXPECT_EQ(t.items[0].className, "Static");
    EXPECT_EQ(t.items[0].text, "Please wait, \"now\"");
    // WS_CHILD and WS_VISIBLE are added to each control's own styles; here those are just
    // SS_CENTER, 0x1.
    EXPECT_EQ(t.items[0].style, 0x40000000u | 0x10000000u | 0x1u);
    // The 0x9 comes from the kind "radio", not from the style list: it is BS_AUTORADIOBUTTON.
    EXPECT_EQ(t.items[1].style, 0x40000000u | 0x9u | 0x00010000u | 0x00020000u);  // hidden: no WS_VISIBLE
    // Ids are kept in 16 bits, so -1 reads back as 0xFFFF.
    EXPECT_EQ(t.items[2].id, 0xFFFF);
    EXPECT_EQ(t.items[4].className, "MyClass");
    // A quoted class name is taken as it stands, with styles given as a number. Only the low half
    // is compared, which leaves out the general window styles in the high half.
    EXPECT_EQ(t.items[4].style & 0xFFFFu, 0x5u);
    EXPECT_EQ(t.items[4].exStyle, 0x200u);
    // A cut or foreign block is refused.
    EXPECT_FALSE(win32::dialogformat::read(d.data.data(), d.data.size() - 1, t));
    // A copy, so that one byte can be changed without touching the compiled resource.
    std::vector<std::uint8_t> other = d.data;
    other[5] = 9;  // another version
    EXPECT_FALSE(win32::dialogformat::read(other.data(), other.size(), t));
}

// A picture stand-in is refused wherever a picture goes, naming the line, and nothing
// is written; a file that only bears the word in its name is a picture like any other.
TEST_F(RescompTest, PlaceholderPicturesAreRefused)
{
    const char* const message = ": error: placeholder pictures are not allowed: give a PNG file";
    const struct {
        const char* name;
        const char* text;
        int line;
    } cases[] = {
        {"standbitmap", "[bitmap]\n1 = placeholder, 16, 15\n", 2},
        {"standicon", "[strings]\n1 = \"x\"\n[icon]\n\n201 = placeholder, 32, 32\n", 5},
        {"standstrip", "[animation]\n122 = placeholder, 32, 20, 3\n", 2},
        {"standbare", "[bitmap]\n7 = placeholder\n", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rsrc = write(std::string(c.name) + ".rsrc", c.text);
        std::string out = dir_ + "/" + c.name + ".cpp";
        Outcome r = rescomp(rsrc + " -o " + out);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.output.find(rsrc + ":" + std::to_string(c.line) + message), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // A 4 x 3 opaque red PNG.
    static const char kRed[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x03\x08\x06"
        "\x00\x00\x00\xb4\xf4\xae\xc6\x00\x00\x00\x12\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0\x1f\x19\x33"
        "\x10\x14\x00\x00\x61\xed\x17\xe9\x91\x6c\x13\x04\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    // The length is passed explicitly because the picture contains zero bytes; the 1 taken off is
    // the literal's own closing zero. Binary mode keeps the bytes unchanged.
    std::ofstream(dir_ + "/placeholder.png", std::ios::binary).write(kRed, sizeof kRed - 1);
    std::string named = write("named.rsrc", "[bitmap]\n1 = \"placeholder.png\"\n");
    rescomp::Result r;
    std::string error;
    ASSERT_TRUE(rescomp::compile(named, r, error)) << error;
    ASSERT_EQ(r.resources.size(), 1u);
    win32::bitmapformat::Picture p;
    ASSERT_TRUE(win32::bitmapformat::read(r.resources[0].data.data(), r.resources[0].data.size(), p));
    EXPECT_EQ(p.width, 4u);
    EXPECT_EQ(p.height, 3u);
    // The last of the 4 x 3 pixels: row 2, column 3 is index 2 * 4 + 3 = 11. Alpha is the top
    // byte, then red.
    EXPECT_EQ(p.pixels[11], 0xFFFF0000u);
}

// Width and height from a PNG file's header.
bool pngSize(const std::string& path, unsigned& w, unsigned& h)
{
    std::ifstream in(path, std::ios::binary);
    // Just enough for both sizes: 8 bytes of signature, 4 of chunk length, 4 of chunk type, then 4
    // each for width and height.
    unsigned char head[24];
    // A short file fails the read, and a file without IHDR at offset 12 fails the compare; w and h
    // are left unchanged in both cases.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    // PNG numbers are big-endian, so the bytes 0, 0, 1, 44 give 256 + 44 = 300.
    w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

TEST_F(RescompTest, RenderDrawsTheDialogAtItsComputedSize)
{
    std::string rsrc = write("view.rsrc",
                             "[dialog 7]\nsize = 0, 0, 100, 50\nfont = \"Mvl\", 10\ncaption = \"View\"\n"
                             "style = WS_POPUP | WS_CAPTION\n"
                             "control = 1, defbutton, \"OK\", 25, 30, 50, 14, WS_TABSTOP\n");
    // With --render the compiler replaces itself by rescomp_render from its own folder, so the
    // status and messages checked here are that program's.
    Outcome r = rescomp("--render " + rsrc + " 7 " + dir_ + "/view.png");
    ASSERT_EQ(r.status, 0) << r.output;
    // Dialog units of "Mvl" 10 (13 pixels) at 96 dpi, then the one-pixel frame and the caption.
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Mvl");
    HDC dc = CreateCompatibleDC(nullptr);
    // The font must be selected before measuring, since both the metrics and the text width are
    // taken from the font in the device context.
    SelectObject(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The letters' width from the face's own advances, as dialogs take it.
    SIZE s{win32::designTextWidth(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52), 0};
    // Goes before the font's deletion, because a font must not be deleted while it is selected
    // into a device context.
    DeleteDC(dc);
    DeleteObject(font);
    // The base width is the mean of 52 letters, rounded: dividing by 26 gives twice the mean, and
    // (n + 1) / 2 rounds it. A width of 338 gives 13, then 7. The base height is the full text
    // height.
    unsigned bx = static_cast<unsigned>((s.cx / 26 + 1) / 2), by = static_cast<unsigned>(tm.tmHeight);
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pngSize(dir_ + "/view.png", w, h));
    // Four horizontal units make one base width; the + 2 inside rounds to nearest, the one outside
    // is a pixel of frame on each side. With a base width of 6: (600 + 2) / 4 + 2 = 152.
    EXPECT_EQ(w, (100 * bx + 2) / 4 + 2);
    // Eight vertical units make one base height, and the caption adds 18 pixels. With a base
    // height of 13: (650 + 4) / 8 + 2 + 18 = 101.
    EXPECT_EQ(h, (50 * by + 4) / 8 + 2 + 18);

    // An id that the file does not hold must fail with a message instead of drawing nothing.
    Outcome none = rescomp("--render " + rsrc + " 8 " + dir_ + "/none.png");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("no dialog 8"), std::string::npos) << none.output;
}

TEST_F(RescompTest, MenusAndAcceleratorsReadBack)
{
    // The menu and the accelerator table share the number 128, which is allowed because ids need
    // to be unique only within a type.
    std::string rsrc = write("frame.rsrc",
                             "[menu 128]\npopup = \"&File\"\nitem = 101, \"&Open...\\tCtrl+O\"\nseparator\n"
                             "popup = \"&Recent\", grayed\nitem = 110, \"one\"\nend\nitem = 102, \"E&xit\"\nend\n"
                             "popup = \"&Help\"\nitem = 103, \"&About\", checked\nend\n"
                             "[accelerators 128]\nkey = \"O\", 101, VIRTKEY | CONTROL\nkey = VK_F1, 103, VIRTKEY\n"
                             "key = \"o\", 101\n");
    rescomp::Result r;
    std::string error;
    ASSERT_TRUE(rescomp::compile(rsrc, r, error)) << error;
    ASSERT_EQ(r.resources.size(), 2u);
    EXPECT_EQ(r.resources[0].type, "#4");
    EXPECT_EQ(r.resources[1].type, "#9");
    namespace mf = win32::menuformat;
    std::vector<mf::Item> menu;
    ASSERT_TRUE(mf::readMenu(r.resources[0].data.data(), r.resources[0].data.size(), menu));
    // Only the top level is counted here; the entries of a pop-up hang below it in its own items.
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "&File");
    EXPECT_EQ(menu[0].flags, mf::kPopup);
    ASSERT_EQ(menu[0].items.size(), 4u);
    // The .rsrc file holds a backslash and a t, which the compiler turns into one tab character.
    EXPECT_EQ(menu[0].items[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(menu[0].items[0].id, 101);
    EXPECT_EQ(menu[0].items[1].flags, mf::kSeparator);
    // The pop-up bit is kept beside the state flag, so a reader can still tell that the greyed
    // entry has a level below it.
    EXPECT_EQ(menu[0].items[2].flags, mf::kPopup | mf::kGrayed);
    ASSERT_EQ(menu[0].items[2].items.size(), 1u);
    EXPECT_EQ(menu[0].items[2].items[0].id, 110);
    EXPECT_EQ(menu[0].items[3].id, 102);  // after the nested pop-up, back on the File level
    EXPECT_EQ(menu[1].items[0].flags, mf::kChecked);
    std::vector<mf::Accel> keys;
    ASSERT_TRUE(mf::readAccelerators(r.resources[1].data.data(), r.resources[1].data.size(), keys));
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].key, 'O');
    EXPECT_EQ(keys[0].flags, mf::kVirtKey | mf::kControl);
    EXPECT_EQ(keys[1].key, 0x70);
    EXPECT_EQ(keys[1].cmd, 103);
    EXPECT_EQ(keys[2].key, 'o');  // a character, not a virtual key: its own entry
    // Three bytes short, so the last entry is incomplete and the reader must refuse the whole
    // block.
    std::vector<std::uint8_t> cut(r.resources[0].data.begin(), r.resources[0].data.end() - 3);
    EXPECT_FALSE(mf::readMenu(cut.data(), cut.size(), menu));
}

TEST_F(RescompTest, ActiveXItemsCarryTheirPersistedProperties)
{
    // One property for each stored type: text, a negative whole number, a real number and a truth
    // value.
    std::string rsrc = write("ax.rsrc",
                             "[dialog 6]\nsize = 0, 0, 100, 50\n"
                             "activex = 9, \"view.idl\", \"ScopeView\", 1, 2, 60, 40, WS_TABSTOP\n"
                             "property = 9, \"Caption\", \"Ch 1\"\nproperty = 9, \"Count\", -3\n"
                             "property = 9, \"Gain\", 2.5\nproperty = 9, \"Shown\", true\n");
    rescomp::Result r;
    std::string error;
    ASSERT_TRUE(rescomp::compile(rsrc, r, error)) << error;
    win32::dialogformat::Template t;
    ASSERT_EQ(r.resources.size(), 1u);
    ASSERT_TRUE(win32::dialogformat::read(r.resources[0].data.data(), r.resources[0].data.size(), t));
    ASSERT_EQ(t.items.size(), 1u);
    // The class name is the coclass's uuid in braces, taken from view.idl; the readable name goes
    // into the item's text.
    EXPECT_EQ(t.items[0].className, "{22222222-0000-0000-0000-000000000012}");
    EXPECT_EQ(t.items[0].style, 0x40000000u | 0x10000000u | 0x00010000u);
    std::vector<win32::propertybag::Property> bag;
    ASSERT_TRUE(win32::propertybag::read(t.items[0].data.data(), t.items[0].data.size(), bag));
    ASSERT_EQ(bag.size(), 4u);
    EXPECT_EQ(bag[0].name, "Caption");
    EXPECT_EQ(bag[0].type, win32::propertybag::kBstr);
    EXPECT_EQ(bag[0].text, "Ch 1");
    EXPECT_EQ(bag[1].type, win32::propertybag::kI4);
    EXPECT_EQ(bag[1].integer, -3);
    EXPECT_EQ(bag[2].type, win32::propertybag::kR8);  // known from its get form only
    EXPECT_EQ(bag[2].real, 2.5);
    EXPECT_EQ(bag[3].type, win32::propertybag::kBool);
    // "true" is stored as -1, the value of VARIANT_TRUE, and not as 1.
    EXPECT_EQ(bag[3].integer, -1);
    // A bag cut short is refused.
    EXPECT_FALSE(win32::propertybag::read(t.items[0].data.data(), t.items[0].data.size() - 1, bag));
    // The dialog only refers to view.idl, yet a change to it can alter the class id and the
    // property types, so it has to be a dependency.
    EXPECT_NE(std::find(r.inputs.begin(), r.inputs.end(), dir_ + "/view.idl"), r.inputs.end());
    // The item names its control; "_Version" is every control's.
    EXPECT_EQ(t.items[0].text, "ScopeView");
    // IView declares no "_Version", so this passes only if the name is accepted without a look-up
    // in the interface. The value 65536 is one more than 16 bits can hold.
    std::string versioned = write("axv.rsrc", "[dialog 6]\nactivex = 9, \"view.idl\", \"ScopeView\", 1, 2, 60, 40\n"
                                              "property = 9, \"_Version\", 65536\n");
    rescomp::Result rv;
    ASSERT_TRUE(rescomp::compile(versioned, rv, error)) << error;
    ASSERT_TRUE(win32::dialogformat::read(rv.resources[0].data.data(), rv.resources[0].data.size(), t));
    ASSERT_TRUE(win32::propertybag::read(t.items[0].data.data(), t.items[0].data.size(), bag));
    // The vector held the first dialog's properties before, so a count of 1 also shows that the
    // reader does not add to old contents.
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0].type, win32::propertybag::kI4);
    EXPECT_EQ(bag[0].integer, 65536);
    // Drawn without the control: a box of the item's place.
    Outcome drawn = rescomp("--render " + rsrc + " 6 " + dir_ + "/ax.png");
    EXPECT_EQ(drawn.status, 0) << drawn.output;
}

}  // namespace
