// The display transforms: starting values and the init's fields, the conversions
// against hand-worked values, the graticule records of each zoom state, and a
// reader in another task that never sees half a redraw.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

#include "display/dsy_sync.h"
#include "display/dsy_tx.h"
#include "display/records/dsy_items.h"
#include "display/records/dsy_zoom_records.h"

namespace {

class DsyTxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dsyInitDsyTxFields();
        dsyTxSetGratForZoom(false, 50);
    }
    // Sets entry [zoom][trace] with the given edit.
    static void edit(int32_t trace, int32_t zoom, const std::function<void(DsyTxEntry&)>& fn)
    {
        DsyTxEntry e = dsyTxGetEntry(trace, zoom);
        fn(e);
        dsyTxPutEntry(trace, zoom, e);
    }
};

}  // namespace

TEST_F(DsyTxTest, EntriesStartCentredUnzoomedAndTheInitSetsTheFiveScalePairs)
{
    for (int32_t z = 0; z < DSY_TX_VIEWS; ++z)
        for (int32_t t = 0; t < DSY_TX_WAVEFORMS; ++t) {
            const DsyTxEntry e = DsyTx[z][t];
            EXPECT_EQ(e.horzPos, 50.0);
            EXPECT_EQ(e.shownPos, 50.0);
            EXPECT_EQ(e.horzZoom, 1.0);
            EXPECT_EQ(e.vertZoom, 1.0f);
            EXPECT_EQ(e.minCount, 1);
            EXPECT_EQ(e.maxCount, 1);
            EXPECT_EQ(e.zoomTraceNum, t + 1);
            EXPECT_EQ(e.divToRowScale, 400.0);
            EXPECT_EQ(e.divToRowOffset, 0.0);
            EXPECT_EQ(e.unitsToRowScale, 1.0);
            EXPECT_EQ(e.pctToColScale, 500.0);
            EXPECT_EQ(e.secPerColumn, 1.0);
            EXPECT_EQ(e.trigPos, 0.0);
        }
    EXPECT_EQ(sizeof(DsyTx) / sizeof(DsyTxEntry), 108u);
}

TEST_F(DsyTxTest, ConversionsOfAnEntry)
{
    // Trace 2 in zoom 3: 0.25 s per column, offset 10 columns; rows 20 per unit
    // from row 200; 4 columns per percent from column -50; visible from column 17.
    edit(2, 0, [](DsyTxEntry& e) {
        e.pctToColScale = 200.0;   // a record spanning 4 divisions
        e.horzPos = 40.0;
        e.trigPos = 30.0;
        e.samplesPerColPerPoint = 2.0;
    });
    edit(2, 3, [](DsyTxEntry& e) {
        e.secPerColumn = 0.25;
        e.colOffset = 10.0;
        e.unitsToRowScale = 20.0;
        e.unitsToRowOffset = 200.0;
        e.divToRowScale = -50.0;
        e.divToRowOffset = 250.0;
        e.pctToColScale = 4.0;
        e.pctToColOffset = -50.0;
        e.visibleStartColumn = 17;
        e.horzPos = 50.0;
        e.horzZoom = 4.0;
    });
    // Truncated toward zero, never floored.
    EXPECT_EQ(dsyTxPctToColumn(2, 3, 12.4), 0);     // 49.6 - 50 = -0.4
    EXPECT_EQ(dsyTxPctToColumn(2, 3, 30.0), 70);
    EXPECT_EQ(dsyTxDivToRow(2, 3, 1.5), 175);
    EXPECT_EQ(dsyTxDivToRow(2, 3, 5.01), 0);        // -0.5 truncates to 0
    EXPECT_EQ(dsyTxRowToVUnits(2, 3, 260), 3.0);
    EXPECT_EQ(dsyTxColumnToTime(2, 3, 60), 12.5);
    EXPECT_EQ(dsyGetTCoff(2, 3), 17);
    // A 4-division record is centred: 150 columns, plus 4/10 of the column offset.
    EXPECT_EQ(dsyTxTimeToColumn(2, 3, 12.5), 50 + 4 + 150);
    // From the main entry, whatever zoom and seconds: 40 - 30 / 2.
    EXPECT_EQ(dsyTxTimeToPct(2, 3, 123.0), 25.0);
    EXPECT_EQ(dsyTxTimeToPct(2, 0, -1.0), 25.0);
    // Zoom 3 shows 50 - 12.5 = 37.5 % onward, four times magnified.
    EXPECT_EQ(dsyTxPctToScreenColumn(2, 3, 0.375), 0);
    EXPECT_EQ(dsyTxPctToScreenColumn(2, 3, 0.5), 250);
    EXPECT_EQ(dsyTxPctToScreenColumn(2, 3, 0.25), -250);
    EXPECT_EQ(dsyTxPctToScreenColumn(2, 0, 0.5), 250);
    EXPECT_EQ(dsyTxPctToScreenColumn(2, 0, 0.999), 499);
}

TEST_F(DsyTxTest, TimeToColumnSpansTheWholeScreenWithoutCentring)
{
    for (double pctScale : {500.0, 0.0}) {
        edit(5, 0, [pctScale](DsyTxEntry& e) {
            e.pctToColScale = pctScale;
            e.secPerColumn = 0.5;
            e.colOffset = -20.0;
        });
        EXPECT_EQ(dsyTxTimeToColumn(5, 0, 50.0), 80) << pctScale;
    }
}

TEST_F(DsyTxTest, VerticalUnitsRoundHalfUpByTruncation)
{
    const struct {
        double units;
        int32_t row;
    } cases[] = {{12.5, 13}, {-12.5, -12}, {12.49, 12}, {-12.6, -12}, {-13.6, -13}, {0.0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(dsyTxVUnitsToRow(0, 0, c.units), c.row) << c.units;
}

TEST_F(DsyTxTest, GraticuleRecordsFollowTheZoomStateAndPlaceFractions)
{
    const struct {
        bool on;
        int32_t size;
        DsyGratTxRecord main, zoom;
    } states[] = {
        {false, 50, {442, 400}, {0, 0}},
        {true, 50, {242, 200}, {446, 200}},
        {true, 80, {122, 80}, {446, 320}},
        {true, 100, {442, 400}, {442, 400}},
    };
    for (const auto& s : states) {
        dsyTxSetGratForZoom(s.on, s.size);
        EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_MAIN).bottomRow, s.main.bottomRow) << s.size;
        EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_MAIN).height, s.main.height) << s.size;
        EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_ZOOM).bottomRow, s.zoom.bottomRow) << s.size;
        EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_ZOOM).height, s.zoom.height) << s.size;
    }

    // The zoom synchronisation's entry takes the state from the display's copy of
    // the general zoom record.
    ZoomGeneralRecord zoom{};
    zoom.state = 0x00268004;   // ON
    zoom.windowSize = 80;
    dsyCopyToWorking(DSY_ZOOM_GENERAL_ITEM, &zoom);
    dsyUpdateGratTxfm();
    EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_MAIN).bottomRow, 122);
    EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_ZOOM).height, 320);
    zoom.state = 0x00264004;   // OFF
    dsyCopyToWorking(DSY_ZOOM_GENERAL_ITEM, &zoom);
    dsyUpdateGratTxfm();
    EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_MAIN).height, 400);
    EXPECT_EQ(dsyTxGetGrat(DSY_GRAT_ZOOM).height, 0);

    dsyTxSetGratForZoom(false, 0);
    EXPECT_EQ(dsyTxGratPctToRow(0, 0, 0.0), 0);
    EXPECT_EQ(dsyTxGratPctToRow(0, 0, 1.0), 400);
    EXPECT_EQ(dsyTxGratPctToRow(0, 0, 0.29), 116);   // 115.999... lifted by 0.001
    dsyTxSetGratForZoom(true, 50);
    EXPECT_EQ(dsyTxGratPctToRow(0, 1, 0.0), 204);
    EXPECT_EQ(dsyTxGratPctToRow(0, 0, 1.0), 200);

    edit(1, 0, [](DsyTxEntry& e) {
        e.unitsToRowScale = 50.0;
        e.unitsToRowOffset = 100.0;
    });
    EXPECT_EQ(dsyTxGratPctToVUnits(1, 0, 0.5), 0.0);    // (200 x 0.5 - 100) / 50
    EXPECT_EQ(dsyTxGratPctToVUnits(1, 0, 1.0), 2.0);
}

TEST_F(DsyTxTest, FrintRoundsToNearestEven)
{
    EXPECT_EQ(frint(2.5), 2.0);
    EXPECT_EQ(frint(3.5), 4.0);
    EXPECT_EQ(frint(-2.6), -3.0);
}

// A redraw writes an entry whose fields all carry one number; a reader in another
// task must never see two numbers in one copy.
TEST_F(DsyTxTest, AReaderInAnotherTaskGetsAWholeEntry)
{
    edit(7, 4, [](DsyTxEntry& e) { e.horzPos = e.horzZoom = e.compression = e.trigPos = e.secPerColumn = 0.0; });
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            const DsyTxEntry e = dsyTxGetEntry(7, 4);
            if (e.horzPos != e.horzZoom || e.horzPos != e.compression || e.horzPos != e.trigPos ||
                e.horzPos != e.secPerColumn)
                ++torn;
        }
    });
    for (int k = 1; k <= 200000; ++k) {
        const auto v = static_cast<double>(k);
        edit(7, 4, [v](DsyTxEntry& e) { e.horzPos = e.horzZoom = e.compression = e.trigPos = e.secPerColumn = v; });
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
