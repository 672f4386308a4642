// The mask drawing layer on the instrument's definition: segment blocks of any
// stored length reach their own item only, autofit shorts become floats, the mask
// editor flag, and the autoset record refreshed only by autoset-in-progress.
#include <gtest/gtest.h>

#include <functional>

#include "dsy_layer_fixture.h"

using namespace dsytest;
using namespace dsymask;

namespace {

class DsyMaskDrawMap : public DsyLayerFixture {
protected:
    DsyMaskDefineRecord& define() { return *DsyMaskDefineRTLPtr; }

    static std::vector<uint8_t> segment(uint32_t count, float first)
    {
        std::vector<uint8_t> bytes(4 + 8 * count);
        std::memcpy(bytes.data(), &count, 4);
        for (uint32_t k = 0; k < 2 * count; ++k) {
            const float v = first + static_cast<float>(k);
            std::memcpy(bytes.data() + 4 + 4 * k, &v, 4);
        }
        return bytes;
    }
};

}  // namespace

TEST_F(DsyMaskDrawMap, HookupCreatesEighteenItemsAndThirtyNineTransformers)
{
    EXPECT_EQ(transformersAdded[2], 39);
    EXPECT_EQ(list->retriveRtlDataElement(DSY_MASK_DEFINE_ITEM)->getDataPtr(), DsyMaskDefineRTLPtr);
    for (int s = 0; s < DSY_MASK_BND_BLK_ITEMS; ++s) {
        RtlData* item = list->retriveRtlDataElement(DSY_MASK_BND_BLK_FIRST_ITEM + s);
        ASSERT_NE(item, nullptr) << s;
        EXPECT_EQ(item->getDataPtr(), DsyMaskBndBlkRTLPtr[s]);
        EXPECT_EQ(item->getSize(), 412);
    }
    EXPECT_EQ(list->retriveRtlDataElement(DSY_AUTOSET_ITEM)->getDataPtr(), DsyAutosetRTLPtr);
    // The factory run: present time base and pre-scaling, reserved words untouched.
    EXPECT_EQ(define().actHorzScale, dbCheckPoint->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0));
    // No mask yet: the preset scale is the time base's factory 1 us/div, no margin.
    EXPECT_EQ(define().preHorzScale, 1e-06);
    EXPECT_EQ(define().marginPercentage, 0.0f);
    EXPECT_EQ(define().reserved[0], 0u);
    EXPECT_EQ(define().reserved[1], 0u);
}

TEST_F(DsyMaskDrawMap, ASegmentBlockFillsItsOwnItemWhateverItsStoredLength)
{
    const struct {
        const char* name;
        std::vector<uint8_t> block;
    } cases[] = {
        {"three vertices", segment(3, 1.0f)},
        {"full block", segment(51, -20.0f)},
        {"empty segment", segment(0, 0.0f)},   // the count alone
        {"no bytes at all", {}},
        {"two vertices after the full one", segment(2, 7.5f)},
    };
    std::vector<uint8_t> others[DSY_MASK_BND_BLK_ITEMS];
    for (int s = 0; s < DSY_MASK_BND_BLK_ITEMS; ++s)
        others[s].assign(DsyMaskBndBlkRTLPtr[s]->bytes, DsyMaskBndBlkRTLPtr[s]->bytes + 412);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putBlock(maskPre_boundaryPoints, 7, c.block);
        commit({{maskPre_boundaryPoints, 7}});
        EXPECT_EQ(fetch(), (std::set<int32_t>{0x10000F}));
        std::vector<uint8_t> expected(412, 0);
        std::copy(c.block.begin(), c.block.end(), expected.begin());
        EXPECT_EQ(std::vector<uint8_t>(DsyMaskBndBlkRTLPtr[7]->bytes, DsyMaskBndBlkRTLPtr[7]->bytes + 412), expected);
        for (int s = 0; s < DSY_MASK_BND_BLK_ITEMS; ++s) {
            if (s != 7) {
                EXPECT_EQ(std::vector<uint8_t>(DsyMaskBndBlkRTLPtr[s]->bytes, DsyMaskBndBlkRTLPtr[s]->bytes + 412),
                          others[s])
                    << s;
            }
        }
    }
}

TEST_F(DsyMaskDrawMap, AutofitShortsBecomeExactFloats)
{
    const struct {
        uint32_t param;
        int16_t value;
        float DsyMaskDefineRecord::*field;
    } cases[] = {
        {mask_maskAutoFitHorz, -3, &DsyMaskDefineRecord::autoFitHorz},
        {mask_maskAutoFitVert, 32767, &DsyMaskDefineRecord::autoFitVert},
        {mask_maskAutoFitHorz, -32768, &DsyMaskDefineRecord::autoFitHorz},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        set(c.param, -1, c.value);
        EXPECT_EQ(define().*c.field, static_cast<float>(c.value));
    }
    EXPECT_EQ(define().autoFitHorz, -32768.0f);
    EXPECT_EQ(define().autoFitVert, 32767.0f);
}

TEST_F(DsyMaskDrawMap, OnlyTheTwoMaskEditorWindowsCountAsAnOpenEditor)
{
    EXPECT_EQ(define().editorWindowOpen, OFF);   // factory: no control window
    const struct {
        const char* window;
        uint32_t flag;
    } cases[] = {{"EXTAPPmaskEditHSCW", ON}, {"EXTAPPnone", OFF}, {"EXTAPPcrisvelt", ON}, {"EXTAPPnone", OFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        set(extAppMgr_UIctrlWin, -1, enumId(c.window));
        EXPECT_EQ(define().editorWindowOpen, c.flag);
    }
}

TEST_F(DsyMaskDrawMap, TheAutosetRecordMovesWithAutosetInProgressOnly)
{
    set(maskAutoset_vertScale, -1, ON);
    EXPECT_EQ(fetch(), std::set<int32_t>{});
    EXPECT_EQ(DsyAutosetRTLPtr->vertScale, OFF);

    put(maskAutoset_horzPosition, -1, ON);
    put(maskAutoset_oneAutofit, -1, ON);
    set(autosetMgr_autosetInProgress, -1, ON);
    EXPECT_EQ(fetch(), (std::set<int32_t>{DSY_AUTOSET_ITEM}));
    const uint32_t words[6] = {ON, ON, OFF, ON, ON, OFF};   // in progress, one autofit, h scale, h pos, v scale, v pos
    EXPECT_EQ(std::memcmp(DsyAutosetRTLPtr, words, sizeof words), 0);
}

TEST_F(DsyMaskDrawMap, DefinitionFieldsTakeTheCommittedValue)
{
    struct Case {
        const char* name;
        std::function<void()> change;
        std::function<bool()> mapped;
        std::set<int32_t> items = {DSY_MASK_DEFINE_ITEM};
    };
    const uint32_t MASKuser = enumId("MASKuser");
    const uint32_t positive = enumId("MASKpolarityPositive"), DBMStrue = enumId("DBMStrue");
    const Case cases[] = {
        {"selection", [&] { set(mask_selection, -1, MASKuser); }, [&] { return define().selection == MASKuser; }},
        {"display", [&] { set(mask_displayMask, -1, ON); }, [&] { return define().displayMask == ON; }},
        {"margin mode", [&] { set(mask_marginMode, -1, ON); }, [&] { return define().marginMode == ON; }},
        {"margin", [&] { set(mask_marginPercentage, -1, 12.5f); }, [&] { return define().marginPercentage == 12.5f; }},
        {"invert", [&] { set(mask_invertMask, -1, positive); }, [&] { return define().invertMask == positive; }},
        {"invert allowed", [&] { set(mask_invertAllowed, -1, DBMStrue); },
         [&] { return define().invertAllowed == DBMStrue; },
         {DSY_MASK_DEFINE_ITEM, DSY_MASK_TEST_MODE_ITEM}},   // the mask test carries it too
        {"lock", [&] { set(mask_lockToWfm, -1, ON); }, [&] { return define().lockToWfm == ON; }},
        {"autofit", [&] { set(mask_maskAutoFitMode, -1, ON); }, [&] { return define().autoFitMode == ON; }},
        {"pre h scale", [&] { set(maskPre_horzScale, -1, 2.5e-9); }, [&] { return define().preHorzScale == 2.5e-9; }},
        {"time base", [&] { set(horzCmdr_mainTDiv, -1, 2e-6); }, [&] { return define().actHorzScale == 2e-6; }},
        {"pre h position", [&] { set(maskPre_horzPosition, -1, -12.0f); },
         [&] { return define().preHorzPosition == -12.0f; }},
        {"pre v scale", [&] { set(maskPre_vertScale, -1, 0.05f); }, [&] { return define().preVertScale == 0.05f; }},
        {"pre v position", [&] { set(maskPre_vertPosition, -1, 1.5f); },
         [&] { return define().preVertPosition == 1.5f; }},
        {"pre v offset", [&] { set(maskPre_vertOffset, -1, -0.25f); }, [&] { return define().preVertOffset == -0.25f; }},
        {"segment", [&] { set(maskEdit_selectedSegment, -1, int16_t{5}); },
         [&] { return define().selectedSegment == 5; }},
        {"vertex", [&] { set(maskEdit_selectedVertex, -1, int16_t{12}); },
         [&] { return define().selectedVertex == 12; }},
        {"highlight", [&] { set(mask_highlightHits, -1, ON); }, [&] { return define().highlightHits == ON; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_TRUE(c.mapped());
        EXPECT_EQ(fetch(), c.items);
    }
    EXPECT_EQ(define().reserved[0], 0u);
    EXPECT_EQ(define().reserved[1], 0u);
}

// Longer values than the items hold would be cut on their way to the display.
TEST(DsyMaskDefinition, BoundaryBlocksAndTheSaveDirectoryFitTheirItems)
{
    int checked = 0;
    for (const dbfgen::Parameter& p : definition().parameters) {
        if (p.name == "maskPre_boundaryPoints") {
            EXPECT_EQ(p.maxLength, DSY_MASK_BOUNDARY_BLOCK_BYTES);
            EXPECT_EQ(p.elementCount(), DSY_MASK_BND_BLK_ITEMS);
            ++checked;
        }
        if (p.name == "maskCount_saveWfmOnFailureDir") {
            EXPECT_LT(p.maxLength, MASK_TEST_DIR_BYTES);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2);
}
