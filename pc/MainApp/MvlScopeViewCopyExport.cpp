// The view's copy and export: the Select entries and set-up dialogs of the Edit and
// File menus, the copy and export settings shared with those dialogs (with their
// defaults written when missing), the print readers, and the screen image placed on
// the clipboard or written as BMP, JPEG or PNG.
#include <cstring>
#include <memory>
#include <utility>

#include "MarbleckView.h"
#include "ViewCopySupport.h"

#include "ControlHosts.h"
#include "ControlWindowSlots.h"
#include "GraticuleAreaManager.h"
#include "RemoteSnapshot.h"
#include "ScreenScale.h"
#include "SharedDisplayData.h"
#include "draveline.h"
#include "entry_points.h"
#include "files/directory.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "outside/save.h"
#include "param_base.h"
#include "registry/registry.h"
#include "taldric.h"
#include "user/clipboard.h"
#include "user/paint.h"
#include "user/window.h"

namespace {

using copysupport::kCopyKey;
using copysupport::kExportKey;
using copysupport::SettingsKey;
constexpr char kPrintMarginsKey[] = "Software\\Morvantel\\MvlScope\\Print";
constexpr int kGraticuleCopyWidth = 525;
// Image paths are held in a buffer of this size; a longer one is refused, never cut.
constexpr size_t kImagePathBuffer = 256;
constexpr char kBarOverScreen[] = "Can't Copy/Export while HSCW is docked within graticule area";

// The value of an enumeration parameter, or fallback when it cannot be bound or read.
long readEnum(const char* name, long fallback)
{
    std::unique_ptr<CParamBase> p(CreateParam(name, "", 3));
    long v = fallback;
    // A failed read may have touched v, so fallback itself is returned. Callers can pass a value
    // such as -1 to tell "unreadable" from a real setting.
    if (!p || p->GetValue(v, -1) != 0) return fallback;
    return v;
}

// Writes a source choice into a key that already exists (the dialogs made it).
void writeChoice(const char* key, const char* name, const char* value)
{
    HKEY k = nullptr;
    // RegOpenKeyExA does not create the key, so without it the choice is dropped silently. The
    // length passed below counts the terminating NUL, which REG_SZ data must include.
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_SET_VALUE, &k) != ERROR_SUCCESS) return;
    ::RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                     static_cast<DWORD>(std::strlen(value) + 1));
    ::RegCloseKey(k);
}

// Entries 0 and 1 are both "Image"; whether the full screen or the graticule is meant is stored
// separately, as the view setting.
const char* sourceName(int n) { return n <= 1 ? "Image" : n == 2 ? "Waveform" : "Measurement"; }

void radioMark(CWnd* main, UINT first, UINT last, UINT id)
{
    CMenu* menu = main && main->m_hWnd ? main->GetMenu() : nullptr;
    // Marks id and clears the other entries from first to last, so the range must cover exactly
    // one group of alternatives.
    if (menu) menu->CheckMenuRadioItem(first, last, id, MF_BYCOMMAND);
}

bool barOverScreen()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return slots && slots->AnyFloatingBarOnScreen() != 0;
}

CString extensionOf(const CString& path)
{
    // Only the last dot counts: "shot.final.png" gives "png". A name without a dot gives an empty
    // string, which matches none of the known extensions.
    const int dot = path.ReverseFind('.');
    return dot < 0 ? CString() : path.Mid(dot + 1);
}

bool fileIsEmpty(const CString& path)
{
    WIN32_FIND_DATAA data{};
    HANDLE find = ::FindFirstFileA(path, &data);
    // A file that cannot be found is not reported as empty.
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    // Both halves of the size are needed: a file of exactly 4 GiB has a low half of 0 as well.
    return data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
}

bool fileExists(const CString& path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

// ---- menu commands ----

bool CMarbleckView::CopyExportCommand(UINT id, bool run)
{
    // The ids handled here. With run false the method only answers whether id is one of them, and
    // nothing is executed or changed.
    const bool ours = id == 57634 || id == 33437 || (id >= 33438 && id <= 33441) || id == 33448 ||
                      (id >= 33444 && id <= 33447) || id == 33424;
    if (!ours || !run) return ours;
    if (id == 57634) OnEditCopy();
    else if (id == 33437) OnCopyOptions();
    else if (id == 33448) OnExportOptions();
    else if (id == 33424) OnFileExport();
    else if (id >= 33438 && id <= 33441) {
        // The offset into the group is the source number: 33440 - 33438 = 2, which sourceName
        // turns into "Waveform". The order of the menu ids therefore has to match the numbers used
        // by the two Select methods.
        SelectCopySource(static_cast<int>(id - 33438));
        radioMark(GetParentFrame(), 33438, 33441, id);
    } else {
        SelectExportSource(static_cast<int>(id - 33444));
        radioMark(GetParentFrame(), 33444, 33447, id);
    }
    return true;
}

void CMarbleckView::SelectCopySource(int n)
{
    // The choice goes both to the registry, where OnEditCopy reads it, and to the members below.
    // Waveform and measurement (2 and 3) leave the stored image view and fileOutputFullScreen
    // alone, so the last image view survives a change of source.
    writeChoice(kCopyKey, "CopySource", sourceName(n));
    if (n == 0) writeChoice(kCopyKey, "ImageView", "Full");
    if (n == 1) writeChoice(kCopyKey, "ImageView", "Grat");
    fileOutputKind = sourceName(n);
    if (n <= 1) fileOutputFullScreen = n == 0;
}

void CMarbleckView::SelectExportSource(int n)
{
    writeChoice(kExportKey, "ExportSource", sourceName(n));
    if (n <= 1) {
        // Unlike the copy view, the export view is a parameter and not a registry value;
        // ReadExportImageSettings and OnFileExport read it back through the same name.
        std::unique_ptr<CParamBase> view(CreateParam("exportMgr_view", "", 3));
        if (view) view->SetValue(static_cast<long>(n == 0 ? ENUM_HARDCOPYfullScreen : ENUM_HARDCOPYgraticule), -1);
        exportFullScreen = n == 0;
    }
    exportKind = sourceName(n);
}

void CMarbleckView::OnCopyOptions()
{
    OpenTaldric(this, "", eTaldricCopy, 57634);
    // The settings may differ once the dialog call returns, so the menu marks and the members are
    // read afresh instead of being kept.
    RefreshCopyMarks();
}

void CMarbleckView::OnExportOptions()
{
    OpenTaldric(this, "", eTaldricExport, 33424);
    RefreshExportMarks();
}

void CMarbleckView::RefreshCopyMarks()
{
    CString source;
    // When the source cannot be read, ReadCopySource has already notified the user, and the marks
    // and members stay as they were.
    if (!ReadCopySource(source)) return;
    // Measurement is the starting assumption; "Image" and "Waveform" replace it below, and any
    // other text keeps it.
    UINT id = 33441;
    // For a source other than "Image" the current view is carried through unchanged, because the
    // image settings are not read then.
    bool full = fileOutputFullScreen;
    if (source == "Image") {
        CString palette;
        int fullScreen = 1, inkSaver = 0, enhanced = 0;
        ReadCopyImageSettings(palette, fullScreen, inkSaver, enhanced);
        full = fullScreen != 0;
        id = full ? 33438 : 33439;
    } else if (source == "Waveform") {
        id = 33440;
    }
    fileOutputKind = source;
    fileOutputFullScreen = full;
    radioMark(GetParentFrame(), 33438, 33441, id);
}

void CMarbleckView::RefreshExportMarks()
{
    CString source;
    ReadExportSource(source);
    UINT id = 33447;
    if (source == "Image") {
        CString palette, format;
        int fullScreen = 1, inkSaver = 0, enhanced = 0;
        ReadExportImageSettings(palette, fullScreen, inkSaver, format, enhanced);
        // Set only for an image source, so choosing waveform or measurement does not disturb the
        // remembered view.
        exportFullScreen = fullScreen != 0;
        exportFormatText = format;
        id = exportFullScreen ? 33444 : 33445;
    } else if (source == "Waveform") {
        id = 33446;
    }
    exportKind = source;
    radioMark(GetParentFrame(), 33444, 33447, id);
}

// ---- settings readers ----

bool CMarbleckView::ReadCopySource(CString& source)
{
    source = "Image";
    SettingsKey key(kCopyKey);
    // A key that cannot be opened counts as the default image source, not as a failure. False is
    // returned only when the key opens but the value cannot be obtained, and callers then stop.
    if (!key.Open()) return true;
    if (!key.Text("CopySource", "Image", 127, source)) {
        NotifyMessageEx(this, 2, 224, 1, "CopySource");
        return false;
    }
    return true;
}

void CMarbleckView::ReadExportSource(CString& source)
{
    source = "Image";
    SettingsKey key(kExportKey);
    if (!key.Open()) return;
    if (!key.Text("ExportSource", "Image", 64, source)) {
        NotifyMessageEx(this, 2, 224, 1, "ExportSource");
        // Text may have changed source before failing, so the default is put back. Export thus
        // goes on with an image where copy would stop.
        source = "Image";
    }
}

// Reads the copy's image settings from the registry. Callers must pass enhanced as 0, since it is
// set to 1 here but never cleared.
void CMarbleckView::ReadCopyImageSettings(CString& palette, int& fullScreen, int& inkSaver, int& enhanced)
{
    palette = "Color";
    fullScreen = 1;
    inkSaver = 0;
    SettingsKey key(kCopyKey);
    if (!key.Open()) {
        NotifyMessageEx(this, 2, 224, 1, kCopyKey);
        return;
    }
    // The three values are gathered in locals first, so a failure on one of them leaves the
    // defaults set above instead of a mix of stored and default settings.
    CString p, view, image;
    const std::pair<const char*, std::pair<const char*, CString*>> values[] = {
        {"ImagePalette", {"Color", &p}}, {"ImageView", {"Full", &view}}, {"Image", {"Normal", &image}}};
    for (const auto& [name, wanted] : values)
        if (!key.Text(name, wanted.first, 63, *wanted.second)) {
            NotifyMessageEx(this, 2, 224, 1, name);
            return;
        }
    palette = p;
    // A view text that is neither "Full" nor "Grat" keeps the default full screen.
    if (view.CompareNoCase("Full") == 0) fullScreen = 1;
    else if (view.CompareNoCase("Grat") == 0) fullScreen = 0;
    // "Enhanced" also counts as ink saver: it gives inkSaver 1 and enhanced 1, "Normal" gives 0
    // and 0, and any other text gives 1 and 0.
    inkSaver = image.CompareNoCase("Normal") != 0 ? 1 : 0;
    if (image.CompareNoCase("Enhanced") == 0) enhanced = 1;
}

void CMarbleckView::ReadExportImageSettings(CString& palette, int& fullScreen, int& inkSaver, CString& format,
                                            int& enhanced)
{
    palette = "Color";
    fullScreen = 1;
    inkSaver = 0;
    enhanced = 0;
    format = "BMP";
    const long p = readEnum("exportMgr_palette", ENUM_HARDCOPYcolor);
    // A value other than colour or grey scale ends up as "BW"; an unreadable one falls back to
    // colour.
    palette = p == ENUM_HARDCOPYcolor ? "Color" : p == ENUM_HARDCOPYgrayScale ? "Grayscale" : "BW";
    fullScreen = readEnum("exportMgr_view", ENUM_HARDCOPYfullScreen) == ENUM_HARDCOPYfullScreen ? 1 : 0;
    const long image = readEnum("exportMgr_image", ENUM_HARDCOPYnormal);
    inkSaver = image != ENUM_HARDCOPYnormal ? 1 : 0;
    // As for copy, the enhanced mode implies inkSaver, so the pair is 0/0 for normal, 1/0 for ink
    // saver and 1/1 for the remaining modes.
    enhanced = image != ENUM_HARDCOPYnormal && image != ENUM_HARDCOPYinkSaver ? 1 : 0;
}

void CMarbleckView::ReadPrintMargins(long& top, long& bottom, long& left, long& right)
{
    top = bottom = left = right = 0;
    HKEY key = nullptr;
    DWORD disposition = 0;
    // RegCreateKeyExA opens the key or creates it, so a first run can store its default margins
    // below.
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPrintMarginsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                          nullptr, &key, &disposition) != ERROR_SUCCESS) {
        NotifyMessageEx(this, 2, 224, 1, kPrintMarginsKey);
        return;
    }
    const std::pair<const char*, long*> values[] = {
        {"Top Margin", &top}, {"Bottom Margin", &bottom}, {"Left Margin", &left}, {"Right Margin", &right}};
    for (const auto& [name, out] : values) {
        DWORD v = 0, size = sizeof v, type = 0;
        if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size) == ERROR_SUCCESS &&
            type == REG_DWORD) {
            *out = static_cast<long>(v);
            continue;
        }
        // A value that is missing or is not a REG_DWORD is replaced by a stored 0; its output is
        // already 0 from the start of the method.
        v = 0;
        if (::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v) != ERROR_SUCCESS) {
            NotifyMessageEx(this, 2, 224, 1, name);
            // If a default cannot be stored, margins already read are dropped too, so the caller
            // gets either the whole set or four zeros.
            top = bottom = left = right = 0;
            break;
        }
    }
    ::RegCloseKey(key);
}

int CMarbleckView::IsPrintFullScreen()
{
    // Only an explicit graticule setting gives 0; an unreadable or other value prints the full
    // screen.
    return readEnum("hardcopyMgr_view", ENUM_HARDCOPYfullScreen) == ENUM_HARDCOPYgraticule ? 0 : 1;
}

// Returns 0 for a normal image and 1 for ink saver, which is also the answer when the setting
// cannot be read. The enhanced mode returns 1 and sets enhanced, which the caller must have
// cleared beforehand.
int CMarbleckView::ReadPrintImageMode(int& enhanced)
{
    const long image = readEnum("hardcopyMgr_image", -1);
    if (image == -1) return 1;
    if (image == ENUM_HARDCOPYnormal) return 0;
    if (image == ENUM_HARDCOPYenhancedWfm) enhanced = 1;
    return 1;
}

// Uses the same codes as DrawCapture: 0 for colour, 1 for grey scale and 2 for black and white.
// Unknown values count as colour.
int CMarbleckView::ReadPrintPalette()
{
    const long palette = readEnum("hardcopyMgr_palette", ENUM_HARDCOPYcolor);
    if (palette == ENUM_HARDCOPYblackAndWhite) return 2;
    if (palette == ENUM_HARDCOPYgrayScale) return 1;
    return 0;
}

// ---- the image ----

int CMarbleckView::GraticuleCopyHeight()
{
    const int layout = m_graticule ? m_graticule->Layout() : 0;
    if (layout & 1) {
        // Bit 0 is set here, so the masked index is 1, 3, 5 or 7. The height spans the upper
        // window and, when it is not empty, the lower one.
        const LayoutRecord& r = g_sharedData.layouts[layout & 7];
        CRect u(r.upper.left, r.upper.top, r.upper.right, r.upper.bottom);
        const CRect lower(r.lower.left, r.lower.top, r.lower.right, r.lower.bottom);
        if (!lower.IsRectEmpty()) u.UnionRect(&u, &lower);
        return u.bottom - u.top + ScaleY(14);
    }
    // With a scale that leaves sizes unchanged this is 480 - 26 - 2 = 452 rows.
    return ScaleY(480) - ScaleY(26) - 2;
}

// The capture path of OnDraw: the capture remapped with the copy's or the export's
// image settings. The screen stays held until the command clears captureDone.
void CMarbleckView::DrawCapture()
{
    if (!m_captureDC.m_hDC) return;
    CString palette, format;
    int fullScreen = 1, inkSaver = 0, enhanced = 0;
    // m_exportActive picks the settings, which is why the export commands set it before they call
    // OnDraw and clear or restore it afterwards.
    if (m_exportActive)
        ReadExportImageSettings(palette, fullScreen, inkSaver, format, enhanced);
    else
        ReadCopyImageSettings(palette, fullScreen, inkSaver, enhanced);
    // Maps the palette text to the remapper's code: "Color" is 0, "BW" is 2, and anything else,
    // such as "Grayscale", is 1.
    const int paletteCode = palette.CompareNoCase("Color") == 0 ? 0 : palette.CompareNoCase("BW") == 0 ? 2 : 1;
    m_remapper.SetCapture(m_captureDC.m_hDC);
    m_remapper.SetLayout(m_graticule->Layout());
    m_remapper.SetLowerWindowShown(lowerRight && lowerRight->m_hWnd && ::IsWindowVisible(lowerRight->m_hWnd));
    m_remapper.SetColourMap(&m_colourMap);
    std::unique_ptr<CParamBase> dsyPalette(CreateParam("dsyMgr_palette", "", 3));
    long value = ENUM_DSYpalNormal;
    // A parameter that cannot be bound counts as the normal palette, while one that is bound but
    // fails to read is set to -1.
    if (dsyPalette && dsyPalette->GetValue(value, 0) != 0) value = -1;
    m_remapper.SetPaletteNormal(value == ENUM_DSYpalNormal);
    m_remapper.RemapCapture(inkSaver, fullScreen, paletteCode, g_capturePassCounter, enhanced);
    captureDone = true;
}

void CMarbleckView::OnEditCopy()
{
    CString source;
    if (!ReadCopySource(source)) return;
    if (source == "Measurement") {
        CopyMeasurementsToClipboard();
        return;
    }
    if (source == "Waveform") {
        CopyWaveformToClipboard();
        return;
    }
    // An unknown source is reported by name and then still copied as an image.
    if (source != "Image") NotifyMessageEx(this, 2, 224, 1, "CopySource");
    CopyImageToClipboard();
}

// Draws the screen into a bitmap, cuts out the graticule if the settings ask for it, and gives the
// result to the clipboard. Two bitmaps may exist at the end; each one the clipboard did not take
// must be deleted here.
void CMarbleckView::CopyImageToClipboard()
{
    HWND desktop = ::GetDesktopWindow();
    RECT client{};
    ::GetClientRect(desktop, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    HDC screen = ::GetDC(desktop);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP whole = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(desktop, screen);
    // RDW_UPDATENOW makes the windows repaint before the call returns, so the capture below shows
    // their current contents.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->m_hWnd)
        ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    WaitHardcopyReady();
    // The flag must be set before CaptureScreen and stay set until OnDraw has run, as both belong
    // to the same copy.
    captureForCopy = true;
    CaptureScreen();
    SetHardcopyDone();
    HGDIOBJ old = ::SelectObject(memory, whole);
    {
        CDC dc;
        dc.Attach(memory);
        OnDraw(&dc);
        // The context is only lent to dc; without Detach the CDC destructor would delete memory,
        // which is still needed below.
        dc.Detach();
    }
    captureForCopy = false;
    // The capture replaces whatever OnDraw painted into memory. Without a capture context,
    // OnDraw's own output stays as the image.
    if (m_captureDC.m_hDC) ::BitBlt(memory, 0, 0, w, h, m_captureDC.m_hDC, 0, 0, SRCCOPY);

    CString palette;
    int fullScreen = 1, inkSaver = 0, enhanced = 0;
    ReadCopyImageSettings(palette, fullScreen, inkSaver, enhanced);
    HBITMAP result = whole;
    HBITMAP graticule = nullptr;
    if (!fullScreen) {
        const int gh = GraticuleCopyHeight();
        HDC screen2 = ::GetDC(desktop);
        HDC second = ::CreateCompatibleDC(screen2);
        graticule = ::CreateCompatibleBitmap(screen2, kGraticuleCopyWidth, gh);
        ::ReleaseDC(desktop, screen2);
        // The strip starts ScaleY(26) rows down in the whole image and is kGraticuleCopyWidth
        // wide. It is deselected again below, as the clipboard must not receive a bitmap still
        // selected into a context.
        HGDIOBJ old2 = ::SelectObject(second, graticule);
        ::BitBlt(second, 0, 0, kGraticuleCopyWidth, gh, memory, 0, ScaleY(26), SRCCOPY);
        ::SelectObject(second, old2);
        ::DeleteDC(second);
        result = graticule;
    }
    ::SelectObject(memory, old);
    ::DeleteDC(memory);

    bool handedOver = false;
    if (barOverScreen()) {
        Informer(this, CString(kBarOverScreen));
    } else if (::OpenClipboard(m_hWnd)) {
        ::EmptyClipboard();
        // On success the system owns the bitmap and it must not be deleted here; on failure it is
        // still ours.
        handedOver = ::SetClipboardData(CF_BITMAP, result) != nullptr;
        ::CloseClipboard();
    }
    captureDone = false;
    // For a graticule copy whole was only an intermediate and always goes. For a full copy result
    // is whole itself, so it is deleted only when the clipboard did not take it.
    if (whole != result || !handedOver) ::DeleteObject(whole);
    if (graticule && !handedOver) ::DeleteObject(graticule);
}

void CMarbleckView::OnFileExport()
{
    CString path;
    int fileType = 0;
    // Any result but 1 ends the command before a setting is read or a file written.
    if (ExportOCW(this, path, fileType) != 1) return;
    // The source through its reader: a key no set-up dialog wrote yet gets the
    // default image source instead of an export that silently writes nothing.
    CString source;
    ReadExportSource(source);
    const bool fullScreen = readEnum("exportMgr_view", ENUM_HARDCOPYfullScreen) != ENUM_HARDCOPYgraticule;
    m_exportActive = true;
    const CString extension = extensionOf(path);
    if (source != "Image" && source != "Waveform" && source != "Measurement") {
        // As for copy: an unknown source is named, and the image is exported.
        NotifyMessageEx(this, 2, 224, 1, "ExportSource");
        source = "Image";
    }
    if (source == "Image") {
        // The extension decides the image type: 1 for "jpg", 6 for "png", and 0, the bitmap file,
        // for every other one, including none.
        int type = 0;
        if (extension.CompareNoCase("jpg") == 0) type = 1;
        else if (extension.CompareNoCase("png") == 0) type = 6;
        ExportImageFile(path, type, !fullScreen);
        if (type == 1 && fileIsEmpty(path)) Informer(this, static_cast<short>(255));
        // ExportImageFile leaves captureDone set by DrawCapture, so the screen is released here,
        // after the file has been written.
        captureDone = false;
        ::SetCurrentDirectoryA("C:\\");
    } else if (source == "Waveform") {
        // A name without the extension "csv" takes the format the dialog's file type names.
        ExportWaveformFile(path, extension.CompareNoCase("csv") == 0 ? 2 : fileType == 3 ? 4 : fileType == 7 ? 3 : 5);
    } else if (source == "Measurement") {
        ExportMeasurements(path);
    }
    m_exportActive = false;
}

// Captures the screen, lets OnDraw remap the capture in place and writes it as type 1 (JPEG), 6
// (PNG) or otherwise a bitmap file.
void CMarbleckView::ExportImageFile(const CString& path, int type, bool graticuleOnly)
{
    // 255 characters and their NUL just fit; 256 are refused. The test comes before the wait and
    // the capture, so this return has nothing to undo.
    if (static_cast<size_t>(path.GetLength()) >= kImagePathBuffer) {
        Informer(this, CString("The file name is too long: ") + path);
        return;
    }
    // The former value is restored at the end, so a caller that has already set the flag, as
    // OnFileExport does, keeps it.
    const bool wasExport = m_exportActive;
    m_exportActive = true;
    WaitHardcopyReady();
    captureForCopy = true;
    CaptureScreen();
    // OnDraw is given the capture context itself, so the pixels read below are the remapped ones.
    OnDraw(&m_captureDC);
    if (graticuleOnly) {
        const int gh = GraticuleCopyHeight();
        CDC dc;
        dc.Attach(::CreateCompatibleDC(m_captureDC.m_hDC));
        CBitmap bitmap;
        bitmap.Attach(::CreateCompatibleBitmap(m_captureDC.m_hDC, kGraticuleCopyWidth, gh));
        HGDIOBJ old = ::SelectObject(dc.m_hDC, static_cast<HBITMAP>(bitmap));
        ::BitBlt(dc.m_hDC, 0, 0, kGraticuleCopyWidth, gh, m_captureDC.m_hDC, 0, ScaleY(26), SRCCOPY);
        captureForCopy = false;
        if (barOverScreen()) {
            Informer(this, CString(kBarOverScreen));
        } else if (type == 6) {
            // The PNG writer takes the context, so the bitmap has to stay selected in it for this
            // call.
            WriteCBitmapToPNG(path, &dc, kGraticuleCopyWidth, gh);
        } else {
            // The writers read the bitmap itself, so it leaves the context first.
            ::SelectObject(dc.m_hDC, old);
            // Null records that the bitmap has already left the context, so the common clean-up
            // below does not deselect it again.
            old = nullptr;
            if (type == 1) {
                if (WriteCBitmapToJPEG(path, &bitmap, 100) == 0 && fileExists(path))
                    Informer(this, static_cast<short>(255));
            } else {
                WriteCBitmapToDIB(path, &bitmap);
            }
        }
        if (old) ::SelectObject(dc.m_hDC, old);
        ::DeleteDC(dc.Detach());
    } else {
        captureForCopy = false;
        if (barOverScreen()) {
            Informer(this, CString(kBarOverScreen));
        } else if (type == 6) {
            WriteCBitmapToPNG(path, &m_captureDC, ScaleX(640), ScaleY(480));
        } else {
            ::SelectObject(m_captureDC.m_hDC, m_captureReplaced);
            CBitmap bitmap;
            bitmap.Attach(m_captureBitmap);
            if (type == 1) {
                if (WriteCBitmapToJPEG(path, &bitmap, 100) == 0 && fileExists(path))
                    Informer(this, static_cast<short>(255));
            } else {
                WriteCBitmapToDIB(path, &bitmap);
            }
            // bitmap only borrowed m_captureBitmap; without Detach its destructor would delete the
            // view's capture. Selecting it back afterwards restores the context for later use.
            bitmap.Detach();
            m_captureReplaced = ::SelectObject(m_captureDC.m_hDC, m_captureBitmap);
        }
    }
    // Ends what WaitHardcopyReady began. It comes after the writers, as they still read the
    // capture, and is reached on each path past the length test.
    SetHardcopyDone();
    m_exportActive = wasExport;
}
