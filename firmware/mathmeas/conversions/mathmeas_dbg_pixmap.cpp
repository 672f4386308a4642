// A service entry for the shell: the pixmap path on the current record of a
// waveform slot. The record accumulates into a 32-bit pixmap as a pixmap
// assignment would; that pixmap, taken as a static picture, is copied into a
// 16-bit one, whose mask count over a full-screen segment must be the number
// of the record's samples that fell on the screen.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_resource_adaptors.h"
#include "mathmeas/conversions/mathmeas_conversions.h"
#include "mathmeas/conversions/mathmeas_dbg_slot.h"
#include "mathmeas/conversions/mathmeas_pixmap_conversions.h"
#include "measurements/mask_proxy.h"
#include "shellSym.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

namespace {

constexpr uint32_t kCheckDimensions = 0x1;
constexpr uint32_t kClearPixmap = 0x10000;

// A pixmap waveform of its own memory, reached as the assignment reaches its
// target.
class PixmapTarget : public GenericResourceAdaptor {
public:
    explicit PixmapTarget(ExpFormatType format) : wfm(WFMDATA_PIXMAP, 1), counts(100000)
    {
        wfm.setPixMapBufferSizeValues(format, ROWS_IN_PIXMAP_GRID, COLUMNS_IN_PIXMAP_GRID, 0);
        wfm.setBegOfCurveStorage(counts.data(), 0, 0);
        wfm.makeWfmSetLive();
    }
    ~PixmapTarget() override { delete strategy; }
    WfmFacade* pwfWfmFacadeGet() override { return &wfm; }
    void* pvBaseAddressGet() override { return counts.data(); }
    Conversions_Strategy* pconvConversionGet() override
    {
        // Made once the geometry is known: the row mapping is fixed at construction.
        if (strategy == nullptr)
            strategy = static_cast<Pixmap_Conversions_Strategy*>(MathMeas_Select_Conversion_Strategy(&wfm, 0, 0));
        return strategy;
    }
    Pixmap_Conversions_Strategy* pixmap() { return static_cast<Pixmap_Conversions_Strategy*>(pconvConversionGet()); }

    WfmFacade wfm;
    std::vector<uint64_t> counts;   // room for the widest count
    Pixmap_Conversions_Strategy* strategy = nullptr;
};

int selfTest(WfmFacade* w, int slot)
{
    Conversions_Strategy* record =
        w->getWaveformDataType(0) == WFMDATA_VECTOR ? MathMeas_Select_Conversion_Strategy(w, 0, 0) : nullptr;
    if (record == nullptr) {
        std::printf("mathmeasDbgPixmapSelfTest: slot %d holds no vector record\n", slot);
        return -1;
    }
    const int32_t points = record->getRecordLength();
    PixmapTarget wide(EXPLICIT_UINT32), narrow(EXPLICIT_INT16);
    {
        MathMeas_Environment env;
        env.setStatusChangeInfo(kCheckDimensions | kClearPixmap, ~0u);
        record->addToPixmap(&wide, &env, nullptr);
    }
    delete record;
    // A picture that no longer accumulates: the transfer copies it into a
    // pixmap of the same screen.
    wide.wfm.makeWfmSetStatic();
    for (unsigned short d = 0; d < 2; ++d) {
        narrow.wfm.setImplicitDimensionScale(wide.wfm.getImplicitDimensionScale(d, 0), d, 0);
        narrow.wfm.setImplicitDimensionOffset(wide.wfm.getImplicitDimensionOffset(d, 0), d, 0);
    }
    {
        MathMeas_Environment env;
        env.setStatusChangeInfo(kClearPixmap, ~0u);
        wide.pixmap()->addToPixmap(&narrow, &env, nullptr);
    }
    MaskProxy proxy;
    proxy.startIndexSet(0);
    proxy.indexCountSet(COLUMNS_IN_PIXMAP_GRID);
    MaskEnvelope screen;
    for (MaskEnvelopeColumn& c : screen.column)
        c = {.top = 0.0f, .bottom = ROWS_IN_PIXMAP_GRID - 1.0f};
    narrow.pixmap()->maskConvert(proxy, &screen);
    const int64_t hits = narrow.pixmap()->maskCount(proxy);
    std::printf("mathmeasDbgPixmapSelfTest: slot %d points %d placed %llu accumulated %u copied max %llu hits %lld\n",
                slot, static_cast<int>(points),
                static_cast<unsigned long long>(narrow.wfm.getGeneralPurposeCounter(0)),
                static_cast<unsigned>(narrow.wfm.getAccumulatedWfmCnt(0)),
                static_cast<unsigned long long>(narrow.wfm.getPixMapMaxValue(0)), static_cast<long long>(hits));
    return static_cast<int>(hits);
}

}  // namespace

// The mask hits of the slot's record through the pixmaps, -1 without a record.
int mathmeasDbgPixmapSelfTest(int slot)
{
    if (slot < 0 || slot > WFM_SLOT_ID_LAST) {
        std::printf("usage: mathmeasDbgPixmapSelfTest slot\n");
        return -1;
    }
    int hits = -1;
    mathmeasDbgWithSlotRecord("mathmeasDbgPixmapSelfTest", slot, [&](WfmFacade* w) { hits = selfTest(w, slot); });
    return hits;
}

SHELL_FUNC(mathmeasDbgPixmapSelfTest);
