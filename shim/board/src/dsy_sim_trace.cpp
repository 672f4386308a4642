// The trace engine of the simulated display controller (dsy_sim.h). Writing ACTIVE
// to TRTraceCtrl starts a trace that takes TRRecSizeUpr/Lwr + 1 16-bit words from
// the data port TRTraceData or from the bridge DMA while DMASel is TRACE_WT. With
// its last word the engine draws the trace, reads INACTIVE again and raises source
// 0x40; a write of INACTIVE while it runs stops it without drawing and raises 0x40
// as well, so that a task waiting for the done interrupt is released.
//
// Rows: a code c becomes engine row bias + (c x mantissa / 2^22 + offset word / 2^23)
// x 2^exponent + TRRowOff (0 = bottom; bias 200 for Sornel traces, whose image is
// 400 rows centred on row 200, 256 for normal ones, whose codes span 512 rows), and
// engine row r is plane row 405 - r. XY columns use the X registers the same way
// with bias 256 and no row offset. Rows outside TRBtmClip..TRTopClip are not drawn;
// the null code 0x8000 draws nothing and breaks a vector.
//
// YT formats compress SORNELPtComp + 1 words into one column from TRColStrt on:
// dots at every word's row, or a vector spanning the column's rows and the previous
// column's last row. DOTXY takes X, Y pairs and draws a dot for each. A normal trace
// combines its pixel TRTraceID (identifier << 4 | value) with the plane by
// TRPriority: UNDER only on 0, OVER always, PRIORONLY where the old identifier is not
// above the new one, PRIORALU like PRIORONLY but combining the values of one
// identifier by TRPixComb (SUM, AVG, MAX, NEW). A Sornel trace adds its vectors'
// slew weights to the hit counts instead and ends its pass with the trace: colour
// set (identifier) x 16 + step into the plane, minimum and maximum counts loaded.
// Template-check destinations (TCHK*) draw nothing: their pixels, Sornel or normal,
// are tested against the templates (dsy_sim_tmpl_hit.cpp).
#include <algorithm>
#include <cmath>
#include <mutex>

#include "dsy_sim.h"
#include "dsy_sim_internal.h"
#include "shellSym.h"

namespace dsysim {

namespace {

constexpr int kTraceMode = 0x60, kTraceId = 0x61, kXMant = 0x67, kYMant = 0x68, kExps = 0x69;
constexpr int kXOffUpper = 0x6A, kXOffLower = 0x6B, kYOffUpper = 0x6C, kYOffLower = 0x6D;
constexpr int kColStart = 0x6E, kRowOff = 0x6F, kRecUpper = 0x70, kRecLower = 0x71;
constexpr int kTopClip = 0x72, kBottomClip = 0x73, kPixComb = 0x74;
constexpr int kSornelPtComp = 0x21;
constexpr UINT16 kNull = 0x8000;
constexpr int kTraceWordsLimit = 1 << 22;

enum Format { kDotYT = 0, kVectorYT = 1, kDotXY = 2 };

struct Scale {
    UINT16 mantissa;
    int exponent;
    INT32 offsetWord;
    int bias;
    int rowOffset;

    // Engine row (or XY column) of a code.
    int at(UINT16 code) const
    {
        const double scaled = static_cast<INT16>(code) * static_cast<double>(mantissa) / 4194304.0
                              + offsetWord / 8388608.0;
        return bias + static_cast<int>(std::floor(std::ldexp(scaled, exponent))) + rowOffset;
    }
};

Scale yScale(const Controller& c, bool sornel)
{
    return {c.regs[kYMant], c.field(kExps, 0, 4),
            static_cast<INT32>(static_cast<UINT32>(c.regs[kYOffUpper]) << 16 | c.regs[kYOffLower]), sornel ? 200 : 256,
            c.field(kRowOff, 0, 10)};
}

Scale xScale(const Controller& c)
{
    return {c.regs[kXMant], c.field(kExps, 4, 4),
            static_cast<INT32>(static_cast<UINT32>(c.regs[kXOffUpper]) << 16 | c.regs[kXOffLower]), 256, 0};
}

// The plane TRWfmSel names, or none for the template-check destinations.
Plane* destination(Controller& c)
{
    const int update = c.displayed == DSY_SIM_WFM0 ? DSY_SIM_WFM1 : DSY_SIM_WFM0;
    switch (c.field(kTraceMode, 5, 4)) {
    case 0: return &c.planes[DSY_SIM_WFM0];
    case 1: return &c.planes[DSY_SIM_WFM1];
    case 2: case 3: case 4: case 5: return &c.planes[DSY_SIM_REF];
    case 6: return &c.planes[DSY_SIM_TMPL0];
    case 7: return &c.planes[DSY_SIM_TMPL1];
    case 8: return &c.planes[update];
    case 9: return &c.planes[c.displayed];
    default: return nullptr;
    }
}

UINT8 combine(const Controller& c, UINT8 old, UINT8 pixel)
{
    switch (c.field(kTraceMode, 0, 2)) {
    case 0: return old == 0 ? pixel : old;   // UNDER
    case 3: return pixel;                    // OVER
    default: break;
    }
    if (old == 0 || (old >> 4) < (pixel >> 4))
        return pixel;
    if ((old >> 4) > (pixel >> 4) || c.field(kTraceMode, 0, 2) == 2)
        return (old >> 4) > (pixel >> 4) ? old : pixel;
    const int a = old & 0xF, b = pixel & 0xF;
    int value = b;
    switch (c.field(kPixComb, 0, 2)) {
    case 0: value = std::min(15, a + b); break;
    case 1: value = (a + b) / 2; break;
    case 2: value = std::max(a, b); break;
    default: break;
    }
    return static_cast<UINT8>((pixel & 0xF0) | value);
}

// Draws or accumulates one run of engine rows low..high in a column.
struct Painter {
    Controller& c;
    Plane* plane;
    bool sornel;
    int top, bottom;
    int checks;   // templates tested instead of drawing

    void span(int column, int low, int high)
    {
        if (column < 0 || column >= kWfmColumns || high < bottom || low > top)
            return;
        const int slew = std::min(255, high - low);
        for (int r = std::max(low, bottom); r <= std::min(high, top); ++r) {
            const int row = kWfmRows - r;
            if (row < 0 || row >= kWfmRows)
                continue;
            if (sornel) {
                sornelAdd(c, static_cast<size_t>(row) * kWfmColumns + column, slew);
            } else if (plane) {
                plane->set(column, row, combine(c, plane->get(column, row), static_cast<UINT8>(c.regs[kTraceId])));
            } else if (checks) {
                templateTest(c, checks, column, row, c.regs[kTraceId] >> 4);
            }
        }
    }
};

void drawYT(Controller& c, Painter& paint, const std::vector<UINT16>& words, bool vectors, const Scale& y)
{
    const size_t perColumn = static_cast<size_t>(c.regs[kSornelPtComp]) + 1;
    int column = c.field(kColStart, 0, 9);
    bool havePrevious = false;
    int previous = 0;
    for (size_t first = 0; first < words.size(); first += perColumn, ++column) {
        const size_t end = std::min(words.size(), first + perColumn);
        bool any = false;
        int low = 0, high = 0, last = 0;
        for (size_t k = first; k < end; ++k) {
            if (words[k] == kNull) {
                if (vectors && any) {   // a null ends the vector run of this column
                    paint.span(column, low, high);
                    any = false;
                }
                havePrevious = false;
                continue;
            }
            const int r = y.at(words[k]);
            if (!vectors) {
                paint.span(column, r, r);
                continue;
            }
            if (!any) {
                low = high = r;
                if (havePrevious) {
                    low = std::min(low, previous);
                    high = std::max(high, previous);
                }
                any = true;
            }
            low = std::min(low, r);
            high = std::max(high, r);
            last = r;
        }
        if (vectors && any) {
            paint.span(column, low, high);
            previous = last;
            havePrevious = true;
        }
    }
}

void drawXY(Painter& paint, const std::vector<UINT16>& words, const Scale& x, const Scale& y)
{
    for (size_t k = 0; k + 1 < words.size(); k += 2) {
        if (words[k] == kNull || words[k + 1] == kNull)
            continue;
        const int r = y.at(words[k + 1]);
        paint.span(x.at(words[k]), r, r);
    }
}

void sornelFinish(Controller& c, Plane* plane)
{
    const UINT8 colourSet = static_cast<UINT8>(c.regs[kTraceId] & 0xF0);
    sornelEndPass(c, [&](int column, int row, int step) {
        if (plane)
            plane->set(column, row, combine(c, plane->get(column, row), static_cast<UINT8>(colourSet | step)));
    });
}

void draw(Controller& c)
{
    const bool sornel = c.field(kTraceMode, 9, 1) == 1;
    const int checks = traceTemplateChecks(c);
    // A template check accumulates nothing: a Sornel trace's pixels are tested too.
    const bool accumulate = sornel && checks == 0;
    Painter paint{c, destination(c), accumulate, c.field(kTopClip, 0, 9), c.field(kBottomClip, 0, 9), checks};
    const Scale y = yScale(c, sornel);
    switch (c.field(kTraceMode, 3, 2)) {
    case kDotYT: drawYT(c, paint, c.trace.words, false, y); break;
    case kVectorYT: drawYT(c, paint, c.trace.words, true, y); break;
    case kDotXY: drawXY(paint, c.trace.words, xScale(c), y); break;
    default: break;
    }
    if (accumulate)
        sornelFinish(c, paint.plane);
}

void end(Controller& c)
{
    c.trace.active = false;
    c.regs[kTraceCtrl] = 0;
    raise(c, DSY_SIM_TRACE_DONE);
}

}  // namespace

bool traceControl(Controller& c, UINT16 value)
{
    const bool start = value & 1;
    if (start && !c.trace.active) {
        c.trace.active = true;
        c.trace.finished = false;
        c.trace.expected = (static_cast<UINT32>(c.regs[kRecUpper]) << 16 | c.regs[kRecLower]) + 1;
        c.trace.words.clear();
        c.trace.received.clear();
        c.trace.oddByte = -1;
        c.regs[kTraceCtrl] = 1;
        templateArm(c);
        return false;
    }
    if (!start && c.trace.active) {   // stopped: nothing drawn
        ++c.trace.stopped;
        end(c);
        return true;
    }
    c.regs[kTraceCtrl] = c.trace.active ? 1 : 0;
    return false;
}

void traceAfterEnd(Controller& c, UINT16 word)
{
    if (c.trace.finished && c.trace.received.size() < kTraceWordsLimit)
        c.trace.received.push_back(word);
}

bool traceWord(Controller& c, UINT16 word)
{
    if (!c.trace.active)
        return false;
    if (c.trace.received.size() < kTraceWordsLimit)
        c.trace.received.push_back(word);
    if (c.trace.finished)
        return false;
    c.trace.words.push_back(word);
    if (c.trace.words.size() < c.trace.expected)
        return false;
    c.trace.finished = true;   // later words are counted, not drawn
    if (c.trace.stickCount > 0) {
        --c.trace.stickCount;
        return false;   // stays active until stopped
    }
    draw(c);
    ++c.trace.drawn;
    end(c);
    return true;
}

void traceBytes(Controller& c, const UINT8* bytes, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        if (c.trace.oddByte < 0) {
            c.trace.oddByte = bytes[k];
            continue;
        }
        const auto word = static_cast<UINT16>(c.trace.oddByte | bytes[k] << 8);
        if (c.trace.active)
            traceWord(c, word);
        else
            traceAfterEnd(c, word);
        c.trace.oddByte = -1;
    }
}

void tracePowerOn(Controller& c)
{
    c.trace = TraceRun{};
}

}  // namespace dsysim

using dsysim::Controller;

namespace {

template <typename F>
auto traceUnderLock(F f)
{
    dsySimInstall();
    Controller& c = dsysim::controller();
    std::lock_guard<std::mutex> hold(c.m);
    return f(c);
}

}  // namespace

void dsySimStickTraceEngine(int traces)
{
    traceUnderLock([=](Controller& c) { c.trace.stickCount = std::max(0, traces); });
}

unsigned dsySimTracesDrawn()
{
    return traceUnderLock([](Controller& c) { return c.trace.drawn; });
}

unsigned dsySimTracesStopped()
{
    return traceUnderLock([](Controller& c) { return c.trace.stopped; });
}

std::vector<UINT16> dsySimTraceWords()
{
    return traceUnderLock([](Controller& c) { return c.trace.received; });
}

bool dsySimTraceActive()
{
    return traceUnderLock([](Controller& c) { return c.trace.active; });
}

int dsySimTraceStick(int traces)
{
    dsySimStickTraceEngine(traces);
    return 0;
}

int dsySimTraceCount() { return static_cast<int>(dsySimTracesDrawn()); }

SHELL_FUNC(dsySimTraceStick);
SHELL_FUNC(dsySimTraceCount);
