// The export and printing libraries: image files read back by an outside reader,
// the reference waveform reader on built files (and on damaged ones), the waveform
// text, the page set-up's stored margins and the banner's page arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "controls/dialog.h"
#include "draveline.h"
#include "mfc/memfile.h"
#include "mirrowen.h"
#include "outside/core.h"
#include "registry/registry.h"
#include "user/message.h"
#include "user/paint.h"
#include "user/window.h"
#include "wfm_builder.h"

namespace {

// Gives the test program a fresh folder and points the environment variables at places inside it
// before the first test runs. The tests reach the folder through path(), and it is removed with
// all its content after the last one.
class OutputEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        std::filesystem::path root = base ? base : "/tmp";
        std::filesystem::create_directories(root);
        // mkdtemp writes the final name over the X's, so it needs a writable string. The unique
        // ending keeps simultaneous runs apart.
        std::string pattern = (root / "output_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::filesystem::create_directories(folder + "/registry");
        setenv("MVL_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
        setenv("MVL_WIN32_RUNTIME", (folder + "/rt").c_str(), 1);
        setenv("MVL_DATA_ROOT", (folder + "/data").c_str(), 1);
        setenv("MVL_PRINT_DIR", (folder + "/print").c_str(), 1);
        // Settings inherited from the caller's shell are dropped, so that they cannot change the
        // results.
        unsetenv("MVL_PRINTERS");
        unsetenv("MVL_OUTSIDE_SCRIPT");
        std::filesystem::create_directories(folder + "/data");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string folder;
};
// Registered during static initialisation, and from then on owned by googletest, which deletes it.
// The folder name stays empty until SetUp has run.
auto* g_env = static_cast<OutputEnvironment*>(::testing::AddGlobalTestEnvironment(new OutputEnvironment));

// Usable inside tests, not in static initialisers, because SetUp fills in the folder name.
std::string path(const std::string& name) { return g_env->folder + "/" + name; }

// A pattern with every channel varying, so that a swapped or shifted pixel shows.
COLORREF pattern(int x, int y) { return RGB((x * 37 + y * 3) & 255, (y * 29 + 7) & 255, (x * 11 + y * 17) & 255); }

// A bitmap holding the pattern, selected into a memory device context, for writers that take the
// bitmap as well as for those that take the context. The members are initialised in the order
// declared, so screen must stand before memory.
struct Fixture {
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    CBitmap bitmap;
    CDC dc;
    HGDIOBJ old = nullptr;
    int width, height;
    Fixture(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info{};
        // 24 bits a pixel without compression; a size field of 0 is allowed for BI_RGB. At a width
        // of 37 a row has 111 bytes of pixels and is padded to 112.
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap.Attach(::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        old = ::SelectObject(memory, bitmap.m_hObject);
        // The pixels are set through the device context; the flush afterwards completes any
        // batched drawing before a writer reads the bitmap.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ::SetPixelV(memory, x, y, pattern(x, y));
        ::GdiFlush();
        dc.Attach(memory);
    }
    ~Fixture()
    {
        // The wrapper lets go first, or its destructor would delete the context a second time. The
        // old bitmap is selected back next, because a bitmap still selected cannot be deleted, and
        // the CBitmap member is destroyed after this body.
        dc.Detach();
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }
};

// The outside reader's view of a file: rgb has three numbers a pixel, row after row from the top.
// An empty format means that the file could not be read.
struct Image {
    std::string format;
    int width = 0, height = 0;
    std::vector<int> rgb;
};

// A Python script decodes the file, so a mistake shared by the library's writer and a reader of
// its own would not go unnoticed. The script prints the format, width and height, then the channel
// values.
Image readImage(const std::string& file)
{
    Image image;
    const std::string command = "/usr/bin/python3 " READ_IMAGE " '" + file + "'";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return image;
    char format[16] = {};
    // The limit of 15 leaves room for the closing zero in the 16 bytes. If the three fields do not
    // arrive, format stays empty and the caller's check of it fails.
    if (std::fscanf(p, "%15s %d %d", format, &image.width, &image.height) == 3) {
        image.format = format;
        int v = 0;
        while (std::fscanf(p, "%d", &v) == 1) image.rgb.push_back(v);
    }
    ::pclose(p);
    return image;
}

// The largest difference of any channel from the pattern.
int worstDifference(const Image& image)
{
    int worst = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = pattern(x, y);
            // Pixel (2, 1) of an image 37 wide starts at 3 x (37 + 2) = 117. The size of rgb is
            // not checked here, so the caller has to compare it with width and height first.
            const int* got = &image.rgb[static_cast<size_t>(3 * (y * image.width + x))];
            worst = std::max({worst, std::abs(got[0] - GetRValue(c)), std::abs(got[1] - GetGValue(c)),
                              std::abs(got[2] - GetBValue(c))});
        }
    return worst;
}

TEST(ImageFiles, BmpJpegAndPngHoldThePixelsOfTheBitmap)
{
    // An odd width: BMP rows are padded to four bytes.
    Fixture f(37, 23);
    // BMP and PNG must return the exact pixels; JPEG loses some detail, so each channel may be off
    // by up to 16.
    struct Case {
        const char* name;
        const char* format;
        int tolerance;
    } cases[] = {{"picture.bmp", "BMP", 0}, {"picture.jpg", "JPEG", 16}, {"picture.png", "PNG", 0}};
    ASSERT_EQ(WriteCBitmapToDIB(path("picture.bmp").c_str(), &f.bitmap), 1);
    ASSERT_EQ(WriteCBitmapToJPEG(path("picture.jpg").c_str(), &f.bitmap, 100), 1);
    // The PNG writer returns 0 here and also in the next test, where the file cannot be opened, so
    // success is proved by reading the file back rather than by this value.
    EXPECT_EQ(WriteCBitmapToPNG(path("picture.png").c_str(), &f.dc, f.width, f.height), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image image = readImage(path(c.name));
        ASSERT_EQ(image.format, c.format);
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 23);
        // Has to pass before worstDifference indexes the values.
        ASSERT_EQ(image.rgb.size(), 37u * 23u * 3u);
        EXPECT_LE(worstDifference(image), c.tolerance);
    }
    // A JPEG at quality 100 stays close on average too.
    const Image jpeg = readImage(path("picture.jpg"));
    long total = 0;
    for (size_t k = 0; k < jpeg.rgb.size(); ++k) {
        // Index 114 is pixel 38, at x = 1 and y = 1, and as 114 divides by 3 it is the red value.
        const int x = static_cast<int>(k / 3) % 37, y = static_cast<int>(k / 3) / 37;
        const COLORREF c = pattern(x, y);
        const int want = k % 3 == 0 ? GetRValue(c) : k % 3 == 1 ? GetGValue(c) : GetBValue(c);
        total += std::abs(jpeg.rgb[k] - want);
    }
    // The limit of 16 for single values would let a small shift of the whole picture pass; the
    // average catches it.
    EXPECT_LT(static_cast<double>(total) / static_cast<double>(jpeg.rgb.size()), 4.0);
}

TEST(ImageFiles, PngThatCannotBeOpenedIsReportedAndLeavesNoFile)
{
    Fixture f(8, 8);
    const std::string target = path("no-such-folder/picture.png");
    // The reply is scripted before the writer runs, because the message is raised during the call.
    outside::addScriptLine("Informer 1");
    EXPECT_EQ(WriteCBitmapToPNG(target.c_str(), &f.dc, 8, 8), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
    bool told = false;
    // The list may hold other calls too, so the message is searched for anywhere in it, with its
    // exact wording.
    for (const std::string& line : outside::recordedCalls())
        told = told || line.find("Informer(0, \"The disk is either Full or Write-Protected\")") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST(ImageFiles, NaNIsTheQuietNaN)
{
    const double v = NaN();
    EXPECT_TRUE(std::isnan(v));
    uint64_t bits = 0;
    // A NaN compares unequal even to itself, so the test looks at the bits: sign clear, exponent
    // all ones and the top bit of the fraction set, which marks it as quiet.
    std::memcpy(&bits, &v, sizeof bits);
    EXPECT_EQ(bits, 0x7FF8000000000000ull);
}

// ---- reference waveform files, built from the layout independently of the reader ----

using wfmtest::WfmBuilder;

void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before a reader opens it. An existing file is replaced.
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Keeps a file and its reader together. The file is declared first and therefore destroyed last,
// so the reader does not outlive it. If opening fails, the reader is left without a file.
struct Opened {
    CFile file;
    CCvxRefMem reader;
    explicit Opened(const std::string& name)
    {
        if (file.Open(name.c_str(), CFile::modeRead | CFile::typeBinary)) reader.AttachFile(&file);
    }
};

TEST(RefMem, ReadsSizesIncrementsUnitsAndSamplesInBothByteOrdersAndFormats)
{
    struct Case {
        bool little;
        int format;
    } cases[] = {{false, 0}, {true, 0}, {false, 1}, {false, 4}, {false, 5}};
    // Both byte orders are tried on format 0, the other formats in one order.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.little) + " format " + std::to_string(c.format));
        WfmBuilder w;
        w.little = c.little;
        w.format = c.format;
        // Format 1 gets whole numbers, 3 and -2.25 x 4 = -9, where the others get the fractions
        // 1.5 and -2.25. The value 1e5 does not fit in 16 bits, so a reader taking too few bytes
        // would show.
        if (c.format != 0) w.frames = {{c.format == 1 ? 3.0 : 1.5, -2.25 * (c.format == 1 ? 4 : 1), 1e5, -7}};
        writeFile(path("ok.wfm"), w.build());
        Opened o(path("ok.wfm"));
        ASSERT_TRUE(o.reader.IsValid()) << o.reader.Error();
        EXPECT_EQ(o.reader.GetHorzSize(), static_cast<long>(w.frames[0].size()));
        EXPECT_EQ(o.reader.GetVertSize(), 1);
        EXPECT_EQ(o.reader.GetFrameCount(), 1);
        EXPECT_DOUBLE_EQ(o.reader.GetVertIncrement(), 0.25);
        EXPECT_DOUBLE_EQ(o.reader.GetVertOffset(), -1.0);
        EXPECT_DOUBLE_EQ(o.reader.GetHorzIncrement(), 1e-9);
        EXPECT_DOUBLE_EQ(o.reader.GetHorzOffset(), -2e-9);
        EXPECT_DOUBLE_EQ(o.reader.GetTriggerPoint(), 0.5);
        EXPECT_STREQ(o.reader.GetVertUnits(), "V");
        EXPECT_STREQ(o.reader.GetHorzUnits(), "s");
        EXPECT_STREQ(o.reader.GetLabel(), "CH1");
        for (size_t i = 0; i < w.frames[0].size(); ++i) {
            double v = 0;
            ASSERT_TRUE(o.reader.GetSample(1, static_cast<long>(i), v));
            // Samples come back scaled by the increment and offset: a raw 3 gives 3 x 0.25 - 1 =
            // -0.25.
            EXPECT_NEAR(v, w.frames[0][i] * 0.25 - 1.0, 1e-3);
        }
        double v = 0;
        // Samples count from 0 and frames from 1, so the index equal to the size is the first one
        // outside, and frame 2 does not exist here.
        EXPECT_FALSE(o.reader.GetSample(1, static_cast<long>(w.frames[0].size()), v));
        EXPECT_FALSE(o.reader.GetSample(2, 0, v));
    }
}

TEST(RefMem, SegmentedFramesAndPixelMaps)
{
    WfmBuilder w;
    w.frames = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    writeFile(path("frames.wfm"), w.build());
    Opened o(path("frames.wfm"));
    ASSERT_TRUE(o.reader.IsValid()) << o.reader.Error();
    EXPECT_EQ(o.reader.GetFrameCount(), 3);
    double v = 0;
    // Raw samples come without increment and offset, so the numbers put into the builder return
    // unchanged. The last sample of the last frame shows that the frames are stepped over
    // correctly.
    ASSERT_TRUE(o.reader.GetRawSample(3, 2, v));
    EXPECT_EQ(v, 9);
    ASSERT_TRUE(o.reader.GetRawSample(2, 0, v));
    EXPECT_EQ(v, 4);

    WfmBuilder map;
    map.implicitDims = 2;
    map.columns = 3;
    map.rows = 2;
    // One frame holds both rows, one after the other: 0 1 2, then 10 11 12. Index 4 is therefore
    // row 1, column 1, the value 11.
    map.frames = {{0, 1, 2, 10, 11, 12}};
    writeFile(path("map.wfm"), map.build());
    Opened m(path("map.wfm"));
    ASSERT_TRUE(m.reader.IsValid()) << m.reader.Error();
    EXPECT_TRUE(m.reader.IsPixelMap());
    EXPECT_EQ(m.reader.GetHorzSize(), 3);
    EXPECT_EQ(m.reader.GetVertSize(), 2);
    ASSERT_TRUE(m.reader.GetSample(1, 4, v));
    EXPECT_EQ(v, 11);  // counts are not scaled
}

// The offsets where a field starts or ends, each a place to cut the file.
std::vector<size_t> fieldBoundaries(size_t size)
{
    std::vector<size_t> cuts = {0, 1, 2, 10, 11, 15, 16, 20, 40, 72, 76, 78, 114, 118, 166, 174, 182, 186, 238,
                                242, 478, 486, 494, 498, 542, 626, 800, 804, 808, 812, 816, 820};
    // From here on each second byte is a cut. The last two cuts remove the whole 8-byte checksum
    // and just the final byte. The size must be above 820 for the fixed offsets to lie inside the
    // file.
    for (size_t k = 820; k < size; k += 2) cuts.push_back(k);
    cuts.push_back(size - 8);
    cuts.push_back(size - 1);
    return cuts;
}

TEST(RefMem, DamagedFilesAreRefusedWithoutReadingPastThem)
{
    WfmBuilder w;
    w.frames = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const std::vector<uint8_t> whole = w.build();
    for (size_t cut : fieldBoundaries(whole.size())) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        // Cut there, and cut there with the byte count and checksum made to fit the cut.
        std::vector<uint8_t> cutFile(whole.begin(), whole.begin() + static_cast<long>(cut));
        writeFile(path("cut.wfm"), cutFile);
        // The temporary closes the file at the end of the statement, before the next write
        // replaces it.
        EXPECT_FALSE(Opened(path("cut.wfm")).reader.IsValid());
        // A cut 8 bytes before the end leaves the complete body, and finishing that would give a
        // good file again, so it is left out of the second attempt.
        if (cut >= 15 && cut < whole.size() - 8) {
            writeFile(path("cut.wfm"), WfmBuilder::finish(cutFile, false));
            EXPECT_FALSE(Opened(path("cut.wfm")).reader.IsValid());
        }
    }
    // Seeded mutations: with the checksum made right again half of them reach the
    // layout checks; whatever is taken must stay inside the file.
    const unsigned seed = std::getenv("MVL_FUZZ_SEED") ? static_cast<unsigned>(std::atoi(std::getenv("MVL_FUZZ_SEED")))
                                                       : std::random_device{}();
    SCOPED_TRACE("MVL_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<uint8_t> body(whole.begin(), whole.end() - 8);
    int taken = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> m = body;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < flips; ++k) {
            const size_t at = random() % m.size();
            // Either a new random byte or a single flipped bit. A new byte may equal the old one,
            // and two changes may hit the same place, so some files can end up unharmed.
            m[at] = random() % 2 ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(m[at] ^ (1u << (random() % 8)));
        }
        std::vector<uint8_t> file = m;
        // Even rounds get a matching checksum, the sum of all bytes in eight bytes with the
        // highest first. Odd rounds keep the old one, so those mostly test the checksum itself.
        if (round % 2 == 0) {
            uint64_t sum = 0;
            for (uint8_t c : m) sum += c;
            for (int k = 0; k < 8; ++k) file.push_back(static_cast<uint8_t>(sum >> (8 * (7 - k))));
        } else {
            file.insert(file.end(), whole.end() - 8, whole.end());
        }
        writeFile(path("fuzz.wfm"), file);
        Opened o(path("fuzz.wfm"));
        // Being refused is a good result for a damaged file; what is accepted must pass the checks
        // below.
        if (!o.reader.IsValid()) continue;
        ++taken;
        long total = 0;
        for (long f = 1; f <= o.reader.GetFrameCount(); ++f)
            for (long i = 0; i < o.reader.GetHorzSize() * o.reader.GetVertSize(); ++i) {
                double v = 0;
                // Each sample that the reader's own sizes promise must be readable.
                ASSERT_TRUE(o.reader.GetRawSample(f, i, v));
                ++total;
            }
        // At two bytes or more a sample, the file has to be large enough for all that was read;
        // sizes invented by a damaged header would break this bound.
        EXPECT_LE(total * 2, static_cast<long>(file.size()));
    }
    // Most mutations hit the headers' unused bytes: the reader takes those.
    EXPECT_GT(taken, 0);
}

// ---- the waveform text ----

std::vector<std::vector<std::string>> readTable(const std::string& name, char separator)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, separator);) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

TEST(ExportWaveform, FormatsWriteTheRangeAndFailuresLeaveNoFile)
{
    WfmBuilder w;
    writeFile(path("export.wfm"), w.build());
    Opened o(path("export.wfm"));
    ASSERT_TRUE(o.reader.IsValid());
    struct Case {
        int format;
        char separator;
        size_t columns;
    } cases[] = {{0, '\t', 2}, {1, ',', 2}, {2, '\t', 1}, {3, '\t', 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string out = path("export.txt"), header = path("export.hdr");
        // Samples 1 to 3 with both ends included, hence three rows, row r holding sample r + 1.
        ASSERT_NE(ExportWaveform(c.format, out.c_str(), &o.reader, 1, 3, 1, FALSE, header.c_str(), 1, 1), 0);
        const auto rows = readTable(out, c.separator);
        ASSERT_EQ(rows.size(), 3u);
        for (size_t r = 0; r < 3; ++r) {
            ASSERT_EQ(rows[r].size(), c.columns);
            // The value is the last cell whether or not a time stands before it, so one check
            // serves all four formats.
            EXPECT_NEAR(std::stod(rows[r].back()), w.frames[0][r + 1] * 0.25 - 1.0, 1e-9);
            if (c.columns == 2) {
                // Time is the offset plus the sample's index in the record, not in the range: the
                // first row is -2e-9 + 1e-9 = -1e-9.
                EXPECT_NEAR(std::stod(rows[r][0]), -2e-9 + static_cast<double>(r + 1) * 1e-9, 1e-18);
            }
        }
        // Formats 2 and 3 write the separate header file, 0 and 1 do not. It is removed after the
        // check so that the next case does not find an old one.
        EXPECT_EQ(std::filesystem::exists(header), c.format >= 2);
        std::filesystem::remove(header);
    }
    // With the header flag the first line names the columns.
    ASSERT_NE(ExportWaveform(0, path("named.txt").c_str(), &o.reader, 0, 4, 1, TRUE, nullptr, 1, 1), 0);
    const auto named = readTable(path("named.txt"), '\t');
    // Five samples and the line of names.
    ASSERT_EQ(named.size(), 6u);
    EXPECT_EQ(named[0][0], "Time (s)");
    EXPECT_EQ(named[0][1], "CH1 (V)");
    // A range past the record, a missing frame or no reader: 0 and no file.
    for (auto [start, stop, last] : {std::tuple{0L, 5L, 1L}, std::tuple{3L, 2L, 1L}, std::tuple{0L, 1L, 2L}}) {
        // In turn: a stop one past the five samples, a stop before the start, and a second frame
        // in a file with one.
        EXPECT_EQ(ExportWaveform(0, path("bad.txt").c_str(), &o.reader, start, stop, 1, FALSE, nullptr, 1, last), 0);
        EXPECT_FALSE(std::filesystem::exists(path("bad.txt")));
    }
    EXPECT_EQ(ExportWaveform(0, path("bad.txt").c_str(), nullptr, 0, 1, 1, FALSE, nullptr, 1, 1), 0);
    // An unknown format writes nothing and is no failure.
    EXPECT_NE(ExportWaveform(9, path("none.txt").c_str(), &o.reader, 0, 1, 1, FALSE, nullptr, 1, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(path("none.txt")));
}

// ---- the page set-up and the banner ----

void CALLBACK fillPageSetup(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND dialog = ::FindWindowA(nullptr, "Page Setup");
    // The dialog is not up yet; the timer keeps running and tries again after 50 ms.
    if (!dialog) return;
    ::KillTimer(nullptr, id);
    // Four different numbers, so margins stored under each other's names would be noticed. The
    // timer is stopped before this, as the fields are to be filled once.
    const std::pair<int, const char*> margins[] = {
        {AFX_IDC_MARGIN_LEFT, "250"}, {AFX_IDC_MARGIN_TOP, "500"}, {AFX_IDC_MARGIN_RIGHT, "750"},
        {AFX_IDC_MARGIN_BOTTOM, "1000"}};
    for (auto [control, text] : margins) ::SetDlgItemTextA(dialog, control, text);
    ::CheckRadioButton(dialog, AFX_IDC_PORTRAIT, AFX_IDC_LANDSCAPE, AFX_IDC_LANDSCAPE);
    ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
}

DWORD printDword(const char* name)
{
    HKEY key = nullptr;
    // Stays at this value when the key or the name is missing, which tells a margin that was not
    // stored from one stored as 0.
    DWORD value = 0xFFFFFFFF, size = sizeof value, type = 0;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Print", 0, KEY_READ, &key) == 0) {
        ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        ::RegCloseKey(key);
    }
    return value;
}

TEST(PageSetup, StoresTheMarginsInThousandthsOfAnInch)
{
    PRINTDLGA defaults{};
    defaults.lStructSize = sizeof defaults;
    // Fetches the default printer's handles without showing a dialog.
    defaults.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(::PrintDlgA(&defaults));
    std::unique_ptr<CPageSetupDialog> dialog(CreateNewPageSetupOCW());
    // Has to be set before the modal call, which does not return until the dialog is answered.
    // Stopping it again afterwards covers the case where the dialog was not found.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, fillPageSetup);
    EXPECT_EQ(DisplayPageSetupDlg(defaults, dialog.get()), IDOK);
    ::KillTimer(nullptr, timer);
    EXPECT_EQ(printDword("Left Margin"), 250u);
    EXPECT_EQ(printDword("Top Margin"), 500u);
    EXPECT_EQ(printDword("Right Margin"), 750u);
    EXPECT_EQ(printDword("Bottom Margin"), 1000u);
}

TEST(Banner, DivisionsPagesAndWhereAPageEnds)
{
    // The last two lengths are not in the list and fall to 1 division.
    for (auto [length, divisions] : {std::pair{24L, 2}, {50L, 2}, {48L, 5}, {100L, 5}, {96L, 10}, {200L, 10},
                                     {25L, 1}, {0L, 1}}) {
        EXPECT_EQ(CBannerPrinterCode::DivisionsForScaleLength(length), divisions) << length;
    }
    // 500 samples, 50 a division: 2 divisions a page make 100 a page.
    EXPECT_EQ(CBannerPrinterCode::BannerPages(300, 500, 2), 3);
    // One sample more than three full pages opens a fourth.
    EXPECT_EQ(CBannerPrinterCode::BannerPages(301, 500, 2), 4);
    EXPECT_EQ(CBannerPrinterCode::BannerPages(0, 500, 2), 0);

    CBannerPrinterCode banner;
    // 500 samples make 50 a division, so the 2 divisions passed below put 100 on a page.
    std::vector<double> samples(500);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(static_cast<double>(i) / 20.0);
    banner.SetSamples(samples);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP page = ::CreateCompatibleBitmap(screen, 400, 300);
    HGDIOBJ old = ::SelectObject(memory, page);
    CDC dc;
    dc.Attach(memory);
    // The plot scales itself to HORZRES of the context, not to the 400 pixels of the bitmap, so
    // the expected ends must come from the same value.
    const int width = ::GetDeviceCaps(memory, HORZRES);
    // A whole page of 100 samples fills the width; the last page of samples 0 to 249 holds 50.
    EXPECT_EQ(banner.GetSamplesForBannerprint(&dc, 0, "24", "1 ms/div", 0, 249, 3, 2, 1, 3), width);
    // Page 3 starts at sample 200 and has 50 of its 100 samples; the trace ends halfway because
    // the scale stays that of a full page.
    EXPECT_EQ(banner.GetSamplesForBannerprint(&dc, 0, "24", "1 ms/div", 0, 249, 3, 2, 3, 3), width / 2);
    // The context is deleted by hand below, so the wrapper must give it up first.
    dc.Detach();
    ::SelectObject(memory, old);
    ::DeleteObject(page);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
}

}  // namespace

namespace {

std::string fileText(const std::string& name)
{
    // Binary mode keeps the line ends as they were written, which the byte-for-byte comparison
    // relies on.
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExportWaveform, IntoAnOpenFileAsIntoANamedOne)
{
    WfmBuilder w;
    writeFile(path("open.wfm"), w.build());
    Opened o(path("open.wfm"));
    ASSERT_TRUE(o.reader.IsValid());
    ASSERT_NE(ExportWaveform(1, path("named.csv").c_str(), &o.reader, 0, 4, 1, TRUE, nullptr, 1, 1), 0);
    // Grows in steps of 16 bytes, so the text has to survive several enlargements.
    CMemFile grown(16);
    const char before[] = "kept:";
    // Five bytes already in the file: the export has to continue at the current position and leave
    // them alone.
    grown.Write(before, 5);
    ASSERT_NE(ExportWaveform(1, &grown, &o.reader, 0, 4, 1, TRUE, nullptr, 1, 1), 0);
    std::string text(static_cast<size_t>(grown.GetLength()), '\0');
    // Writing left the position at the end, and a read from there would return nothing.
    grown.SeekToBegin();
    grown.Read(text.data(), static_cast<UINT>(text.size()));
    EXPECT_EQ(text, "kept:" + fileText(path("named.csv")));

    // A file that cannot take the text, or a range past the record: 0, nothing written.
    BYTE small[8];
    // A growth step of 0 fixes the file at these 8 bytes, too few for five samples. It starts with
    // a length of 8, so it is emptied first.
    CMemFile fixed(small, sizeof small, 0);
    fixed.SetLength(0);
    EXPECT_EQ(ExportWaveform(0, &fixed, &o.reader, 0, 4, 1, FALSE, nullptr, 1, 1), 0);
    CMemFile other;
    // The range is refused before any text is written, which the length of 0 confirms.
    EXPECT_EQ(ExportWaveform(0, &other, &o.reader, 0, 5, 1, FALSE, nullptr, 1, 1), 0);
    EXPECT_EQ(other.GetLength(), 0u);
}

TEST(ExportWaveform, APixelMapsRangeCountsItsColumns)
{
    WfmBuilder map;
    map.implicitDims = 2;
    map.columns = 3;
    map.rows = 2;
    map.frames = {{0, 1, 2, 10, 11, 12}};
    writeFile(path("map.wfm"), map.build());
    Opened m(path("map.wfm"));
    ASSERT_TRUE(m.reader.IsValid()) << m.reader.Error();
    struct Case {
        int order;
        long start, stop;
        const char* text;
    } cases[] = {{1, 0, 2, "0\t1\t2\n10\t11\t12\n"}, {1, 1, 2, "1\t2\n11\t12\n"}, {2, 0, 1, "10\t11\n0\t1\n"},
                 {3, 1, 2, "1\t11\n2\t12\n"},         {4, 2, 2, "12\t2\n"}};
    for (const Case& c : cases) {
        // A new file for each case, so the text compared is that case's alone.
        CMemFile out;
        ASSERT_NE(ExportWaveform(0, &out, &m.reader, c.start, c.stop, c.order, FALSE, nullptr, 1, 1), 0) << c.order;
        std::string text(static_cast<size_t>(out.GetLength()), '\0');
        out.SeekToBegin();
        out.Read(text.data(), static_cast<UINT>(text.size()));
        EXPECT_EQ(text, c.text) << c.order << " " << c.start << ".." << c.stop;
    }
    CMemFile out;
    // Column 3 is past the three columns, so the range is refused although the map holds six
    // values.
    EXPECT_EQ(ExportWaveform(0, &out, &m.reader, 0, 3, 1, FALSE, nullptr, 1, 1), 0);
}

}  // namespace
