// The view's copy and export of a waveform on the fake instrument server, which
// answers the save by writing a reference file built from the file's layout: the
// text on the clipboard and in the export files checked against the samples put
// into that file, the ranges, limits and refusals, and the temporary file gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../ControlWindows/tests/docked_view.h"
#include "../../output/tests/wfm_builder.h"
#include "FrontPanelBindings.h"
#include "MarbleckView.h"
#include "com/oleauto.h"
#include "fake_server.h"
#include "kernel/global_memory.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "param_base.h"
#include "registry/registry.h"
#include "user/clipboard.h"
#include "copy_test_support.h"

namespace {

using namespace copytest;

// The one table that the fixture, its save hook and the tests share, so a value set by one step is
// what the next step reads.
fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }

// Binary mode keeps the bytes as the program wrote them. A file that is missing gives an empty
// string, which parse() turns into no rows, so rowsAre() reports "0 rows" instead of crashing.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void emptyClipboard()
{
    if (::OpenClipboard(nullptr)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
}

// The clipboard's CF_TEXT up to its NUL, "<none>" without one; size is the block's.
std::string clipboardText(size_t* blockSize = nullptr)
{
    std::string out = "<none>";
    if (!::OpenClipboard(nullptr)) return out;
    if (HANDLE h = ::GetClipboardData(CF_TEXT)) {
        const char* p = static_cast<const char*>(::GlobalLock(h));
        // The block's size bounds the search for the NUL, since the block may be larger than its
        // text and nothing may be read past its end.
        const size_t n = ::GlobalSize(h);
        out.assign(p, strnlen(p, n));
        if (blockSize) *blockSize = n;
        ::GlobalUnlock(h);
    }
    ::CloseClipboard();
    return out;
}

using Table = std::vector<std::vector<std::string>>;
// Splits on newlines, then on the separator. "a\tb\t\n" gives one row of two cells: a separator or
// newline at the very end adds nothing, and an empty line gives a row without cells.
Table parse(const std::string& text, char separator)
{
    Table rows;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string cell; std::getline(s, cell, separator);) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// The samples' values as the file defines them.
double valueOf(const wfmtest::WfmBuilder& w, size_t frame, size_t index)
{
    // The builder's frames hold raw numbers; with a scale of 2 and an offset of 1 a raw 37 stands
    // for 75.
    return w.frames[frame][index] * w.vScale + w.vOffset;
}
double timeOf(const wfmtest::WfmBuilder& w, size_t index) { return w.hOffset + static_cast<double>(index) * w.hScale; }

bool near(const std::string& cell, double want)
{
    const double got = std::stod(cell);
    // The tolerance is relative because some tests use values near 1e-200, where a fixed one would
    // accept 0 for anything. For 2.0 it is 2e-8; the last term is what is left of it when the
    // wanted value is 0.
    return std::fabs(got - want) <= 1e-8 * std::fabs(want) + 1e-300;
}

// Fixture that plays the instrument's side of a save. A command sent by copy() or exportTo() makes
// the program ask for a save; the hook set in BeforeTheView() answers by building file_ on the
// mapped drive, and the test then compares the program's text with file_ itself. A test must
// therefore fill file_ and the registry before it sends the command, since the file is built only
// at the moment of the save.
class ViewCopyWaveform : public DockedView {
protected:
    void BeforeTheView() override
    {
        // Drive C: of the program is this folder, so "C:\out\w.csv" is found by the test under
        // drive_ + "/out/w.csv".
        drive_ = folder_ + "/c";
        std::filesystem::create_directories(drive_ + "/out");
        setenv("MVL_DRIVES", ("C=" + drive_).c_str(), 1);
        setValue("Software\\Morvantel\\MvlScope\\DirPaths", "WaveformDataPath", "C:\\out");
        setValue(kCopyKey, "CopySource", "Waveform");
        setValue(kExportKey, "ExportSource", "Waveform");
        // What the standing objects read when they are bound.
        for (long i = 0; i < 12; ++i) fake().setLong("wfmMgr_state", i, i == 0 ? ENUM_ON : ENUM_OFF);
        // Index -1 goes with parameters that have a single value; wfmMgr_state above has one value
        // for each of its 12 slots.
        fake().setLong("saveRecallWfm_mode", -1, ENUM_OFF);
        fake().setLong("saveRecallWfm_gating", -1, ENUM_WFMgatingOff);
        fake().setLong("acqMgr_zvhState", -1, ENUM_OFF);
        fake().setLong("horzCmdr_acqMode", -1, ENUM_DIGsample);
        fake().setLong("acqMgr_trevanishMode", -1, ENUM_OFF);
        fake().setLong("horzCmdr_mainRecLength", -1, 1000);
        // Runs after the defaults and before Bind(), so a derived fixture can overwrite a default
        // and the bound objects meet its value first.
        Preset();
        bindings_ = std::make_unique<CFrontPanelBindings>();
        ASSERT_TRUE(bindings_->Bind());
        // As many samples as the main record length set above; a test that changes one of the two
        // on purpose shows which of them the program goes by.
        file_.frames = {samples(1000)};
        // The instrument's save: the file under the name it was given on its disk C:,
        // the mode back at OFF; what the save was asked is kept.
        fake().whileCalling("SyncGetISDBParamValue", [this] {
            // The hook is entered by synchronous reads in general, so it leaves at once unless a
            // save has been asked for.
            if (fake().longValue("saveRecallWfm_mode", -1) != ENUM_WFMsave) return;
            // Counted before answerSaves_ is looked at, so a save that is left without a file
            // counts too.
            ++saves_;
            VARIANT name;
            VariantInit(&name);
            fake().value("saveRecallWfm_filename", -1, name);
            // Converted while the BSTR still exists, as VariantClear() frees it. A value of
            // another type gives "", which fails the "C:/" test below, and no file is written.
            savedName_ = name.vt == VT_BSTR ? win32::ansiFromBstr(name.bstrVal) : "";
            VariantClear(&name);
            savedSource_ = fake().longValue("saveRecallWfm_saveSource", -1);
            savedGating_ = fake().longValue("saveRecallWfm_gating", -1);
            // rfind() with position 0 is a prefix test. Dropping these three characters puts
            // "C:/cvxtmp.wfm" at drive_ + "/cvxtmp.wfm", where temporaryLeft() looks for it.
            if (savedName_.rfind("C:/", 0) == 0 && answerSaves_) {
                const std::vector<uint8_t> bytes = file_.build();
                // The stream is a temporary and closes at the end of this statement, so the file
                // is complete before the mode below says that the save is over.
                std::ofstream(drive_ + "/" + savedName_.substr(3), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            }
            // Set back even when no file was written: the save ends either way, and the next
            // synchronous read does not count it a second time.
            fake().setLong("saveRecallWfm_mode", -1, ENUM_OFF);
        });
        emptyClipboard();
    }
    // What a test's instrument holds before the program binds its standing objects.
    virtual void Preset() {}
    void AfterTheView() override
    {
        // Released first and then destroyed; the null pointer left behind is what change() tests
        // for.
        bindings_->Release();
        bindings_.reset();
    }
    void TearDown() override
    {
        // The hook holds this fixture's address while the table outlives it, so it has to go
        // before the fixture does; otherwise a read in a later test would call into a destroyed
        // object.
        fake().whileCalling("SyncGetISDBParamValue", nullptr);
        emptyClipboard();
        DockedView::TearDown();
        unsetenv("MVL_DRIVES");
    }
    // The instrument's value changes and says so; the program's standing object of
    // that name (when it has one) has seen it before the test goes on.
    void change(const char* name, long index, long value)
    {
        // The value is stored before the notification, so whoever reads on being notified finds
        // the new one.
        fake().setLong(name, index, value);
        fake().notify(name, index);
        CParamBase* bound = bindings_ ? bindings_->Get(name) : nullptr;
        const DWORD start = ::GetTickCount();
        // The object catches up through messages, so each pass pumps them and sleeps 5 ms, for at
        // most 10 seconds. The test for a return of 0 matters when the wanted value is 0, which
        // "now" already holds at the start. Without a bound object the loop does not run.
        for (long now = 0; bound && !(bound->GetValue(now, index) == 0 && now == value); ::Sleep(5)) {
            pumpMessages();
            if (::GetTickCount() - start > 10000) {
                // The message sets the object's value, the table's and a direct read side by side
                // to show where the change got stuck. A start of -7 reveals a read that stored
                // nothing; std::hex stays in force, so it prints as a run of f ending in 9.
                long direct = -7;
                const int r = bound->SyncGetValue(direct, index);
                ADD_FAILURE() << name << "[" << index << "] did not reach the program: " << std::hex << now << " fake "
                              << fake().longValue(name, index) << " sync " << r << " " << direct << " want " << value;
                return;
            }
        }
    }
    // Changes the instrument notified reach the standing objects.
    static void settle()
    {
        // A fixed 100 ms, as there is no single value to wait for here. The unsigned difference
        // stays right when the tick count wraps.
        const DWORD start = ::GetTickCount();
        do {
            pumpMessages();
            ::Sleep(5);
        } while (::GetTickCount() - start < 100);
    }
    static std::vector<double> samples(size_t n, int seed = 0)
    {
        std::vector<double> v(n);
        // Runs through -1000 to 1000 in steps of 37: seed 0 starts -1000, -963, -926, and seed 1
        // starts at -899. As 37 and 2001 share no factor, any 2001 samples in a row are all
        // different, so a range shifted by one sample or a wrong frame shows up.
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<double>((static_cast<long>(i) * 37 + seed * 101) % 2001 - 1000);
        return v;
    }
    void recordLength(long n) { change("horzCmdr_mainRecLength", -1, n); }
    // The clipboard's text after Ctrl+C's command.
    std::string copy()
    {
        emptyClipboard();
        settle();
        marks_ = outside::recordedCalls().size();
        ::SendMessageA(view_->m_hWnd, WM_COMMAND, 57634, 0);
        return clipboardText();
    }
    // An export through the save dialog, scripted to name "C:\out\<name>".
    void exportTo(const std::string& name)
    {
        settle();
        marks_ = outside::recordedCalls().size();
        // Queued ahead of the command, because the dialog opens and wants its answer while
        // SendMessageA is still running.
        outside::addScriptLine("ExportOCW 1 " + name);
        ::SendMessageA(view_->m_hWnd, WM_COMMAND, 33424, 0);
    }
    std::string onDrive(const std::string& name) const { return drive_ + "/out/" + name; }
    // Looks for the file that the save hook writes, so after an answered save false means that the
    // program has deleted it.
    bool temporaryLeft() const { return std::filesystem::exists(drive_ + "/cvxtmp.wfm"); }
    // The calls recorded since the last copy or export.
    std::string calls() const
    {
        std::string all;
        const std::vector<std::string> lines = outside::recordedCalls();
        for (size_t i = marks_; i < lines.size(); ++i) all += lines[i] + "\n";
        return all;
    }
    bool recorded(const std::string& text) const { return calls().find(text) != std::string::npos; }
    // Rows of samples first.. of a one-frame file with its time and value columns.
    ::testing::AssertionResult rowsAre(const Table& rows, size_t first, size_t count, size_t frame = 0)
    {
        if (rows.size() != count) return ::testing::AssertionFailure() << rows.size() << " rows, not " << count;
        for (size_t r = 0; r < count; ++r) {
            const size_t i = first + r;
            // The cell count is tested first, which keeps the two reads after it within the row.
            // Row 0 of a range from 100 must carry the time and value of sample 100, so times
            // count from the record's start and not from the range's.
            if (rows[r].size() != 2 || !near(rows[r][0], timeOf(file_, i)) || !near(rows[r][1], valueOf(file_, frame, i)))
                return ::testing::AssertionFailure() << "row " << r << " (sample " << i << ") is not its sample: "
                                                     << ::testing::PrintToString(rows[r]);
        }
        return ::testing::AssertionSuccess();
    }

    // Declared ahead of the bindings, hence constructed before them and destroyed after them.
    CWinApp app_{"viewcopywaveform"};
    std::unique_ptr<CFrontPanelBindings> bindings_;
    std::string drive_;
    wfmtest::WfmBuilder file_;
    // When false, a save still ends but leaves no file.
    bool answerSaves_ = true;
    int saves_ = 0;
    std::string savedName_;
    // What the latest save was asked for; the next one overwrites it.
    long savedSource_ = 0, savedGating_ = 0;
    // Length of the call log when the last command was sent; the log itself keeps growing through
    // a test.
    size_t marks_ = 0;
};

TEST_F(ViewCopyWaveform, WholeRecordOnTheClipboardAndInAFileWithTheDefaultsWritten)
{
    // The fixture has stored only CopySource under this key, so the source, format and range come
    // from the program's defaults, which the loop below then expects to find in the registry.
    const std::string text = copy();
    EXPECT_EQ(saves_, 1);
    EXPECT_EQ(savedName_, "C:/cvxtmp.wfm");
    EXPECT_EQ(savedSource_, ENUM_WFMch1);
    EXPECT_EQ(savedGating_, ENUM_WFMgatingOff);
    // The stored format is "CSV", yet the clipboard's cells are parted by tabs.
    EXPECT_TRUE(rowsAre(parse(text, '\t'), 0, 1000));
    EXPECT_FALSE(temporaryLeft());
    for (const auto& [name, value] : {std::pair{"CopyWaveform", "CH1"}, {"CopyFormat", "CSV"},
                                      {"WaveformRangeType", "ALL"}})
        EXPECT_EQ(stringValue(kCopyKey, name), value) << name;

    // The export: comma-separated to a ".csv" name, tab-separated to ".dat".
    setValue(kExportKey, "ExportCopyWaveform", "ch1");
    // The export spells its ranges "All" and "Range" where the copy has "ALL" and "RANGE"; the
    // channel above is in lower case and must still be found.
    setValue(kExportKey, "ExportWaveformRangeType", "All");
    exportTo("w.csv");
    EXPECT_TRUE(rowsAre(parse(readFile(onDrive("w.csv")), ','), 0, 1000)) << calls();
    exportTo("w.dat");
    EXPECT_TRUE(rowsAre(parse(readFile(onDrive("w.dat")), '\t'), 0, 1000)) << calls();
    EXPECT_FALSE(temporaryLeft());
    // One copy and two exports: each command asks for a save of its own.
    EXPECT_EQ(saves_, 3);
}

TEST_F(ViewCopyWaveform, LongNumbersReachTheClipboardWhole)
{
    // Doubles of many digits: each row is longer than the 24 bytes a point the
    // clipboard block was sized for.
    file_.format = 5;
    // With scale 1 and offset 0 the values are the raw doubles themselves.
    file_.vScale = 1.0;
    file_.vOffset = 0.0;
    file_.hScale = 1.23456789e-9;
    file_.hOffset = -3.33333333e-6;
    std::vector<double> v(1000);
    // Starts near -4.1e-201; the division by 3 leaves digits that do not end, and sign and
    // three-digit exponent lengthen the cell further.
    for (size_t i = 0; i < v.size(); ++i) v[i] = -1.23456789e-200 * static_cast<double>(i + 1) / 3.0;
    file_.frames = {v};
    const std::string text = copy();
    // Above 28120 characters, which proves that the long case was really reached; the next check
    // then proves that no row was cut or lost.
    EXPECT_GT(text.size(), 24u * 1000 + 4120);
    EXPECT_TRUE(rowsAre(parse(text, '\t'), 0, 1000));
}

TEST_F(ViewCopyWaveform, RangesGatesAndThePixelMapLimit)
{
    // A RANGE copy past the record length is cut to it; a "Range" export is not.
    file_.frames = {samples(2000)};
    setValue(kCopyKey, "WaveformRangeType", "RANGE");
    setValue(kCopyKey, "WaveformRangeStart", "100");
    setValue(kCopyKey, "WaveformRangeStop", "1500");
    // The stop is not included and is cut from 1500 to the record length of 1000, leaving samples
    // 100 to 999, 900 rows. The file holds 2000, so the cut does not come from the file's size.
    EXPECT_TRUE(rowsAre(parse(copy(), '\t'), 100, 900));
    setValue(kExportKey, "ExportCopyWaveform", "CH1");
    setValue(kExportKey, "ExportWaveformRangeType", "Range");
    setValue(kExportKey, "ExportWaveformRangeStart", "100");
    setValue(kExportKey, "ExportWaveformRangeStop", "1500");
    exportTo("range.csv");
    // The same limits uncut: samples 100 to 1499, 1400 rows.
    EXPECT_TRUE(rowsAre(parse(readFile(onDrive("range.csv")), ','), 100, 1400));

    // Between the cursors: the gates in percent of the record (200 points), rounded
    // half up: 20.5 is 21, 41.4 is 41.
    file_.frames = {samples(1000)};
    recordLength(200);
    fake().setReal("saveRecallWfm_startGate", -1, 10.25);
    fake().setReal("saveRecallWfm_endGate", -1, 20.7);
    setValue(kCopyKey, "WaveformRangeType", "BetweenPoints");
    // 10.25% of 200 is 20.5 and 20.7% is 41.4, so samples 21 to 40 are copied. Taken from the 1000
    // samples in the file, the first gate would lie near 102 instead.
    EXPECT_TRUE(rowsAre(parse(copy(), '\t'), 21, 41 - 21));
    EXPECT_EQ(savedGating_, ENUM_WFMgatingCursor);
    // A zoom box: the zoom named (0-based), then the gates.
    setValue(kCopyKey, "WaveformRangeType", "ZoomBox");
    setValue(kCopyKey, "WaveformZoom", "2");
    EXPECT_TRUE(rowsAre(parse(copy(), '\t'), 21, 20));
    // The stored "2" counts from 0 and so means the third zoom.
    EXPECT_EQ(savedGating_, ENUM_ZOOM3);
    setValue(kExportKey, "ExportWaveformRangeType", "ZoomBox");
    exportTo("zoom.csv");
    // No zoom is stored for the export, which then takes the first one.
    EXPECT_EQ(savedGating_, ENUM_ZOOM1);
    EXPECT_TRUE(rowsAre(parse(readFile(onDrive("zoom.csv")), ','), 21, 20));

    // A pixel-map channel of 10000 points: at most 500 columns a row, both ways.
    change("acqMgr_zvhState", -1, ENUM_ON);
    recordLength(10000);
    file_.implicitDims = 2;
    file_.columns = 600;
    file_.rows = 3;
    // 600 columns by 3 rows make these 1800 samples, laid out row after row.
    file_.frames = {samples(1800, 3)};
    for (double& c : file_.frames[0]) c = std::fabs(c);
    setValue(kCopyKey, "WaveformRangeType", "ALL");
    setValue(kExportKey, "ExportWaveformRangeType", "All");
    exportTo("map.csv");
    for (const auto& [what, rows] :
         {std::pair{"copy", parse(copy(), '\t')}, {"export", parse(readFile(onDrive("map.csv")), ',')}}) {
        ASSERT_EQ(rows.size(), 3u) << what;
        for (size_t r = 0; r < 3; ++r) {
            ASSERT_EQ(rows[r].size(), 500u) << what << " row " << r;
            // Columns 500 to 599 are dropped, not squeezed in: row 1 still begins at sample 600
            // and its last cell is sample 1099. The cells are compared with the raw samples,
            // without scale or offset.
            for (size_t c : {0u, 250u, 499u}) EXPECT_EQ(std::stod(rows[r][c]), file_.frames[0][r * 600 + c]) << what;
        }
    }
    EXPECT_FALSE(temporaryLeft());
}

TEST_F(ViewCopyWaveform, TooManyPointsAskAndYesCutsToTheLimit)
{
    recordLength(300000);
    file_.frames = {samples(300000)};
    struct Case {
        const char* scaleFactor;
        const char* answer;
        const char* message;
        // 0 stands for a copy that was declined and must leave the clipboard empty. With "Header"
        // the limit is half as high, 125000 rows in place of 250000.
        size_t rows;  // of samples, after the header line
    } cases[] = {{"", "Confirmer 7", "248", 0},
                 {"", "Confirmer 6", "248", 250000},
                 {"Header", "Confirmer 6", "249", 125000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scaleFactor) + " " + c.answer);
        setValue(kCopyKey, "ExportMathScaleFactor", c.scaleFactor);
        outside::addScriptLine(c.answer);
        const std::string text = copy();
        EXPECT_TRUE(recorded(std::string(", ") + c.message + ") -> ")) << calls();
        EXPECT_FALSE(temporaryLeft());
        if (c.rows == 0) {
            // Only the start is compared, so a failure does not print hundreds of thousands of
            // rows.
            EXPECT_EQ(text.substr(0, 20), "<none>");
            continue;
        }
        Table rows = parse(text, '\t');
        if (*c.scaleFactor) {
            ASSERT_FALSE(rows.empty());
            EXPECT_EQ(rows[0][0], "Time (s)");
            // Without the title line, row 0 is sample 0 again, as rowsAre() expects.
            rows.erase(rows.begin());
        }
        EXPECT_TRUE(rowsAre(rows, 0, c.rows));
    }
}

// Turns the frames on through Preset(), so that the bound objects find 300 of them from the start.
class ViewCopySegmented : public ViewCopyWaveform {
protected:
    void Preset() override
    {
        fake().setLong("acqMgr_trevanishMode", -1, ENUM_ON);
        fake().setLong("trevanish_acqFrames", -1, 300);
    }
};

TEST_F(ViewCopySegmented, SourceKeepsWholeFramesUnderTheLimit)
{
    file_.frames.clear();
    // A seed for each frame makes a column taken from the wrong frame visible.
    for (int f = 0; f < 300; ++f) file_.frames.push_back(samples(1000, f));
    setValue(kCopyKey, "WaveformRangeType", "RANGE");
    setValue(kCopyKey, "WaveformRangeStart", "0");
    setValue(kCopyKey, "WaveformRangeStop", "1000");
    setValue(kCopyKey, "WaveformTrevanishRangeType", "RANGE");
    setValue(kCopyKey, "WaveformTrevanishRangeStart", "3");
    // Only 300 frames exist, so the stop of 400 is cut to 300 and frames 3 to 300 are asked for,
    // 298 in all.
    setValue(kCopyKey, "WaveformTrevanishRangeStop", "400");
    // 1000 x 298 frames asks; Yes keeps the frames 3 to 250000 / 1000 + 3 - 1.
    outside::addScriptLine("Confirmer 6");
    const Table rows = parse(copy(), '\t');
    EXPECT_TRUE(recorded(", 248) -> 6")) << calls();
    ASSERT_EQ(rows.size(), 1000u);
    // 250 + 3 - 1 = 252: frames 3 to 252 are 250 columns, 251 cells with the time. Frames count
    // from 1 in the settings and from 0 in file_.
    const size_t lastFrame = 250000 / 1000 + 3 - 1;
    for (size_t i : {0u, 499u, 999u}) {
        ASSERT_EQ(rows[i].size(), 1 + (lastFrame - 3 + 1)) << i;
        EXPECT_TRUE(near(rows[i][0], timeOf(file_, i)));
        EXPECT_TRUE(near(rows[i][1], valueOf(file_, 3 - 1, i))) << i;
        EXPECT_TRUE(near(rows[i].back(), valueOf(file_, lastFrame - 1, i))) << i;
    }

    // The export's frame range, its defaults written: all frames.
    setValue(kExportKey, "ExportCopyWaveform", "CH1");
    setValue(kExportKey, "ExportWaveformRangeType", "Range");
    setValue(kExportKey, "ExportWaveformRangeStart", "10");
    setValue(kExportKey, "ExportWaveformRangeStop", "20");
    exportTo("frames.csv");
    const Table exported = parse(readFile(onDrive("frames.csv")), ',');
    ASSERT_EQ(exported.size(), 10u);
    EXPECT_EQ(exported[0].size(), 301u);
    // Row 9 of the range 10 to 20 is sample 19, and cell 300 behind the time is the 300th frame,
    // index 299.
    EXPECT_TRUE(near(exported[9][300], valueOf(file_, 299, 19)));
    EXPECT_EQ(stringValue(kExportKey, "ExportWaveformFrameRangeType"), "ALL");
    EXPECT_EQ(stringValue(kExportKey, "ExportWaveformAFrameRangeStop"), "1");
}

TEST_F(ViewCopyWaveform, RefusalsComeBeforeAnySave)
{
    setValue(kExportKey, "ExportCopyWaveform", "CH1");
    struct Case {
        const char* what;
        long zvh, acqMode, shown;
        const char* rangeType;
        const char* message;
    } cases[] = {
        {"zoom box in Zvh", ENUM_ON, ENUM_DIGsample, ENUM_ON, "ZoomBox", "264"},
        {"zoom box in DIGwfmDB", ENUM_OFF, ENUM_DIGwfmDB, ENUM_ON, "ZoomBox", "264"},
        {"not displayed", ENUM_OFF, ENUM_DIGsample, ENUM_OFF, "ALL", "228"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three states are set for each case, so nothing from the case before remains.
        change("acqMgr_zvhState", -1, c.zvh);
        change("horzCmdr_acqMode", -1, c.acqMode);
        change("wfmMgr_state", 0, c.shown);
        setValue(kCopyKey, "WaveformRangeType", c.rangeType);
        setValue(kExportKey, "ExportWaveformRangeType", std::string(c.rangeType) == "ALL" ? "All" : c.rangeType);
        // Cleared after the changes above, so the counts below belong to the copy and the export
        // alone.
        fake().clearJournal();
        outside::addScriptLine("Informer 1");
        EXPECT_EQ(copy().substr(0, 40), "<none>");
        EXPECT_TRUE(recorded(std::string(", ") + c.message + ") -> 1")) << calls();
        outside::addScriptLine("Informer 1");
        exportTo("refused.csv");
        EXPECT_TRUE(recorded(std::string(", ") + c.message + ") -> 1")) << calls();
        EXPECT_FALSE(std::filesystem::exists(onDrive("refused.csv")));
        EXPECT_EQ(saves_, 0);
        // Neither parameter may have been set by the time the message is answered: the refusal has
        // to come before the instrument is touched.
        for (const char* set : {"SyncSetISDBParamValue 0xe64068", "SyncSetISDBParamValue 0xe68070"})
            EXPECT_EQ(fake().count(set), 0u) << set;
    }
}

TEST_F(ViewCopyWaveform, HeaderFilesOfTheMathCadTypesAndAMathsSource)
{
    setValue(kExportKey, "ExportCopyWaveform", "CH1");
    setValue(kExportKey, "ExportWaveformRangeType", "All");
    // ".isf" is the dialog's type 3 (values alone, "_hdr" header), ".txt" any other (time and value, ".hdr").
    exportTo("m.isf");
    EXPECT_EQ(parse(readFile(onDrive("m.isf")), '\t').size(), 1000u);
    EXPECT_EQ(parse(readFile(onDrive("m.isf")), '\t')[0].size(), 1u);
    EXPECT_NE(readFile(onDrive("m_hdr.isf")).find("Points\t1000\n"), std::string::npos);
    exportTo("t.txt");
    EXPECT_TRUE(rowsAre(parse(readFile(onDrive("t.txt")), '\t'), 0, 1000));
    EXPECT_NE(readFile(onDrive("t.hdr")).find("Points\t1000\n"), std::string::npos);
    EXPECT_FALSE(temporaryLeft());

    // A save that leaves no file: nothing written, no message.
    answerSaves_ = false;
    // Removes the file of the export above, so that finding it afterwards could only mean that
    // this one wrote it.
    std::filesystem::remove(onDrive("t.txt"));
    exportTo("t.txt");
    EXPECT_FALSE(std::filesystem::exists(onDrive("t.txt")));
    EXPECT_FALSE(temporaryLeft());
    answerSaves_ = true;

    // A maths source: saved under its own enumerator, its own record length.
    change("wfmMgr_state", 4, ENUM_ON);
    fake().setLong("mathMgr_recordLength", 0, 300);
    setValue(kCopyKey, "CopyWaveform", "MATH1");
    // The file still holds 1000 samples; 300 rows come from the maths record length set above.
    EXPECT_TRUE(rowsAre(parse(copy(), '\t'), 0, 300)) << calls();
    EXPECT_EQ(savedSource_, ENUM_WFMmath1);
}

TEST(WaveformSlot, NamesEnumeratorsAndSlots)
{
    // Names match in either case. Channels take slots 0 to 3, maths 4 to 7 and references 8 to 11,
    // the same places that index wfmMgr_state above. An unknown name gives -1, and the slot of -1
    // is 1, so the slot alone does not reveal a bad name.
    const struct {
        const char* name;
        long waveform;
        int slot;
    } cases[] = {{"CH1", ENUM_WFMch1, 0},     {"ch4", ENUM_WFMch4, 3},    {"Math1", ENUM_WFMmath1, 4},
                 {"MATH4", ENUM_WFMmath4, 7}, {"ref1", ENUM_WFMref1, 8},  {"REF4", ENUM_WFMref4, 11},
                 {"CH5", -1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(CMarbleckView::WaveformNameToEnum(c.name), c.waveform) << c.name;
        EXPECT_EQ(CMarbleckView::WaveformSlot(c.waveform), c.slot) << c.name;
    }
    EXPECT_EQ(CMarbleckView::WaveformSlot(ENUM_MEAShistogram), 12);
}

}  // namespace
