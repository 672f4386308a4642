// The view's copy and export of the screen on the fake instrument server: the
// settings and their defaults, the Select entries, the image on the clipboard and in
// BMP, JPEG and PNG files read back by their headers, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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
#include "UpdateTargets.h"
#include "fake_server.h"
#include "kernel/event.h"
#include "kernel/global_memory.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "registry/registry.h"
#include "user/clipboard.h"
#include "user/message.h"
#include "copy_test_support.h"

namespace {

using namespace copytest;

// Tests and the view under test meet in this one shared table: a test sets instrument values here
// before a command and reads back what the command changed.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Opened in binary so that no byte is translated. A file that can't be opened gives an empty
// vector, so a missing export shows up as a failed check on its content.
std::vector<uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each byte is widened before its shift, because a byte of 0x80 or more moved up 24 bits would
// overflow a plain int. The caller must make sure that at + 3 lies inside the vector. Example: 00
// 00 02 80 gives 640.
uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
// The result is signed because a BMP height can be negative. Example: 80 02 00 00 gives 640.
int32_t le32(const std::vector<uint8_t>& b, size_t at)
{
    return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

// The image a file holds, by its own header: kind ("BMP", "PNG", "JPEG", "") and size.
struct ImageHeader {
    std::string kind;
    int width = 0, height = 0;
};
// The kind comes from the leading signature bytes and not from the file name, so a file of the
// wrong type under the right extension is noticed. A missing, short or unknown file keeps the
// empty kind and the size 0 by 0.
ImageHeader imageHeader(const std::string& path)
{
    const std::vector<uint8_t> b = readFile(path);
    ImageHeader h;
    // The size test covers the highest byte read below: the height occupies bytes 22 to 25. The
    // PNG branch needs bytes up to 23 in the same way.
    if (b.size() > 26 && b[0] == 'B' && b[1] == 'M') {
        h.kind = "BMP";
        h.width = le32(b, 18);
        // A BMP stored from the top row down has a negative height; only the number of rows
        // matters here.
        h.height = std::abs(le32(b, 22));
    } else if (b.size() > 24 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') {
        h.kind = "PNG";
        // The 8 signature bytes, then the 4-byte length and 4-byte type of the first chunk, put
        // the width at 16 and the height at 20, both with the high byte first.
        h.width = static_cast<int>(be32(b, 16));
        h.height = static_cast<int>(be32(b, 20));
    } else if (b.size() > 4 && b[0] == 0xFF && b[1] == 0xD8) {
        h.kind = "JPEG";
        // Walks the segments after the two-byte start marker. The bound keeps b[i + 8], the
        // furthest byte read in a step, inside the file.
        for (size_t i = 2; i + 8 < b.size();) {
            // Without a marker here the walk has lost its place. It stops with the size still 0,
            // which fails the size checks of the tests.
            if (b[i] != 0xFF) break;
            const uint8_t marker = b[i + 1];
            const size_t length = size_t(b[i + 2]) << 8 | b[i + 3];
            // Only baseline (C0) and progressive (C2) frame headers are read. After the marker and
            // the length comes one byte of sample precision, then the height, and only then the
            // width.
            if (marker == 0xC0 || marker == 0xC2) {
                h.height = int(b[i + 5]) << 8 | b[i + 6];
                h.width = int(b[i + 7]) << 8 | b[i + 8];
                break;
            }
            // The stored length counts its own two bytes but not the two of the marker. A first
            // segment of length 16 at offset 2 therefore leads to the next marker at 20.
            i += 2 + length;
        }
    }
    return h;
}

// The clipboard outlives a single test, so it is emptied before and after each one, and also
// between two copies whose results must not be mixed up. If it can't be opened, it is left as it
// was.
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
        // The same folder has two names: the view is given C:\out, while the tests look on the
        // disk under drive_ + "/out". onDrive() turns a plain file name into the second form.
        drive_ = folder_ + "/c";
        std::filesystem::create_directories(drive_ + "/out");
        setenv("MVL_DRIVES", ("C=" + drive_).c_str(), 1);
        bindings_ = std::make_unique<CFrontPanelBindings>();
        // A failed ASSERT leaves only this method, so the settings below would then not be made.
        ASSERT_TRUE(bindings_->Bind());
        // The common starting point is a ready instrument with a full, coloured, normal image.
        // Tests change only the values they are about.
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
        // The bindings go before the base class tears down, while the drive mapping stays in force
        // until that is done.
        bindings_.reset();
        emptyClipboard();
        DockedView::TearDown();
        unsetenv("MVL_DRIVES");
    }
    static bool recorded(const std::string& text)
    {
        // Looks through the whole record, not just the last command. A check that something was
        // not recorded must therefore come before any step that records the same text.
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
        // Set anew for every command, since a command may leave another value behind. SendMessage
        // returns only when the handler is done, so callers can check results at once. A test that
        // needs a different starting value has to send WM_COMMAND itself.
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
    // Starting at -1 keeps an output that the reader never sets from passing as 0 or 1.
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
    // Only the type matters here, so the returned text is dropped: the margins are stored as
    // numbers, unlike the text settings above.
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
    // "Grat" in any letter case selects the graticule, and every other view in the table gives the
    // full screen. Any image but "Normal" turns ink saving on, even an unknown word such as
    // "Anything"; "enhanced" sets its own flag as well.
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
    // The export takes these three settings from the instrument, not from the registry. As with
    // the copy, the enhanced image implies ink saving, so the last row expects both flags.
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
    // This write also creates the export key. That is why the later look at its ImageView gives
    // "<missing>", a key without that value, and not "<no key>".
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
    // The copy keeps its view in the registry, but the export's view goes to the instrument; no
    // ImageView value may appear under the export key.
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
    // Queued before the command because message 224 is shown, and has to be answered, while the
    // copy is running.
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
    // Without this, a second copy that failed would be judged by the full image left from the
    // first.
    emptyClipboard();
    command(57634);
    const ClipImage grat = clipboardImage();
    ASSERT_TRUE(grat.present);
    EXPECT_EQ(grat.width, 525);
    // 452 rows: 26 are left off above and 2 below. The points compared below reach the last
    // column, 524, and the last row, 451, which is row 477 of the screen.
    EXPECT_EQ(grat.height, 480 - 26 - 2);
    // The graticule image starts 26 rows down the screen.
    for (const auto& [x, y] : {std::pair{10, 10}, {200, 100}, {524, 300}, {300, 451}})
        EXPECT_EQ(grat.Pixel(x, y), full.Pixel(x, y + 26)) << x << "," << y;
    // The flag must be down again once the copy is over.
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
    // Each case writes a file of its own name, so output of an earlier case can't satisfy a later
    // one. The graticule cases expect the same 525 by 452 cut as the copy.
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

TEST_F(ViewCopyExport, AnExportWithoutAStoredSourceWritesTheImage)
{
    // No set-up dialog ran yet: the source's default is written and the image exported.
    ASSERT_EQ(stringValue(kExportKey, "ExportSource"), "<no key>");
    exportTo("first.png");
    EXPECT_EQ(imageHeader(onDrive("first.png")).kind, "PNG") << calls();
    EXPECT_EQ(stringValue(kExportKey, "ExportSource"), "Image");
    // Has to stand before the second export, which does record message 224; the record is searched
    // from its start.
    EXPECT_FALSE(recorded("224")) << calls();

    // A source no reader knows is named in message 224, and the image still written.
    setValue(kExportKey, "ExportSource", "image");
    // The source is compared with its letter case, as for the copy: "image" is reported although
    // it differs from "Image" in one letter only.
    outside::addScriptLine("NotifyMessageEx 1");
    exportTo("second.png");
    EXPECT_TRUE(recorded("ExportSource")) << calls();
    const ImageHeader h = imageHeader(onDrive("second.png"));
    EXPECT_EQ(h.kind, "PNG") << calls();
    EXPECT_EQ(h.width, 640);
}

TEST_F(ViewCopyExport, TheInstrumentsAndTheFrontPanelsExportsWriteTheScreen)
{
    // The instrument's export request: the named file, by kind and view.
    view_->ExportScreen("C:\\out\\fp.png", 6, true);
    ImageHeader h = imageHeader(onDrive("fp.png"));
    EXPECT_EQ(h.kind, "PNG");
    EXPECT_EQ(h.width, 640);
    EXPECT_EQ(h.height, 480);
    // Kind 0 gives a BMP and false the graticule cut, against kind 6 and true above for a PNG of
    // the full screen.
    view_->ExportScreen("C:\\out\\fp.bmp", 0, false);
    h = imageHeader(onDrive("fp.bmp"));
    EXPECT_EQ(h.kind, "BMP");
    EXPECT_EQ(h.width, 525);
    EXPECT_EQ(h.height, 452);
    EXPECT_FALSE(view_->captureDone);

    // The front panel's export: the Export command, then the key is free again,
    // also when no file was chosen.
    setValue(kExportKey, "ExportSource", "Image");
    // The event is opened and not created, so it must already exist by now. The two rights are
    // what the wait and the reset below need.
    HANDLE wait = ::OpenEventA(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, "FPprintWait");
    ASSERT_NE(wait, nullptr);
    for (const char* answer : {"ExportOCW 1 panel.jpg", "ExportOCW 0"}) {
        ::ResetEvent(wait);
        // The event was reset just above, so a signal found after the export can only come from
        // this round.
        outside::addScriptLine(answer);
        fake().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready);
        view_->FrontPanelExport();
        // A timeout of 0 only looks at the state: the event must be signalled by the time
        // FrontPanelExport returns.
        EXPECT_EQ(::WaitForSingleObject(wait, 0), WAIT_OBJECT_0) << answer;
    }
    ::CloseHandle(wait);
    h = imageHeader(onDrive("panel.jpg"));
    EXPECT_EQ(h.kind, "JPEG") << calls();
    EXPECT_EQ(h.width, 640);
    // The three files are fp.png, fp.bmp and panel.jpg. The round without a chosen file must add
    // none.
    size_t files = 0;
    for (const auto& f : std::filesystem::directory_iterator(drive_ + "/out")) files += f.is_regular_file();
    EXPECT_EQ(files, 3u);
}

TEST_F(ViewCopyExport, TheReadyDisplayAnsweringOurOwnStartIsNoHardcopyRequest)
{
    // The instrument answers the copy's start with its ready display; by then the
    // watcher is told to take that for no request of the instrument's.
    std::vector<bool> suppressedAtReady;
    // The hook plays the instrument: when it sees the view's start, it notes the watcher flag and
    // answers with ready. Since it replaces the start value itself, it records once for each
    // start, which is why exactly one entry is expected.
    fake().whileCalling("SyncGetISDBParamValue", [&] {
        if (fake().longValue("hardcopyMgr_toggle", -1) != ENUM_START) return;
        suppressedAtReady.push_back(g_watchers.suppressHardcopy);
        fake().setLong("hardcopyMgr_toggle", -1, ENUM_HARDCOPYready);
    });
    g_watchers.suppressHardcopy = false;
    // The toggle begins as done, so a ready display can only come from the hook. For the same
    // reason the copy is sent directly and not through command(), which would set ready
    // beforehand.
    fake().setLong("hardcopyMgr_toggle", -1, ENUM_DONE);
    setValue(kCopyKey, "CopySource", "Image");
    ::SendMessageA(view_->m_hWnd, WM_COMMAND, 57634, 0);
    EXPECT_EQ(suppressedAtReady, std::vector<bool>{true});
    EXPECT_TRUE(clipboardImage().present);

    // The hook refers to local variables of this test, so it must not outlive them, and it must
    // not take part in the second half.
    fake().whileCalling("SyncGetISDBParamValue", nullptr);

    // A ready display that was there before is the instrument's own request: its
    // run is left to the watcher (no watcher here clears the flag behind the test).
    g_watchers.suppressHardcopy = false;
    command(57634);
    EXPECT_FALSE(g_watchers.suppressHardcopy);
}

TEST_F(ViewCopyExport, ADefaultThatCannotBeWrittenIsNamedInMessage224)
{
    // The lambda holds this by reference, so moving it forward later makes told() ignore the
    // messages of the first half.
    size_t from = 0;  // the record lines of the case at hand
    auto told = [&from](const std::string& name) {
        const std::vector<std::string> lines = outside::recordedCalls();
        for (size_t i = from; i < lines.size(); ++i)
            if (const std::string& l = lines[i]; l.find("NotifyMessageEx") != std::string::npos && l.find(", 224, 1, \"" + name + "\"") != std::string::npos)
                return true;
        return false;
    };
    const std::string printKey = "Software\\Morvantel\\MvlScope\\Print";
    // An unrelated value makes the key exist, so the readers meet a missing value in an existing
    // key. It must be written before the folder below blocks all writes.
    setValue(kCopyKey, "Other", "x");
    setValue(printKey.c_str(), "Other", "x");
    {
        // The keys open, their values are missing and no write reaches the disk:
        // where the hive's new text would go stands a folder.
        const std::string blocker = std::string(std::getenv("MVL_REGISTRY_DIR")) + "/HKEY_LOCAL_MACHINE.txt.new";
        std::filesystem::create_directories(blocker);
        // Takes the folder away at the end of the block, however the block is left, so that the
        // registry can be written again afterwards.
        struct Remove {
            std::string path;
            ~Remove() { std::filesystem::remove_all(path); }
        } remove{blocker};
        for (int i = 0; i < 5; ++i) outside::addScriptLine("NotifyMessageEx 1");
        CString source = "unset";
        // A default that can't be written makes this reader fail, and the copy command further
        // down then stops without an image. The other readers still hand out their defaults.
        EXPECT_FALSE(view_->ReadCopySource(source));
        CString palette;
        int full = -1, ink = -1, enhanced = 0;
        view_->ReadCopyImageSettings(palette, full, ink, enhanced);
        EXPECT_EQ(std::string(palette), "Color");
        EXPECT_EQ(full, 1);
        EXPECT_EQ(ink, 0);
        long top = -1, bottom = -1, left = -1, right = -1;
        view_->ReadPrintMargins(top, bottom, left, right);
        // The OR is 0 only if all four margins are 0; a single one left at -1 would show.
        EXPECT_EQ(top | bottom | left | right, 0);
        CString measSource, measFormat;
        view_->ReadCopyMeasurementSettings(measSource, measFormat);
        EXPECT_EQ(std::string(measSource), "Displayed");
        EXPECT_EQ(std::string(measFormat), "Text");
        for (const char* name : {"CopySource", "ImagePalette", "Top Margin", "CopyMeasSource"})
            EXPECT_TRUE(told(name)) << name << "\n" << calls();
        // Without a copy source the copy does nothing.
        command(57634);
        EXPECT_FALSE(clipboardImage().present);
    }
    // The key is there but the value is not: the default never reached the registry.
    EXPECT_EQ(stringValue(kCopyKey, "CopySource"), "<missing>");

    // A read-only registry: the keys cannot be opened for writing. The copy source
    // is then "Image" without a word; the others name the key.
    from = outside::recordedCalls().size();
    // The variable holds for the whole process, so it is unset again as soon as the readers have
    // run.
    setenv("MVL_REGISTRY_READONLY", "1", 1);
    for (int i = 0; i < 3; ++i) outside::addScriptLine("NotifyMessageEx 1");
    CString source;
    EXPECT_TRUE(view_->ReadCopySource(source));
    EXPECT_EQ(std::string(source), "Image");
    CString palette;
    int full = -1, ink = -1, enhanced = 0;
    view_->ReadCopyImageSettings(palette, full, ink, enhanced);
    long top = -1, bottom = -1, left = -1, right = -1;
    view_->ReadPrintMargins(top, bottom, left, right);
    unsetenv("MVL_REGISTRY_READONLY");
    EXPECT_EQ(full, 1);
    EXPECT_EQ(top | bottom | left | right, 0);
    // This relies on the moved start of the search, since the first half did name CopySource.
    EXPECT_FALSE(told("CopySource")) << calls();
    EXPECT_TRUE(told(kCopyKey)) << calls();
    EXPECT_TRUE(told(printKey)) << calls();
}

TEST_F(ViewCopyExport, RefusalsLeaveNothingBehind)
{
    // A path longer than the writers hold is refused whole, not cut to a shorter name.
    setValue(kExportKey, "ExportSource", "Image");
    // "C:\out\" and 250 letters: a name the disk takes, a path longer than 255.
    const std::string longName(250, 'a');
    outside::addScriptLine("Informer 1");
    // With the extension the file name has 254 characters, and "C:\out\" adds 7, which makes a
    // path of 261.
    exportTo(longName + ".bmp");
    EXPECT_TRUE(recorded("too long")) << calls();
    // Searches the whole drive and not only the out folder, so a shortened name is found wherever
    // it lands.
    for (const auto& f : std::filesystem::recursive_directory_iterator(drive_))
        if (f.is_regular_file()) ADD_FAILURE() << f.path();

    // A control window floating over the screen: the text, no clipboard data, no file.
    slots_->floatPos[0] = {700, 100};
    ASSERT_EQ(view_->actionList.OpenByCommand(32817), 1);
    ASSERT_EQ(view_->actionList.OpenByCommand(33301), 1);
    // Makes sure the obstacle is really there; without a floating window the refusals below would
    // not be tested.
    ASSERT_EQ(slots_->AnyFloatingBarOnScreen(), 1);
    // Two answers, because the copy and the export each show the message once.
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

namespace {

// ---- measurements and the histogram ----

// The texts of the windows a message box is made of; the box answers OK itself
// once it shows. WM_INITDIALOG would not do: it goes to the dialog procedure
// directly, never through the window procedure replaced here.
std::vector<std::string> g_boxTexts;
// The window procedure the box had before answerOk took its place. Null means that no box is
// hooked at present, and watchBox replaces a procedure only in that state.
WNDPROC g_boxProc = nullptr;
constexpr UINT_PTR kBoxTimer = 0x162D;
// Stands in front of the box's own procedure and passes every message on to it, so the box behaves
// as usual apart from pressing OK by itself.
LRESULT CALLBACK answerOk(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SHOWWINDOW && wp) {
        // Posted and not sent, so the click is handled from the message queue after the box has
        // finished showing.
        PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        SetTimer(h, kBoxTimer, 5000, nullptr);  // an answer lost leaves the box to this, not a hang
    }
    if (msg == WM_TIMER && wp == kBoxTimer) {
        ADD_FAILURE() << "the box did not take its OK";
        EndDialog(h, IDCANCEL);
    }
    return CallWindowProcA(g_boxProc, h, msg, wp, lp);
}
// Called for each window the thread creates, child controls included. That is how the message
// text, which sits in a control of the box, gets into g_boxTexts beside the caption.
LRESULT CALLBACK watchBox(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND) {
        auto* create = reinterpret_cast<CBT_CREATEWNDA*>(lp);
        const std::string name = create->lpcs->lpszName ? create->lpcs->lpszName : "";
        g_boxTexts.push_back(name);
        // A box without a caption of its own is titled "Error".
        if (name == "Error" && !g_boxProc)
            g_boxProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(reinterpret_cast<HWND>(wp), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(answerOk)));
    }
    // The result is passed on unchanged, because a non-zero value would stop the window from being
    // created.
    return CallNextHookEx(nullptr, code, wp, lp);
}

std::string clipboardText()
{
    std::string out = "<none>";
    if (!::OpenClipboard(nullptr)) return out;
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        out = static_cast<const char*>(::GlobalLock(h));
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return out;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    // What follows the last line break is kept even when empty: "a\r\n" gives "a" and "", and an
    // empty text gives one empty line. The result therefore always has at least one entry.
    lines.push_back(text.substr(at));
    return lines;
}

class ViewCopyMeasurements : public ViewCopyExport {
protected:
    void BeforeTheView() override
    {
        // The base must go first: it sets up the drive and the bindings that the values below
        // build on.
        ViewCopyExport::BeforeTheView();
        // Both globals outlive a test, so anything left by the previous one is cleared.
        g_boxTexts.clear();
        g_boxProc = nullptr;
        setValue(kCopyKey, "CopySource", "Measurement");
        change("measMgr_allDisplayState", -1, ENUM_ON);
        for (long i = 0; i <= 8; ++i) change("measMgr_UItype", i, ENUM_MEASNone);
        change("measMgr_statisticMode", -1, ENUM_OFF);
    }
    // A change as the instrument makes it: with its notification, so that the
    // view's cached values follow.
    static void change(const char* name, long index, long value)
    {
        // The value is stored before the notification, so that whoever reacts to it reads the new
        // one.
        fake().setLong(name, index, value);
        fake().notify(name, index);
    }
    // Measurement i (1 to 8) shown under that name with its value.
    void show(long i, const std::string& name, double value)
    {
        // Names are indexed from 0, but values and types from 1: show(3, ...) writes the name at 2
        // and the value at 3. The type comes last, so the measurement is switched on only when its
        // name, value and unit are in place.
        fake().setText("measMgr_UIMeasString", i - 1, name);
        fake().notify("measMgr_UIMeasString", i - 1);
        fake().setReal("measMgr_value", i, value);
        fake().setUnits("measMgr_value", i, "V");
        fake().notify("measMgr_value", i);
        change("measMgr_UItype", i, ENUM_MEASamplitude);
    }
    // Empties the clipboard so that old text can't be returned, and handles waiting messages
    // before the copy. The hook covers this thread only, and only during the command.
    std::string copyText()
    {
        emptyClipboard();
        pumpMessages();
        HHOOK hook = SetWindowsHookExA(WH_CBT, watchBox, nullptr, GetCurrentThreadId());
        command(57634);
        UnhookWindowsHookEx(hook);
        // Cleared so that watchBox can take over the box of the next copy.
        g_boxProc = nullptr;
        return clipboardText();
    }
    bool boxShown(const std::string& text) const
    {
        // Compares whole texts and sees all boxes since the list was last cleared, so tests clear
        // it between copies.
        return std::find(g_boxTexts.begin(), g_boxTexts.end(), text) != g_boxTexts.end();
    }
};

TEST_F(ViewCopyMeasurements, NothingShownAsksForAMeasurementAndCopiesNothing)
{
    // The double space is part of the text, which must match exactly.
    const char* kAsk = "Please turn on a measurement before you  copy measurements.";
    // All display off with a measurement set, and display on with none set.
    change("measMgr_UItype", 1, ENUM_MEASamplitude);
    change("measMgr_allDisplayState", -1, ENUM_OFF);
    EXPECT_EQ(copyText(), "<none>");
    EXPECT_TRUE(boxShown(kAsk));
    g_boxTexts.clear();
    change("measMgr_UItype", 1, ENUM_MEASNone);
    change("measMgr_allDisplayState", -1, ENUM_ON);
    EXPECT_EQ(copyText(), "<none>");
    EXPECT_TRUE(boxShown(kAsk));
    // One shown: copied, no box; the defaults were written.
    g_boxTexts.clear();
    show(3, "Amplitude", 1.5);
    const std::string text = copyText();
    EXPECT_FALSE(boxShown(kAsk));
    EXPECT_NE(text.find("Amplitude"), std::string::npos) << text;
    EXPECT_EQ(stringValue(kCopyKey, "CopyMeasSource"), "Displayed");
    EXPECT_EQ(stringValue(kCopyKey, "CopyMeasFormat"), "Text");
}

TEST_F(ViewCopyMeasurements, SnapshotListsItemsInReadingOrder)
{
    for (long k = 0; k < 23; ++k) {
        fake().setText("measMgr_SnapMeasString", k, "M" + std::to_string(k));
        fake().setReal("measMgr_snapResults", k, k + 0.5);
        fake().setUnits("measMgr_snapResults", k, "s");
    }
    // The absolute level 0.25 and the percentage 90 differ so that the line found below, 250.0m,
    // proves which of the two was read.
    fake().setLong("measMgr_refLevelMethod", 0, ENUM_MEASrefAbsolute);
    fake().setReal("measMgr_highRefAbsolute", 0, 0.25);
    fake().setReal("measMgr_highRefPercent", 0, 90.0);
    setValue(kCopyKey, "CopyMeasSource", "Snapshot");
    setValue(kCopyKey, "CopyMeasFormat", "Numeric");
    const std::vector<std::string> numericLines = linesOf(copyText());
    ASSERT_GE(numericLines.size(), 24u);
    EXPECT_EQ(numericLines[0].rfind("Measurement Snapshot on ", 0), 0u) << numericLines[0];
    // Two columns read across: 0 with 12, 1 with 13, then 2 alone, 3 with 14, and so on to 11 with
    // 22. Eleven pairs and one single item make the 23.
    const int order[23] = {0, 12, 1, 13, 2, 3, 14, 4, 15, 5, 16, 6, 17, 7, 18, 8, 19, 9, 20, 10, 21, 11, 22};
    for (int n = 0; n < 23; ++n) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%6.4g\tM%d:\ts", order[n] + 0.5, order[n]);
        EXPECT_EQ(numericLines[1 + n], expected) << n;
    }
    // The absolute reference levels, as the method says.
    const auto high = std::find(numericLines.begin(), numericLines.end(), "\tHigh Ref:\t250.0m");
    EXPECT_NE(high, numericLines.end()) << ::testing::PrintToString(numericLines);
    EXPECT_EQ(high - numericLines.begin(), 28);
    EXPECT_EQ(numericLines[26], "Measurement Context");

    // The text form: two items a line, item 2 alone on the third.
    setValue(kCopyKey, "CopyMeasFormat", "Text");
    const std::vector<std::string> textLines = linesOf(copyText());
    ASSERT_GE(textLines.size(), 13u);
    EXPECT_EQ(textLines[1].substr(0, 15), std::string(12, ' ') + "M0:");
    EXPECT_NE(textLines[1].find("M12:"), std::string::npos) << textLines[1];
    EXPECT_EQ(textLines[3].find("M2:"), 12u) << textLines[3];
    // Only one column is filled in this row, and the line ends after it without padding for a
    // second.
    EXPECT_EQ(textLines[3].size(), 22u) << textLines[3];
    EXPECT_NE(textLines[12].find("M22:"), std::string::npos) << textLines[12];
}

TEST_F(ViewCopyMeasurements, SignedNamesReadPosNegOnlyInTheNumericForm)
{
    show(1, "+Width", 2e-6);
    show(4, "-Duty", 0.25);
    show(6, "\xDF" "Pk", 3);
    setValue(kCopyKey, "CopyMeasFormat", "Numeric");
    const std::vector<std::string> numericLines = linesOf(copyText());
    ASSERT_GE(numericLines.size(), 3u);
    EXPECT_EQ(numericLines[0], " 2e-06\tPos.Width\tV");
    EXPECT_EQ(numericLines[1], "  0.25\tNeg.Duty\tV");
    EXPECT_EQ(numericLines[2], "     3\tSigmaPk\tV");

    setValue(kCopyKey, "CopyMeasFormat", "Text");
    const std::string text = copyText();
    // Finding the text at position 0 while searching from 0 backwards is a test for how it starts.
    EXPECT_EQ(text.rfind("Measurements        Value    \r\n", 0), 0u) << text;
    EXPECT_NE(text.find("+Width"), std::string::npos) << text;
    EXPECT_NE(text.find("-Duty"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pos."), std::string::npos) << text;
    EXPECT_NE(text.find("SigmaPk"), std::string::npos) << text;
}

TEST_F(ViewCopyMeasurements, ExportOfAnyOtherSourceWritesTheDisplayedMeasurements)
{
    show(2, "+Width", 1);
    setValue(kExportKey, "ExportSource", "Measurement");
    setValue(kExportKey, "ExportMeasFormat", "Numeric");
    struct Case {
        const char* source;
        // The unknown source "histogram" must give the same start as "Displayed"; only "Snapshot"
        // leads to the other list.
        const char* expectedStart;
    } cases[] = {{"histogram", "     1\tPos.Width\tV\r\n"}, {"Displayed", "     1\tPos.Width\tV\r\n"},
                 {"Snapshot", "Measurement Snapshot on "}};
    for (const Case& c : cases) {
        setValue(kExportKey, "ExportMeasSource", c.source);
        const std::string name = std::string("m_") + c.source + ".txt";
        exportTo(name);
        const std::vector<uint8_t> b = readFile(onDrive(name));
        const std::string content(b.begin(), b.end());
        EXPECT_EQ(content.rfind(c.expectedStart, 0), 0u) << c.source << ": " << content;
        // A measurement export must not put the instrument into its waveform save mode.
        EXPECT_NE(fake().longValue("saveRecallWfm_mode", -1), ENUM_WFMsave) << c.source;
    }
}

TEST_F(ViewCopyMeasurements, HistogramFileBecomesOneLinePerBin)
{
    fake().setLong("histogram_mode", -1, ENUM_HISTOhoriz);
    fake().setLong("histogram_source", -1, ENUM_WFMch2);
    fake().setReal("horzCmdr_mainTimePerDiv", -1, 1.0);
    auto write = [&](const std::string& name, const std::string& text) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before it is converted.
        std::ofstream(drive_ + "/" + name, std::ios::binary) << text;
    };
    auto convert = [&](const std::string& separator) {
        return view_->ConvertHistogramFile("C:\\in.wm", "C:\\out\\h.txt", CString(separator.c_str()));
    };
    write("in.wm", "3,5,7");
    EXPECT_EQ(convert("\t"), 1);
    std::vector<uint8_t> b = readFile(onDrive("h.txt"));
    // At 1.0 per division the axis starts at -5 and each bin is 0.02 wide. The last line has no
    // line break after it.
    EXPECT_EQ(std::string(b.begin(), b.end()), "-5\t3\r\n-4.98\t5\r\n-4.96\t7");
    // A successful conversion removes its input, so each further one needs a new file.
    EXPECT_FALSE(std::filesystem::exists(drive_ + "/in.wm"));

    // Counts across the 1024-byte blocks stay whole.
    std::string counts;
    // Each count takes 7 bytes with its comma, so byte 1024 falls inside count 146, after two of
    // its digits. A count cut in two there would add a line and shift those checked below.
    for (int i = 0; i < 400; ++i) counts += (i ? "," : "") + std::to_string(100000 + i);
    write("in.wm", counts);
    EXPECT_EQ(convert(","), 1);
    b = readFile(onDrive("h.txt"));
    const std::vector<std::string> lines = linesOf(std::string(b.begin(), b.end()));
    ASSERT_EQ(lines.size(), 400u);
    for (int i : {0, 170, 171, 399}) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g,%d", -5 + i * 0.02, 100000 + i);
        EXPECT_EQ(lines[i], expected) << i;
    }

    // A vertical histogram of a channel: x0 = (4 - position) * gain + offset, w = -0.04 * gain.
    fake().setLong("histogram_mode", -1, ENUM_HISTOvert);
    // Channel 2 is index 1 in the signal path values. With these numbers the start is (4 - 1) *
    // 0.5 + 0.25 = 1.75 and the width -0.04 * 0.5 = -0.02, so the bins run downwards.
    fake().setReal("signalPathMgr_gain", 1, 0.5);
    fake().setReal("signalPathMgr_position", 1, 1.0);
    fake().setReal("signalPathMgr_offset", 1, 0.25);
    double x0 = 0, w = 0;
    view_->GetHistogramAxis(x0, w);
    EXPECT_DOUBLE_EQ(x0, 1.75);
    EXPECT_DOUBLE_EQ(w, -0.02);

    // No instrument file: nothing is left of the output.
    EXPECT_EQ(convert("\t"), 0);
    EXPECT_FALSE(std::filesystem::exists(onDrive("h.txt")));
}

}  // namespace
