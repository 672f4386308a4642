// Bitmap dumps on the simulated controller, read back as any BMP reader would: the
// checksum, the headers and the fixed palette, the screen dump's pixels upright
// against the composed screen, plane dumps with their recolouring, an invalid
// space, and files that cannot be written.
#include "display/driver/dsy_dump.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "display/driver/dsy_access.h"
#include "display/driver/dsy_palette.h"
#include "display/driver/dsy_sems.h"
#include "driver_board.h"
#include "ramDrv.h"
#include "vxfs.h"
#include "vxsim.h"

// dsy_mask_hits.h defines the template selectors dsy_plane_ops.h also defines, and
// this program's other files include that one: the run is declared here.
int32_t dsyTmplDrawVLine(uint16_t usTemplSelect, uint16_t usPixCol, uint16_t usStartRow, uint16_t usHeight);

namespace {

using dsytest::eventually;

uint32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// A BMP as a reader sees it: size, palette, and the pixel at (x, y) from the top.
struct Bmp {
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    uint32_t offset = 0, stride = 0;

    explicit Bmp(const std::string& path)
    {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f)
            return;
        uint8_t chunk[4096];
        size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        if (bytes.size() < 1078)
            return;
        width = static_cast<int>(le32(bytes, 18));
        height = static_cast<int>(le32(bytes, 22));
        offset = le32(bytes, 10);
        stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    }
    // Positive height: the last row in the file is the top of the picture.
    uint8_t at(int x, int y) const { return bytes[offset + static_cast<size_t>(height - 1 - y) * stride + x]; }
    DsyRgb colour(int index) const
    {
        const size_t q = 54 + 4 * static_cast<size_t>(index);
        return DsyRgb{bytes[q + 2], bytes[q + 1], bytes[q]};
    }
};

// The checksum of bytes, computed here from its definition.
uint32_t checksum(const std::vector<uint8_t>& bytes)
{
    uint32_t sum = 0;
    for (uint8_t b : bytes)
        sum = (sum << 1) ^ ((sum & 0x80000000u) ? 0x04C11DB7u : 0) ^ b;
    return sum;
}

std::string checksumLine(uint32_t sum)
{
    char line[80];
    std::snprintf(line, sizeof line, "The bitmap's checksum is %lu (0x%lx)", static_cast<unsigned long>(sum),
                  static_cast<unsigned long>(sum));
    return line;
}

class Dumps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dsytest::startDriverOnBoard());
        ASSERT_TRUE(eventually([] { return sem_count(semWfm) == 1; }));
        const char* base = std::getenv("MVL_TEST_TMP");
        dir = std::filesystem::path(base ? base : "/tmp") /
              ("dsydump_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        ASSERT_NE(dosFsMkfs("C:", ramDevCreate(nullptr, 512, 32, 4096, 0)), nullptr);
        for (int p : {DSY_SIM_WFM0, DSY_SIM_WFM1, DSY_SIM_REF, DSY_SIM_TMPL0, DSY_SIM_TMPL1, DSY_SIM_TEXT0,
                      DSY_SIM_TEXT1})
            dsySimFillPlane(p, 0);
    }
    void TearDown() override
    {
        vxfsSetFull("C:", false);
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }
    // Runs a dump in a task; its result.
    static int32_t dump(std::function<int32_t()> call)
    {
        int32_t result = -1;
        EXPECT_TRUE(fwtest::runInTask([&] { result = call(); }, 60000));
        return result;
    }
    std::filesystem::path dir;
};

TEST_F(Dumps, ChecksumShiftsFeedsBackAndTakesBytesUnsigned)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(0x123u, dsy_chksum(0, abc, 3));
    const uint8_t zero = 0, high = 0xFF;
    EXPECT_EQ(0x04C11DB7u, dsy_chksum(0x80000000u, &zero, 1)) << "the bit shifted out feeds back";
    EXPECT_EQ(0x000000FFu, dsy_chksum(0, &high, 1)) << "unsigned";
    EXPECT_EQ(dsy_chksum(dsy_chksum(0, abc, 1), abc + 1, 2), dsy_chksum(0, abc, 3)) << "runs over rows";
    EXPECT_EQ(0x3412, dsy_swapShort(0x1234));
    EXPECT_EQ(0x78563412u, dsy_swapLong(0x12345678u));
}

TEST_F(Dumps, ScreenDumpIsAnUprightBmpOfTheComposedScreen)
{
    // A picture with a top, a bottom, a left and a right: text at the corners of
    // the copied region, a waveform block over the plane's top left.
    dsySimSetPixel(DSY_SIM_TEXT0, 1, 1, 0x3);     // first copied pixel
    dsySimSetPixel(DSY_SIM_TEXT0, 540, 1, 0x5);   // top right
    dsySimSetPixel(DSY_SIM_TEXT0, 1, 460, 0x7);   // bottom left
    dsySimSetPixel(DSY_SIM_TEXT0, 0, 0, 0x9);     // outside the region
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c)
            dsySimSetPixel(dsySimDisplayedPlane(), c, r, 0x2C);
    const std::vector<UINT8> screen = dsySimScreenIndices();

    fwtest::LogCapture log;
    EXPECT_EQ(1, dump([] { return dsy_dumpBitmap("C:/SCREEN.BMP"); }));
    const Bmp bmp(vxfsHostPath("C:/SCREEN.BMP"));
    ASSERT_EQ(1080u + 460u * 540u, bmp.bytes.size()) << "headers, palette, 2 zero bytes, rows";
    EXPECT_EQ('B', bmp.bytes[0]);
    EXPECT_EQ('M', bmp.bytes[1]);
    EXPECT_EQ(bmp.bytes.size(), le32(bmp.bytes, 2)) << "the file-size field";
    EXPECT_EQ(1080u, bmp.offset) << "the data offset counts the two zero bytes";
    EXPECT_EQ(0, bmp.bytes[1078]);
    EXPECT_EQ(0, bmp.bytes[1079]);
    EXPECT_EQ(40u, le32(bmp.bytes, 14));
    EXPECT_EQ(540, bmp.width);
    EXPECT_EQ(460, bmp.height);
    EXPECT_EQ(1, le16(bmp.bytes, 26));
    EXPECT_EQ(8, le16(bmp.bytes, 28));
    EXPECT_EQ(0u, le32(bmp.bytes, 30));

    int wrong = 0;
    for (int y = 0; y < 460; ++y)
        for (int x = 0; x < 540; ++x)
            wrong += bmp.at(x, y) != screen[static_cast<size_t>(y + 1) * 640 + x + 1];
    EXPECT_EQ(0, wrong) << "pixel (x, y) is screen (x + 1, y + 1)";
    EXPECT_EQ(screen[1 * 640 + 1], bmp.at(0, 0));
    EXPECT_NE(bmp.at(0, 0), bmp.at(0, 459)) << "top and bottom differ";

    // The checksum runs over the rows as read, top first.
    std::vector<uint8_t> rows;
    for (int y = 1; y <= 460; ++y)
        rows.insert(rows.end(), screen.begin() + y * 640 + 1, screen.begin() + y * 640 + 541);
    EXPECT_TRUE(eventually([&] { return log.count(checksumLine(checksum(rows))) == 1; }));
    EXPECT_EQ(1, log.count("Needed 2 bytes of post-header padding."));
    EXPECT_EQ(1, log.count("expanded row length = 540.  There was 0 padding"));
}

// The 460 row lines fill the log queue while the log task cannot print: the
// checksum after them waits for room instead of being dropped.
TEST_F(Dumps, TheChecksumWaitsForRoomInAFullLogQueue)
{
    fwtest::LogCapture log;
    std::atomic<int> checksumsRefused{0};
    vxsimLogSetRefusalHook([&](const char* format) {
        if (std::strncmp(format, "The bitmap's checksum", 21) == 0)
            ++checksumsRefused;
    });
    vxsimLogPause(true);
    std::function<void()> call = [] { dsy_dumpBitmap("C:/SCREEN.BMP"); };
    TASK_ID tid = fwtest::spawnFunction("tDump", &call);
    EXPECT_TRUE(eventually([&] { return checksumsRefused.load() >= 2; }, std::chrono::milliseconds(60000)))
        << "the checksum met a full queue only " << checksumsRefused.load() << " times";
    EXPECT_EQ(-1, vxsimTaskWait(tid, 0)) << "the dump ended while its checksum found the log queue full";
    vxsimLogSetRefusalHook(nullptr);
    vxsimLogPause(false);
    ASSERT_EQ(0, vxsimTaskWait(tid, 60000));
    std::vector<uint8_t> rows;
    const std::vector<UINT8> screen = dsySimScreenIndices();
    for (int y = 1; y <= 460; ++y)
        rows.insert(rows.end(), screen.begin() + y * 640 + 1, screen.begin() + y * 640 + 541);
    EXPECT_TRUE(eventually([&] { return log.count(checksumLine(checksum(rows))) == 1; }));
}

TEST_F(Dumps, PaletteIsTheFixedDefaultGradedByTheGammaCurve)
{
    EXPECT_EQ(1, dump([] { return dsy_dumpActive("C:/ACTIVE.BMP"); }));
    const Bmp bmp(vxfsHostPath("C:/ACTIVE.BMP"));
    ASSERT_GT(bmp.bytes.size(), 1078u);
    for (int i : {0, 15, 16 * 1 + 15, 16 * 4 + 7, 16 * 13 + 15, 255}) {
        DsyHls hls = dsyDefaultHLSValues[16 + i / 16];
        hls.lightness = static_cast<int16_t>(hls.lightness * dsyGammaCurve[i % 16] / 100);
        DsyRgb want{};
        dsyConvertHLStoRGB(&hls, &want);
        const DsyRgb got = bmp.colour(i);
        EXPECT_EQ(want.red, got.red) << i;
        EXPECT_EQ(want.green, got.green) << i;
        EXPECT_EQ(want.blue, got.blue) << i;
        EXPECT_EQ(0, bmp.bytes[54 + 4 * i + 3]) << i;
    }
    // Intensity 0 is black whatever the colour set.
    EXPECT_EQ(0, bmp.colour(16 * 5).red + bmp.colour(16 * 5).green + bmp.colour(16 * 5).blue);
}

TEST_F(Dumps, PlaneDumpsRecolourTemplatesByTheirBitAndShiftOtherPlanes)
{
    struct Case {
        const char* name;
        uint16_t space;
        int plane;
        UINT8 stored;
        uint8_t shown;
    } cases[] = {
        {"T0.BMP", DSYPI_TMPL0, DSY_SIM_TMPL0, 0xC0, 40},
        {"T0B.BMP", DSYPI_TMPL0, DSY_SIM_TMPL0, 0x80, 0},
        {"T0C.BMP", DSYPI_TMPL0, DSY_SIM_TMPL0, 0x40, 40},
        {"T1.BMP", DSYPI_TMPL1, DSY_SIM_TMPL1, 0x80, 40},
        {"T1B.BMP", DSYPI_TMPL1, DSY_SIM_TMPL1, 0x40, 0},
        {"REF.BMP", DSYPI_REF, DSY_SIM_REF, 0x25, 0x35},
        {"WU.BMP", DSYPI_WU, -1, 0x9F, 0xAF},   // the update plane
    };
    for (Case c : cases) {
        if (c.plane < 0)
            c.plane = dsySimDisplayedPlane() == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
        // A template's memory has a row more than the other planes, its row 0 at plane
        // row 405: its dump takes plane rows 1-405.
        const bool templ = c.space == DSYPI_TMPL0 || c.space == DSYPI_TMPL1;
        const int first = templ ? 1 : 0;
        dsySimFillPlane(c.plane, 0);
        dsySimSetPixel(c.plane, 7, 3 + first, c.stored);       // near the top left
        dsySimSetPixel(c.plane, 499, 404 + first, c.stored);   // the bottom right corner
        std::vector<UINT8> raw = dsySimPlanePixels(c.plane);
        raw.erase(raw.begin(), raw.begin() + 500 * first);
        raw.resize(500 * 405);
        fwtest::LogCapture log;
        const std::string name = std::string("C:/") + c.name;
        EXPECT_EQ(1, dump([&] { return dsy_dumpPixels(name.c_str(), c.space); })) << c.name;
        const Bmp bmp(vxfsHostPath(name.c_str()));
        ASSERT_EQ(1080u + 405u * 500u, bmp.bytes.size()) << c.name;
        EXPECT_EQ(bmp.bytes.size(), le32(bmp.bytes, 2)) << c.name;
        EXPECT_EQ(500, bmp.width);
        EXPECT_EQ(405, bmp.height);
        EXPECT_EQ(c.shown, bmp.at(7, 3)) << c.name;
        EXPECT_EQ(c.shown, bmp.at(499, 404)) << c.name;
        EXPECT_EQ(0, bmp.at(8, 3)) << c.name;
        EXPECT_EQ(0, bmp.at(7, 401)) << c.name << ": upright, not mirrored";
        EXPECT_TRUE(eventually([&] { return log.count(checksumLine(checksum(raw))) == 1; }))
            << c.name << ": the checksum of the bytes before recolouring";
    }
    // The named entries: active plane, template 0, template 1.
    dsySimSetPixel(dsySimDisplayedPlane(), 1, 1, 0x11);
    dsySimSetPixel(DSY_SIM_TMPL0, 2, 3, 0xFF);
    dsySimSetPixel(DSY_SIM_TMPL1, 3, 4, 0xFF);
    EXPECT_EQ(1, dump([] { return dsy_dumpActive("C:/A.BMP"); }));
    EXPECT_EQ(1, dump([] { return dsy_dumpTempl0("C:/B.BMP"); }));
    EXPECT_EQ(1, dump([] { return dsy_dumpTempl1("C:/C.BMP"); }));
    EXPECT_EQ(0x21, Bmp(vxfsHostPath("C:/A.BMP")).at(1, 1));
    EXPECT_EQ(40, Bmp(vxfsHostPath("C:/B.BMP")).at(2, 2));
    EXPECT_EQ(40, Bmp(vxfsHostPath("C:/C.BMP")).at(3, 3));
}

// Runs from template row 0 up: the dump's last row is template row 0, its first
// holds nothing a run can reach.
TEST_F(Dumps, ATemplateDumpHoldsEveryRowARunCanReach)
{
    struct Case {
        uint16_t templ;
        int plane;
        const char* name;
    } cases[] = {{11, DSY_SIM_TMPL0, "C:/R0.BMP"}, {12, DSY_SIM_TMPL1, "C:/R1.BMP"}};
    for (const Case& c : cases) {
        dsySimFillPlane(c.plane, 0);
        EXPECT_EQ(1, dsyTmplDrawVLine(c.templ, 20, 0, 1));     // template row 0 only
        EXPECT_EQ(1, dsyTmplDrawVLine(c.templ, 30, 0, 400));   // the whole height
        EXPECT_EQ(1, dump([&] { return c.templ == 11 ? dsy_dumpTempl0(c.name) : dsy_dumpTempl1(c.name); }));
        const Bmp bmp(vxfsHostPath(c.name));
        ASSERT_EQ(405, bmp.height);
        EXPECT_EQ(40, bmp.at(20, 404)) << c.name << ": template row 0";
        EXPECT_EQ(0, bmp.at(20, 403)) << c.name;
        int column30 = 0;
        for (int y = 0; y < 405; ++y)
            column30 += bmp.at(30, y) == 40 ? 1 : 0;
        EXPECT_EQ(400, column30) << c.name << ": all 400 rows of the run";
        EXPECT_EQ(40, bmp.at(30, 5)) << c.name << ": template row 399";
        EXPECT_EQ(0, bmp.at(30, 4)) << c.name;
    }
}

TEST_F(Dumps, InvalidSpaceAndUnwritableFilesFailWithTheirMessages)
{
    for (uint16_t space : {7, 1, 0, 11}) {
        fwtest::LogCapture log;
        EXPECT_EQ(0, dump([=] { return dsy_dumpPixels("C:/BAD.BMP", space); })) << space;
        EXPECT_TRUE(eventually([&] { return log.count("Only Template planes (5 or 6) supported.") == 1; }))
            << space;
        EXPECT_FALSE(vxfsExists("C:/BAD.BMP")) << space;
    }
    struct Case {
        const char* path;
        bool full;
    } cases[] = {
        {"Q:/NODEVICE.BMP", false},   // no such disk
        {"C:/NOFOLDER/X.BMP", false},
        {"C:/FULL.BMP", true},        // every write fails
    };
    for (const Case& c : cases) {
        vxfsSetFull("C:", c.full);
        fwtest::LogCapture log;
        EXPECT_EQ(0, dump([&] { return dsy_dumpBitmap(c.path); })) << c.path;
        EXPECT_EQ(0, dump([&] { return dsy_dumpTempl0(c.path); })) << c.path;
        EXPECT_TRUE(eventually([&] { return log.count("Couldn't write the bitmap file.") == 2; })) << c.path;
        vxfsSetFull("C:", false);
    }
}

}  // namespace
