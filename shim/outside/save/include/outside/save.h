// The save library: file dialogs on the folders of the registry's DirPaths
// (HKLM "Software\Morvantel\MvlScope\DirPaths"): set-ups (SetupPath, ".set"),
// reference waveforms (RefPath, ".wfm"), masks (UserMaskPath, ".msk") and exports
// (WaveformDataPath). A chosen name is a plain file name in that folder; the
// result 1 comes with its full "C:\..." path.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"

int SaveInstOCW(CWnd* parent, CString& fileName);
int RecallInstOCW(CWnd* parent, CString& fileName);
// Deletes the chosen set-up file itself; 1 with its name.
int DeleteInstOCW(CWnd* parent, CString& fileName);
int SaveWaveformOCW(CWnd* parent, CString& fileName);
int RecallWaveformOCW(CWnd* parent, CString& fileName);
// Lets the user choose and delete waveform files; 1 when one was deleted.
int DeleteWaveformOCW(CWnd* parent);
// After the folder choice (RefPath offered; a script's answer may name another
// folder), has the instrument save each reference it shows (1 and 2 with
// twoChannelModel 1, else 1 to 4) that holds a waveform to "<folder>\REFn.WFM",
// through the client library's connection to the local instrument. A failure ends
// the saves with one error box naming the reference; cancel saves nothing.
void SaveAllWaveformsOCW(CWnd* parent, int twoChannelModel);
int SaveMaskOCW(CWnd* parent, CString& fileName);
int RecallMaskOCW(CWnd* parent, CString& fileName);
// 1 with the path and the file-type code of its extension: ".bmp" 1, ".jpg" 2,
// ".isf" 3, ".png" 4, ".csv" 5, ".txt" 6, ".dat" 7 (a name without one gets ".bmp").
int ExportOCW(CWnd* parent, CString& path, int& fileType);
// Closes any open dialog of the library (its call then returns 0); during the
// saves of SaveAllWaveformsOCW, the running save finishes and no further one starts.
void EndSaveDlg();
