// The program's view: the display area inside the main frame.
#pragma once

#include <vector>

#include "activex/afxocc.h"
#include "mfc/doc.h"
#include "mfc/menu.h"
#include "mfc/string.h"

#include "ActionItems.h"
#include "CaptureRemapper.h"
#include "ControlWrappers.h"
#include "RemoteSnapshot.h"
#include "StatusLine.h"

class CGraticuleAreaManager;
class CLowerCW;
class CBannerPrinterCode;
class CPageSetupDialog;
class CPrintDialog;

// The print type of the current job ("Screen" or "Banner"): read at start-up and at
// the start of each job.
extern CString g_printType;
// The pass counter the first whitening of a remap counts.
extern int g_capturePassCounter;

class CMarbleckView : public CView {
    DECLARE_DYNCREATE(CMarbleckView)
public:
    CMarbleckView();
    ~CMarbleckView() override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;

    // What the frame and the watchers ask of the view.
    // Exports the screen (or the graticule) to path as kind 0 (BMP), 1 (JPEG) or 6 (PNG).
    void ExportScreen(const CString& path, int kind, bool fullScreen);
    // 0 releases both multipurpose knobs, 1 the upper, 2 the lower; others none.
    void ReleaseKnobs(int which);
    // With the cursors on the knobs follow the cursor readouts of the function in
    // force; with them off the knobs on cursor readouts are released.
    void SyncCursorKnobs();
    // The horizontal knob pair for the delay mode in force before it changes.
    void SwapDelayKnobs(long delayMode);
    bool MouseCaptured() const { return m_mouseCaptured; }
    // extAppMgr_UIctrlWin follows whether a mask-edit control window is open.
    void UpdateMaskEditIndicator();
    // The graticule's full height (1) or the half above a docked bar (0); true when it changed.
    bool SetFullHeight(int full);
    // dsyMgr_showRemote changed: ENUM_ON starts the snapshot mode, its 333 ms
    // repaint and the menu mark; anything else ends them.
    void UpdateRemoteDisplayState();
    CRemoteSnapshot& RemoteSnapshot() { return m_snapshot; }
    // The readout background preference changed: the readouts take it and the view is drawn again.
    void ReadoutBackgroundChanged();
    // The knob readout's time is over: the readouts show no momentary one.
    void ShowNoMomentaryReadout();
    void ControlBarClosed() {}
    // The hard-copy handshake: hardcopyMgr_toggle asked to start unless it reads
    // ready, then polled for ready for at most 15 s, keyboard messages dispatched.
    void WaitHardcopyReady();
    // The screen with the overlay merged into the capture (a 24-bit section of the screen's size).
    void CaptureScreen();
    // Handshake, capture, handshake done.
    void HardcopyCapture();
    // The front panel's print key (after the main frame's handshake) and its export request.
    void FrontPanelPrint();
    void FrontPanelExport();
    // The capture stretched onto the page inside the stored margins: the whole
    // screen or the graticule alone, at its screen proportions. The right edge.
    int PlaceCaptureOnPage(CDC* dc, bool fullScreen, long top, long left, long right, long bottom);
    // The print settings under the program's print key ("" when there are none yet).
    static CString ReadPrintSetting(const char* name);
    static bool WritePrintSetting(const char* name, const CString& value);
    // Whether the default printer is a thermal roll printer.
    static bool DefaultPrinterIsThermal(CString* deviceName = nullptr);
    // The copy and export commands and the Select entries (0 full screen, 1
    // graticule, 2 waveform, 3 measurements) of the Edit and File menus.
    void OnEditCopy();
    void OnCopyOptions();
    void OnExportOptions();
    void OnFileExport();
    void SelectCopySource(int n);
    void SelectExportSource(int n);
    // The settings shared with the set-up dialogs, missing values written with their
    // defaults. False when CopySource's default could not be written (nothing to copy).
    bool ReadCopySource(CString& source);
    void ReadExportSource(CString& source);
    void ReadCopyImageSettings(CString& palette, int& fullScreen, int& inkSaver, int& enhanced);
    void ReadExportImageSettings(CString& palette, int& fullScreen, int& inkSaver, CString& format, int& enhanced);
    // The screen (or the graticule alone) as type 0 BMP, 1 JPEG or 6 PNG.
    void ExportImageFile(const CString& path, int type, bool graticuleOnly);
    // A waveform as text on the clipboard (tab-separated) or in a file of export
    // type 2 (comma-separated), 3 (tab-separated), 4 or 5 (MathCad with a header
    // file), taken from a file the instrument saves. The slot (0..12) addresses a
    // waveform: channels 0-3, maths 4-7, references 8-11, the histogram 12.
    static int WaveformSlot(long waveform);
    void ReadCopyWaveformSettings(CString& source, CString& format, int& rangeNotAll, long& start, long& stop);
    void ReadCopyFrameRange(int slot, long& firstFrame, long& lastFrame);
    void ReadExportFrameRange(int slot, long& firstFrame, long& lastFrame);
    void ReadFrameRange(const char* keyPath, const char* const names[3], long frames, long& firstFrame,
                        long& lastFrame);
    long GetSourceRecordLength(int slot);
    int IsTrevanishSource(int slot);
    int IsPixelMapSource(int slot);
    int IsWaveformDisplayed(int slot);
    long GetSourceFrameCount(int slot);
    // A zoom-box copy of a pixel-map acquisition: message 264, true.
    bool IsZoomBoxCopyRefused();
    void CopyWaveformToClipboard();
    void ExportWaveformFile(const CString& path, int exportType);
    // The measurements or the histogram as text, on the clipboard or in a file; the
    // format code is 2 for the numeric form, 3 for the readable one.
    void ReadCopyMeasurementSettings(CString& source, CString& format);
    void CopyMeasurementsToClipboard();
    void FormatMeasurementText(CString& text, int snapshot, int code);
    void SaveHistogramText(const CString& path, const CString& separator);
    int ConvertHistogramFile(const CString& instrumentFile, const CString& outputPath, const CString& separator);
    void GetHistogramAxis(double& x0, double& w);
    void ExportMeasurementsFile(int snapshot, const CString& path, int code);
    void ExportMeasurements(const CString& path);
    // The height of a graticule-only image.
    int GraticuleCopyHeight();
    // The print readers of the print key and the hardcopy parameters.
    void ReadPrintMargins(long& top, long& bottom, long& left, long& right);
    int IsPrintFullScreen();
    int ReadPrintImageMode(int& enhanced);
    int ReadPrintPalette();
    // The capture context and bitmap (null until the first capture).
    CDC& CaptureDC() { return m_captureDC; }
    HBITMAP CaptureBitmap() const { return m_captureBitmap; }
    CCaptureRemapper& Remapper() { return m_remapper; }
    CCaptureColourMap& ColourMap() { return m_colourMap; }
    // For tests: the samples a banner plots instead of a record saved by the instrument.
    void SetBannerSamplesForTests(std::vector<double> samples) { m_bannerSamples = std::move(samples); }
    // For tests: how many screen captures were taken, and the last placement.
    int CaptureCount() const { return m_captureCount; }
    CRect LastPlacement() const { return m_lastPlacement; }
    bool captureForCopy = false;
    bool captureDone = false;

    bool busy = false;
    bool busy2 = false;
    bool directPrint = false;
    // The current file-output and export settings.
    CString exportFormatText = "BMP";
    CString fileOutputKind = "Image";
    bool fileOutputFullScreen = true;
    CString exportKind = "Image";
    bool exportFullScreen = true;

    // The control windows of the table and the menu add-ons.
    ActionItemList actionList;
    // The lower-right control window (id 9005), or null; the slot manager closes it.
    CLowerCW* lowerRight = nullptr;
    // The graticule area of this view (the program's manager).
    CGraticuleAreaManager& GraticuleArea() { return *m_graticule; }

    // The "Menu" and "App" button bars and the two knob readouts.
    CLunvarrow& MenuBar() { return m_menuBar; }
    CLunvarrow& AppBar() { return m_appBar; }
    CCvxMPK& Knob(int which) { return which == 2 ? m_mpk2 : m_mpk1; }
    CStatusLineWnd& StatusLine() { return m_statusLine; }
    // The graticule's (0) and the zoom graticule's (1) context menus as loaded.
    CMenu& ContextMenu(int which) { return which == 1 ? m_zoomMenu : m_graticuleMenu; }
    // 1 shows the "App" bar of a running outside application, 0 hides it; the
    // instrument is told which.
    void ShowAppBar(int show);
    // The outside application gives the screen back: every control window is
    // marked for closing and closed, the application goes to its half of the
    // screen and the "App" bar is hidden.
    void EndSharedScreen();
    // Loads the two context menus: 171 and 172 with several zooms, else 169 and 170.
    bool LoadContextMenus(bool multiZoom);
    BOOL PreTranslateMessage(MSG* msg) override;

    // The menu commands: the view is drawn at once, then the control window of the
    // command opens where the slot manager puts it.
    void OpenControlWindow(UINT command);
    // The multi-zoom or the cursor control window, when one is open, closes.
    void CloseMultiZoomWindow();
    void CloseCursorWindow();
    // "Ch1".."Ch4", "Math1".."Math4", "Ref1".."Ref4"; any other value "Ch1".
    static CString WaveformLabel(long waveform);
    // The inverse, without regard to case; -1 for any other text.
    static long WaveformNameToEnum(const CString& name);
    // 1 when the measurements are shown and any of the eight slots holds one.
    static int AnyMeasurementShown();
    // The first free measurement slot (1 to 8); with none, message 221 and -1.
    int FindFreeMeasurementSlot();
    // The first math waveform slot (4 to 7, or 4 and 5) that is off; with none, message 222 and -1.
    int FindFreeMathSlot();
    // A measurement of the last selected waveform (source first), or of the histogram, in a free slot.
    void AddMeasurement(long type);
    void AddHistogramMeasurement(long type);
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC* dc);
    // The lower-right window's events.
    void OnLowerRightClose();
    void OnLowerRightLink(LPCSTR progId, LONG linkKind);
    void OnLowerRightUnassign(LONG which);
    void OnLowerRightEnableUndo(short flag);
    // The "Menu" bar: between the menu bar and the button strip.
    void OnMenuBarPush(short state);
    // The "App" bar: the outside application no longer shares the screen.
    void OnAppBarPush(short state);
    void OnActivateFrame(UINT state, CFrameWnd* deactivated) override;
    // Presses, drags and releases on the graticule area.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    // The graticule context menus' commands.
    void OnAreaCommand(UINT id);
    void OnDeassignKnobs();
    // The radio marks of the zoom graticule split.
    void OnUpdateGraticuleSplit(CCmdUI* ui);
    // Printing: page set-up, the print command, the menu's print and the preview.
    void OnPageSetup();
    void OnPrintCommand();
    void OnPrintFromMenu();
    void OnPrintPreview();
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

private:
    // Each group of menu commands runs one of its own (run) or only says that it has it.
    bool ViewCommand(UINT id, bool run);
    bool MaskCommand(UINT id, bool run);
    bool MeasCommand(UINT id, bool run);
    bool TrigCommand(UINT id, bool run);
    bool ZoomCommand(UINT id, bool run);
    bool CopyExportCommand(UINT id, bool run);
    // The control-window command a menu command opens (0: it opens none), group by group.
    UINT ViewWindowOf(UINT id) const;
    UINT MaskWindowOf(UINT id) const;
    UINT MeasWindowOf(UINT id) const;
    UINT TrigWindowOf(UINT id) const;
    UINT ZoomWindowOf(UINT id) const;
    // A command whose control window is not installed is greyed; true when id opens one.
    bool UpdateWindowCommand(UINT id, CCmdUI* ui);
    // A strip button whose control window is not installed is disabled.
    bool UpdateStripButton(UINT id, CCmdUI* ui);
    void RefreshCopyMarks();
    void RefreshExportMarks();
    void CopyImageToClipboard();
    // The zoom-box test of a range type (copy or export): message 264 when refused.
    bool ZoomBoxRefused(const CString& rangeType);
    // The waveform saved by the instrument into the temporary file.
    void SaveWaveformToTemporaryFile(long waveform);
    // The capture path of OnDraw for a copy or an export.
    void DrawCapture();
    void SetMathExpression(const CString& expression);
    void SetSpectrum(const char* function);
    void ToggleCursors();
    void UndoAutoset();
    void SecureErase();
    void DeleteAllReferences();
    void ShutdownByMenu();
    void HelpOnWindow();
    void HelpContents();
    void RestoreHelp();
    void Specifications();
    // Closes what is marked for closing as the main frame does.
    void CloseMarked();
    void CreateBars();
    void CreateKnobs();

    // The print path of OnDraw.
    void DrawForPrinter(CDC* dc);
    CBannerPrinterCode& Banner();
    void ShowNoPrinter();
    bool FloatingBarOnScreen() const;

    CGraticuleAreaManager* m_graticule;
    CBannerPrinterCode* m_banner = nullptr;
    bool m_printerThermal = false;
    CPrintDialog* m_printDialog = nullptr;
    CPageSetupDialog* m_pageSetup = nullptr;
    CDC m_captureDC;
    HBITMAP m_captureBitmap = nullptr;
    HGDIOBJ m_captureReplaced = nullptr;
    CCaptureRemapper m_remapper{this};
    CCaptureColourMap m_colourMap;
    bool m_printingActive = false;
    // Set for an image export: the capture takes the export's image settings.
    bool m_exportActive = false;
    bool m_printFromMenu = false;
    bool m_previewFirstSkipped = false;
    bool m_captureRendered = false;
    bool m_drawingPage = false;
    int m_captureCount = 0;
    CRect m_lastPlacement;
    std::vector<double> m_bannerSamples;
    CLunvarrow m_menuBar;
    CLunvarrow m_appBar;
    CCvxMPK m_mpk1;
    CCvxMPK m_mpk2;
    CStatusLineWnd m_statusLine;
    CRemoteSnapshot m_snapshot{this};
    UINT_PTR m_remoteTimer = 0;
    CMenu m_graticuleMenu;
    CMenu m_zoomMenu;
    // Set after each front-panel print or export request; the front panel waits on it.
    HANDLE m_printWait = nullptr;
    bool m_mouseCaptured = false;
    CPoint m_pressPoint;
    CPoint m_releasePoint;
};

// Every sigma glyph (0xDF of the instrument font) of a measurement name spelt out.
CString ReplaceSigmaGlyph(const CString& name);
