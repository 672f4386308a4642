// The view's menu commands on a docking frame with the program's view, its
// front-panel bindings and the test panel for every control window, over the
// fake instrument server: what each command writes (the fake's journal and
// values), which control window it opens (the slot manager's ProgIDs) and what
// it asks or shows (the outside libraries' record, answered by script).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ActionItems.h"
#include "ControlHosts.h"
#include "ControlWindowSlots.h"
#include "FrameCommands.h"
#include "FrontPanelBindings.h"
#include "GraticuleAreaManager.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "RemoteSnapshot.h"
#include "WinActItems.h"
#include "../ControlWindows/tests/docked_view.h"
#include "com/objbase.h"
#include "entry_points.h"
#include "fake_server.h"
#include "files/directory.h"
#include "kernel/module.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "outside/core.h"
#include "registry/registry.h"
#include "server_list.h"
#include "ulvastra.h"

namespace {

// The message fireLower posts to the lower control window, with the event number as its wParam. It
// lies in the WM_APP range, which Windows leaves to applications, so it can't collide with a
// system message. The test panel has to answer to the same number.
constexpr UINT kPanelFire = WM_APP + 1;
// The feature word of the model most tests run on. It contains the kFourChannels bit 0x2000000, so
// kSmallSeries & ~kFourChannels gives the same model without four channels, as the math and save
// tests need.
constexpr uint32_t kSmallSeries = 8 | 64 | 0x4000 | 0x10000 | 0x20000 | 0x40000 | 0x800000 | 0x2000000;
constexpr uint32_t kFourChannels = 0x2000000;

void pump() { pumpMessages(); }

// The model the features are read for, without an instrument to ask.
struct Model : CUIFeatures {
    // Writes static state that outlives the test, so a model chosen in one test would still be in
    // force in the next. The fixture therefore sets its own model again for each test. Word 0
    // alone is replaced; the other feature words keep what they hold.
    static void Use(const char* id, uint32_t word0)
    {
        csTheModelsID = id;
        s_features[0] = word0;
    }
};

// Gives an ID the way the fake's journal prints it, so that expected and recorded writes compare
// as strings. Going through uint32_t keeps a negative ID to eight digits where unsigned long has
// 64 bits: -1 gives 0xffffffff and not sixteen digits.
std::string hexId(const char* name)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(String2ID(name, ""))));
    return b;
}

// Lives outside the fixture because the lambda that sets it captures nothing. SetUp clears it
// before each test, since it would otherwise keep the answer of an earlier one.
bool powerOffAsked = false;

// Called by EnumWindows for each top-level window; list carries the address of the vector to fill.
// A window counts when the last 12 characters of its module's name are WINHLP32.EXE, so the folder
// doesn't matter. It returns TRUE because FALSE would end the enumeration at the first window.
BOOL CALLBACK addHelpViewer(HWND window, LPARAM list)
{
    char module[MAX_PATH] = {};
    // The length comes from the call's own return value, so a failed call gives an empty name,
    // which the size check below turns away before substr could throw.
    std::string name(module, GetWindowModuleFileNameA(window, module, sizeof module));
    // The comparison is made in upper case, as file names on Windows may come in either. The step
    // through unsigned char is needed because toupper is undefined for a negative char.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name.size() >= 12 && name.substr(name.size() - 12) == "WINHLP32.EXE")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> helpViewers()
{
    std::vector<HWND> found;
    // Passing the address of a local is sound because EnumWindows calls back before it returns.
    EnumWindows(addHelpViewer, reinterpret_cast<LPARAM>(&found));
    return found;
}

// The help viewers the commands started end with the test, once each has shown.
void closeHelpViewers()
{
    // Counts the recorded WinHelp calls that ended in "-> 1", each taken as one viewer started. A
    // search backwards from position 0 is a test for a prefix, and the size check keeps size() - 4
    // from wrapping round on a short line.
    size_t started = 0;
    for (const std::string& l : outside::recordedCalls())
        if (l.rfind("WinHelp(", 0) == 0 && l.size() > 4 && l.substr(l.size() - 4) == "-> 1")
            ++started;
    // Waits up to 400 times 25 ms, ten seconds, for as many viewer windows as calls succeeded.
    // Closing at once would miss a viewer whose window is not up yet, and it would stay open into
    // the next test. With no viewer started the loop ends at its first check.
    for (int i = 0; i < 400 && helpViewers().size() < started; ++i)
        Sleep(25);
    // The close is posted, not sent, so a busy viewer doesn't hold up the test. The loop after it
    // then waits, again for ten seconds at most, until no viewer window is left.
    for (HWND w : helpViewers())
        PostMessageA(w, WM_CLOSE, 0, 0);
    for (int i = 0; i < 400 && !helpViewers().empty(); ++i)
        Sleep(25);
}

// Each test starts on a docked frame and view with bound front-panel objects and an empty journal.
// The usual path is to prepare the instrument with change(), pump, clear the journal, send a
// command() and then compare writes(), openWindows() and calls(). The journal holds the test's own
// preparations too, so a test that checks writes has to clear it after the last change.
class ViewCommands : public DockedView {
protected:
    void BeforeTheView() override
    {
        // The model comes first, before the bindings are made, because BindModelSpecific below is
        // for the model then in force. A test that needs another model calls Model::Use again,
        // which changes the features but doesn't bind anew.
        Model::Use("Qrs5105", kSmallSeries);
        // The instrument's defaults where the commands read them.
        fake().setLong("extAppMgr_UIctrlWin", -1, ENUM_EXTAPPnone);
        // The commands write through the program's bound objects where it has them.
        bindings_ = std::make_unique<CFrontPanelBindings>();
        ASSERT_TRUE(bindings_->Bind());
        ASSERT_TRUE(bindings_->BindModelSpecific());
    }
    void SetUp() override
    {
        DockedView::SetUp();
        for (auto& p : slots_->floatPos)
            p = {700, 100};
        powerOffAsked = false;
        SetPowerOffRequest([] { powerOffAsked = true; });
        // The order matters: building the view can leave messages queued whose handling writes to
        // the instrument. Handled first and cleared after, those writes don't show up in the
        // test's journal.
        pump();
        fake().clearJournal();
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so a path set by withoutHelpViewer would
        // also keep the viewer from later tests that need it.
        unsetenv("MVL_PROGRAM_PATH");
        SetPowerOffRequest(nullptr);
        closeHelpViewers();
        DockedView::TearDown();
    }
    // The help viewer is not started: only the calls are seen.
    void withoutHelpViewer()
    {
        // Points the program path at a folder that holds no programs, so a WinHelp call is
        // recorded but finds no viewer to start. The folder lies in the test's own folder, and
        // creating it a second time is not an error.
        std::filesystem::create_directories(folder_ + "/no-programs");
        setenv("MVL_PROGRAM_PATH", (folder_ + "/no-programs").c_str(), 1);
    }
    void AfterTheView() override
    {
        // The commands write through these objects, so they are kept until the view is gone.
        // Release comes before the reset because it needs the object alive.
        bindings_->Release();
        bindings_.reset();
    }

    static fakeisdb::Table& fake() { return fakeisdb::Table::instance(); }
    // The instrument's value changes and says so, as the instrument does.
    static void change(const char* name, long index, long value)
    {
        // The value is stored before the notice goes out, so whoever reads it on the notice finds
        // the new one. Tests pump after a group of changes so that anything the notices queued is
        // handled before the command.
        fake().setLong(name, index, value);
        fake().notify(name, index);
    }
    void command(UINT id)
    {
        // SendMessage returns when the handler is done; the pump then deals with what the handler
        // posted. The bare id as wParam has a high word of 0, as a menu choice has.
        view_->SendMessage(WM_COMMAND, id, 0);
        pump();
    }
    void closeAll()
    {
        // A test can end without the slot manager, so there may be nothing to close. Otherwise
        // closing takes two steps, marking the slots and then closing the marked ones, and the
        // pump lets the messages of the closing run before the next check.
        if (!slots_)
            return;
        slots_->MarkForClose(-1);
        slots_->CloseMarkedSlots(1, false);
        pump();
    }
    // The ProgIDs of the open control windows.
    std::vector<std::string> openWindows() const
    {
        // The list follows the order of the slots, not the order of opening, and leaves empty
        // slots out. A test with two windows open therefore compares the count and not the names.
        std::vector<std::string> open;
        for (const CString& p : slots_->openProgId)
            if (!p.IsEmpty())
                open.emplace_back(static_cast<LPCSTR>(p));
        return open;
    }
    // Takes the expected ProgID from the view's own action list. A command the list doesn't know
    // gives "", which can never match, because openWindows leaves empty names out.
    std::string progIdOf(UINT command)
    {
        ActionItem* item = view_->actionList.At(view_->actionList.FindByCommand(static_cast<int32_t>(command)));
        return item ? item->ProgId() : "";
    }
    // The writes the fake took, "ID INDEX VALUE" each.
    static std::vector<std::string> writes()
    {
        // Reduces the journal to its writes, in the order they were made. The match is on the
        // start of the line, so "SyncSetISDBParamValue" isn't taken for "SetISDBParamValue" and
        // each line is added at most once.
        std::vector<std::string> out;
        for (const std::string& l : fake().journal())
            for (const char* m : {"SetISDBParamValue ", "SyncSetISDBParamValue ", "SetISDBParamString "})
                if (l.rfind(m, 0) == 0) {
                    std::string rest = l.substr(std::strlen(m));
                    // "0xID INDEX vtN VALUE": the variant type is the client's business.
                    const size_t vt = rest.find(" vt");
                    if (vt != std::string::npos) {
                        // Cuts the variant type out of the middle: "0x1a2b -1 vt3 5" has " vt" at
                        // 9 and the next space at 13, so "0x1a2b -1" and " 5" are joined to
                        // "0x1a2b -1 5". With nothing after the type, the ID and index remain. A
                        // line without a type is kept whole.
                        const size_t value = rest.find(' ', vt + 1);
                        rest = rest.substr(0, vt) + (value == std::string::npos ? "" : rest.substr(value));
                    }
                    out.push_back(rest);
                }
        return out;
    }
    // Builds the line that writes() should contain, so both must keep the same form: ID in hex,
    // index, value, with one space between each.
    static std::string write(const char* name, long index, const std::string& value)
    {
        return hexId(name) + " " + std::to_string(index) + " " + value;
    }
    // Numbers and enumerators come to this overload, and string literals, such as a math
    // expression, go to the other one.
    static std::string write(const char* name, long index, long value)
    {
        return write(name, index, std::to_string(value));
    }
    // Calls of the outside libraries since the test began, those starting with call.
    static std::vector<std::string> calls(const std::string& call)
    {
        // The added "(" keeps a call from matching a longer name that begins the same way. Results
        // are oldest first, and the record grows over the whole test, so tests use back() for the
        // latest call or compare the count before and after.
        std::vector<std::string> out;
        for (const std::string& l : outside::recordedCalls())
            if (l.rfind(call + "(", 0) == 0)
                out.push_back(l);
        return out;
    }
    static bool called(const std::string& call, const std::string& tail)
    {
        for (const std::string& l : calls(call))
            if (l.find(tail) != std::string::npos)
                return true;
        return false;
    }
    bool panelSaid(const std::string& line) const
    {
        // The log is opened anew on each call, so lines the panel wrote since the last look are
        // seen. The whole line has to match, and a log that doesn't exist counts as nothing said.
        std::ifstream in(folder_ + "/panel.log");
        for (std::string l; std::getline(in, l);)
            if (l == line)
                return true;
        return false;
    }
    bool viewSaid(const std::string& line) const
    {
        // The log belongs to panelops and this fixture doesn't empty it. A test that relies on a
        // line being absent clears it first, as the secure erase test does.
        const auto& log = panelops::Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    void fireLower(int event, const char* argument = "0")
    {
        CLowerCW* lower = slots_->LowerRight();
        ASSERT_NE(lower, nullptr);
        // The argument is stored before the event is posted, so it is in place when the panel
        // handles the message during the pump. For example, fireLower(6, "1") leaves "1" in string
        // 3 and then posts event 6.
        lowerright::SetPersistentString(*lower, 3, argument);
        lower->PostMessage(kPanelFire, static_cast<WPARAM>(event), 0);
        pump();
    }

    std::unique_ptr<CFrontPanelBindings> bindings_;
};

// Says how a row is checked: the test over menuRows() has one case for each kind, and a new kind
// needs one there.
enum class Does { Open, Write, Toggle, WriteThenOpen, Nothing };

// One menu command and what it must do. The helpers below fill the fields by position, so a field
// added or moved here must be followed there. What a row leaves out keeps its default: {40164,
// Does::Nothing} has no name, and the test then prepares no parameter for it.
struct Row {
    UINT id;
    Does does;
    UINT opens = 0;            // Open, WriteThenOpen: the control window's command
    const char* name = nullptr;  // Write, Toggle, WriteThenOpen
    long index = -1;
    long value = 0;            // Write, WriteThenOpen; Toggle: the value A
    long other = 0;            // Toggle: the value B
};

// With one number the window is looked up under the command itself. With two, the command shares
// another's window: open(33355, 33350) expects the ProgID listed for 33350. That makes 0 the mark
// for "none given".
Row open(UINT id, UINT opens = 0) { return {id, Does::Open, opens ? opens : id}; }
Row set(UINT id, const char* name, long value, long index = -1) { return {id, Does::Write, 0, name, index, value}; }
// The order of a and b counts: a is what any foreign value turns into first. From a value that is
// neither, three commands must give a, b, a.
Row toggle(UINT id, const char* name, long a, long b) { return {id, Does::Toggle, 0, name, -1, a, b}; }
// For the trigger setup items: the type is written to trigMgr_uiMainType, and the window that
// opens is the one listed under the same command.
Row setThenOpen(UINT id, long type) { return {id, Does::WriteThenOpen, id, "trigMgr_uiMainType", -1, type}; }

// Every row of the menus' tables as the instrument's manual of the menus gives them.
const std::vector<Row>& menuRows()
{
    // Built once, on the first call, so the reference handed out stays valid. The order of the
    // rows carries no meaning, because the test prepares each row's parameter and closes its
    // windows before the next.
    static const std::vector<Row> rows = {
        // Vertical
        open(32780), open(32783), open(32784), open(33373), open(32785), open(32786), open(40151), open(32787),
        open(32788), open(32789), open(32790), open(32791),
        // Horiz/Acq
        open(32818), open(33402), open(32806), open(32807), open(32808), open(32809), open(33404),
        // Display
        open(33220), open(33221), open(33222), open(33223), open(33224), open(40219), open(40231),
        // Cursors, Math
        open(33397), open(33428), open(33431), open(33427), open(32899), open(33377), open(33378), open(33379),
        // File, Utilities
        open(33350), open(33355, 33350), open(33356, 33350), open(33351), open(33352), open(33353), open(33273),
        open(33339), open(33340), open(33516), open(33341), open(33343), open(33344), open(33345),
        set(40232, "horzCmdr_acqMode", ENUM_DIGsample), set(40233, "horzCmdr_acqMode", ENUM_DIGpkDetect),
        set(40234, "horzCmdr_acqMode", ENUM_DIGhiRes), set(40235, "horzCmdr_acqMode", ENUM_DIGaverage),
        set(40236, "horzCmdr_acqMode", ENUM_DIGenvelope), set(40237, "horzCmdr_acqMode", ENUM_DIGwfmDB),
        set(40255, "acqMgr_UIrepet", ENUM_ACQrt), set(40256, "acqMgr_UIrepet", ENUM_ACQit),
        set(40257, "acqMgr_UIrepet", ENUM_ACQet),
        set(33229, "dsyMgr_UIstyle", ENUM_DSYdotStyle), set(33230, "dsyMgr_UIstyle", ENUM_DSYvectorStyle),
        set(33231, "dsyMgr_UIstyle", ENUM_DSYintensifiedRealStyle),
        set(33237, "dsyMgr_persistence", ENUM_OFF), set(33238, "dsyMgr_persistence", ENUM_DSYinfinite),
        set(33239, "dsyMgr_persistence", ENUM_DSYvariable),
        set(33234, "dsyMgr_format", ENUM_DSYytFormat), set(33235, "dsyMgr_format", ENUM_DSYxyFormat),
        set(33236, "dsyMgr_format", ENUM_DSYxyzFormat),
        set(33253, "dsyMgr_interpolationFilter", ENUM_DSYsincFilter),
        set(33254, "dsyMgr_interpolationFilter", ENUM_DSYlinearFilter),
        set(40141, "dsyMgr_gratType", ENUM_GRATfull), set(40142, "dsyMgr_gratType", ENUM_GRATgrid),
        set(40143, "dsyMgr_gratType", ENUM_GRATcrossHair), set(40144, "dsyMgr_gratType", ENUM_GRATframe),
        set(40145, "dsyMgr_gratType", ENUM_GRATntsc), set(40146, "dsyMgr_gratType", ENUM_GRATpal),
        // Record View Palette at index 0, Hastlume/ZizIR Palette at index 1.
        set(33241, "dsyMgr_palette", ENUM_DSYpalNormal, 0), set(33242, "dsyMgr_palette", ENUM_DSYpalGray, 0),
        set(33243, "dsyMgr_palette", ENUM_DSYpalGreen, 0), set(33244, "dsyMgr_palette", ENUM_DSYpalTemperature, 0),
        set(33245, "dsyMgr_palette", ENUM_DSYpalSpectral, 0), set(33246, "dsyMgr_palette", ENUM_DSYpalUser, 0),
        set(40225, "dsyMgr_palette", ENUM_DSYpalNormal, 1), set(40226, "dsyMgr_palette", ENUM_DSYpalGray, 1),
        set(40227, "dsyMgr_palette", ENUM_DSYpalGreen, 1), set(40228, "dsyMgr_palette", ENUM_DSYpalTemperature, 1),
        set(40229, "dsyMgr_palette", ENUM_DSYpalSpectral, 1), set(40230, "dsyMgr_palette", ENUM_DSYpalUser, 1),
        set(33258, "cursorMgr_function", ENUM_CURSORhbar), set(33259, "cursorMgr_function", ENUM_CURSORvbar),
        set(33262, "cursorMgr_function", ENUM_CURSORsplit), set(33261, "cursorMgr_function", ENUM_CURSORscreen),
        set(33263, "cursorMgr_trackMode", ENUM_CURSORindependent), set(33264, "cursorMgr_trackMode", ENUM_CURSORtrack),
        set(40218, "mask_countReset", ENUM_START),
        toggle(33401, "acqMgr_zvhState", ENUM_OFF, ENUM_ON), toggle(32804, "tposMgr_mainDelayMode", ENUM_OFF, ENUM_ON),
        toggle(32805, "acqMgr_rollMode", ENUM_OFF, ENUM_TRIGauto), toggle(33297, "acqMgr_UIrepet", ENUM_OFF, ENUM_ACQauto),
        toggle(33228, "dsyMgr_dateTimeState", ENUM_ON, ENUM_OFF), toggle(33226, "dsyMgr_trigTState", ENUM_ON, ENUM_OFF),
        toggle(33227, "utilityMgr_screenSaver", ENUM_ON, ENUM_OFF), toggle(40238, "dsyMgr_showRemote", ENUM_ON, ENUM_OFF),
        // Masks
        open(33474), open(33515), open(33475), open(33478), open(33476), open(33477), open(33499), open(33479),
        open(33480), open(33481), toggle(33500, "mask_displayMask", ENUM_ON, ENUM_OFF),
        // Measure
        open(33301), open(32848), open(32850), open(32851), open(32853), open(33544),
        set(32852, "measMgr_clearStatistic", ENUM_ON, 0), set(33435, "histogram_countReset", ENUM_ON),
        set(32884, "measMgr_statisticMode", ENUM_OFF), set(32885, "measMgr_statisticMode", ENUM_MEASvalueMean),
        set(32886, "measMgr_statisticMode", ENUM_MEASall),
        set(40258, "measMgr_gating", ENUM_MEASgatingCursor, 0), set(40259, "measMgr_gating", ENUM_ZOOM1, 0),
        set(40260, "measMgr_gating", ENUM_ZOOM2, 0), set(40261, "measMgr_gating", ENUM_ZOOM3, 0),
        set(40262, "measMgr_gating", ENUM_ZOOM4, 0), set(40263, "measMgr_gating", ENUM_MEASgatingOff, 0),
        set(40243, "measMgr_indicatorDetail", ENUM_MEASindicStandard),
        set(40244, "measMgr_indicatorDetail", ENUM_MEASindicDetailed),
        set(40245, "measMgr_UImeasIdxToAnnotate", ENUM_OFF), set(40246, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS1),
        set(40247, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS2), set(40248, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS3),
        set(40249, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS4), set(40250, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS5),
        set(40251, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS6), set(40252, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS7),
        set(40253, "measMgr_UImeasIdxToAnnotate", ENUM_MEAS8),
        // Trig
        open(32817), set(40160, "trigMgr_uiMainType", ENUM_TRIGedge), set(40161, "trigMgr_uiMainType", ENUM_TRIGglitch),
        set(40162, "trigMgr_uiMainType", ENUM_TRIGwidth), set(40163, "trigMgr_uiMainType", ENUM_TRIGrunt),
        {40164, Does::Nothing},
        set(40165, "trigMgr_uiMainType", ENUM_TRIGtimeout), set(40166, "trigMgr_uiMainType", ENUM_TRIGtransition),
        set(40167, "trigMgr_uiMainType", ENUM_TRIGsetupHold), set(40168, "trigMgr_uiMainType", ENUM_TRIGpattern),
        set(40169, "trigMgr_uiMainType", ENUM_TRIGstate), set(40170, "trigMgr_uiMainType", ENUM_TRIGvideoType),
        set(40171, "trigMgr_uiMainType", ENUM_TRIGcomm), set(40172, "trigMgr_uiMainType", ENUM_TRIGserial),
        setThenOpen(32819, ENUM_TRIGedge), setThenOpen(32820, ENUM_TRIGglitch), setThenOpen(32821, ENUM_TRIGwidth),
        setThenOpen(33300, ENUM_TRIGrunt), open(40150), setThenOpen(32822, ENUM_TRIGtimeout),
        setThenOpen(32823, ENUM_TRIGtransition), setThenOpen(32824, ENUM_TRIGsetupHold),
        setThenOpen(32825, ENUM_TRIGpattern), setThenOpen(32826, ENUM_TRIGstate), setThenOpen(32827, ENUM_TRIGvideoType),
        setThenOpen(32828, ENUM_TRIGcomm), setThenOpen(33498, ENUM_TRIGserial),
        open(33409), open(32830), open(32831), open(33408), open(33407),
        // Zoom
        open(33293, 40239), open(33266, 40239), open(33398, 40308), open(33399, 40240), open(40222),
        set(40187, "zoomMgr_graticuleSplit", ENUM_GRAT5050), set(40190, "zoomMgr_graticuleSplit", ENUM_GRAT5050),
        set(40188, "zoomMgr_graticuleSplit", ENUM_GRAT2080), set(40191, "zoomMgr_graticuleSplit", ENUM_GRAT2080),
        set(40189, "zoomMgr_graticuleSplit", ENUM_GRAT100), set(40192, "zoomMgr_graticuleSplit", ENUM_GRAT100),
    };
    return rows;
}

// A value no row writes.
constexpr long kUnset = 0x7ff4;

TEST_F(ViewCommands, EveryRowWritesOpensOrTogglesWhatItsTableSays)
{
    for (const Row& r : menuRows()) {
        SCOPED_TRACE("command " + std::to_string(r.id));
        // Starting from a value no row writes makes a command visible even where the instrument
        // already had the wanted value. For a toggle it is also the "anything but A" from which
        // the first press must reach A.
        if (r.name)
            change(r.name, r.index, kUnset);
        pump();
        fake().clearJournal();
        // The setup items write before their window opens: nothing is open at the write.
        std::vector<std::string> openAtWrite;
        // The hook runs inside the fake's write and notes which windows are open at that moment.
        // This is how the WriteThenOpen rows prove the order, since the end state would be the
        // same either way.
        fake().whileCalling("SetISDBParamValue", [&] { openAtWrite = openWindows(); });
        command(r.id);
        // Taken off before the row ends: the hook refers to openAtWrite, which is gone by the next
        // turn of the loop, while the changes there still reach the fake.
        fake().whileCalling("SetISDBParamValue", nullptr);
        const std::vector<std::string> none;
        switch (r.does) {
        case Does::Open:
            EXPECT_EQ(openWindows(), std::vector<std::string>{progIdOf(r.opens)});
            EXPECT_EQ(writes(), none);
            break;
        case Does::Write:
            EXPECT_EQ(writes(), std::vector<std::string>{write(r.name, r.index, r.value)});
            EXPECT_EQ(fake().longValue(r.name, r.index), r.value);
            EXPECT_EQ(openWindows(), none);
            break;
        case Does::WriteThenOpen:
            EXPECT_EQ(writes(), std::vector<std::string>{write(r.name, r.index, r.value)});
            EXPECT_EQ(openAtWrite, none);
            EXPECT_EQ(openWindows(), std::vector<std::string>{progIdOf(r.opens)});
            break;
        // The command has already been sent once above, so two more make three presses. They go
        // kUnset to A, A to B and B to A, with one write each, hence the 3.
        case Does::Toggle:
            // Anything but A becomes A; A becomes B and B becomes A again.
            EXPECT_EQ(fake().longValue(r.name, r.index), r.value);
            command(r.id);
            EXPECT_EQ(fake().longValue(r.name, r.index), r.other);
            command(r.id);
            EXPECT_EQ(fake().longValue(r.name, r.index), r.value);
            EXPECT_EQ(writes().size(), 3u);
            break;
        case Does::Nothing:
            EXPECT_EQ(writes(), none);
            EXPECT_EQ(openWindows(), none);
            break;
        }
        // The next row expects exactly its own window or none, so nothing may stay open.
        closeAll();
    }
}

TEST_F(ViewCommands, MathDifferencesAndSpectraGoToTheFirstFreeMathWaveform)
{
    // One answer is laid ready for the Informer. The cases that find no free waveform use it and
    // lay out a new one before they go on.
    outside::addScriptLine("Informer 1");
    // Each case gives the math waveforms in use and the slot that must be taken. With 4, 5 and 6
    // on, the product goes to slot 7; with all four on there is none left. On the model without
    // four channels, 4 and 5 are enough to fill it, though 6 and 7 are off.
    struct Case {
        const char* what;
        uint32_t features;
        std::vector<long> on;  // math waveforms (slots 4 to 7) on before
        long selected;
        UINT id;
        long slot;             // -1: none free
        const char* expression;
    } cases[] = {
        {"Ch1 - Ch2 with math 1 off", kSmallSeries, {}, ENUM_WFMch1, 32892, 4, "Ch1-Ch2"},
        {"Ch3 - Ch4 after math 1", kSmallSeries, {4}, ENUM_WFMch1, 32893, 5, "Ch3-Ch4"},
        {"Ch1 * Ch2 in math 4", kSmallSeries, {4, 5, 6}, ENUM_WFMch1, 33434, 7, "Ch1*Ch2"},
        {"Ch3 * Ch4 with all four on", kSmallSeries, {4, 5, 6, 7}, ENUM_WFMch1, 33433, -1, ""},
        {"two math waveforms only", kSmallSeries & ~kFourChannels, {4, 5}, ENUM_WFMch1, 32892, -1, ""},
        {"magnitude of channel 2", kSmallSeries, {}, ENUM_WFMch2, 33429, 4, "SpectralMag(Ch2)"},
        {"phase of reference 3", kSmallSeries, {4}, ENUM_WFMref3, 33430, 5, "SpectralPhase(Ref3)"},
        {"magnitude of math 4", kSmallSeries, {}, ENUM_WFMmath4, 33429, 4, "SpectralMag(Math4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model::Use("Qrs5105", c.features);
        // All four states are set in each case, on or off, because the waveforms switched on by
        // earlier cases would otherwise still count as taken. The count works here as a test for
        // membership.
        for (long s = 4; s <= 7; ++s)
            change("wfmMgr_state", s, std::count(c.on.begin(), c.on.end(), s) ? ENUM_ON : ENUM_OFF);
        change("wfmMgr_lastSelectedCHAN", -1, c.selected);
        pump();
        fake().clearJournal();
        const size_t shown = calls("Informer").size();
        command(c.id);
        // With no free slot the command must write nothing and show message 222 once. The number
        // of messages is compared with the count taken before the command, since earlier cases
        // have added theirs.
        if (c.slot < 0) {
            EXPECT_EQ(writes(), std::vector<std::string>{});
            ASSERT_EQ(calls("Informer").size(), shown + 1);
            EXPECT_TRUE(calls("Informer").back().find(", 222)") != std::string::npos) << calls("Informer").back();
            outside::addScriptLine("Informer 1");
            continue;
        }
        // The expression is indexed from 0 and the state by slot: slot 5 is math 2, with its
        // expression at index 1. The lists are compared whole, so the expression must be written
        // before the waveform is switched on.
        const std::vector<std::string> want = {write("mathWfmMgr_exprMath", c.slot - 4, c.expression),
                                               write("wfmMgr_state", c.slot, ENUM_ON)};
        EXPECT_EQ(writes(), want);
        EXPECT_EQ(calls("Informer").size(), shown);
    }
}

TEST_F(ViewCommands, MeasurementsFillTheFirstFreeSlotSourceFirst)
{
    // The slots count from 1, so the first entry is a filler and used[1] to used[3] belong to
    // slots 1 to 3. Slot 4 is then the first free one.
    const long used[] = {ENUM_MEASNone, ENUM_MEASamplitude, ENUM_MEASfrequency, ENUM_MEASrms};
    for (long s = 1; s <= 8; ++s)
        change("measMgr_UItype", s, s <= 3 ? used[s] : static_cast<long>(ENUM_MEASNone));
    change("wfmMgr_lastSelectedWFM", -1, ENUM_WFMch3);
    pump();
    fake().clearJournal();
    // Slot 1 already measures the amplitude, yet the command takes slot 4 and doesn't reuse it.
    // Its source is the waveform selected last, channel 3, and it is written before the type.
    command(32858);   // "&Amplitude"
    EXPECT_EQ(writes(), (std::vector<std::string>{write("measMgr_UIsource1", 4, ENUM_WFMch3),
                                                  write("measMgr_UItype", 4, ENUM_MEASamplitude)}));
    // A histogram measurement: its type first, then the histogram as its source.
    fake().clearJournal();
    command(33413);   // "&Hits in Box"
    EXPECT_EQ(writes(), (std::vector<std::string>{write("measMgr_UItype", 5, ENUM_MEAShits),
                                                  write("measMgr_UIsource1", 5, ENUM_MEAShistogram)}));
    // Five slots hold a measurement by now, but the answer stays 0 until measMgr_allDisplayState
    // is on as well.
    EXPECT_EQ(CMarbleckView::AnyMeasurementShown(), 0) << "the measurements are not shown";
    change("measMgr_allDisplayState", -1, ENUM_ON);
    pump();
    EXPECT_EQ(CMarbleckView::AnyMeasurementShown(), 1);

    // "&Phase" with a slot free opens its window with 20 as its first value.
    command(32878);
    ASSERT_EQ(openWindows(), std::vector<std::string>{progIdOf(32878)});
    EXPECT_TRUE(panelSaid(progIdOf(32878) + " put PersistentLong1 20"));
    closeAll();

    // Every slot in use: message 221, no window, nothing written.
    for (long s = 1; s <= 8; ++s)
        change("measMgr_UItype", s, ENUM_MEASmean);
    pump();
    fake().clearJournal();
    // Phase opened a window above and Amplitude wrote to a slot, so both kinds of command are seen
    // to stop at the same message. Each turn lays out its own answer and counts from the messages
    // already shown.
    for (UINT id : {32878u, 32870u, 32858u}) {
        SCOPED_TRACE(id);
        outside::addScriptLine("Informer 1");
        const size_t shown = calls("Informer").size();
        command(id);
        ASSERT_EQ(calls("Informer").size(), shown + 1);
        EXPECT_NE(calls("Informer").back().find(", 221)"), std::string::npos);
        EXPECT_EQ(openWindows(), std::vector<std::string>{});
    }
    EXPECT_EQ(writes(), std::vector<std::string>{});
    EXPECT_EQ(CMarbleckView::AnyMeasurementShown(), 1);
}

TEST_F(ViewCommands, CommandsWhoseOwnParameterTheInstrumentLacksChangeNothing)
{
    const char* lacking[] = {"histogram_countReset", "measMgr_clearStatistic", "mask_countReset",
                             "wfmMgr_lastSelectedWFM", "wfmMgr_lastSelectedCHAN", "refMgr_defined"};
    // These are the parameters the commands below depend on, either as what they write or as what
    // they read first. Taking them away leaves the commands no basis to act on.
    for (const char* name : lacking)
        fake().setAbsent(name);
    // Slot 1 and math 1 are left free on purpose. A command that went on without its selected
    // waveform would find room to write, and the changed value would show at the end.
    change("measMgr_UItype", 1, ENUM_MEASNone);
    change("measMgr_UIsource1", 1, ENUM_WFMch1);
    change("wfmMgr_state", 4, ENUM_OFF);
    pump();
    fake().clearJournal();
    for (UINT id : {33435u, 32852u, 40218u, 32858u, 33429u, 40152u}) {
        SCOPED_TRACE(id);
        command(id);
    }
    // At most a refused try at a lacking parameter; nothing else is written, asked or shown.
    for (const std::string& w : writes()) {
        // The ID is compared together with the space after it, so one ID that begins with another
        // isn't taken for it.
        const bool ofLacking = std::any_of(std::begin(lacking), std::end(lacking),
                                           [&](const char* name) { return w.rfind(hexId(name) + " ", 0) == 0; });
        EXPECT_TRUE(ofLacking) << w;
    }
    EXPECT_EQ(fake().longValue("measMgr_UItype", 1), ENUM_MEASNone);
    EXPECT_EQ(fake().longValue("wfmMgr_state", 4), ENUM_OFF);
    EXPECT_TRUE(calls("Informer").empty());
    EXPECT_TRUE(calls("Confirmer").empty());
}

TEST_F(ViewCommands, DeletingAllReferencesAsksOnlyWhenOneIsDefined)
{
    // All four references start undefined, whatever the fake held before, so the first command has
    // nothing to delete and must say so with message 238 and not ask.
    for (long i = 0; i < 4; ++i)
        change("refMgr_defined", i, ENUM_WFMundefined);
    outside::addScriptLine("Informer 1");
    pump();
    fake().clearJournal();
    command(40152);
    ASSERT_EQ(calls("Informer").size(), 1u);
    EXPECT_NE(calls("Informer")[0].find(", 238)"), std::string::npos);
    EXPECT_TRUE(calls("Confirmer").empty());
    EXPECT_EQ(writes(), std::vector<std::string>{});

    change("refMgr_defined", 2, ENUM_WFMdefined);
    // One defined reference out of four is enough for the question. 7 is answered first and must
    // leave the list alone; 6 is Yes and lets the deletion go ahead.
    for (const char* answer : {"7", "6"}) {
        SCOPED_TRACE(answer);
        // The list is put back before each answer, and the journal is cleared after that, so the
        // writes compared below come from the command alone.
        for (long i = 0; i < 4; ++i)
            change("saveRecallWfm_deletionList", i, ENUM_DBMSfalse);
        outside::addScriptLine(std::string("Confirmer ") + answer);
        pump();
        fake().clearJournal();
        command(40152);
        EXPECT_NE(calls("Confirmer").back().find(", 231)"), std::string::npos);
        std::vector<std::string> want;
        // On Yes all four entries are marked, in order from 0 to 3, even though index 2 is the one
        // reference defined.
        if (answer[0] == '6')
            for (long i = 0; i < 4; ++i)
                want.push_back(write("saveRecallWfm_deletionList", i, ENUM_DBMStrue));
        EXPECT_EQ(writes(), want);
    }
    // Still the one message from the start: once a reference is defined, neither answer brings
    // another.
    EXPECT_EQ(calls("Informer").size(), 1u);
}

TEST_F(ViewCommands, SecureEraseClosesReleasesAndGreysTheUndoItemsOnYesOnly)
{
    // This frame object is here for its menu: the check below confirms that MainFrameMenu() finds
    // it, which is how the command reaches the items to grey.
    CMainFrame menuOwner;
    // Both items must really be in the menu, since GetMenuState answers -1 for an unknown id, and
    // that value has the grey bit set too.
    menuOwner.menu.CreateMenu();
    menuOwner.menu.AppendMenu(MF_STRING, 40149, "&Undo Last Autoset");
    menuOwner.menu.AppendMenu(MF_STRING, 40212, "&Undo Last Autoset");
    ASSERT_EQ(MainFrameMenu(), &menuOwner.menu);
    change("mvlSecureMgr_makeScopeSecure", -1, ENUM_OFF);
    // Two windows are opened so that closing everything can be told from closing just one.
    command(32817);
    command(33301);
    ASSERT_EQ(openWindows().size(), 2u);
    pump();
    fake().clearJournal();
    // The log may hold a "ReleaseKnobs 0" from opening the windows. Cleared here, it shows whether
    // the command itself released the knobs.
    panelops::Log().clear();
    outside::addScriptLine("Confirmer 7");
    command(33338);
    // After the answer 7 nothing may have moved: both windows stay, nothing is written, the knobs
    // are kept and the item isn't grey. The same four things are then checked the other way round
    // after 6.
    EXPECT_NE(calls("Confirmer").back().find(", 229)"), std::string::npos);
    EXPECT_EQ(openWindows().size(), 2u);
    EXPECT_EQ(writes(), std::vector<std::string>{});
    EXPECT_FALSE(viewSaid("ReleaseKnobs 0"));
    EXPECT_EQ(menuOwner.menu.GetMenuState(40149, MF_BYCOMMAND) & MF_GRAYED, 0u);

    outside::addScriptLine("Confirmer 6");
    command(33338);
    EXPECT_EQ(openWindows(), std::vector<std::string>{});
    EXPECT_TRUE(viewSaid("ReleaseKnobs 0"));
    EXPECT_EQ(writes(), std::vector<std::string>{write("mvlSecureMgr_makeScopeSecure", -1, ENUM_START)});
    for (UINT id : {40149u, 40212u})
        EXPECT_EQ(menuOwner.menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED)) << id;
}

TEST_F(ViewCommands, UndoLastAutosetClosesTheUndoWindowAndTellsTheInstrument)
{
    CMainFrame menuOwner;
    menuOwner.menu.CreateMenu();
    menuOwner.menu.AppendMenu(MF_STRING, 40149, "&Undo Last Autoset");
    menuOwner.menu.AppendMenu(MF_STRING, 40212, "&Undo Last Autoset");
    ASSERT_TRUE(view_->actionList.OpenByProgId("ORLISSEN.OrlissenCtrl.1", true));
    // The window has to be in this slot before fireLower is used, because that speaks to whatever
    // the slot manager gives as the lower right window.
    ASSERT_EQ(slots_->openProgId[5], "ORLISSEN.OrlissenCtrl.1");
    // Its window says undo is possible (event 6 with 1): both items enabled.
    fireLower(6, "1");
    EXPECT_EQ(menuOwner.menu.GetMenuState(40212, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The parameter gets another value first, so the write the command makes is a real change, and
    // the clearing below keeps this preparation out of the journal.
    change("autosetMgr_autosetInProgress", -1, ENUM_OFF);
    pump();
    fake().clearJournal();
    command(40212);
    EXPECT_EQ(openWindows(), std::vector<std::string>{});
    EXPECT_EQ(writes(), std::vector<std::string>{write("autosetMgr_autosetInProgress", -1, ENUM_ORLISSEN)});
    // The event had enabled the items, so the grey state found here comes from the command: an
    // undo can't be chosen twice.
    for (UINT id : {40149u, 40212u})
        EXPECT_EQ(menuOwner.menu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED)) << id;
}

TEST_F(ViewCommands, ShutdownAsksThenEndsTheFrameAskingForPowerOff)
{
    // The refusal is tried first because the frame doesn't survive the other answer. After 7 the
    // frame is still there and no power-off has been asked for.
    outside::addScriptLine("Confirmer 7");
    command(33396);
    EXPECT_NE(calls("Confirmer").back().find(", 223)"), std::string::npos);
    EXPECT_TRUE(frame_->m_hWnd != nullptr);
    EXPECT_FALSE(powerOffAsked);
    outside::addScriptLine("Confirmer 6");
    // The handle is kept apart because frame_ can't be read once the command has run; IsWindow
    // works on the bare handle.
    const HWND frame = frame_->m_hWnd;
    command(33396);
    EXPECT_TRUE(powerOffAsked);
    EXPECT_FALSE(::IsWindow(frame)) << "the frame is destroyed";
    // The frame deleted itself, its view with it.
    frame_ = nullptr;
    // With both pointers null, the tear-down can't reach objects that no longer exist.
    view_ = nullptr;
}

TEST_F(ViewCommands, SaveAllWaveformsTellsTheSaveLibraryWhetherTheModelHasTwoChannels)
{
    // The last argument of the recorded call is the point: 1 without the four-channel bit, 0 with
    // it. Each round lays out its own answer for the save library.
    for (uint32_t features : {kSmallSeries & ~kFourChannels, kSmallSeries}) {
        Model::Use("Qrs5810", features);
        outside::addScriptLine("SaveAllWaveformsOCW 0");
        command(40209);
    }
    const auto saves = calls("SaveAllWaveformsOCW");
    ASSERT_EQ(saves.size(), 2u);
    EXPECT_NE(saves[0].find(", 1) ->"), std::string::npos) << saves[0];
    EXPECT_NE(saves[1].find(", 0) ->"), std::string::npos) << saves[1];
}

TEST_F(ViewCommands, HelpOnWindowFollowsTheBarsAndTheLowerWindow)
{
    withoutHelpViewer();
    // Neither a docked window nor a lower one: the button bar's topic, then the menu bar's.
    command(40186);
    // The same command is now sent with a menu bar on the frame, and the topic changes from 394103
    // to 394104. The bar is taken off again before the lower window is tried.
    CMenu bar;
    bar.CreateMenu();
    bar.AppendMenu(MF_STRING, 33219, "&Contents and Index...");
    ::SetMenu(frame_->m_hWnd, bar.m_hMenu);
    command(40186);
    ::SetMenu(frame_->m_hWnd, nullptr);
    // A lower window's own topic (the test panel's is 4200 plus its first value).
    ASSERT_EQ(view_->actionList.OpenByCommand(32806), 1);
    ASSERT_NE(slots_->LowerRight(), nullptr);
    // The first value 17 makes the panel's topic 4200 + 17 = 4217, which the third call must
    // carry.
    lowerright::SetPersistentLong(*slots_->LowerRight(), 1, 17);
    command(40186);
    // A topic of 0 or below starts nothing.
    lowerright::SetPersistentLong(*slots_->LowerRight(), 1, -4200);
    // Here the topic is 4200 - 4200 = 0, so no call may follow. That is why three calls are
    // expected after four commands.
    command(40186);
    const auto help = calls("WinHelp");
    ASSERT_EQ(help.size(), 3u);
    EXPECT_NE(help[0].find(", 1, 394103)"), std::string::npos) << help[0];
    EXPECT_NE(help[1].find(", 1, 394104)"), std::string::npos) << help[1];
    EXPECT_NE(help[2].find(", 1, 4217)"), std::string::npos) << help[2];
    // The fixed topics.
    for (UINT id : {33332u, 33456u})
        command(id);
    // The record runs on from the three calls above, so the two fixed topics stand at 3 and 4.
    const auto fixed = calls("WinHelp");
    ASSERT_EQ(fixed.size(), 5u);
    EXPECT_NE(fixed[3].find(", 1, 394101)"), std::string::npos);
    EXPECT_NE(fixed[4].find(", 1, 394102)"), std::string::npos);
}

TEST_F(ViewCommands, SpecificationsAreATopicOnSmallSeriesModelsAndADocumentElsewhere)
{
    withoutHelpViewer();
    command(33331);
    ASSERT_EQ(calls("WinHelp").size(), 1u);
    EXPECT_NE(calls("WinHelp")[0].find(", 1, 394100)"), std::string::npos);
    EXPECT_TRUE(calls("ShellExecute").empty());
    // The model's name changes and bit 32 joins the feature word, while the small series bits stay
    // as they were. From here on the entry stands for the document.
    Model::Use("Bvq5105", kSmallSeries | 32);
    char program[MAX_PATH] = {};
    // The document is looked for beside the running program, which in a test is the test program
    // itself, so the folder is taken from its module name.
    GetModuleFileNameA(nullptr, program, sizeof program);
    const std::string folder = std::filesystem::path(program).parent_path().string();
    // Without a document beside the program the entry is greyed and opens nothing.
    const std::filesystem::path document = std::filesystem::path(folder) / "Specifications.pdf";
    // A document left by a run that broke off would spoil the first check. Removing a file that
    // isn't there is not an error.
    std::filesystem::remove(document);
    command(33331);
    EXPECT_TRUE(calls("ShellExecute").empty());
    { std::ofstream(document) << "%PDF-1.4\n"; }
    command(33331);
    // Removed before the checks, so that a failed one can't leave the file behind for the next
    // run.
    std::filesystem::remove(document);
    EXPECT_EQ(calls("WinHelp").size(), 1u);
    const auto shell = calls("ShellExecute");
    ASSERT_EQ(shell.size(), 1u);
    // Opened maximised (3) with "open", the document beside the program.
    EXPECT_NE(shell[0].find("\"open\", \"" + folder + "/Specifications.pdf\", null, null, 3)"), std::string::npos)
        << shell[0];
}

TEST_F(ViewCommands, ContentsAndRestoreHelpDriveTheHelpViewer)
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    const std::string folder = std::filesystem::path(program).parent_path().string();
    // Kept for the comparison after the command: the current directory belongs to the process, and
    // a command that left it changed would affect every relative path used later.
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof before, before);
    command(33219);
    const auto finder = calls("WinHelp");
    ASSERT_EQ(finder.size(), 1u);
    EXPECT_NE(finder[0].find("\"" + folder + "/Qrs5000.hlp\", 11, 0)"), std::string::npos) << finder[0];
    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before) << "the current directory is restored";

    // The viewer's window, minimised, is shown normally again.
    HWND viewer = nullptr;
    // A real viewer is started in this test, as a program of its own, so its window appears some
    // time after the command. The loop allows it ten seconds.
    for (int i = 0; i < 400 && !viewer; ++i) {
        viewer = FindWindowA("MS_WINTOPIC_SECONDARY", nullptr);
        if (!viewer)
            Sleep(25);
    }
    ASSERT_NE(viewer, nullptr) << "the help viewer never showed";
    ShowWindow(viewer, SW_MINIMIZE);
    // The window belongs to another process and may take its time to follow, so its state is
    // polled for up to two seconds. It must be minimised first, or the restore below would prove
    // nothing.
    for (int i = 0; i < 200 && !IsIconic(viewer); ++i)
        Sleep(10);
    ASSERT_TRUE(IsIconic(viewer));
    CMainFrame menuOwner;
    menuOwner.menu.CreateMenu();
    menuOwner.menu.AppendMenu(MF_STRING, 33330, "&Restore Help");
    command(33330);
    for (int i = 0; i < 200 && IsIconic(viewer); ++i)
        Sleep(10);
    EXPECT_FALSE(IsIconic(viewer));
    EXPECT_TRUE(IsWindowVisible(viewer));
    EXPECT_EQ(menuOwner.menu.GetMenuState(33330, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    pump();
    // The frame must have been told of the restore exactly once, with the value 3. The pump before
    // this line lets a posted notice arrive.
    EXPECT_EQ(frame_->helpRestores, std::vector<WPARAM>{3});
}

TEST_F(ViewCommands, BothGraticuleSplitGroupsCarryTheSplitInForce)
{
    CMenu menu;
    menu.CreatePopupMenu();
    // The six ids form two groups of three with the same splits in the same order, so an item and
    // its partner are 3 apart: 40188 and 40191 both stand for ENUM_GRAT2080.
    for (UINT id = 40187; id <= 40192; ++id)
        menu.AppendMenu(MF_STRING, id, "split");
    struct Case {
        long split;
        UINT marked[2];
    } cases[] = {{ENUM_GRAT2080, {40188, 40191}}, {ENUM_GRAT5050, {40187, 40190}}, {ENUM_GRAT100, {40189, 40192}}};
    // The menu is kept from case to case, so each update must also take the old marks off: after
    // ENUM_GRAT2080, the case ENUM_GRAT5050 has to clear 40188 and 40191.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split);
        change("zoomMgr_graticuleSplit", -1, c.split);
        pump();
        CCmdUI ui;
        ui.m_pMenu = &menu;
        ui.m_nIndexMax = 6;
        // Plays the framework's part when a menu opens: each item in turn gets its index and id,
        // and DoUpdate sends it to the view's update handlers.
        for (ui.m_nIndex = 0; ui.m_nIndex < 6; ++ui.m_nIndex) {
            ui.m_nID = 40187 + ui.m_nIndex;
            ui.DoUpdate(view_, FALSE);
        }
        for (UINT id = 40187; id <= 40192; ++id) {
            const bool marked = id == c.marked[0] || id == c.marked[1];
            EXPECT_EQ((menu.GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0, marked) << id;
        }
    }
}

TEST_F(ViewCommands, MaskEditingOpensOnlyWhenAllowedAndTheIndicatorFollowsItsWindow)
{
    outside::addScriptLine("Informer 1");
    // The instrument forbids editing, so the command must stop at message 261 and open no window.
    change("mask_isEditingAllowed", -1, ENUM_DBMSfalse);
    pump();
    command(33508);
    ASSERT_EQ(calls("Informer").size(), 1u);
    EXPECT_NE(calls("Informer")[0].find(", 261)"), std::string::npos);
    EXPECT_EQ(openWindows(), std::vector<std::string>{});

    // Allowed: the edit window opens and the indicator says so; closing it says none.
    change("mask_isEditingAllowed", -1, ENUM_DBMStrue);
    // The indicator starts from "none", so the value read after the window opens must have been
    // set because of that window.
    change("extAppMgr_UIctrlWin", -1, ENUM_EXTAPPnone);
    pump();
    command(33508);
    ASSERT_EQ(openWindows(), std::vector<std::string>{"Harrowick.HarrowickCtrl.1"});
    // The indicator is brought up to date by a direct call, so the test doesn't depend on when the
    // program would do it.
    view_->UpdateMaskEditIndicator();
    pump();
    EXPECT_EQ(fake().longValue("extAppMgr_UIctrlWin", -1), ENUM_EXTAPPmaskEditHSCW);
    closeAll();
    EXPECT_EQ(fake().longValue("extAppMgr_UIctrlWin", -1), ENUM_EXTAPPnone);

    // An instrument that cannot say does not keep the editor closed; the lower
    // window's close event (1) puts the indicator back.
    fake().setAbsent("mask_isEditingAllowed");
    pump();
    command(33509);
    ASSERT_EQ(openWindows(), std::vector<std::string>{"Crisvelt.CrisveltCtrl.1"});
    view_->UpdateMaskEditIndicator();
    pump();
    EXPECT_EQ(fake().longValue("extAppMgr_UIctrlWin", -1), ENUM_EXTAPPmaskEditHSCW);
    fireLower(1);
    EXPECT_EQ(openWindows(), std::vector<std::string>{});
    EXPECT_EQ(fake().longValue("extAppMgr_UIctrlWin", -1), ENUM_EXTAPPnone);
    // The one message is still the refusal at the start: neither an allowed edit nor a missing
    // parameter brings another.
    EXPECT_EQ(calls("Informer").size(), 1u);
}

TEST_F(ViewCommands, CursorCommandsSwitchTheCursorsAndCloseTheirWindow)
{
    CMainFrame menuOwner;
    menuOwner.menu.CreateMenu();
    menuOwner.menu.AppendMenu(MF_STRING, 33257, "Cursors &On");
    change("cursorMgr_state", -1, ENUM_OFF);
    pump();
    // "Cursor &Position..." switches them on and opens its window.
    command(33256);
    EXPECT_EQ(fake().longValue("cursorMgr_state", -1), ENUM_ON);
    ASSERT_EQ(openWindows(), std::vector<std::string>{progIdOf(33256)});
    // The mark is put on by hand so that the menu and cursorMgr_state agree that the cursors are
    // on before the next command turns them off.
    menuOwner.menu.CheckMenuItem(33257, MF_BYCOMMAND | MF_CHECKED);
    // Checked "Cursors &On": off, unchecked, the cursor window closed.
    command(33257);
    EXPECT_EQ(fake().longValue("cursorMgr_state", -1), ENUM_OFF);
    EXPECT_EQ(menuOwner.menu.GetMenuState(33257, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(openWindows(), std::vector<std::string>{});
    // The second press goes back the other way, so value and mark have to change together in both
    // directions.
    command(33257);
    EXPECT_EQ(fake().longValue("cursorMgr_state", -1), ENUM_ON);
    EXPECT_EQ(menuOwner.menu.GetMenuState(33257, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
}

// The snapshot mode for screen-copying remote programs follows dsyMgr_showRemote:
// on, its menu item is checked and the view's timer 50 forces a repaint a few
// times a second; off, the mark, the timer and the mode go.
TEST_F(ViewCommands, RemoteDisplayMarksItsItemAndRepaintsByItsTimerUntilOff)
{
    CMenu menu;
    menu.CreateMenu();
    menu.AppendMenu(MF_STRING, 40238, "D&isplay Remote");
    ASSERT_TRUE(::SetMenu(frame_->m_hWnd, menu.m_hMenu));
    // Whether the view's timer 50 comes within `ms` (its tick is handled as it comes).
    auto remoteTick = [&](DWORD ms) {
        // Runs its own message loop because pump() would handle the tick without telling. Each
        // message is looked at before it is dispatched, and the whole queue is emptied even after
        // the tick is seen. The wait ends early once the tick has come, so ms is a limit and not a
        // fixed delay.
        const DWORD end = GetTickCount() + ms;
        bool seen = false;
        while (!seen && GetTickCount() < end) {
            MSG m;
            while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
                seen = seen || (m.message == WM_TIMER && m.hwnd == view_->m_hWnd && m.wParam == 50);
                TranslateMessage(&m);
                DispatchMessageA(&m);
            }
            Sleep(10);
        }
        return seen;
    };
    const auto checked = [&] { return menu.GetMenuState(40238, MF_BYCOMMAND) & MF_CHECKED; };
    ASSERT_NE(bindings_->Get("dsyMgr_showRemote"), nullptr);
    // Shows that no such timer runs beforehand; otherwise the ticks seen after switching on would
    // prove nothing.
    EXPECT_FALSE(remoteTick(500));
    change("dsyMgr_showRemote", -1, ENUM_ON);
    pump();
    view_->UpdateRemoteDisplayState();
    EXPECT_EQ(checked(), static_cast<UINT>(MF_CHECKED));
    EXPECT_TRUE(IsSnapshotModeOn());
    EXPECT_TRUE(remoteTick(1500));
    EXPECT_TRUE(remoteTick(1500));   // set again after each repaint
    // Switching off has to undo all three effects: the mark, the mode and the timer. The last is
    // shown by 800 ms without a tick.
    change("dsyMgr_showRemote", -1, ENUM_OFF);
    pump();
    view_->UpdateRemoteDisplayState();
    EXPECT_EQ(checked(), 0u);
    EXPECT_FALSE(IsSnapshotModeOn());
    EXPECT_FALSE(remoteTick(800));
    ::SetMenu(frame_->m_hWnd, nullptr);
}

TEST(ViewWaveforms, NamesAndLabelsGoBothWays)
{
    const struct {
        long waveform;
        const char* label;
    } names[] = {{ENUM_WFMch1, "Ch1"},     {ENUM_WFMch2, "Ch2"},     {ENUM_WFMch3, "Ch3"},     {ENUM_WFMch4, "Ch4"},
                 {ENUM_WFMmath1, "Math1"}, {ENUM_WFMmath2, "Math2"}, {ENUM_WFMmath3, "Math3"}, {ENUM_WFMmath4, "Math4"},
                 {ENUM_WFMref1, "Ref1"},   {ENUM_WFMref2, "Ref2"},   {ENUM_WFMref3, "Ref3"},   {ENUM_WFMref4, "Ref4"}};
    for (const auto& n : names) {
        EXPECT_EQ(CMarbleckView::WaveformLabel(n.waveform), n.label);
        // The upper-case form is tried next to the label as written, so the way back from name to
        // number must not depend on case.
        CString upper(n.label);
        upper.MakeUpper();
        EXPECT_EQ(CMarbleckView::WaveformNameToEnum(upper), n.waveform) << n.label;
        EXPECT_EQ(CMarbleckView::WaveformNameToEnum(n.label), n.waveform) << n.label;
    }
    // A number that is no waveform, here the histogram, is labelled "Ch1", so the label alone
    // doesn't prove that channel 1 was meant.
    EXPECT_EQ(CMarbleckView::WaveformLabel(ENUM_MEAShistogram), "Ch1");
    // The whole name has to match: a number out of range, a missing number and a trailing space
    // each give -1.
    for (const char* other : {"", "CH5", "MATH", "REF0", "Ch1 "})
        EXPECT_EQ(CMarbleckView::WaveformNameToEnum(other), -1) << other;
}

}  // namespace

TEST_F(ViewCommands, EntriesOfAControlWindowNotRegisteredAreGreyedAndOpenNothingUntilItIs)
{
    auto enabled = [this](UINT id) {
        // Asks the view the way the framework does before it draws an entry, with an update notice
        // that carries an object to record the answer. No menu or button has to exist for this.
        win32::mfc::TestCmdUI ui;
        ui.m_nID = id;
        view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    };
    // A ProgID without its class: the control is not installed.
    auto unregister = [](const std::string& progId, std::string& clsid) {
        const std::string key = "SOFTWARE\\Classes\\" + progId + "\\CLSID";
        HKEY k = nullptr;
        // Without the key there is nothing to remove or to put back later, so the caller is told
        // by false and its assertion stops the test.
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
        char text[128] = {};
        // One byte is held back because a registry string need not end in a zero; the cleared
        // buffer then supplies it.
        DWORD size = sizeof text - 1, type = 0;
        RegQueryValueExA(k, "", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        RegCloseKey(k);
        // The class is handed back before the key goes, as it is needed to register the control
        // again. The ProgID's own key stays.
        clsid = text;
        return RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS;
    };
    auto reregister = [](const std::string& progId, const std::string& clsid) {
        HKEY k = nullptr;
        const std::string key = "SOFTWARE\\Classes\\" + progId + "\\CLSID";
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(k, "", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                       static_cast<DWORD>(clsid.size() + 1));
        RegCloseKey(k);
    };
    // Set Time & Date, Display Setup and Cursor Position (which also switches the cursors on).
    struct Case {
        UINT command;
        const char* progId;
    } cases[] = {{33339, "SKELLOW.SkellowCtrl.1"}, {33220, "CADRISOL.CadrisolCtrl.1"}, {33256, "THOSKEL.ThoskelCtrl.1"}};
    // Each case goes the full way round: enabled, unregistered and grey, registered and enabled
    // again. The class is put back within the case, so later cases and tests find the control
    // installed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_TRUE(enabled(c.command));
        std::string clsid;
        ASSERT_TRUE(unregister(c.progId, clsid));
        EXPECT_FALSE(enabled(c.command));
        // A command sent directly doesn't pass through a menu, so this shows that nothing opens
        // even when the grey entry is got round.
        command(c.command);
        EXPECT_EQ(openWindows(), std::vector<std::string>{});
        // Registered again, the entry takes itself up at its next update.
        reregister(c.progId, clsid);
        EXPECT_TRUE(enabled(c.command));
        command(c.command);
        EXPECT_EQ(openWindows(), std::vector<std::string>{c.progId});
        closeAll();
    }
    // The strip's Disp button follows its window; Help always answers.
    EXPECT_TRUE(enabled(1003));
    std::string clsid;
    // The Disp button shares its window with Display Setup, so removing that class must grey
    // button 1003, while 1009 stays enabled.
    ASSERT_TRUE(unregister("CADRISOL.CadrisolCtrl.1", clsid));
    EXPECT_FALSE(enabled(1003));
    EXPECT_TRUE(enabled(1009));
    reregister("CADRISOL.CadrisolCtrl.1", clsid);
    EXPECT_TRUE(enabled(1003));
}
