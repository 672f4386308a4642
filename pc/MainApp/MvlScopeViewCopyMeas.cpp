// The view's copy and export of measurements: the displayed measurements or the
// snapshot as readable or numeric text, and the histogram, which the instrument saves
// to a file that is then turned into one line per bin.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include "MarbleckView.h"
#include "ViewCopySupport.h"

#include "Frame/FrameCommands.h"
#include "mfc/oledata.h"
#include "UpdateTargets.h"
#include "entry_points.h"
#include "files/directory.h"
#include "user/clipboard.h"
#include "controls/dialog.h"
#include "kernel/wait.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "param_base.h"
#include "registry/registry.h"
#include "user/message.h"

namespace {

using copysupport::kCopyKey;
using copysupport::kExportKey;
constexpr UINT kBlock = 1024;

// A parameter bound for one operation.
using Bound = std::unique_ptr<CParamBase>;
// The result may be empty; longOf, doubleOf and textOf accept a null pointer, so their callers
// need not check it.
Bound bind(const char* name) { return Bound(CreateParam(name, "", 3)); }

// Returns fallback both for a null parameter and for a failed read, so callers choose the value
// that stands for "not available".
long longOf(CParamBase* p, long index, long fallback = 0)
{
    long v = fallback;
    if (!p || p->GetValue(v, index) != 0) return fallback;
    return v;
}
double doubleOf(CParamBase* p, long index)
{
    double v = 0;
    if (!p || p->GetValue(v, index) != 0) return 0;
    return v;
}
CString textOf(CParamBase* p, long index, bool sync = false)
{
    CString v;
    // A null parameter gives an empty text. With sync set the value is fetched through
    // SyncGetValue instead of GetValue.
    if (p) sync ? p->SyncGetValue(v, index, 0) : p->GetValue(v, index, 0);
    return v;
}

CString printf1(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer, so a result longer than 511 characters is cut there. Callers use it
// for short fields and rows and join longer text with CString.
CString printf1(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return CString(buffer);
}

CString numeric(double v)
{
    CString t;
    if (FormatNotANumber(v, t)) return t;
    // Four significant digits, padded to at least six characters: 0.00123456 becomes "0.001235"
    // and 1.5 gets three leading spaces. Values that FormatNotANumber recognises use its text
    // instead.
    return printf1("%6.4g", v);
}
CString engineering(double v, int digits)
{
    CString t;
    FormatEngineering(v, digits, t);
    return t;
}

CString timeName(const char* extension)
{
    char stamp[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%y%m%d_%H%M%S", &local);
    return CString("c:\\") + stamp + extension;
}

const char* waveformName(long wfm)
{
    static const std::pair<long, const char*> names[] = {
        {ENUM_WFMch1, "Ch1"},     {ENUM_WFMch2, "Ch2"},     {ENUM_WFMch3, "Ch3"},     {ENUM_WFMch4, "Ch4"},
        {ENUM_WFMmath1, "Math1"}, {ENUM_WFMmath2, "Math2"}, {ENUM_WFMmath3, "Math3"}, {ENUM_WFMmath4, "Math4"},
        {ENUM_WFMref1, "Ref1"},   {ENUM_WFMref2, "Ref2"},   {ENUM_WFMref3, "Ref3"},   {ENUM_WFMref4, "Ref4"}};
    for (const auto& [value, name] : names)
        if (value == wfm) return name;
    // A waveform not in the table is labelled "Ch1".
    return "Ch1";
}

void writeText(CSharedFile& file, const CString& text)
{
    // The memory file grows with the text; a NUL ends it for CF_TEXT.
    file.Write(static_cast<const char*>(text), static_cast<UINT>(text.GetLength()) + 1);
}

}  // namespace

CString ReplaceSigmaGlyph(const CString& name)
{
    CString out;
    for (int i = 0; i < name.GetLength(); ++i) {
        // The cast matters where char is signed: the byte 0xDF would then be -33 and never equal
        // 0xDF.
        if (static_cast<unsigned char>(name[i]) == 0xDF) out += "Sigma";
        else out += name[i];
    }
    return out;
}

// Reads the measurement source and format for copy, storing defaults for values that cannot be
// read. The outputs change together at the end, so a failure on either value leaves "Displayed"
// and "Text".
void CMarbleckView::ReadCopyMeasurementSettings(CString& source, CString& format)
{
    source = "Displayed";
    format = "Text";
    HKEY k = nullptr;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kCopyKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                          &k, nullptr) != ERROR_SUCCESS) {
        NotifyMessageEx(this, 2, 224, 1, kCopyKey);
        return;
    }
    CString values[2];
    const std::pair<const char*, const char*> defaults[] = {{"CopyMeasSource", "Displayed"},
                                                            {"CopyMeasFormat", "Text"}};
    for (int i = 0; i < 2; ++i) {
        char b[64] = {};
        // One byte of b is held back and stays zero, because registry text need not end in a NUL.
        // A value of more than 63 bytes fails the query and is replaced by the default.
        DWORD size = sizeof b - 1, type = 0;
        if (::RegQueryValueExA(k, defaults[i].first, nullptr, &type, reinterpret_cast<BYTE*>(b), &size) ==
            ERROR_SUCCESS) {
            values[i] = b;
            continue;
        }
        const char* d = defaults[i].second;
        if (::RegSetValueExA(k, defaults[i].first, 0, REG_SZ, reinterpret_cast<const BYTE*>(d),
                             static_cast<DWORD>(std::strlen(d) + 1)) != ERROR_SUCCESS) {
            NotifyMessageEx(this, 2, 224, 1, defaults[i].first);
            ::RegCloseKey(k);
            return;
        }
        values[i] = d;
    }
    ::RegCloseKey(k);
    source = values[0];
    format = values[1];
}

// Copies measurements as text. "Displayed" and "Snapshot" are formatted in memory, while any other
// source is taken as the histogram, which passes through a file.
void CMarbleckView::CopyMeasurementsToClipboard()
{
    CString source, format;
    ReadCopyMeasurementSettings(source, format);
    if (source == "Displayed" && !AnyMeasurementShown()) {
        ::MessageBoxA(m_hWnd, "Please turn on a measurement before you  copy measurements.", nullptr, MB_OK);
        return;
    }
    CSharedFile file(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4096);
    // Code 2 is the numeric form and 3 the readable one; any text but "Numeric" gives 3.
    const int code = copysupport::ReadText(kCopyKey, "CopyMeasFormat", 32) == "Numeric" ? 2 : 3;
    if (source == "Displayed" || source == "Snapshot") {
        CString text;
        FormatMeasurementText(text, source == "Snapshot", code);
        // The numeric form has no heading, so with no measurement in use the text is empty and the
        // clipboard keeps its contents.
        if (source == "Displayed" && text.IsEmpty()) return;
        writeText(file, text);
        copysupport::PutTextOnClipboard(file);
        return;
    }
    // This file holds the converted lines; SaveHistogramText uses a second one, ending in ".WM",
    // for the instrument's raw output.
    const CString name = timeName(".MW");
    SaveHistogramText(name, "\t");
    CFile in;
    if (!in.Open(name, CFile::modeRead | CFile::shareDenyNone)) return;
    char block[kBlock];
    try {
        for (UINT n; (n = in.Read(block, kBlock)) > 0;) file.Write(block, n);
    } catch (CException* e) {
        // A read error ends the loop, and the part read so far still goes to the clipboard.
        e->Delete();
    }
    // Closes the file without throwing. It must be closed before DeleteFileA, which fails while
    // this handle is open.
    in.Abort();
    const char end = '\0';
    // CF_TEXT needs a terminating NUL, which the file itself does not supply.
    file.Write(&end, 1);
    copysupport::PutTextOnClipboard(file);
    ::DeleteFileA(name);
}

// Builds the whole text: either the 23 snapshot values with their reference levels, or one line
// per displayed measurement. Code 2 gives tab-separated numbers; any other code gives padded
// columns with engineering notation.
void CMarbleckView::FormatMeasurementText(CString& text, int snapshot, int code)
{
    text.Empty();
    const bool numericForm = code == 2;
    if (snapshot) {
        Bound names = bind("measMgr_SnapMeasString"), results = bind("measMgr_snapResults");
        if (!names || !results) return;
        CString label[23], value[23], unit[23];
        for (long k = 0; k < 23; ++k) {
            label[k] = ReplaceSigmaGlyph(textOf(names.get(), k, true)) + ":";
            const double v = doubleOf(results.get(), k);
            value[k] = numericForm ? numeric(v) : engineering(v, 4);
            unit[k] = results->GetUnits(k);
        }
        text = CString("Measurement Snapshot on ") + waveformName(g_watchers.lastSelectedWaveform) + "\r\n";
        // The numeric form lists one value per line in the order in which the readable form pairs
        // them across its two columns.
        static const int order[23] = {0, 12, 1, 13, 2, 3, 14, 4, 15, 5, 16, 6, 17, 7, 18, 8, 19, 9, 20, 10, 21, 11, 22};
        if (numericForm) {
            for (int k : order) text += value[k] + "\t" + label[k] + "\t" + unit[k] + "\r\n";
        } else {
            for (int r = 0; r < 12; ++r) {
                const CString left = value[r] + unit[r];
                // Index 2 stands alone on its row, so the two columns hold 12 and 11 values.
                if (r == 2) {
                    text += printf1("%15.15s%-7.7s\r\n", static_cast<const char*>(label[r]),
                                    static_cast<const char*>(left));
                    continue;
                }
                // Because row 2 has no partner, the offset drops by one after it: row 1 pairs with
                // 13, row 3 with 14 and row 11 with 22. The precision in the format also cuts long
                // labels to 15 characters and values to 7, which keeps the columns aligned.
                const int k = r < 2 ? r + 12 : r + 11;
                const CString right = value[k] + unit[k];
                text += printf1("%15.15s%-7.7s     %15.15s%-7.7s\r\n", static_cast<const char*>(label[r]),
                                static_cast<const char*>(left), static_cast<const char*>(label[k]),
                                static_cast<const char*>(right));
            }
        }
        text += "\r\n\r\nMeasurement Context\r\n";
        const CString baseTop = textOf(bind("measMgr_highLowMethod").get(), 0);
        const bool absolute = longOf(bind("measMgr_refLevelMethod").get(), 0) == ENUM_MEASrefAbsolute;
        // Indexed by absolute: row 0 holds the percent parameters and row 1 the absolute ones.
        const char* const refs[2][3] = {{"measMgr_highRefPercent", "measMgr_midRefPercent", "measMgr_lowRefPercent"},
                                        {"measMgr_highRefAbsolute", "measMgr_midRefAbsolute", "measMgr_lowRefAbsolute"}};
        const std::pair<const char*, CString> context[] = {{"Base-Top Form:", baseTop},
                                                           {"High Ref:", textOf(bind(refs[absolute][0]).get(), 0)},
                                                           {"Mid Ref:", textOf(bind(refs[absolute][1]).get(), 0)},
                                                           {"Low Ref:", textOf(bind(refs[absolute][2]).get(), 0)}};
        for (const auto& [name, v] : context)
            text += numericForm ? CString("\t") + name + "\t" + v + "\r\n"
                                : printf1("%16.16s%s\r\n", name, static_cast<const char*>(v));
        return;
    }

    Bound type = bind("measMgr_UItype"), names = bind("measMgr_UIMeasString"), value = bind("measMgr_value"),
          mean = bind("measMgr_mean"), min = bind("measMgr_min"), max = bind("measMgr_max"),
          dev = bind("measMgr_stdDev");
    // An unreadable mode counts as off, so only the value is shown. ENUM_MEASall adds all the
    // statistics, and any other mode adds just the mean.
    const long mode = longOf(bind("measMgr_statisticMode").get(), -1, ENUM_OFF);
    const bool all = mode == ENUM_MEASall, valueOnly = mode == ENUM_OFF;
    if (!numericForm) {
        if (valueOnly) text = printf1("%-20s%-9s\r\n", "Measurements", "Value");
        else if (all)
            text = printf1("%-20s%-9s%-11s%-9s%-9s%-11s\r\n", "Measurements", "Value", "Mean", "Minimum", "Maximum",
                           "Std. Dev.");
        else text = printf1("%-20s%-9s%-9s\r\n", "Measurements", "Value", "Mean");
    }
    for (long i = 1; i <= 8; ++i) {
        // Slots run from 1 to 8; one whose type cannot be read is skipped like an unused one.
        if (longOf(type.get(), i, ENUM_MEASNone) == ENUM_MEASNone) continue;
        // Names are indexed from 0 and the values from 1, hence i - 1.
        const CString name = ReplaceSigmaGlyph(textOf(names.get(), i - 1));
        const CString units = value ? value->GetUnits(i) : CString();
        const double v = doubleOf(value.get(), i), m = doubleOf(mean.get(), i), lo = doubleOf(min.get(), i),
                     hi = doubleOf(max.get(), i), sd = doubleOf(dev.get(), i);
        if (numericForm) {
            text += printf1("%6.4g", v) + "\t";
            if (!valueOnly) text += printf1("%6.4g", m) + "\t";
            if (all) text += printf1("%6.4g", lo) + "\t" + printf1("%6.4g", hi) + "\t" + printf1("%6.4g", sd) + "\t";
            CString shown = name;
            // A leading sign is spelled out in the numeric form: "+Width" becomes "Pos.Width" and
            // "-Width" becomes "Neg.Width".
            if (!shown.IsEmpty() && shown[0] == '+') shown = CString("Pos.") + shown.Mid(1);
            else if (!shown.IsEmpty() && shown[0] == '-') shown = CString("Neg.") + shown.Mid(1);
            text += shown + "\t" + units + "\r\n";
        } else {
            text += printf1("%-20s", static_cast<const char*>(name));
            text += printf1("%-9s", static_cast<const char*>(engineering(v, 4) + units));
            if (!valueOnly) text += printf1("%-11s", static_cast<const char*>(engineering(m, 8)));
            if (all) {
                text += printf1("%-9s", static_cast<const char*>(engineering(lo, 4)));
                text += printf1("%-9s", static_cast<const char*>(engineering(hi, 4)));
                text += printf1("%-11s", static_cast<const char*>(engineering(sd, 4)));
            }
            text += "\r\n";
        }
    }
}

// Has the instrument save its histogram under a temporary name, then converts that file into path
// with the given separator.
void CMarbleckView::SaveHistogramText(const CString& path, const CString& separator)
{
    const CString name = timeName(".WM");
    copysupport::SaveOnInstrument(ENUM_MEAShistogram, name);
    ConvertHistogramFile(name, path, separator);
}

// Turns the comma-separated counts into lines of position, separator and count. Returns 0 when
// either file cannot be opened; an error during the conversion is shown to the user and still
// returns 1.
int CMarbleckView::ConvertHistogramFile(const CString& instrumentFile, const CString& outputPath,
                                        const CString& separator)
{
    CFile out;
    if (!out.Open(outputPath, CFile::modeCreate | CFile::modeWrite | CFile::shareDenyNone)) return 0;
    CFile in;
    if (!in.Open(instrumentFile, CFile::modeRead | CFile::shareDenyNone)) {
        // The output was created before the input was tried, so it is closed and removed again
        // rather than left behind empty.
        out.Abort();
        ::DeleteFileA(outputPath);
        return 0;
    }
    // GetHistogramAxis leaves both values untouched when the histogram is off, so they need this
    // start value.
    double x0 = 0, w = 0;
    GetHistogramAxis(x0, w);
    try {
        // Only commas start a new line below, so the position of the first bin is written ahead of
        // the loop.
        CString head = printf1("%g", x0) + separator;
        out.Write(static_cast<const char*>(head), static_cast<UINT>(head.GetLength()));
        char block[kBlock];
        // Counts across blocks, so a bin keeps its position wherever the block boundaries fall.
        long bin = 0;
        for (UINT n; (n = in.Read(block, kBlock)) > 0;) {
            CString piece;
            for (UINT i = 0; i < n; ++i) {
                // With x0 = -5, w = 0.02 and a tab as separator, "3,7" becomes the lines "-5",
                // tab, "3" and "-4.98", tab, "7".
                if (block[i] == ',') piece += CString("\r\n") + printf1("%g", x0 + ++bin * w) + separator;
                else piece += block[i];
            }
            out.Write(static_cast<const char*>(piece), static_cast<UINT>(piece.GetLength()));
        }
        out.Close();
        // The input has to be closed before it can be deleted.
        in.Close();
        if (!::DeleteFileA(instrumentFile)) Informer(this, CString("The file cannot be removed: ") + instrumentFile);
    } catch (CFileException* e) {
        char message[256] = {};
        e->GetErrorMessage(message, sizeof message);
        Informer(this, CString(message));
        e->Delete();
        // Abort closes without throwing, so it can be used inside the handler, even on a file that
        // is already closed.
        out.Abort();
        in.Abort();
    }
    return 1;
}

// Gives the position of the first bin and the step to the next one, in the units of the source's
// scale.
void CMarbleckView::GetHistogramAxis(double& x0, double& w)
{
    if (longOf(bind("histogram_mode").get(), -1, ENUM_OFF) == ENUM_OFF) return;
    // Slots below 4 are read as channels, 4 to 7 as math and the rest as references; subtracting 4
    // or 8 gives the index within the group.
    const int slot = WaveformSlot(longOf(bind("histogram_source").get(), -1, ENUM_WFMch1));
    if (longOf(bind("histogram_mode").get(), -1) == ENUM_HISTOhoriz) {
        double d = 0;
        if (slot < 4) d = doubleOf(bind("horzCmdr_mainTimePerDiv").get(), -1);
        else if (slot < 8) d = doubleOf(bind("mathMgr_horzTDiv").get(), slot - 4);
        else d = doubleOf(bind("refMgr_horzTDiv").get(), slot - 8);
        // The axis starts five divisions left of centre, in steps of a fiftieth of a division. For
        // d = 0.001 that is -0.005 and 0.00002, so 500 bins cover ten divisions.
        x0 = -5 * d;
        w = 0.02 * d;
        return;
    }
    double s = 0, p = 0, o = 0;
    if (slot < 4) {
        s = doubleOf(bind("signalPathMgr_gain").get(), slot);
        p = doubleOf(bind("signalPathMgr_position").get(), slot);
        o = doubleOf(bind("signalPathMgr_offset").get(), slot);
    } else if (slot < 8) {
        s = doubleOf(bind("mathMgr_vertScale").get(), slot - 4);
        // Only channels read an offset; for math and reference waveforms o stays 0.
        p = doubleOf(bind("mathMgr_vertPosition").get(), slot - 4);
    } else {
        s = doubleOf(bind("refMgr_vertScale").get(), slot - 8);
        p = doubleOf(bind("refMgr_vertPosition").get(), slot - 8);
    }
    // The first bin lies at the top, four divisions above centre, and the negative step runs
    // downwards. With s = 0.5, p = 1 and o = 0, x0 is 1.5 and w is -0.02, so 200 bins cover eight
    // divisions.
    x0 = (4 - p) * s + o;
    w = -0.04 * s;
}

void CMarbleckView::ExportMeasurementsFile(int snapshot, const CString& path, int code)
{
    CFile out;
    if (!out.Open(path, CFile::modeCreate | CFile::modeWrite)) return;
    CString text;
    // Here any code but 3 means the numeric form, whereas FormatMeasurementText itself treats any
    // code but 2 as readable.
    FormatMeasurementText(text, snapshot, code == 3 ? 3 : 2);
    try {
        // The length is written without the NUL that the clipboard copy adds. Close stays inside
        // the try block because it can throw as well.
        out.Write(static_cast<const char*>(text), static_cast<UINT>(text.GetLength()));
        out.Close();
    } catch (CException* e) {
        e->Delete();
        out.Abort();
    }
}

void CMarbleckView::ExportMeasurements(const CString& path)
{
    const CString source = copysupport::ReadText(kExportKey, "ExportMeasSource", 64);
    if (source == "Histogram") {
        // Exported histograms are separated by commas, while the clipboard copy uses tabs.
        SaveHistogramText(path, ",");
        return;
    }
    const int code = copysupport::ReadText(kExportKey, "ExportMeasFormat", 64) == "Numeric" ? 2 : 3;
    // A source other than "Histogram" or "Snapshot" exports the displayed measurements, whereas
    // copy treats an unknown source as the histogram.
    ExportMeasurementsFile(source == "Snapshot" ? 1 : 0, path, code);
}
