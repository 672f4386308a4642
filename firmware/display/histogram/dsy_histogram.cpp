#include "display/dsy_histogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "constraints/conversions/wfm_enum.h"
#include "display/driver/dsy_blit.h"
#include "display/driver/dsy_glyph.h"
#include "display/driver/dsy_glyph_mgr.h"
#include "display/driver/dsy_text_plane.h"
#include "display/dsy_cook.h"
#include "display/dsy_draw.h"
#include "display/dsy_exec_settings.h"
#include "display/dsy_hist_lines.h"
#include "display/dsy_histogram_obj.h"
#include "display/dsy_markers.h"
#include "display/dsy_net_mgr.h"
#include "display/dsy_sync.h"
#include "display/dsy_trace_sup.h"
#include "display/records/dsy_histo_mode_record.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "shellSym.h"
#include "waveform/wfm_access.h"

namespace {

constexpr uint32_t kOn = dsyenum::ON;
constexpr uint32_t kOff = dsyenum::OFF;
constexpr uint32_t kLinear = 0x0047C004;   // WFMlinear
constexpr uint32_t kLog = 0x00480004;      // WFMlog
constexpr int32_t kPixelsPerDivision = 50;
constexpr float kHorizontalMaxDivisions = 8.0f;
constexpr float kVerticalMaxDivisions = 10.0f;
constexpr uint32_t kVerticalStorage = 2;
constexpr int32_t kCurvePixmap = 3;   // 64-bit counts
constexpr Point kMainOffset{24, 42};
constexpr Point kZoomOffset{24, 247};

#define HIST_ASSERT(expr, text) \
    ((expr) ? static_cast<void>(0) : __assert("Assertion failed: " text ", file dsyHistogram\n"))

bool validType(uint32_t type) { return type == kOff || type == kLinear || type == kLog; }

// The settings database's histogram display is OFF or ON; ON draws the linear
// histogram (the log one is asked for by name).
uint32_t displayTypeOf(uint32_t setting) { return setting == kOn ? kLinear : setting; }

DsyHistoModeRecord ExecHM{};

DsyGlyphMgrHandle* ulHistBoxHandle = nullptr;
DsyGlyphMgrHandle* ulZoomHistBoxHandle = nullptr;

// The zoom number of the histogram (1-4; a record not yet received names zoom 1).
int32_t histZoom() { return 1 <= ExecHM.zoomWindow && ExecHM.zoomWindow <= 4 ? ExecHM.zoomWindow : 1; }

int32_t truncated(double v) { return static_cast<int32_t>(v); }

DsyGlyphLine barGlyph(uint8_t colour, Point origin, const Rect* clip, int32_t x, int32_t y, int32_t length,
                      uint16_t orientation)
{
    DsyGlyphLine l{};
    l.g.usType = DSY_GL_LINE;
    l.g.state = DSY_GL_ON;
    l.g.x = x;
    l.g.y = y;
    l.g.offX = origin.x;
    l.g.offY = origin.y;
    l.g.clip = clip;
    l.g.fg = colour;
    l.bits = DsyTileOnes;
    l.period = 16;
    l.length = static_cast<uint16_t>(length);
    l.orientation = orientation;
    l.device = FORM_DT_TEXT1;
    return l;
}

void drawBar(const DsyGlyphLine& l, int32_t rule)
{
    if (l.length == 0)
        return;
    dsyTXDrawLineGlyph(FORM_DT_TEXT1, rule, &l.g, 1);
}

// A box glyph as the histogram draws it, OFF until placed (both box glyphs are
// always box records: the glyph manager compares and copies them by type).
void boxGlyph(DsyGlyphOBox& b)
{
    std::memset(&b, 0, sizeof b);
    b.g.usType = DSY_GL_OBOX;
    b.g.state = DSY_GL_OFF;
    b.g.fg = 1;
    b.bits = DsyTileOnes;
    b.period = 16;
    b.device = FORM_DT_TEXT0;
}

void updateBoxGlyphs()
{
    if (ulHistBoxHandle != nullptr)
        dsyGlyphMgrUpdate(ulHistBoxHandle, &dgZBoxHist.g);
    if (ulZoomHistBoxHandle != nullptr)
        dsyGlyphMgrUpdate(ulZoomHistBoxHandle, &dgZBoxHistZoom.g);
}

}  // namespace

DsyGlyphOBox dgZBoxHist{};
DsyGlyphOBox dgZBoxHistZoom{};
Histogram* pHHistogram = nullptr;
Histogram* pVHistogram = nullptr;
int32_t dsyHistoCount = 0;

DsyHistoModeRecord* dsyExecHM() { return &ExecHM; }

// ---- Histogram ----

Histogram::Histogram(uint8_t colour, float divisions, uint32_t displayType, Point offset, Point zoomOffset)
    : divisions_(divisions),
      zoomDispMode_(dsyZoomOn() ? kOn : kOff),
      colour_(colour),
      displayType_(displayType),
      offset_(offset),
      zoomOffset_(zoomOffset)
{
    if (!validType(displayType)) {
        displayType_ = kOff;
        HIST_ASSERT(false, "validDisplayType");
    }
}

Histogram::~Histogram() = default;

void Histogram::clearLengths()
{
    for (uint16_t i = 0; i < bins_; ++i)
        lengths_[i] = 0;
}

double Histogram::SafeLog(double x) { return x == 0.0 ? 0.0 : std::log(x); }

double Histogram::ArrayMax(const uint32_t* counts) const
{
    HIST_ASSERT(bins_ > 0, "usNumBins > 0");
    uint32_t m = counts[0];
    for (uint16_t i = 1; i < bins_; ++i)
        m = counts[i] > m ? counts[i] : m;
    return static_cast<double>(m);
}

double Histogram::ArrayMax(const uint64_t* counts) const
{
    HIST_ASSERT(bins_ > 0, "usNumBins > 0");
    uint64_t m = counts[0];
    for (uint16_t i = 1; i < bins_; ++i)
        m = counts[i] > m ? counts[i] : m;
    return static_cast<double>(m);
}

template <typename T>
void Histogram::displayCounts(const T* counts)
{
    if (displayType_ == kOff)
        return;
    const bool log = displayType_ == kLog;
    double m = ArrayMax(counts);
    if (m < 1.0) {
        Reset();
    } else {
        if (log)
            m = SafeLog(m);
        // With a largest count of 1 the log scale has no finite value: every
        // non-zero bin is then drawn 1 long.
        const double scale = static_cast<double>(static_cast<float>(divisions_ * kPixelsPerDivision)) / m;
        for (uint16_t i = 0; i < bins_; ++i) {
            double v = static_cast<double>(counts[i]);
            if (log)
                v = SafeLog(v);
            const double scaled = v * scale;
            uint16_t length = 0;
            if (std::isfinite(scaled) && scaled > 0.0)
                length = static_cast<uint16_t>(std::min(std::nearbyint(scaled), 65535.0));
            if (length == 0 && counts[i] != 0)
                length = 1;
            DrawLine(length, i);
        }
    }
    updateBoxGlyphs();
}

void Histogram::Display(const uint32_t* counts) { displayCounts(counts); }
void Histogram::Display(const uint64_t* counts) { displayCounts(counts); }

void Histogram::Reset()
{
    EraseDisplay();
    clearLengths();
}

void Histogram::SetZoomValues(int32_t trace)
{
    const DsyGratTxRecord main = dsyTxGetGrat(DSY_GRAT_MAIN);
    gratBottom_ = main.bottomRow;
    gratHeight_ = main.height;
    zoomGratHeight_ = dsyTxGetGrat(DSY_GRAT_ZOOM).height;
    trace_ = trace;
    mainTx_ = dsyTxGetEntry(trace, 0);
    zoomTx_ = dsyTxGetEntry(trace, histZoom());
    zoomWinSize_ = static_cast<uint16_t>(dsyZoomGratSize());
    zoomDispMode_ = dsyZoomOn() ? kOn : kOff;
    offset_ = Point{zoomUpperClip->left, zoomUpperClip->top};
    zoomOffset_ = Point{zoomLowerClip->left, zoomLowerClip->top};
}

bool Histogram::ZoomChanged() const
{
    const DsyTxEntry now = dsyTxGetEntry(trace_, histZoom());
    return now.unitsToRowScale != zoomTx_.unitsToRowScale || now.unitsToRowOffset != zoomTx_.unitsToRowOffset ||
           now.secPerColumn != zoomTx_.secPerColumn || now.colOffset != zoomTx_.colOffset ||
           (dsyZoomOn() ? kOn : kOff) != zoomDispMode_;
}

void Histogram::SetColor(uint8_t colour)
{
    colour_ = colour;
    Redraw();
}

void Histogram::SetDisplayType(uint32_t displayType)
{
    if (validType(displayType)) {
        Reset();
        displayType_ = displayType;
        return;
    }
    EraseDisplay();
    displayType_ = kOff;
    HIST_ASSERT(false, "validDisplayType");
}

// ---- Horizontal: one bar per column hanging down from the top of the window ----

HorizontalHistogram::HorizontalHistogram(uint8_t colour, float divisions, uint32_t displayType, Point offset,
                                         Point zoomOffset)
    : Histogram(colour, divisions, displayType, offset, zoomOffset)
{
    lengths_ = own_;
    bins_ = kBins;
    clearLengths();
    SetDivisions(divisions);
}

void HorizontalHistogram::SetDivisions(float divisions)
{
    Reset();
    divisions_ = divisions > kHorizontalMaxDivisions ? kHorizontalMaxDivisions : divisions;
}

void HorizontalHistogram::change(uint16_t bin, uint16_t from, uint16_t to)
{
    if (from == to)
        return;
    const bool zoomOn = zoomDispMode_ == kOn;
    auto drawIn = [&](Point origin, const Rect* clip, double k, int32_t column) {
        DsyGlyphLine l = barGlyph(colour_, origin, clip, column, 0, 0, 1);
        if (to > from) {
            int32_t start = truncated(from * k - 1);
            int32_t length = truncated((to - from) * k + 1);
            if (start < 0) {
                start = truncated(from * k);
                length = truncated((to - from) * k);
            }
            l.g.y = start;
            l.length = static_cast<uint16_t>(length);
            drawBar(l, DSY_RULE_COPY);
        } else {
            l.g.y = truncated(to * k);
            l.length = static_cast<uint16_t>(truncated((from - to) * k + 5));
            drawBar(l, DSY_RULE_ERASE);
        }
    };
    const double kMain = zoomOn ? (100.0 - zoomWinSize_) / 100.0 : 1.0;
    drawIn(offset_, zoomUpperClip, kMain, bin);
    if (zoomOn) {
        const double f = zoomTx_.horzZoom;
        const double first = (zoomTx_.horzPos - 50.0 / f) / 100.0 * kBins;
        const int32_t column = truncated((bin - first) * f);
        const auto repeat = static_cast<int32_t>(f);
        for (int32_t c = column; c < column + (repeat < 1 ? 1 : repeat); ++c)
            drawIn(zoomOffset_, zoomLowerClip, zoomWinSize_ / 100.0, c);
    }
}

void HorizontalHistogram::DrawLine(uint16_t length, uint16_t bin)
{
    if (bin >= kBins || length == lengths_[bin])
        return;
    change(bin, lengths_[bin], length);
    lengths_[bin] = length;
}

void HorizontalHistogram::EraseDisplay()
{
    for (uint16_t b = 0; b < kBins; ++b)
        if (lengths_[b] != 0)
            change(b, lengths_[b], 0);
}

void HorizontalHistogram::Redraw()
{
    for (uint16_t b = 0; b < kBins; ++b)
        if (lengths_[b] != 0)
            change(b, 0, lengths_[b]);
}

// ---- Vertical: one bar per half percent of the height, growing to the right ----

VerticalHistogram::VerticalHistogram(uint8_t colour, float divisions, uint32_t displayType, Point offset,
                                     Point zoomOffset, uint16_t height)
    : Histogram(colour, divisions, displayType, offset, zoomOffset), height_(height)
{
    lengths_ = own_;
    bins_ = kBins;
    clearLengths();
    SetDivisions(divisions);
}

void VerticalHistogram::SetDivisions(float divisions)
{
    Reset();
    divisions_ = divisions > kVerticalMaxDivisions ? kVerticalMaxDivisions : divisions;
}

void VerticalHistogram::SetHeight(uint16_t height)
{
    EraseDisplay();
    height_ = height;
    Redraw();
}

void VerticalHistogram::bar(uint16_t bin, int32_t first, int32_t length, int32_t rule, bool live)
{
    if (length <= 0)
        return;
    const bool zoomOn = live ? dsyZoomOn() : zoomDispMode_ == kOn;
    const int32_t split = live ? dsyZoomGratSize() : zoomWinSize_;
    const double from = bin / static_cast<double>(kBins);
    const double to = (bin + 1) / static_cast<double>(kBins);
    auto mainRow = [&](double fraction) {
        return live ? dsyTxGratPctToRow(0, 0, fraction)
                    : truncated(fraction * gratHeight_ + 0.001) + gratBottom_ - gratHeight_ - 42;
    };
    if (!(zoomOn && split == 100)) {
        const Rect* clip = zoomOn ? zoomUpperClip : &DsySglGrClipRect;
        const int32_t end = mainRow(to);
        for (int32_t row = mainRow(from); row < end; ++row) {
            if (!zoomOn && row + offset_.y >= DsySglGrClipRect.bottom)
                continue;
            drawBar(barGlyph(colour_, offset_, clip, first, row, length, 0), rule);
        }
    }
    if (zoomDispMode_ == kOn) {
        auto zoomRow = [&](double fraction) {
            if (live)
                return dsyTxVUnitsToRow(trace_, histZoom(), dsyTxGratPctToVUnits(trace_, 0, fraction));
            return truncated((fraction * gratHeight_ - mainTx_.unitsToRowOffset) / mainTx_.unitsToRowScale *
                                 zoomTx_.unitsToRowScale +
                             zoomTx_.unitsToRowOffset + 0.5);
        };
        int32_t a = zoomRow(from), b = zoomRow(to);
        if (a > b)
            std::swap(a, b);
        for (int32_t row = a; row < b; ++row)
            drawBar(barGlyph(colour_, zoomOffset_, zoomLowerClip, first, row, length, 0), rule);
    }
}

void VerticalHistogram::DrawLine(uint16_t length, uint16_t bin)
{
    if (bin >= kBins)
        return;
    const uint16_t old = lengths_[bin];
    if (length == old)
        return;
    if (length < old)
        bar(bin, length, old - length, DSY_RULE_ERASE, true);
    else
        bar(bin, old, length - old, DSY_RULE_COPY, true);
    lengths_[bin] = length;
}

void VerticalHistogram::EraseDisplay()
{
    for (uint16_t b = 0; b < kBins; ++b)
        if (lengths_[b] != 0)
            bar(b, 0, lengths_[b], DSY_RULE_ERASE, false);
}

void VerticalHistogram::Redraw()
{
    for (uint16_t b = 0; b < kBins; ++b)
        if (lengths_[b] != 0)
            bar(b, 0, lengths_[b], DSY_RULE_COPY, false);
}

// ---- C entries ----

Histogram* GetHorizHistogram(uint8_t colour, uint32_t displayType, Point offset, Point zoomOffset, float divisions)
{
    return new HorizontalHistogram(colour, divisions, displayType, offset, zoomOffset);
}

Histogram* GetVerticalHistogram(uint8_t colour, uint32_t displayType, Point offset, Point zoomOffset, uint16_t height,
                                float divisions)
{
    return new VerticalHistogram(colour, divisions, displayType, offset, zoomOffset, height);
}

void DeleteHistogram(Histogram* h) { delete h; }

void HistSetDivisions(Histogram* h, float divisions)
{
    if (h != nullptr)
        h->SetDivisions(divisions);
}

void HistSetDisplayType(Histogram* h, uint32_t displayType)
{
    if (h != nullptr)
        h->SetDisplayType(displayType);
}

int32_t HistGetDisplayType(const Histogram* h) { return h != nullptr ? static_cast<int32_t>(h->DisplayType()) : -1; }
int32_t HistGetZoomMode(const Histogram* h) { return h != nullptr ? static_cast<int32_t>(h->GetZoomDispMode()) : 0; }
int32_t HistGetZoomWinSize(const Histogram* h) { return h != nullptr ? h->GetZoomWinSize() : 0; }
int32_t HistZoomChanged(const Histogram* h) { return h != nullptr && h->ZoomChanged() ? 1 : 0; }
int32_t HistType(const Histogram* h) { return h != nullptr ? h->Type() : 2; }

void VertHistSetHeight(Histogram* pVHist, uint16_t height)
{
    HIST_ASSERT(pVHist != nullptr && pVHist->Type() == DSY_HIST_VERTICAL, "pVHist->Type() == DSY_HIST_VERTICAL");
    dynamic_cast<VerticalHistogram*>(pVHist)->SetHeight(height);
}

void dsyHistDisplay(Histogram* h, const void* data, int32_t dataType)
{
    if (h == nullptr || data == nullptr)
        return;
    if (dataType == kCurvePixmap)
        h->Display(static_cast<const uint64_t*>(data));
    else
        h->Display(static_cast<const uint32_t*>(data));
}

int32_t dsyGetCursorColor(uint32_t source)
{
    for (uint32_t i = 0; i < MAXWFMS; ++i)
        if (wfmID[i] == source)
            return static_cast<int32_t>(i + 1);
    SYS_logMsg("### ERROR: cursor source %lx not recognized.\n", static_cast<_Vx_usr_arg_t>(source));
    HIST_ASSERT(false, "0");
    return 0;
}

// ---- The box ----

void dsyRedrawHistBox(int32_t trace, double left, double right, double top, double bottom)
{
    if (ulHistBoxHandle == nullptr)
        ulHistBoxHandle = dsyGlyphMgrCreateHandle();
    if (ulZoomHistBoxHandle == nullptr)
        ulZoomHistBoxHandle = dsyGlyphMgrCreateHandle();
    auto box = [](DsyGlyphOBox& b, const Rect* clip, int32_t x, int32_t y, int32_t right, int32_t bottom) {
        boxGlyph(b);
        b.g.state = DSY_GL_ON;
        b.g.x = x;
        b.g.y = y;
        b.g.offX = clip->left;
        b.g.offY = clip->top;
        b.g.clip = clip;
        b.width = static_cast<uint16_t>(right > x ? right - x : 0);
        b.height = static_cast<uint16_t>(bottom > y ? bottom - y : 0);
    };
    const int32_t x = dsyTxPctToScreenColumn(trace, 0, left / 100.0);
    const int32_t y = dsyTxGratPctToRow(trace, 0, top / 100.0);
    box(dgZBoxHist, zoomUpperClip, x, y, dsyTxPctToScreenColumn(trace, 0, right / 100.0),
        dsyTxGratPctToRow(trace, 0, bottom / 100.0));
    if (dsyZoomOn()) {
        const int32_t zoom = histZoom();
        auto row = [&](double percent) {
            return dsyTxVUnitsToRow(trace, zoom, dsyTxGratPctToVUnits(trace, 0, percent / 100.0));
        };
        const int32_t zx = dsyTxPctToScreenColumn(trace, zoom, left / 100.0);
        const int32_t zy = row(top);
        box(dgZBoxHistZoom, zoomLowerClip, zx, zy, dsyTxPctToScreenColumn(trace, zoom, right / 100.0), row(bottom));
    } else {
        boxGlyph(dgZBoxHistZoom);
    }
    for (Histogram* h : {pHHistogram, pVHistogram})
        if (h != nullptr) {
            h->Reset();
            h->SetZoomValues(trace);
        }
    updateBoxGlyphs();
}

void dsyTurnOffHistBox()
{
    dgZBoxHist.g.usType = DSY_GL_OBOX;
    dgZBoxHist.g.state = DSY_GL_OFF;
    dgZBoxHistZoom.g.usType = DSY_GL_OBOX;
    dgZBoxHistZoom.g.state = DSY_GL_OFF;
    updateBoxGlyphs();
    HistSetDisplayType(pHHistogram, kOff);
    HistSetDisplayType(pVHistogram, kOff);
}

void dsyTurnOffHistLines()
{
    if (ulHistBoxHandle == nullptr)
        return;
    for (Histogram* h : {pHHistogram, pVHistogram})
        if (h != nullptr)
            h->Reset();
}

uint32_t dsyHistBoxState() { return dgZBoxHist.g.state == DSY_GL_ON ? kOn : kOff; }

// ---- Settings and the work list ----

namespace {

bool shown() { return ExecHM.state == kOn && ExecHM.displayState == kOn; }

void redrawBoxOfSource()
{
    dsyRedrawHistBox(dsyGetCursorColor(ExecHM.source) - 1, ExecHM.boxX1Pcnt, ExecHM.boxX2Pcnt, ExecHM.boxY1Pcnt,
                     ExecHM.boxY2Pcnt);
}

}  // namespace

void dsySyncHistoMode(int32_t identifier, void* received)
{
    dsyRecordCall("dsySyncHistoMode", identifier);
    if (received != nullptr)
        dsyCopyToWorking(identifier, received);
    // The mapper's own record holds the newest values; the received copy stands in
    // where there is no mapper.
    const DsyHistoModeRecord* rec =
        DsyHistoModeRTLPtr != nullptr ? DsyHistoModeRTLPtr : static_cast<const DsyHistoModeRecord*>(received);
    if (rec == nullptr)
        return;
    if (pHHistogram == nullptr) {
        const uint32_t type = validType(displayTypeOf(rec->display)) ? displayTypeOf(rec->display) : kOff;
        pHHistogram = GetHorizHistogram(1, type, kMainOffset, kZoomOffset, static_cast<float>(rec->size));
        pVHistogram = GetVerticalHistogram(1, type, kMainOffset, kZoomOffset, 400, static_cast<float>(rec->size));
    }
    // A change counts when the histogram is shown before or after it: turning the
    // state or the box off must take the box and the bars away (below).
    auto follow = [](uint32_t& mine, uint32_t theirs) {
        if (mine == theirs)
            return;
        const bool wasShown = shown();
        mine = theirs;
        if (wasShown || shown())
            histoStateChanged = 1;
    };
    follow(ExecHM.display, displayTypeOf(rec->display));
    follow(ExecHM.state, rec->state);
    follow(ExecHM.displayState, rec->displayState);
    {
        auto zoom = static_cast<uint32_t>(ExecHM.zoomWindow);
        follow(zoom, static_cast<uint32_t>(rec->zoomWindow));
        ExecHM.zoomWindow = static_cast<int32_t>(zoom);
    }
    if (ExecHM.size != rec->size) {
        ExecHM.size = rec->size;
        HistSetDivisions(pHHistogram, static_cast<float>(rec->size));
        HistSetDivisions(pVHistogram, static_cast<float>(rec->size));
    }
    if (ExecHM.boxX1Pcnt != rec->boxX1Pcnt || ExecHM.boxX2Pcnt != rec->boxX2Pcnt ||
        ExecHM.boxY1Pcnt != rec->boxY1Pcnt || ExecHM.boxY2Pcnt != rec->boxY2Pcnt || ExecHM.source != rec->source) {
        ExecHM.boxX1Pcnt = rec->boxX1Pcnt;
        ExecHM.boxX2Pcnt = rec->boxX2Pcnt;
        ExecHM.boxY1Pcnt = rec->boxY1Pcnt;
        ExecHM.boxY2Pcnt = rec->boxY2Pcnt;
        ExecHM.source = rec->source;
        if (shown())
            redrawBoxOfSource();
    }
    if (histoStateChanged != 0 && !shown()) {
        dsyTurnOffHistBox();
    }
}

void dsyUpdateHistoDispBox(const WfmFacade* waveform)
{
    if (++dsyHistoCount == 1)
        return;
    const void* data = dsyFrameData(waveform, 0);
    Histogram* selected = nullptr;
    if (static_cast<uint32_t>(wfmGetCurveStorageType(waveform)) == kVerticalStorage) {
        selected = pVHistogram;
        if (HistGetDisplayType(pHHistogram) != static_cast<int32_t>(kOff))
            HistSetDisplayType(pHHistogram, kOff);
    } else {
        selected = pHHistogram;
        if (HistGetDisplayType(pVHistogram) != static_cast<int32_t>(kOff))
            HistSetDisplayType(pVHistogram, kOff);
    }
    if (!shown() || selected == nullptr)
        return;
    if (HistGetDisplayType(selected) != static_cast<int32_t>(ExecHM.display)) {
        HistSetDisplayType(selected, ExecHM.display);
        redrawBoxOfSource();
    }
    if (dsyHistBoxState() == kOff || HistZoomChanged(selected) != 0)
        redrawBoxOfSource();
    dsyHistDisplay(selected, data, static_cast<int32_t>(wfmGetCurveDataType(waveform)));
}

SHELL_VAR(pHHistogram);
SHELL_VAR(pVHistogram);
SHELL_VAR(dsyHistoCount);
SHELL_FUNC(dsyHistBoxState);
SHELL_FUNC(dsyTurnOffHistBox);
