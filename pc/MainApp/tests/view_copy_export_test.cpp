// The view's copy and export of the screen on the fake instrument server: the
// settings and their defaults, the Select entries, the image on the clipboard and in
// BMP, JPEG and PNG files read back by their headers, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../ControlWindows/tests/docked_view.h"
#include "FrontPanelBindings.h"
#include "MarbleckView.h"
#include "fake_server.h"
#include "kernel/global_memory.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "registry/registry.h"
#include "user/clipboard.h"
#include "user/message.h"

namespace {

fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

constexpr char kCopyKey[] = "Software\\Morvantel\\MvlScope\\Edit";
constexpr char kExportKey[] = "Software\\Morvantel\\MvlScope\\File";

void setValue(const char* key, const char* name, const char* value)
{
    HKEY k = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>(std::strlen(value) + 1));
    ::RegCloseKey(k);
}

std::string stringValue(const char* key, const char* name, DWORD* typeOut = nullptr)
{
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    char buffer[256] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    const LONG r = ::RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    ::RegCloseKey(k);
    if (typeOut) *typeOut = type;
    return r == ERROR_SUCCESS ? std::string(buffer) : "<missing>";
}

std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
int32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// The image a file holds, by its own header: kind ("BMP", "PNG", "JPEG", "") and size.
struct ImageHeader {
    std::string kind;
    int width = 0, height = 0;
};
ImageHeader imageHeader(const std::string& path)
{
    const std::vector<uint8_t> b = readFile(path);
    ImageHeader h;
    if (b.size() > 26 && b[0] == 'B' && b[1] == 'M') {
        h.kind = "BMP";
        h.width = le32(b, 18);
        h.height = std::abs(le32(b, 22));
    } else if (b.size() > 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        h.kind = "PNG";
        h.width = static_cast<int>(be32(b, 16));
        h.height = static_cast<int>(be32(b, 20));
    } else if (b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8) {
        h.kind = "JPEG";
        for (size_t i = 2; i + 8 < b.size();) {
            if (b[i] != 0xFF) break;
            const uint8_t marker = b[i + 1];
            const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
            if (marker == 0xC0 || marker == 0xC2) {
                h.height = int(b[i + 5]) << 8 | b[i + 6];
                h.width = int(b[i + 7]) << 8 | b[i + 8];
                break;
            }
            i += 2 + length;
        }
    }
    return h;
}

// The clipboard's bitmap as a DIB: its header and the pixel at (x, y) from the top.
struct ClipImage {
    bool present = false;
    int width = 0, height = 0;
    std::vector<uint8_t> dib;
    COLORREF Pixel(int x, int y) const
    {
        const int stride = (width * 3 + 3) & ~3;
        const size_t row = static_cast<size_t>(height - 1 - y);
        const uint8_t* p = dib.data() + sizeof(BITMAPINFOHEADER) + row * stride + static_cast<size_t>(x) * 3;
        return RGB(p[2], p[1], p[0]);
    }
};
ClipImage clipboardImage()
{
    ClipImage out;
    if (!::OpenClipboard(nullptr)) return out;
    if (HANDLE h = ::GetClipboardData(CF_DIB)) {
        const auto* b = static_cast<const uint8_t*>(::GlobalLock(h));
        BITMAPINFOHEADER info;
        std::memcpy(&info, b, sizeof info);
        out.present = true;
        out.width = info.biWidth;
        out.height = std::abs(info.biHeight);
        out.dib.assign(b, b + ::GlobalSize(h));
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return out;
}

void emptyClipboard()
{
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

class ViewCopyExport : public DockedView {
protected:
    void BeforeTheView() override
    {
        drive_ = folder_ + "/c";
        std::filesystem::create_directories(drive_ + "/out");
        setenv("MVL_DRIVES", ("C=" + drive_).c_str(), 1);
        bindings_ = std::make_unique<CFrontPanelBindings>();
        ASSERT_TRUE(bindings_->Bind());
        fake().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready);
        fake().setLong("exportMgr_view", -1, ENUM_HARDCOPYfullScreen);
        fake().setLong("exportMgr_palette", -1, ENUM_HARDCOPYcolor);
        fake().setLong("exportMgr_image", -1, ENUM_HARDCOPYnormal);
        // The save dialog's folder for exports.
        setValue("Software\\Morvantel\\MvlScope\\DirPaths", "WaveformDataPath", "C:\\out");
        emptyClipboard();
    }
    void TearDown() override
    {
        bindings_.reset();
        emptyClipboard();
        DockedView::TearDown();
        unsetenv("MVL_DRIVES");
    }
    static bool recorded(const std::string& text)
    {
        for (const std::string& l : outside::recordedCalls())
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string calls()
    {
        std::string all;
        for (const std::string& l : outside::recordedCalls()) all += l + "\n";
        return all;
    }
    // The instrument shows its hardcopy-ready display before each command.
    void command(UINT id)
    {
        fake().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready);
        ::SendMessageA(view_->m_hWnd, WM_COMMAND, id, 0);
    }
    // An export of the screen to a file the save dialog is scripted to name (in C:\out).
    void exportTo(const std::string& name)
    {
        outside::addScriptLine("ExportOCW 1 " + name);
        command(33424);
    }
    std::string onDrive(const std::string& name) const { return drive_ + "/out/" + name; }

    CWinApp app_{"viewcopyexport"};
    std::unique_ptr<CFrontPanelBindings> bindings_;
    std::string drive_;
};

TEST_F(ViewCopyExport, MissingSettingsAreWrittenWithTheirDefaults)
{
    CString source;
    ASSERT_TRUE(view_->ReadCopySource(source));
    EXPECT_EQ(std::string(source), "Image");
    CString palette;
    int full = -1, ink = -1, enhanced = 0;
    view_->ReadCopyImageSettings(palette, full, ink, enhanced);
    EXPECT_EQ(std::string(palette), "Color");
    EXPECT_EQ(full, 1);
    EXPECT_EQ(ink, 0);
    EXPECT_EQ(enhanced, 0);
    CString exportSource;
    view_->ReadExportSource(exportSource);
    EXPECT_EQ(std::string(exportSource), "Image");
    long top = -1, bottom = -1, left = -1, right = -1;
    view_->ReadPrintMargins(top, bottom, left, right);
    EXPECT_EQ(top + bottom + left + right, 0);

    EXPECT_EQ(stringValue(kCopyKey, "CopySource"), "Image");
    EXPECT_EQ(stringValue(kCopyKey, "ImagePalette"), "Color");
    EXPECT_EQ(stringValue(kCopyKey, "ImageView"), "Full");
    EXPECT_EQ(stringValue(kCopyKey, "Image"), "Normal");
    EXPECT_EQ(stringValue(kExportKey, "ExportSource"), "Image");
    DWORD type = 0;
    stringValue("Software\\Morvantel\\MvlScope\\Print", "Left Margin", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(ViewCopyExport, ImageSettingsOfTheCopyKeyAndOfTheExportParameters)
{
    struct CopyCase {
        const char* view;
        const char* image;
        int full, ink, enhanced;
    };
    const CopyCase copies[] = {
        {"grat", "Normal", 0, 0, 0},   {"FULL", "InkSaver", 1, 1, 0},
        {"Other", "enhanced", 1, 1, 1}, {"Grat", "Anything", 0, 1, 0},
    };
    for (const CopyCase& c : copies) {
        setValue(kCopyKey, "ImageView", c.view);
        setValue(kCopyKey, "Image", c.image);
        CString palette;
        int full = -1, ink = -1, enhanced = 0;
        view_->ReadCopyImageSettings(palette, full, ink, enhanced);
        EXPECT_EQ(full, c.full) << c.view;
        EXPECT_EQ(ink, c.ink) << c.image;
        EXPECT_EQ(enhanced, c.enhanced) << c.image;
    }

    struct ExportCase {
        long palette, view, image;
        const char* paletteText;
        int full, ink, enhanced;
    };
    const ExportCase exports[] = {
        {ENUM_HARDCOPYcolor, ENUM_HARDCOPYfullScreen, ENUM_HARDCOPYnormal, "Color", 1, 0, 0},
        {ENUM_HARDCOPYgrayScale, ENUM_HARDCOPYgraticule, ENUM_HARDCOPYinkSaver, "Grayscale", 0, 1, 0},
        {ENUM_HARDCOPYblackAndWhite, ENUM_HARDCOPYfullScreen, ENUM_HARDCOPYenhancedWfm, "BW", 1, 1, 1},
    };
    for (const ExportCase& c : exports) {
        fake().setLong("exportMgr_palette", -1, c.palette);
        fake().setLong("exportMgr_view", -1, c.view);
        fake().setLong("exportMgr_image", -1, c.image);
        CString palette, format;
        int full = -1, ink = -1, enhanced = -1;
        view_->ReadExportImageSettings(palette, full, ink, format, enhanced);
        EXPECT_EQ(std::string(palette), c.paletteText);
        EXPECT_EQ(full, c.full);
        EXPECT_EQ(ink, c.ink);
        EXPECT_EQ(enhanced, c.enhanced);
        EXPECT_EQ(std::string(format), "BMP");
    }
}

TEST_F(ViewCopyExport, SelectEntriesWriteTheSourceAndTheView)
{
    setValue(kCopyKey, "CopySource", "Image");
    setValue(kExportKey, "ExportSource", "Image");
    command(33439);
    EXPECT_EQ(stringValue(kCopyKey, "CopySource"), "Image");
    EXPECT_EQ(stringValue(kCopyKey, "ImageView"), "Grat");
    command(33440);
    EXPECT_EQ(stringValue(kCopyKey, "CopySource"), "Waveform");
    EXPECT_EQ(stringValue(kCopyKey, "ImageView"), "Grat");  // only the image entries set the view
    command(33441);
    EXPECT_EQ(stringValue(kCopyKey, "CopySource"), "Measurement");

    command(33445);
    EXPECT_EQ(stringValue(kExportKey, "ExportSource"), "Image");
    EXPECT_EQ(fake().longValue("exportMgr_view", -1), ENUM_HARDCOPYgraticule);
    EXPECT_EQ(stringValue(kExportKey, "ImageView"), "<missing>");
    command(33444);
    EXPECT_EQ(fake().longValue("exportMgr_view", -1), ENUM_HARDCOPYfullScreen);
    command(33446);
    EXPECT_EQ(stringValue(kExportKey, "ExportSource"), "Waveform");
}

TEST_F(ViewCopyExport, CopyPutsTheScreenOrTheGraticuleOnTheClipboard)
{
    // A source in other letters is not "Image": message 224 names it, the image is copied.
    setValue(kCopyKey, "CopySource", "image");
    setValue(kCopyKey, "ImageView", "Full");
    outside::addScriptLine("NotifyMessageEx 1");
    command(57634);
    EXPECT_TRUE(recorded("224"));
    EXPECT_TRUE(recorded("CopySource"));
    const ClipImage full = clipboardImage();
    ASSERT_TRUE(full.present);
    EXPECT_EQ(full.width, 640);
    EXPECT_EQ(full.height, 480);

    setValue(kCopyKey, "CopySource", "Image");
    setValue(kCopyKey, "ImageView", "Grat");
    emptyClipboard();
    command(57634);
    const ClipImage grat = clipboardImage();
    ASSERT_TRUE(grat.present);
    EXPECT_EQ(grat.width, 525);
    EXPECT_EQ(grat.height, 480 - 26 - 2);
    // The graticule image starts 26 rows down the screen.
    for (const auto& [x, y] : {std::pair{10, 10}, {200, 100}, {524, 300}, {300, 451}})
        EXPECT_EQ(grat.Pixel(x, y), full.Pixel(x, y + 26)) << x << "," << y;
    EXPECT_FALSE(view_->captureDone);
}

TEST_F(ViewCopyExport, ExportWritesTheImageTypeOfTheExtension)
{
    setValue(kExportKey, "ExportSource", "Image");
    struct Case {
        const char* name;
        const char* file;
        const char* kind;
        long view;
        int width, height;
    };
    const Case cases[] = {
        {"shot.png", "shot.png", "PNG", ENUM_HARDCOPYfullScreen, 640, 480},
        {"shot.jpg", "shot.jpg", "JPEG", ENUM_HARDCOPYfullScreen, 640, 480},
        // The save dialog gives a name without extension ".bmp".
        {"noext", "noext.bmp", "BMP", ENUM_HARDCOPYfullScreen, 640, 480},
        {"grat.bmp", "grat.bmp", "BMP", ENUM_HARDCOPYgraticule, 525, 452},
        {"grat.png", "grat.png", "PNG", ENUM_HARDCOPYgraticule, 525, 452},
    };
    for (const Case& c : cases) {
        fake().setLong("exportMgr_view", -1, c.view);
        exportTo(c.name);
        const ImageHeader h = imageHeader(onDrive(c.file));
        EXPECT_EQ(h.kind, c.kind) << c.name << "\n" << calls();
        EXPECT_EQ(h.width, c.width) << c.name;
        EXPECT_EQ(h.height, c.height) << c.name;
    }
}

TEST_F(ViewCopyExport, RefusalsLeaveNothingBehind)
{
    // A path longer than the writers hold is refused whole, not cut to a shorter name.
    setValue(kExportKey, "ExportSource", "Image");
    // "C:\out\" and 250 letters: a name the disk takes, a path longer than 255.
    const std::string longName(250, 'a');
    outside::addScriptLine("Informer 1");
    exportTo(longName + ".bmp");
    EXPECT_TRUE(recorded("too long")) << calls();
    for (const auto& f : std::filesystem::recursive_directory_iterator(drive_))
        if (f.is_regular_file()) ADD_FAILURE() << f.path();

    // A control window floating over the screen: the text, no clipboard data, no file.
    slots_->floatPos[0] = {700, 100};
    ASSERT_EQ(view_->actionList.OpenByCommand(32817), 1);
    ASSERT_EQ(view_->actionList.OpenByCommand(33301), 1);
    ASSERT_EQ(slots_->AnyFloatingBarOnScreen(), 1);
    outside::addScriptLine("Informer 1");
    outside::addScriptLine("Informer 1");
    setValue(kCopyKey, "CopySource", "Image");
    command(57634);
    EXPECT_FALSE(clipboardImage().present);
    exportTo("bar.png");
    EXPECT_FALSE(std::filesystem::exists(onDrive("bar.png")));
    EXPECT_TRUE(recorded("\"Can't Copy/Export while HSCW is docked within graticule area\""));
}

}  // namespace
