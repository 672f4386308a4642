// The display format, style and fast-raster constraints through transactions on
// the instrument's own definition.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "constraints/display/display_constraints.h"
#include "constraints/display/display_ids.h"
#include "definition_store_fixture.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/constraint_manager.h"
#include "ramDrv.h"
#include "store_test_support.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_header.h"

using namespace dsyid;

namespace {

// Parameters.
constexpr uint32_t kFormat = dsyMgr_format, kStyle = dsyMgr_style, kStyleET = dsyMgr_styleET;
constexpr uint32_t kStyleSaved = 0x01530070, kTmark = dsyMgr_trigTState, kTmarkSaved = 0x01534070;
constexpr uint32_t kUIstyle = 0x01DB0070, kAcqType = 0x009AC070;
constexpr uint32_t kWfmState = 0x003C8070, kActivation = 0x00C14050, kHistogramState = 0x00AA4070;
constexpr uint32_t kRefDefined = 0x00B80070, kRefImpDimCnt = 0x00FEC054, kRefVertFormat = 0x00B8C070;
constexpr uint32_t kFilterOption = 0x01BC80F0, kAcqMode = 0x00194170;
constexpr uint32_t kStopAfter = 0x00014070, kRepet = acqMgr_repet, kIncompatible = zvh_zvhIncompatibleFeatureRequest;
constexpr uint32_t kZvhState = acqMgr_zvhState, kZvhMode = 0x00934070, kRepetRequested = 0x01D84170;
constexpr uint32_t kPersistenceReset = 0x01CE0070, kPaletteReset = 0x01C84070, kPaletteH = 0x01C400D0;
constexpr uint32_t kExprMath = 0x01658068, kZoomState = 0x00BA8070;

// Enumerators beside display_ids.h.
constexpr uint32_t kIntensified = 0x000C8004, kVector = 0x000D8004;
constexpr uint32_t kUndefined = 0x00774004, kFP32 = 0x00748004;

class Display : public deftest::DefinitionStoreTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openDefinition());
        // The reference files live on the instrument disk.
        BLK_DEV* disk = ramDevCreate(nullptr, 512, 32, 8192, 0);
        ASSERT_TRUE(dosFsDevInit("C:", disk, nullptr) != nullptr || dosFsMkfs("C:", disk) != nullptr);
        vxfsMkdir("C:\\MvlScope");
        vxfsMkdir("C:\\MvlScope\\Waveforms");
        collectErrors(true);
        ASSERT_EQ(run(1, {}), 0);
    }
    void TearDown() override { closeDefinition(); }

    // The twelve display states, 'o' for ON and '-' for OFF: channels, math, references.
    std::string shown()
    {
        std::string s;
        for (int w = 0; w < 12; ++w)
            s += value<uint32_t>(kWfmState, w) == ON ? 'o' : '-';
        return s;
    }
    // Display states from the same notation, in one transaction.
    int32_t show(const std::string& states)
    {
        std::vector<Set> sets;
        for (int w = 0; w < 12; ++w)
            sets.push_back(set(kWfmState, states[w] == 'o' ? ON : OFF, w));
        return transaction(std::move(sets));
    }
    // A reference (0-3) as XY pairs it, or not. A defined one gets its file:
    // showing a reference opens it.
    static std::vector<Set> reference(int r, uint32_t defined, int32_t dims, uint32_t format)
    {
        if (defined == WFMdefined) {
            char path[64];
            srWfmRefFilePath(r + 1, path, sizeof path);
            const RefWfmHeader header = srWfmPlaceholderHeader();
            std::vector<int16_t> points(static_cast<size_t>(header.recordLength));
            RefWfmFileInfo info;
            info.points = header.recordLength;
            EXPECT_EQ(srWfmWriteReferenceFile(path, info, header, points.data(), info.points), 0) << path;
        }
        return {set(kRefDefined, defined, r), set(kRefImpDimCnt, dims, r), set(kRefVertFormat, format, r)};
    }
};

}  // namespace

// XY pairs channels 1 and 2, and 3 and 4; it draws dots without the T mark, no
// math and no zoom; back in YT the style and T mark chosen there return.
TEST_F(Display, XyPairsChannelsAndYtRestoresStyleAndTmark)
{
    ASSERT_EQ(transaction({text(kExprMath, "CH1", 0)}), 0);   // a math shows only with a program
    ASSERT_EQ(show("o---o-------"), 0);
    ASSERT_EQ(transaction({set(kStyle, kIntensified), set(kTmark, ON), set(kZoomState, ON)}), 0);

    ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
    EXPECT_EQ(shown(), "oo----------");
    EXPECT_EQ(value<uint32_t>(kZoomState), OFF);
    EXPECT_EQ(value<uint32_t>(kStyle), DSYdotStyle);
    EXPECT_EQ(value<uint32_t>(kStyleSaved), kIntensified);
    EXPECT_EQ(value<uint32_t>(kTmark), OFF);
    EXPECT_EQ(value<uint32_t>(kTmarkSaved), ON);

    // A style chosen while in XY is kept for YT; XY still draws dots.
    ASSERT_EQ(transaction(kStyle, kVector), 0);
    EXPECT_EQ(value<uint32_t>(kStyle), DSYdotStyle);
    EXPECT_EQ(value<uint32_t>(kStyleSaved), kVector);

    ASSERT_EQ(transaction(kFormat, DSYytFormat), 0);
    EXPECT_EQ(value<uint32_t>(kStyle), kVector);
    EXPECT_EQ(value<uint32_t>(kTmark), ON);
    EXPECT_EQ(shown(), "oo----------");

    // In YT a new style is simply remembered.
    ASSERT_EQ(transaction(kStyle, kIntensified), 0);
    EXPECT_EQ(value<uint32_t>(kStyleSaved), kIntensified);

    // A channel in use counts as shown.
    ASSERT_EQ(show("---o--------"), 0);
    ASSERT_EQ(transaction<int16_t>(kActivation, 0, 0), 0);
    ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
    EXPECT_EQ(shown(), "--oo--------");
    // Channel 2 read by a math is in use; XY takes the math off but shows the
    // pair it read.
    ASSERT_EQ(transaction(kFormat, DSYytFormat), 0);
    ASSERT_EQ(transaction({text(kExprMath, "CH2", 0), set(kWfmState, ON, 4)}), 0);
    ASSERT_EQ(value<int16_t>(kActivation, 1), 1);
    ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
    EXPECT_EQ(shown(), "oooo--------");
}

// Reference 1 shown in XY pairs with reference 2 only when both are defined,
// one-dimensional 16-bit integers; otherwise the pair goes off.
TEST_F(Display, XyPairsReferencesOnlyWhenBothFit)
{
    struct Case {
        const char* what;
        uint32_t defined2;
        int32_t dims1;
        uint32_t format2;
        bool paired;
    } cases[] = {
        {"both fit", WFMdefined, 1, WFMexplicitInt16, true},
        {"reference 2 undefined", kUndefined, 1, WFMexplicitInt16, false},
        {"reference 1 two-dimensional", WFMdefined, 2, WFMexplicitInt16, false},
        {"reference 2 floating point", WFMdefined, 0, kFP32, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction(kFormat, DSYytFormat), 0);
        std::vector<Set> refs = reference(0, WFMdefined, c.dims1, WFMexplicitInt16);
        for (Set& s : reference(1, c.defined2, 0, c.format2))
            refs.push_back(s);
        ASSERT_EQ(transaction(std::move(refs)), 0);
        ASSERT_EQ(show("o-------o---"), 0);
        ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
        EXPECT_EQ(shown(), c.paired ? "oo------oo--" : "oo----------");
    }

    // The fast raster shows no reference in XY, fit or not.
    ASSERT_EQ(transaction(kFormat, DSYytFormat), 0);
    ASSERT_EQ(transaction(kZvhState, ON), 0);
    ASSERT_EQ(show("o-------oo--"), 0);
    ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
    EXPECT_EQ(shown(), "oo----------");
}

// XYZ with channel 2 shown shows channels 1-3 and no reference.
TEST_F(Display, XyzShowsThreeChannelsAndNoReference)
{
    std::vector<Set> refs;
    for (int r : {0, 1, 3})
        for (Set& s : reference(r, WFMdefined, 1, WFMexplicitInt16))
            refs.push_back(s);
    ASSERT_EQ(transaction(std::move(refs)), 0);
    ASSERT_EQ(show("-o------oo-o"), 0);

    ASSERT_EQ(transaction(kFormat, DSYxyzFormat), 0);
    EXPECT_EQ(value<uint32_t>(kFormat), DSYxyzFormat);
    EXPECT_EQ(shown(), "ooo---------");
}

// The waveform manager judges a format request on the waveforms as they were;
// only then do XY and XYZ switch waveforms on and off (run the other way round,
// XY would first show channel 3 and so take it).
TEST_F(Display, FormatRefusalsSeeTheWaveformsBeforeTheFormatRules)
{
    // Channel 4 shown and read by a shown math: XYZ cannot take it (error 36).
    ASSERT_EQ(transaction({text(kExprMath, "CH4", 0), set(kWfmState, ON, 4), set(kWfmState, ON, 3)}), 0);
    EXPECT_EQ(transaction(kFormat, DSYxyzFormat), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{36});
    EXPECT_EQ(value<uint32_t>(kFormat), DSYytFormat);
    EXPECT_EQ(shown(), "o--oo-------");
    ASSERT_EQ(show("o-----------"), 0);

    // With the fast raster running, XY refuses a channel in use that is not
    // shown (error 34).
    ASSERT_EQ(transaction(kZvhState, ON), 0);
    ASSERT_EQ(transaction<int16_t>(kActivation, 1, 2), 0);
    EXPECT_EQ(transaction(kFormat, DSYxyFormat), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{34});
    EXPECT_EQ(value<uint32_t>(kFormat), DSYytFormat);
    EXPECT_EQ(shown(), "o-----------");

    // Once it is shown, XY pairs it.
    ASSERT_EQ(transaction(kWfmState, ON, 2), 0);
    ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
    EXPECT_EQ(shown(), "oooo--------");
}

// XY with the histogram active but no fast raster: error 51, the histogram goes
// off and the format change goes through; optical filtering refuses XY (error 59).
TEST_F(Display, HistogramAndOpticalFilteringInXy)
{
    ASSERT_EQ(transaction({set(kHistogramState, ON), set<int16_t>(kActivation, 1, 20)}), 0);
    EXPECT_EQ(transaction(kFormat, DSYxyFormat), 0x100);
    EXPECT_EQ(errors, std::set<uint32_t>{51});
    EXPECT_EQ(value<uint32_t>(kFormat), DSYxyFormat);
    EXPECT_EQ(value<uint32_t>(kHistogramState), OFF);
    EXPECT_EQ(value<int16_t>(kActivation, 20), 0);

    ASSERT_EQ(transaction(kFormat, DSYytFormat), 0);
    ASSERT_EQ(transaction(kFilterOption, ON), 0);
    EXPECT_EQ(transaction(kFormat, DSYxyFormat), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{59});
    EXPECT_EQ(value<uint32_t>(kFormat), DSYytFormat);
    EXPECT_EQ(value<uint32_t>(kStyle), kVector);
}

// Any one of these keeps the fast raster from running; with none of them the
// incompatibility flag clears.
TEST_F(Display, FastRasterIncompatibility)
{
    ASSERT_EQ(transaction(kRepet, ACQet), 0);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);

    struct Case {
        const char* what;
        uint32_t paramId;
        uint32_t on, off;
    } cases[] = {
        {"single sequence", kStopAfter, ACQsingleSeq, ACQbuttonStop},
        {"averaging", kAcqMode, DIGaverage, DIGsample},
        {"real time only", kRepet, ACQrt, ACQet},
        {"optical filtering", kFilterOption, ON, OFF},
        {"histogram", kHistogramState, ON, OFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(transaction(c.paramId, c.on), 0);
        EXPECT_EQ(value<uint32_t>(kIncompatible), ON);
        ASSERT_EQ(transaction(c.paramId, c.off), 0);
        EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);
    }

    // A communication trigger on a code other than NRZ and MLT3.
    constexpr uint32_t kTriggerType = 0x00DD82F0, kCommCode = 0x019EC1F0, kAmi = 0x00E64004;
    ASSERT_EQ(transaction(kTriggerType, TRIGcomm), 0);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);
    ASSERT_EQ(transaction(kCommCode, kAmi), 0);
    EXPECT_EQ(value<uint32_t>(kIncompatible), ON);
    ASSERT_EQ(transaction(kCommCode, MASKcodeMLT3), 0);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);
    ASSERT_EQ(transaction(kCommCode, kAmi), 0);
    ASSERT_EQ(transaction(kTriggerType, TRIGedge), 0);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);

    // A math waveform in use, and a reference in use outside YT.
    ASSERT_EQ(transaction({text(kExprMath, "CH2", 1), set(kWfmState, ON, 5)}), 0);
    EXPECT_EQ(value<int16_t>(kActivation, 5), 1);
    EXPECT_EQ(value<uint32_t>(kIncompatible), ON);
    ASSERT_EQ(transaction(kWfmState, OFF, 5), 0);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);
    std::vector<Set> refs = reference(0, WFMdefined, 1, WFMexplicitInt16);
    for (Set& s : reference(1, WFMdefined, 1, WFMexplicitInt16))
        refs.push_back(s);
    ASSERT_EQ(transaction(std::move(refs)), 0);
    ASSERT_EQ(transaction(kWfmState, ON, 9), 0);
    ASSERT_EQ(value<int16_t>(kActivation, 9), 1);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);
    ASSERT_EQ(transaction(kFormat, DSYxyFormat), 0);
    EXPECT_EQ(shown(), "oo------oo--");
    EXPECT_EQ(value<uint32_t>(kIncompatible), ON);
}

// The style pseudo shows and sets the style of the acquisition type: equivalent
// time has its own.
TEST_F(Display, StylePseudoFollowsTheAcquisitionType)
{
    ASSERT_EQ(transaction(kAcqType, ACQet), 0);
    ASSERT_EQ(transaction(kUIstyle, DSYdotStyle), 0);
    EXPECT_EQ(value<uint32_t>(kStyleET), DSYdotStyle);
    EXPECT_EQ(value<uint32_t>(kStyle), kVector);
    EXPECT_EQ(value<uint32_t>(kUIstyle), DSYdotStyle);

    ASSERT_EQ(transaction(kAcqType, ACQrt), 0);
    EXPECT_EQ(value<uint32_t>(kUIstyle), kVector);
    ASSERT_EQ(transaction(kUIstyle, kIntensified), 0);
    EXPECT_EQ(value<uint32_t>(kStyle), kIntensified);
    EXPECT_EQ(value<uint32_t>(kStyleET), DSYdotStyle);

    // A knob step moves along the list of styles and reaches the selected one.
    Set step = set(kUIstyle, int32_t{1});
    step.setInfo = setRelative;
    EXPECT_EQ(transaction({step}), 0);
    EXPECT_EQ(value<uint32_t>(kStyle), kVector);
    EXPECT_EQ(value<uint32_t>(kStyleET), DSYdotStyle);
}

// A reset request reads DONE after its transaction; the palette's comes with the
// factory colours.
TEST_F(Display, ResetRequests)
{
    ASSERT_EQ(transaction<int16_t>(kPaletteH, 200, 3), 0);
    ASSERT_EQ(transaction(kPaletteReset, START), 0);
    EXPECT_EQ(value<uint32_t>(kPaletteReset), DONE);
    EXPECT_EQ(value<int16_t>(kPaletteH, 3), 150);   // the caret's hue

    ASSERT_EQ(transaction(kPersistenceReset, START), 0);
    EXPECT_EQ(value<uint32_t>(kPersistenceReset), DONE);
}

// XYZ needs the fast raster: it starts, and what it cannot run with goes off. An
// incompatible feature inhibits it (XYZ falls back to XY) until the feature goes;
// optical filtering refuses it.
TEST_F(Display, XyzStartsTheFastRasterAndIncompatibleFeaturesInhibitIt)
{
    // Stopping the fast raster returns to the requested sampling; real time alone
    // would keep it off.
    ASSERT_EQ(transaction(kRepetRequested, ACQet), 0);
    ASSERT_EQ(transaction(kAcqMode, DIGaverage), 0);
    ASSERT_EQ(transaction(kFormat, DSYxyzFormat), 0);
    EXPECT_EQ(value<uint32_t>(kZvhState), ON);
    EXPECT_EQ(value<uint32_t>(kAcqMode), DIGsample);
    EXPECT_EQ(value<uint32_t>(kRepet), ACQet);
    EXPECT_EQ(value<uint32_t>(kStopAfter), ACQbuttonStop);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);

    ASSERT_EQ(transaction(kStopAfter, ACQsingleSeq), 0);
    EXPECT_EQ(value<uint32_t>(kZvhState), OFF);
    EXPECT_EQ(value<uint32_t>(kZvhMode), INHIBITED);
    EXPECT_EQ(value<uint32_t>(kFormat), DSYxyFormat);

    ASSERT_EQ(transaction(kStopAfter, ACQbuttonStop), 0);
    EXPECT_EQ(value<uint32_t>(kZvhState), ON);
    EXPECT_EQ(value<uint32_t>(kZvhMode), OFF);

    EXPECT_EQ(transaction(kFilterOption, ON), 1);
    EXPECT_EQ(errors, std::set<uint32_t>{59});
    EXPECT_EQ(value<uint32_t>(kFilterOption), OFF);
}

// The waveform database inhibits the fast raster; leaving it keeps the sampling
// the fast raster set instead of the requested real time, so it runs again.
TEST_F(Display, LeavingTheWaveformDatabaseResumesTheFastRaster)
{
    ASSERT_EQ(transaction(kFormat, DSYxyzFormat), 0);
    ASSERT_EQ(value<uint32_t>(kZvhState), ON);
    ASSERT_EQ(value<uint32_t>(kRepet), ACQet);
    ASSERT_EQ(value<uint32_t>(kRepetRequested), ACQrt);

    ASSERT_EQ(transaction(kAcqMode, DIGwfmDB), 0);
    EXPECT_EQ(value<uint32_t>(kZvhState), OFF);
    EXPECT_EQ(value<uint32_t>(kZvhMode), INHIBITED);

    ASSERT_EQ(transaction(kAcqMode, DIGsample), 0);
    EXPECT_EQ(value<uint32_t>(kRepet), ACQet);
    EXPECT_EQ(value<uint32_t>(kIncompatible), OFF);
    EXPECT_EQ(value<uint32_t>(kZvhState), ON);
    EXPECT_EQ(value<uint32_t>(kZvhMode), OFF);
}

// An acquisition type or mode change announces the palette and intensity of the
// display in use: element 1 for the fast raster and the waveform database.
TEST_F(Display, AcquisitionChangesAnnounceThePaletteInUse)
{
    constexpr uint32_t kPalette = 0x01BD01F0, kIntensity = 0x01BD40DC;
    auto announced = [&](uint32_t paramId) {
        std::vector<dbmsParameterChangeNoticeType> list(static_cast<size_t>(changes.getListSize()));
        changes.getEntries(list.data());
        std::set<int32_t> elems;
        for (const dbmsParameterChangeNoticeType& n : list)
            if (n.paramId == paramId)
                elems.insert(n.elem);
        return elems;
    };
    ASSERT_EQ(transaction(kAcqMode, DIGwfmDB), 0);
    EXPECT_EQ(announced(kPalette), std::set<int32_t>{1});
    EXPECT_EQ(announced(kIntensity), std::set<int32_t>{1});
    ASSERT_EQ(transaction(kAcqMode, DIGaverage), 0);
    EXPECT_EQ(announced(kPalette), std::set<int32_t>{0});
    EXPECT_EQ(announced(kIntensity), std::set<int32_t>{0});

    ASSERT_EQ(transaction(kAcqMode, DIGsample), 0);
    ASSERT_EQ(transaction(kZvhState, ON), 0);
    ASSERT_EQ(value<uint32_t>(kAcqType), ACQzvh);
    EXPECT_EQ(announced(kPalette), std::set<int32_t>{1});
}

// XYZ asks for the fast raster; a second format notice (a client batch) is
// refused rather than stopping the transaction task.
TEST(DisplayDirect, FastRasterOnlyFeatureTakesOneFormatNotice)
{
    dbmsParameterChangeNoticeType formats[2] = {};
    formats[0].paramId = formats[1].paramId = dsyMgr_format;
    formats[0].elem = -1;
    formats[1].elem = 0;
    for (int32_t notices : {1, 2}) {
        uint32_t request = OFF, format = DSYxyzFormat;
        void* args[] = {&notices, formats, &request, &format};
        EXPECT_EQ(zvhOnlyFeature(4, args), notices == 1 ? 0 : 1);
        EXPECT_EQ(request, notices == 1 ? ON : OFF);
    }
}

// The functions, called as the constraint manager calls them.
TEST(DisplayDirect, GraticulePaletteAndReferenceUpdate)
{

    struct GratCase {
        uint32_t type;
        float first, second;
    } grats[] = {{GRATntsc, 0.143f, -1.76f}, {GRATpal, 0.143f, -1.76f}, {0x0013C004 /* full */, 7.0f, 7.0f}};
    for (const GratCase& c : grats) {
        float first[4] = {7, 7, 7, 7}, second[4] = {7, 7, 7, 7};
        uint32_t type = c.type;
        int32_t count = 0;
        void* args[] = {&count, nullptr, first, second, &type};
        EXPECT_EQ(dsyMgrGratType(5, args), 0);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(first[i], c.first) << std::hex << c.type;
            EXPECT_EQ(second[i], c.second) << std::hex << c.type;
        }
    }

    struct PaletteCase {
        uint32_t type, mode;
        int element;
    } palettes[] = {{ACQzvh, DIGsample, 1}, {ACQrt, DIGwfmDB, 1}, {ACQrt, DIGsample, 0}, {ACQet, DIGaverage, 0}};
    for (const PaletteCase& c : palettes) {
        uint32_t type = c.type, mode = c.mode;
        int32_t palette[2] = {0, 0}, intensity[2] = {0, 0};
        int32_t count = 0;
        void* args[] = {&count, nullptr, &type, &mode, palette, intensity};
        EXPECT_EQ(dsyMgrSetPaletteAndIntensity(6, args), 0);
        EXPECT_EQ(palette[c.element], 1);
        EXPECT_EQ(intensity[c.element], 1);
        EXPECT_EQ(palette[1 - c.element], 0);
        EXPECT_EQ(intensity[1 - c.element], 0);
    }

    // Reference 3 changed: an update only while it is shown.
    uint32_t states[12];
    for (uint32_t& s : states)
        s = OFF;
    dbmsParameterChangeNoticeType notice{};
    notice.paramId = 0x00B80070;
    notice.elem = 2;
    int32_t count = 1;
    for (uint32_t shownState : {OFF, ON}) {
        states[10] = shownState;
        int32_t force = 0;
        void* args[] = {&count, &notice, states, &force};
        EXPECT_EQ(dsyMgrRefUpdate(4, args), 0);
        EXPECT_EQ(force, shownState == ON ? 1 : 0);
    }
    states[10] = OFF;
    states[8] = ON;   // reference 1 shown, but not the one that changed
    int32_t force = 0;
    void* args[] = {&count, &notice, states, &force};
    EXPECT_EQ(dsyMgrRefUpdate(4, args), 0);
    EXPECT_EQ(force, 0);
}
