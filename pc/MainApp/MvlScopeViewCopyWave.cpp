// The view's copy and export of a waveform: the instrument saves it into a
// temporary reference file on the disk it shares with the PC, the export library
// reads that file and writes the samples as text on the clipboard or in a file.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#include "MarbleckView.h"
#include "ViewCommandSupport.h"
#include "ViewCopySupport.h"

#include "draveline.h"
#include "files/directory.h"
#include "mfc/memfile.h"
#include "mfc/oledata.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "param_base.h"
#include "user/clipboard.h"

using copysupport::kCopyKey;
using copysupport::kExportKey;
using copysupport::SettingsKey;

namespace {

// One fixed name in the root of the disk shared with the instrument, as each side names it.
constexpr char kLocalTemporary[] = "C:\\cvxtmp.wfm";
constexpr char kInstrumentTemporary[] = "C:/cvxtmp.wfm";
// A pixel-map waveform holds this many columns, whatever the record length.
constexpr long kPixelMapLength = 500;
// Both limits count samples over the whole selection, frames multiplied in, not bytes of text.
// With a header the limit is half as large.
constexpr unsigned long kClipboardLimit = 250000;
constexpr unsigned long kClipboardLimitWithHeader = 125000;
constexpr short kAnswerYes = 6;

// Returns fallback both when the parameter cannot be bound and when GetValue answers anything but
// 0, so callers can't tell a failed read from a real value equal to the fallback. Index -1 is
// passed for parameters that have no per-waveform entry.
long readLong(const char* name, long index, long fallback)
{
    viewcmd::Param p(name);
    long v = fallback;
    if (!p || p->GetValue(v, index) != 0) return fallback;
    return v;
}

// The stored text counts from zero while the enum names count from one, so "1" gives ENUM_ZOOM2.
// Any other text, an empty one included, gives ENUM_ZOOM1.
long zoomOf(const CString& zoom)
{
    if (zoom == "1") return ENUM_ZOOM2;
    if (zoom == "2") return ENUM_ZOOM3;
    if (zoom == "3") return ENUM_ZOOM4;
    return ENUM_ZOOM1;
}

// Call this before SaveWaveformToTemporaryFile: the gates that gatedRange reads belong to the save
// that follows. When the parameter cannot be bound, the gating stays as it was.
void setGating(long value)
{
    viewcmd::Transient gating("saveRecallWfm_gating");
    if (gating) gating->SyncSetValue(value, -1);
}

// Case is ignored, and a missing or unknown order falls back to 1 rather than failing the export.
int orderOf(const CString& order)
{
    if (order.CompareNoCase("Rowbottomfirst") == 0) return 2;
    if (order.CompareNoCase("Columntopbottom") == 0) return 3;
    if (order.CompareNoCase("Columnbottomtop") == 0) return 4;
    return 1;
}

// The cast drops the fraction, so the remainder decides: 62.5 gives 63 and 62.4 gives 62. This
// holds for values from zero up, which is what percentages of a record give.
long roundHalfUp(double x)
{
    const long whole = static_cast<long>(x);
    return x - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

// The gates of the last save, percent of the record, as samples of a record of length.
void gatedRange(long length, long& start, long& stop)
{
    // A gate that cannot be bound counts as 0 percent. With a length of 500, gates of 12.5 and 50
    // percent give 62.5, rounded to 63, and 250.
    viewcmd::Transient startGate("saveRecallWfm_startGate"), endGate("saveRecallWfm_endGate");
    double s = 0, e = 0;
    if (startGate) startGate->SyncGetValue(s, -1);
    if (endGate) endGate->SyncGetValue(e, -1);
    start = roundHalfUp(s * static_cast<double>(length) * 0.01);
    stop = roundHalfUp(e * static_cast<double>(length) * 0.01);
}

// The temporary file the instrument saved, read whole; the reader works on the
// copy in memory, or on the file when the memory cannot be had.
class SavedWaveform {
public:
    // Nothing escapes for the failures handled here: a missing, empty or partly read file leaves
    // m_reader unattached, and callers learn of it through Reader().
    SavedWaveform()
    {
        if (!m_file.Open(kLocalTemporary, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return;
        m_open = true;
        try {
            const ULONGLONG length = m_file.GetLength();
            if (length == 0) return;
            m_bytes.resize(static_cast<size_t>(length));
            UINT got = 0;
            // Read may deliver less than asked for, so the loop continues until the buffer is full
            // or a read returns 0. Only a complete copy is attached below.
            for (UINT n; got < m_bytes.size() && (n = m_file.Read(m_bytes.data() + got,
                                                                   static_cast<UINT>(m_bytes.size() - got))) > 0;)
                got += n;
            if (got == m_bytes.size()) {
                // Attach lends the vector's storage to the memory file without handing over
                // ownership, and a grow size of 0 keeps it from reallocating. m_bytes must not be
                // resized from here on.
                m_memory.Attach(m_bytes.data(), static_cast<UINT>(m_bytes.size()), 0);
                m_reader.AttachFile(&m_memory);
            }
        } catch (const std::bad_alloc&) {
            // Swapping with an empty vector really releases the storage, which clear() would not,
            // before the reader is tried on the file itself.
            std::vector<BYTE>().swap(m_bytes);
            try {
                m_reader.AttachFile(&m_file);
            } catch (const std::bad_alloc&) {
            }
        } catch (CException* e) {
            e->Delete();
        }
    }
    ~SavedWaveform()
    {
        // The handle has to be closed before the delete, since Windows refuses to delete a file
        // that is open without delete sharing. Abort closes without throwing, which suits a
        // destructor. The delete runs even if the open failed.
        if (m_open) m_file.Abort();
        ::DeleteFileA(kLocalTemporary);
    }
    // A copy would hold pointers into the other object's buffer and delete the shared file a
    // second time.
    SavedWaveform(const SavedWaveform&) = delete;
    SavedWaveform& operator=(const SavedWaveform&) = delete;
    // The pointer lives inside this object, so the SavedWaveform must outlive every use of it.
    CCvxRefMem* Reader() { return m_reader.IsValid() ? &m_reader : nullptr; }

private:
    // Declaration order matters: members are destroyed in reverse, so the reader goes before the
    // memory file, and that before the bytes and the file they refer to.
    CFile m_file;
    bool m_open = false;
    std::vector<BYTE> m_bytes;
    CMemFile m_memory;
    CCvxRefMem m_reader;
};

}  // namespace

// The slot numbering that the other methods test by range: 0 to 3 channels, 4 to 7 math, 8 to 11
// references, 12 the histogram. ENUM_WFMref2, for instance, gives 9, and slot - 8 is then its
// index 1 among the references. Reordering the table breaks those tests.
int CMarbleckView::WaveformSlot(long waveform)
{
    static const long order[] = {ENUM_WFMch1,   ENUM_WFMch2,   ENUM_WFMch3,   ENUM_WFMch4,
                                 ENUM_WFMmath1, ENUM_WFMmath2, ENUM_WFMmath3, ENUM_WFMmath4,
                                 ENUM_WFMref1,  ENUM_WFMref2,  ENUM_WFMref3,  ENUM_WFMref4};
    for (int i = 0; i < 12; ++i)
        if (order[i] == waveform) return i;
    return waveform == ENUM_MEAShistogram ? 12 : 1;
}

void CMarbleckView::ReadCopyWaveformSettings(CString& source, CString& format, int& rangeNotAll, long& start,
                                             long& stop)
{
    // Defaults go in first and the values are read into locals, so any early return leaves the
    // caller a consistent set: CH1, CSV, everything, 0 to 500.
    source = "CH1";
    format = "CSV";
    rangeNotAll = 0;
    start = 0;
    stop = 500;
    SettingsKey key(kCopyKey);
    if (!key.Open()) {
        NotifyMessageEx(this, 2, 224, 1, kCopyKey);
        return;
    }
    CString s, f, type;
    const struct {
        const char* name;
        const char* fallback;
        CString* out;
    } values[] = {{"CopyWaveform", "CH1", &s}, {"CopyFormat", "CSV", &f}, {"WaveformRangeType", "ALL", &type}};
    for (const auto& v : values)
        if (!key.Text(v.name, v.fallback, 1024, *v.out)) {
            NotifyMessageEx(this, 2, 224, 1, v.name);
            return;
        }
    // Clears the gating left by an earlier copy; otherwise an ALL or RANGE copy could still be
    // saved gated. The gated types switch it on again at the end.
    setGating(ENUM_WFMgatingOff);
    CString first = "0", last = "500";
    if (type.CompareNoCase("RANGE") == 0) {
        if (!key.Text("WaveformRangeStart", "0", 1024, first, true)) {
            NotifyMessageEx(this, 2, 224, 1, "WaveformRangeStart");
            return;
        }
        if (!key.Text("WaveformRangeStop", "500", 1024, last, true)) {
            NotifyMessageEx(this, 2, 224, 1, "WaveformRangeStop");
            return;
        }
    }
    source = s;
    format = f;
    rangeNotAll = type.CompareNoCase("ALL") != 0 ? 1 : 0;
    if (type.CompareNoCase("RANGE") == 0) {
        start = std::atol(first);
        stop = std::atol(last);
        return;
    }
    // For ALL and the gated types the bounds are not known yet. The caller must replace -1 with
    // the record length or with the gates read after the save.
    start = stop = -1;
    if (type.CompareNoCase("BetweenPoints") == 0) setGating(ENUM_WFMgatingCursor);
    else if (type.CompareNoCase("ZoomBox") == 0)
        setGating(zoomOf(copysupport::ReadText(kCopyKey, "WaveformZoom", 32)));
}

// The frame range of a segmented source from a key's three values, each written
// with its default when missing; a stored range is limited to the frames there are.
void CMarbleckView::ReadFrameRange(const char* keyPath, const char* const names[3], long frames, long& firstFrame,
                                   long& lastFrame)
{
    SettingsKey key(keyPath);
    CString type = "ALL", first = "1", last = "1";
    // If the key cannot be opened, the type stays ALL and the whole source is taken after the
    // notice.
    if (!key.Open()) {
        NotifyMessageEx(this, 2, 224, 1, keyPath);
    } else {
        const char* const fallbacks[3] = {"ALL", "1", "1"};
        CString* const outs[3] = {&type, &first, &last};
        for (int i = 0; i < 3; ++i)
            if (!key.Text(names[i], fallbacks[i], 64, *outs[i])) {
                NotifyMessageEx(this, 2, 224, 1, names[i]);
                break;
            }
    }
    if (type.CompareNoCase("RANGE") == 0) {
        // With 12 frames, a stored range of 5 to 40 becomes 5 to 12.
        firstFrame = std::min(std::atol(first), frames);
        lastFrame = std::min(std::atol(last), frames);
    } else {
        // firstFrame is not written here, so the caller has to pass it in already set; the copy
        // and the export both start it at 1.
        lastFrame = frames;
    }
}

void CMarbleckView::ReadCopyFrameRange(int slot, long& firstFrame, long& lastFrame)
{
    static const char* const names[3] = {"WaveformTrevanishRangeType", "WaveformTrevanishRangeStart",
                                         "WaveformTrevanishRangeStop"};
    ReadFrameRange(kCopyKey, names, GetSourceFrameCount(slot), firstFrame, lastFrame);
}

void CMarbleckView::ReadExportFrameRange(int slot, long& firstFrame, long& lastFrame)
{
    // The set-up dialog writes the last frame under this name too.
    static const char* const names[3] = {"ExportWaveformFrameRangeType", "ExportWaveformFrameRangeStart",
                                         "ExportWaveformAFrameRangeStop"};
    ReadFrameRange(kExportKey, names, GetSourceFrameCount(slot), firstFrame, lastFrame);
}

long CMarbleckView::GetSourceRecordLength(int slot)
{
    const char* name = slot < 4 ? "horzCmdr_mainRecLength" : slot < 8 ? "mathMgr_recordLength" : "refMgr_recordLength";
    const long index = slot < 4 ? -1 : slot < 8 ? slot - 4 : slot - 8;
    // One the instrument does not answer counts as not bound.
    viewcmd::Param p(name);
    // On failure the user is notified and the length is 1, so work goes on with a one-sample
    // record instead of stopping.
    long length = 1;
    if (!p || p->GetValue(length, index) != 0) {
        NotifyMessageEx(nullptr, 2, 219, 65, name);
        return 1;
    }
    return length;
}

int CMarbleckView::IsTrevanishSource(int slot)
{
    // The four channels share one acquisition mode, while math and reference waveforms carry a
    // type of their own.
    if (slot < 4) return readLong("acqMgr_trevanishMode", -1, ENUM_OFF) == ENUM_ON;
    if (slot < 8) return readLong("mathMgr_acqType", slot - 4, -1) == ENUM_ACQtrevanish;
    if (slot < 12) return readLong("refMgr_acqType", slot - 8, -1) == ENUM_ACQtrevanish;
    return 0;
}

int CMarbleckView::IsPixelMapSource(int slot)
{
    // Either of two settings makes the channels a pixel map. Math waveforms and the histogram fall
    // through to 0.
    if (slot < 4)
        return readLong("acqMgr_zvhState", -1, ENUM_OFF) == ENUM_ON ||
               readLong("horzCmdr_acqMode", -1, -1) == ENUM_DIGwfmDB;
    if (slot >= 8 && slot < 12)
        return readLong("refMgr_acqType", slot - 8, -1) == ENUM_ACQzvh ||
               readLong("refMgr_acqMode", slot - 8, -1) == ENUM_DIGwfmDB;
    return 0;
}

int CMarbleckView::IsWaveformDisplayed(int slot) { return readLong("wfmMgr_state", slot, ENUM_OFF) == ENUM_ON; }

long CMarbleckView::GetSourceFrameCount(int slot)
{
    // The tests run from the highest slot down, each relying on the ones before it. The histogram,
    // and a count that cannot be read, give one frame.
    if (slot > 11) return 1;
    if (slot >= 8) return readLong("refMgr_trevanishCount", slot - 8, 1);
    if (slot >= 4) return readLong("mathMgr_trevanishCount", slot - 4, 1);
    return readLong("trevanish_acqFrames", -1, 1);
}

bool CMarbleckView::ZoomBoxRefused(const CString& rangeType)
{
    // Refuses a zoom box while the acquisition is in one of the pixel-map states, whichever source
    // is chosen. The user has been told by the time it returns true, so callers just leave.
    if (rangeType.CompareNoCase("ZoomBox") != 0) return false;
    if (readLong("acqMgr_zvhState", -1, ENUM_OFF) != ENUM_ON && readLong("horzCmdr_acqMode", -1, -1) != ENUM_DIGwfmDB)
        return false;
    Informer(this, static_cast<short>(264));
    return true;
}

bool CMarbleckView::IsZoomBoxCopyRefused()
{
    // Stays ALL if the key cannot be opened, in which case the copy is not refused here.
    CString type = "ALL";
    SettingsKey key(kCopyKey);
    if (key.Open() && !key.Text("WaveformRangeType", "ALL", 1024, type))
        NotifyMessageEx(this, 2, 224, 1, "WaveformRangeType");
    return ZoomBoxRefused(type);
}

void CMarbleckView::SaveWaveformToTemporaryFile(long waveform)
{
    ::DeleteFileA(kLocalTemporary);
    copysupport::SaveOnInstrument(waveform, kInstrumentTemporary);
}

void CMarbleckView::CopyWaveformToClipboard()
{
    CWaitCursor wait;
    // Asked before the settings are read, because reading them already changes the instrument's
    // gating.
    if (IsZoomBoxCopyRefused()) return;
    CString source, format;
    int rangeNotAll = 0;
    long start = 0, stop = 500;
    ReadCopyWaveformSettings(source, format, rangeNotAll, start, stop);
    const long waveform = WaveformNameToEnum(source);
    const int slot = WaveformSlot(waveform);
    if (!IsWaveformDisplayed(slot)) {
        Informer(this, static_cast<short>(228));
        return;
    }
    const bool pixelMap = IsPixelMapSource(slot) != 0;
    long length = GetSourceRecordLength(slot);
    // A 10000-sample record shown as a pixel map counts as 500 here, which also bounds the ranges
    // below.
    if (pixelMap) length = std::min(length, kPixelMapLength);
    SaveWaveformToTemporaryFile(waveform);

    // rangeNotAll only separates ALL from the rest, so the type is read again to tell a stored
    // range from a gated one.
    const CString type = copysupport::ReadText(kCopyKey, "WaveformRangeType", 1024);
    if (!rangeNotAll) {
        start = 0;
        stop = length;
    } else if (type.CompareNoCase("RANGE") == 0) {
        // With a record of 1000, a stored 200 to 5000 becomes 200 to 1000.
        start = std::min(start, length);
        stop = std::min(stop, length);
    } else {
        gatedRange(length, start, stop);
    }
    long firstFrame = 1, lastFrame = 1;
    const bool segmented = IsTrevanishSource(slot) != 0;
    if (segmented) ReadCopyFrameRange(slot, firstFrame, lastFrame);
    // From here stop is exclusive. A range of 0 to 1000 over frames 1 to 10 makes 10000 points.
    long points = stop - start;
    if (segmented) points *= lastFrame - firstFrame + 1;

    const BOOL header = copysupport::ReadText(kCopyKey, "ExportMathScaleFactor", 32).CompareNoCase("Header") == 0;
    const unsigned long limit = header ? kClipboardLimitWithHeader : kClipboardLimit;
    if (static_cast<unsigned long>(points) > limit) {
        // Any answer but yes gives up the copy. The file is deleted by hand because the
        // SavedWaveform that would do it does not exist yet.
        if (Confirmer(this, static_cast<short>(header ? 249 : 248)) != kAnswerYes) {
            ::DeleteFileA(kLocalTemporary);
            return;
        }
        const long cut = static_cast<long>(limit);
        if (!segmented) {
            stop = start + cut;
        } else if (stop - start < cut) {
            // Keeps whole frames only. With a limit of 250000 and 1000 samples a frame, 250 frames
            // fit; starting at frame 3, the last is 252.
            lastFrame = cut / (stop - start) + firstFrame - 1;
        } else {
            // A single frame already reaches the limit, so one frame is kept and shortened to it.
            stop = start + cut;
            lastFrame = firstFrame;
        }
    }

    // Emptied before the export, so a copy that fails below leaves nothing old to be pasted by
    // mistake.
    if (::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    // From here on the destructor removes the temporary file on every return.
    SavedWaveform saved;
    CCvxRefMem* reader = saved.Reader();
    if (!reader) return;
    // The memory file grows with the text, so a long one reaches the clipboard whole.
    CSharedFile text(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, 4096);
    const int order = orderOf(copysupport::ReadText(kCopyKey, "EditHastlumeOrder", 32));
    // ExportWaveform is given the last sample itself, hence stop - 1: 0 to 500 is passed as 0 to
    // 499.
    if (!ExportWaveform(0, &text, reader, start, stop - 1, order, header, nullptr, firstFrame, lastFrame)) return;
    // Clipboard text is read up to a null character, which the export's text is followed by here.
    const char end = '\0';
    text.Write(&end, 1);
    copysupport::PutTextOnClipboard(text);
}

void CMarbleckView::ExportWaveformFile(const CString& path, int exportType)
{
    CWaitCursor wait;
    const CString rangeType = copysupport::ReadText(kExportKey, "ExportWaveformRangeType", 64);
    const CString source = copysupport::ReadText(kExportKey, "ExportCopyWaveform", 64);
    if (ZoomBoxRefused(rangeType)) return;
    const long waveform = WaveformNameToEnum(source);
    const int slot = WaveformSlot(waveform);
    if (!IsWaveformDisplayed(slot)) {
        Informer(this, static_cast<short>(228));
        return;
    }
    const CString type = copysupport::ReadText(kExportKey, "ExportWaveformRangeType", 32);
    const bool all = type.CompareNoCase("All") == 0, range = type.CompareNoCase("Range") == 0;
    // Gating must be chosen before the save below; gatedRange then turns the resulting gates into
    // samples.
    if (!all && !range) {
        if (type.CompareNoCase("BetweenPoints") == 0) setGating(ENUM_WFMgatingCursor);
        else if (type.CompareNoCase("ZoomBox") == 0)
            setGating(zoomOf(copysupport::ReadText(kExportKey, "ExportWaveformZoom", 32)));
    }
    long length = GetSourceRecordLength(slot);
    if (IsPixelMapSource(slot)) length = std::min(length, kPixelMapLength);
    SaveWaveformToTemporaryFile(waveform);
    // Unlike the clipboard copy, a file export has no sample limit and asks no question.
    long start = 0, stop = length;
    if (range) {
        // As stored: a range past the record is the user's to see refused.
        start = std::atol(copysupport::ReadText(kExportKey, "ExportWaveformRangeStart", 32));
        stop = std::atol(copysupport::ReadText(kExportKey, "ExportWaveformRangeStop", 32));
    } else if (!all) {
        gatedRange(length, start, stop);
    }
    const BOOL header = copysupport::ReadText(kExportKey, "ExportMathScaleFactor", 32).CompareNoCase("Header") == 0;
    const int order = orderOf(copysupport::ReadText(kExportKey, "ExportHastlumeOrder", 32));
    long firstFrame = 1, lastFrame = 1;
    if (IsTrevanishSource(slot)) ReadExportFrameRange(slot, firstFrame, lastFrame);

    SavedWaveform saved;
    CCvxRefMem* reader = saved.Reader();
    if (!reader) return;
    // Splits off the last four characters, taken as a dot and a three-letter extension: "wave.csv"
    // gives "wave" and ".csv". A shorter path leaves the stem empty and goes whole into last4.
    const int cut = path.GetLength() >= 4 ? path.GetLength() - 4 : 0;
    const CString stem = path.Left(cut), last4 = path.Mid(cut);
    // The numbers do not match ExportWaveform's first argument, so map them with care. Types 4 and
    // 5 also name a header file: "wave.csv" gives "wave_hdr.csv" or "wave.hdr". Any other type
    // writes nothing.
    switch (exportType) {
    case 2:
        ExportWaveform(1, path, reader, start, stop - 1, order, header, nullptr, firstFrame, lastFrame);
        break;
    case 3:
        ExportWaveform(0, path, reader, start, stop - 1, order, header, nullptr, firstFrame, lastFrame);
        break;
    case 4:
        ExportWaveform(2, path, reader, start, stop - 1, order, header, stem + "_hdr" + last4, firstFrame, lastFrame);
        break;
    case 5:
        ExportWaveform(3, path, reader, start, stop - 1, order, header, stem + ".hdr", firstFrame, lastFrame);
        break;
    default:
        break;
    }
}
