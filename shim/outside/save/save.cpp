// The save library.
#include "outside/save.h"

#include <atomic>
#include <cctype>

#include "controls/controls.h"
#include "controls/dialog.h"
#include "files/directory.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "outside/core.h"
#include "registry/registry.h"
#include "scope_server.h"
#include "server_list.h"

using namespace outside;

namespace {

// Runs the file dialogs and the save of all references. Calls that need a choice build a
// DialogState on the folder from folderOf and pass it to choose, which takes a script's answer or
// runs the dialog behind saveProc; either way resolve turns the name into st.path. pathCall covers
// the calls that need little more, while ExportOCW and SaveAllWaveformsOCW go on from the path
// themselves, the latter driving the instrument through saveAll. EndSaveDlg reaches a running call
// through the dialog group or through savingAll and endSavingAll.
constexpr int kTemplate = 400;
constexpr int kFolderText = 401;
constexpr int kFiles = 402;
constexpr int kName = 403;
constexpr int kFilesLabel = 405;
constexpr int kNameLabel = 406;
// saveProc registers its dialog under this name and EndSaveDlg closes by it, so both must use the
// same one.
constexpr const char* kGroup = "save";

struct Kind {
    const char* value;       // DirPaths value
    const char* fallback;    // its default
    const char* extension;   // "" for any
};
const Kind kSetups{"SetupPath", "C:\\MvlScope\\setups", ".set"};
const Kind kWaveforms{"RefPath", "C:\\MvlScope\\waveforms", ".wfm"};
const Kind kMasks{"UserMaskPath", "C:\\MvlScope\\Masks", ".msk"};
const Kind kExports{"WaveformDataPath", "C:\\MvlScope\\data", ""};

// The folder as the disk spells it: names match without regard to case, and the
// user is shown (and files are looked for under) the names the disk holds.
std::string onDiskSpelling(const std::string& folder)
{
    // Only a path that starts like "C:\" is walked; any other comes back as given.
    if (folder.size() < 3 || folder[1] != ':' || folder[2] != '\\')
        return folder;
    std::string spelled = folder.substr(0, 3);
    size_t from = 3;
    while (from < folder.size()) {
        size_t to = folder.find('\\', from);
        std::string part = folder.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!part.empty()) {
            if (spelled.back() != '\\')
                spelled += '\\';
            WIN32_FIND_DATAA fd;
            // Each part is looked up below the spelling found so far and replaced by the disk's
            // own name. A part with a wildcard is not searched, since it could match some other
            // entry; like a part that is not found, it stays as it was.
            HANDLE f = part.find_first_of("*?") == std::string::npos ? FindFirstFileA((spelled + part).c_str(), &fd)
                                                                     : INVALID_HANDLE_VALUE;
            if (f != INVALID_HANDLE_VALUE) {
                FindClose(f);
                part = fd.cFileName;
            }
            spelled += part;
        }
        if (to == std::string::npos)
            break;
        from = to + 1;
    }
    return spelled;
}

// Takes the folder from the registry, or the default when the key cannot be opened or the value is
// missing, empty, too long for the buffer or not REG_SZ. It also changes the disk: the folder is
// created if need be, before the spelling is looked up.
std::string folderOf(const Kind& k)
{
    std::string folder = k.fallback;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\DirPaths", 0, KEY_READ, &key)
        == ERROR_SUCCESS) {
        char buf[MAX_PATH] = "";
        // One byte less than the zero-filled buffer, so a value stored without its terminator
        // still ends in a zero.
        DWORD size = sizeof buf - 1;
        DWORD type = 0;
        if (RegQueryValueExA(key, k.value, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size) == ERROR_SUCCESS
            && type == REG_SZ && buf[0] != 0)
            folder = buf;
        RegCloseKey(key);
    }
    // Trailing backslashes go, but a root such as "C:\" keeps its own.
    while (folder.size() > 3 && folder.back() == '\\')
        folder.pop_back();
    // The folder is made when missing, each level in turn.
    for (size_t at = folder.find('\\', 3); ; at = folder.find('\\', at + 1)) {
        // "C:\MvlScope\data" takes two passes: "C:\MvlScope", then, with at at npos, the whole
        // path. The call fails for a level that already exists, which is the usual case, so its
        // result is not looked at.
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
        if (at == std::string::npos)
            break;
    }
    return onDiskSpelling(folder);
}

bool endsWithNoCase(const std::string& s, const std::string& tail)
{
    if (s.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[s.size() - tail.size() + i]))
            != std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    }
    return true;
}

// A plain file name in the folder: no folder part, no drive, no "..".
bool plainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("\\/:*?\"<>|") == std::string::npos && name != "." && name != "..";
}

std::string fullPath(const std::string& folder, std::string name, const Kind& k)
{
    // An extension typed in any case is kept: for a set-up, "a" becomes "a.set" but "A.SET" stays.
    if (*k.extension && !endsWithNoCase(name, k.extension))
        name += k.extension;
    return folder + "\\" + name;
}

bool fileExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

enum class Mode { Save, Open, Folder };

// What one choice needs and yields. The dialog holds only a pointer to it, so it must live until
// the modal call returns.
struct DialogState {
    const char* caption;
    std::string folder;
    const Kind* kind;
    Mode mode;
    std::string path;  // the choice
};

void listFiles(HWND dlg, const DialogState& st)
{
    HWND list = GetDlgItem(dlg, kFiles);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    WIN32_FIND_DATAA fd;
    // For exports the extension is empty, so the pattern ends in "\*" and files of every type are
    // listed.
    std::string pattern = st.folder + "\\*" + st.kind->extension;
    HANDLE f = FindFirstFileA(pattern.c_str(), &fd);
    int count = 0;
    if (f != INVALID_HANDLE_VALUE) {
        do {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fd.cFileName));
                ++count;
            }
        } while (FindNextFileA(f, &fd));
        FindClose(f);
    }
    // An empty list says so rather than look like a broken one.
    SetDlgItemTextA(dlg, kFilesLabel, count > 0 ? "Files:" : "No files");
    // In folder mode the files are there to be seen, not picked.
    EnableWindow(list, count > 0 && st.mode != Mode::Folder);
}

// Why a typed name cannot be taken, for the user; empty when it can.
std::string nameProblem(const DialogState& st, const std::string& name)
{
    // These tests must cover whatever resolve refuses: saveProc asks for the reason only after a
    // refusal, and an empty text would give an empty box.
    if (name.empty())
        return "Type a file name.";
    if (!plainName(name))
        return "\"" + name + "\" is not a file name: it may not name a folder or hold any of \\ / : * ? \" < > |.";
    if (st.mode == Mode::Open && !fileExists(fullPath(st.folder, name, *st.kind)))
        return "There is no file \"" + name + "\" in " + st.folder + ".";
    return "";
}

// The choice of the dialog or the script: a name made a full path; false when the
// name is no plain name or (to open) no file there.
bool resolve(DialogState& st, const std::string& name)
{
    if (st.mode == Mode::Folder) {
        // The dialog takes the offered folder; a script may name another.
        std::string folder = name.empty() ? st.folder : name;
        // "D:\waves\" becomes "D:\waves", while "D:\" stays; saveAll allows for both forms when it
        // adds the file name.
        while (folder.size() > 3 && folder.back() == '\\')
            folder.pop_back();
        st.path = folder;
        return true;
    }
    if (!plainName(name))
        return false;
    std::string path = fullPath(st.folder, name, *st.kind);
    if (st.mode == Mode::Open && !fileExists(path))
        return false;
    st.path = path;
    return true;
}

INT_PTR CALLBACK saveProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Null until WM_INITDIALOG has stored the pointer, which is why WM_DESTROY tests it.
    auto* st = reinterpret_cast<DialogState*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    switch (m) {
    case WM_INITDIALOG:
        st = reinterpret_cast<DialogState*>(l);
        SetWindowLongPtrA(h, GWLP_USERDATA, l);
        SetWindowTextA(h, st->caption);
        SetDlgItemTextA(h, kFolderText, st->folder.c_str());
        listFiles(h, *st);
        if (st->mode == Mode::Folder) {
            ShowWindow(GetDlgItem(h, kName), SW_HIDE);
            ShowWindow(GetDlgItem(h, kNameLabel), SW_HIDE);
        }
        SetFocus(GetDlgItem(h, st->mode == Mode::Folder ? IDOK : kName));
        // From here on EndSaveDlg can find the dialog; WM_DESTROY takes it out of the group again.
        addOpenDialog(kGroup, h);
        // FALSE keeps the focus set above; TRUE would let the dialog manager choose the control.
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(w);
        if (id == kFiles && HIWORD(w) == CBN_SELCHANGE) {
            HWND list = GetDlgItem(h, kFiles);
            LRESULT sel = SendMessageA(list, CB_GETCURSEL, 0, 0);
            char buf[MAX_PATH] = "";
            // CB_GETLBTEXT takes no buffer size, so the length is asked for first: up to 259
            // characters fit with the terminator, and a longer name is not copied.
            if (sel >= 0 && SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) < MAX_PATH) {
                SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(buf));
                SetDlgItemTextA(h, kName, buf);
            }
            return TRUE;
        }
        if (id == IDOK) {
            char buf[MAX_PATH] = "";
            GetDlgItemTextA(h, kName, buf, sizeof buf);
            // A refused name leaves the dialog open, with the reason in a box and the focus back
            // on the name.
            if (resolve(*st, buf)) {
                EndDialog(h, 1);
            } else {
                BoxRequest box;
                box.owner = h;
                box.caption = st->caption;
                box.text = nameProblem(*st, buf);
                box.error = true;
                showBox(box);
                SetFocus(GetDlgItem(h, kName));
            }
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(h, 0);
            return TRUE;
        }
        return FALSE;
    }
    // The sender supplies the dialog's result in w.
    case kCloseWith: EndDialog(h, static_cast<INT_PTR>(w)); return TRUE;
    case WM_DESTROY:
        if (st)
            removeOpenDialog(kGroup, h);
        return FALSE;
    default: return FALSE;
    }
}

// One choice: 1 with st.path, else 0.
int choose(const char* call, CWnd* parent, DialogState& st, bool& wasScripted)
{
    Answer a;
    wasScripted = scripted(call, a);
    // A script's name passes through the same resolve as a typed one, but a refused name simply
    // counts as a cancel, with no box.
    if (wasScripted)
        return a.result == 1 && resolve(st, a.text) ? 1 : 0;
    INT_PTR r = DialogBoxParamA(coreModule(), MAKEINTRESOURCEA(kTemplate), hwndOf(parent), &saveProc,
                                reinterpret_cast<LPARAM>(&st));
    // DialogBoxParamA gives 0 or -1 when the dialog cannot be run; like a cancel, that becomes 0.
    return r == 1 ? 1 : 0;
}

int pathCall(const char* call, const char* caption, CWnd* parent, CString& fileName, const Kind& k, Mode mode,
             bool remove)
{
    DialogState st{caption, folderOf(k), &k, mode, ""};
    // Taken before the choice, because fileName is overwritten on success and the record is to
    // show the name that came in.
    std::vector<std::string> args{arg(parent), arg(LPCSTR(fileName))};
    bool wasScripted = false;
    int r = choose(call, parent, st, wasScripted);
    if (r == 1 && remove && !DeleteFileA(st.path.c_str())) {
        BoxRequest box;
        box.owner = hwndOf(parent);
        box.caption = "MvlScope";
        box.text = "The file " + st.path + " could not be deleted.";
        box.error = true;
        showBox(box);
        // A failed delete is reported like a cancel, so fileName keeps its old value.
        r = 0;
    }
    if (r == 1)
        fileName = st.path.c_str();
    record(call, args, std::to_string(r) + (r == 1 ? " " + arg(st.path) : ""), wasScripted);
    return r;
}

// ---- Save all: each reference the model shows that holds a waveform, saved to a
// file of the chosen folder by the instrument, as the panels save one.

// Set while the saves run: EndSaveDlg then lets the running save finish and
// starts no further one.
std::atomic<bool> savingAll{false};
// Raised by EndSaveDlg during a run, lowered when saveAll starts and read before each reference.
std::atomic<bool> endSavingAll{false};

// Each wait on the instrument ends after this long (the panel's own wait has none).
constexpr DWORD kSaveBoundMs = 15000;
// The pause between two polls; with the bound of 15000 ms that makes roughly 150 polls at the
// most.
constexpr DWORD kPollMs = 100;

// How one reference's save ended; the failures' texts are numbered messages.
enum class Saved { Done, Empty, Unreachable = 265, Refused = 266, TimedOut = 267, NoFile = 268, NoFolder = 269 };

// The ids of the instrument's items, looked up by name. The constructor already calls the server,
// so saveAll builds one only while the link is up.
struct SaveIds {
    long defined, source, destination, filename, device, mode;
    explicit SaveIds(CScopeServer& s)
        : defined(s.GetID("refMgr_defined")), source(s.GetID("saveRecallWfm_saveSource")),
          destination(s.GetID("saveRecallWfm_saveDestination")), filename(s.GetID("saveRecallWfm_filename")),
          device(s.GetID("saveRecallWfm_IOdevice")), mode(s.GetID("saveRecallWfm_mode"))
    {
    }
};

// Sends the value with the type the server itself gives for the id. SetValue reports success as 0,
// which becomes true here.
bool setSync(CScopeServer& s, long id, long value)
{
    return s.SetValue(id, s.GetType(id), value, -1, 1) == 0;
}

// A synchronous read. One that fails while the link is up is tried again until the
// bound: right after the instrument refused a change a read can fail once.
Saved readSync(CScopeServer& s, long id, int index, long& value)
{
    DWORD start = GetTickCount();
    while (s.GetValue(id, value, index, 1) != 0) {
        // The tick difference is unsigned, so the bound still holds when the counter wraps round
        // to 0. A lost link ends the wait at once, and running out of time is reported as
        // Unreachable too.
        if (!s.IsEmbeddedConnected() || GetTickCount() - start >= kSaveBoundMs)
            return Saved::Unreachable;
        SleepEx(kPollMs, FALSE);
    }
    return Saved::Done;
}

// Polls the mode as the panel does, until it is OFF (untilOff) or no longer a save.
Saved waitForMode(CScopeServer& s, long modeId, bool untilOff)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Sleeping first means that even a mode that is already right costs one pause of 100 ms.
        SleepEx(kPollMs, FALSE);
        long mode = 0;
        if (s.GetValue(modeId, mode, -1, 1) == 0) {
            // Before a save the mode has to be OFF. After one, anything but ENUM_WFMsave will do,
            // so a change to some other mode also ends the wait.
            if (untilOff ? mode == ENUM_OFF : mode != ENUM_WFMsave)
                return Saved::Done;
        } else if (!s.IsEmbeddedConnected()) {
            return Saved::Unreachable;
        }
        // A failed read with the link still up comes here as well and is tried again until the
        // bound.
        if (GetTickCount() - start >= kSaveBoundMs)
            return Saved::TimedOut;
    }
}

// The file's last write, or false when there is none.
bool lastWrite(const std::string& path, FILETIME& when)
{
    WIN32_FIND_DATAA fd;
    HANDLE f = FindFirstFileA(path.c_str(), &fd);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    FindClose(f);
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    when = fd.ftLastWriteTime;
    return true;
}

bool folderExists(const std::string& folder)
{
    DWORD a = GetFileAttributesA(folder.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Saves reference n and proves it by the file. The order matters: the reference must hold a
// waveform and the folder exist, any earlier save must be over, and the old file's time must be
// noted before the instrument is told to write. The first step that fails decides the result;
// Empty is no failure, and saveAll passes over it.
Saved saveReference(CScopeServer& s, const SaveIds& ids, int n, const std::string& folder, const std::string& path)
{
    static const long kRefs[] = {ENUM_WFMref1, ENUM_WFMref2, ENUM_WFMref3, ENUM_WFMref4};
    long defined = 0;
    // References count from 1 but the index from 0, so REF3 is read at index 2.
    if (Saved r = readSync(s, ids.defined, n - 1, defined); r != Saved::Done)
        return r;
    if (defined != ENUM_WFMdefined)
        return Saved::Empty;
    // The file could not appear where we look for it; nor is the instrument asked
    // to write into a folder its disk lacks (its save then stays busy).
    if (!folderExists(folder))
        return Saved::NoFolder;
    if (Saved w = waitForMode(s, ids.mode, true); w != Saved::Done)
        return w;
    // A file left by an earlier save is no proof of this one.
    FILETIME before{};
    bool existed = lastWrite(path, before);
    // The chain runs left to right and stops at the first refusal. The mode goes last because it
    // starts the save, which needs the source, destination, name and device already in place.
    if (!setSync(s, ids.source, kRefs[n - 1]) || !setSync(s, ids.destination, ENUM_WFMfile)
        || s.SetValue(ids.filename, s.GetType(ids.filename), CString(path.c_str()), -1, 1) != 0
        || !setSync(s, ids.device, ENUM_WFMdisk) || !setSync(s, ids.mode, ENUM_WFMsave))
        return Saved::Refused;
    if (Saved w = waitForMode(s, ids.mode, false); w != Saved::Done)
        return w;
    FILETIME after{};
    // A file that was not there before is proof enough; one that was must show a different write
    // time, in either half of the FILETIME.
    if (!lastWrite(path, after)
        || (existed && after.dwLowDateTime == before.dwLowDateTime && after.dwHighDateTime == before.dwHighDateTime))
        return Saved::NoFile;
    return Saved::Done;
}

void showSaveAllError(HWND owner, Saved why, const std::string& ref, const std::string& path)
{
    // The enumerator's value is also the message number and the box's id: TimedOut asks for text
    // 267. Done and Empty have no such number, and saveAll does not pass them here.
    long number = static_cast<long>(why);
    std::string text = messageText(number);
    // Only the first "%1" and the first "%2" are filled in; a text without them is shown as it is.
    if (auto at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, ref);
    if (auto at = text.find("%2"); at != std::string::npos)
        text.replace(at, 2, path);
    BoxRequest box;
    box.owner = owner;
    box.caption = "MvlScope error";
    box.text = text;
    box.id = number;
    box.error = true;
    Answer a;
    // A script's answer replaces the box, but the record is written either way.
    bool boxScripted = scripted("SaveAllWaveformsError", a);
    if (!boxScripted)
        showBox(box);
    record("SaveAllWaveformsError", {arg(number), arg(text)}, "shown", boxScripted);
}

// Saves references 1 to count into folder; the outcome for the record: "saved"
// and the references saved (or "none"), then where it stopped, if it did.
std::string saveAll(HWND owner, const std::string& folder, int count)
{
    CWaitCursor wait;
    // Cleared before savingAll goes up. The other way round, a request from EndSaveDlg arriving
    // between the two lines would be wiped out.
    endSavingAll = false;
    savingAll = true;
    CScopeServer* s = GetScopeServer(CString(""));
    if (s)
        s->Initialize();
    const bool up = s && s->IsEmbeddedConnected();
    std::string saved;
    std::string stop;
    for (int n = 1; n <= count && stop.empty(); ++n) {
        std::string ref = "REF" + std::to_string(n);
        if (endSavingAll) {
            stop = " ended before " + ref;
            break;
        }
        // A root folder such as "D:\" already ends in a backslash and gives "D:\REF1.WFM";
        // "D:\waves" needs one added.
        std::string path = folder + (!folder.empty() && folder.back() == '\\' ? "" : "\\") + ref + ".WFM";
        // Without a link the loop still starts, so REF1 comes out as Unreachable, its error box is
        // shown and stop ends the run.
        Saved r = up ? saveReference(*s, SaveIds(*s), n, folder, path) : Saved::Unreachable;
        if (r == Saved::Done) {
            saved += " " + ref;
        } else if (r != Saved::Empty) {
            showSaveAllError(owner, r, ref, path);
            stop = " failed at " + ref;
        }
    }
    savingAll = false;
    // Reached with both empty only when each reference was found to hold nothing; a failure or an
    // early end has filled stop.
    if (saved.empty() && stop.empty()) {
        // Nothing to save is said, not passed off as a save.
        BoxRequest box;
        box.owner = owner;
        box.caption = "MvlScope";
        box.text = "No reference waveform holds a waveform: no file was saved.";
        Answer a;
        bool boxScripted = scripted("SaveAllWaveformsError", a);
        if (!boxScripted)
            showBox(box);
        record("SaveAllWaveformsError", {arg(-1L), arg(box.text)}, "shown", boxScripted);
    }
    // Gives for example "saved REF1 REF3", "saved REF1 failed at REF2" or "saved none ended before
    // REF1".
    return "saved" + (saved.empty() ? std::string(" none") : saved) + stop;
}

}  // namespace

int SaveInstOCW(CWnd* parent, CString& fileName)
{
    return pathCall("SaveInstOCW", "Save Instrument Setup", parent, fileName, kSetups, Mode::Save, false);
}

int RecallInstOCW(CWnd* parent, CString& fileName)
{
    return pathCall("RecallInstOCW", "Recall Instrument Setup", parent, fileName, kSetups, Mode::Open, false);
}

int DeleteInstOCW(CWnd* parent, CString& fileName)
{
    return pathCall("DeleteInstOCW", "Delete Instrument Setup", parent, fileName, kSetups, Mode::Open, true);
}

int SaveWaveformOCW(CWnd* parent, CString& fileName)
{
    return pathCall("SaveWaveformOCW", "Save Waveform", parent, fileName, kWaveforms, Mode::Save, false);
}

int RecallWaveformOCW(CWnd* parent, CString& fileName)
{
    return pathCall("RecallWaveformOCW", "Recall Waveform", parent, fileName, kWaveforms, Mode::Open, false);
}

int DeleteWaveformOCW(CWnd* parent)
{
    // Takes the path pathCall writes and is then dropped, as the caller learns only whether a file
    // was deleted.
    CString name;
    return pathCall("DeleteWaveformOCW", "Delete Waveform", parent, name, kWaveforms, Mode::Open, true);
}

void SaveAllWaveformsOCW(CWnd* parent, int twoChannelModel)
{
    DialogState st{"Save All Waveforms", folderOf(kWaveforms), &kWaveforms, Mode::Folder, ""};
    std::vector<std::string> args{arg(parent), arg(long(twoChannelModel))};
    bool wasScripted = false;
    int r = choose("SaveAllWaveformsOCW", parent, st, wasScripted);
    if (r != 1) {
        record("SaveAllWaveformsOCW", args, "cancelled", wasScripted);
        return;
    }
    // Only the value 1 means two references; any other, 0 included, means four.
    std::string outcome = saveAll(hwndOf(parent), st.path, twoChannelModel == 1 ? 2 : 4);
    record("SaveAllWaveformsOCW", args, "folder " + arg(st.path) + " " + outcome, wasScripted);
}

int SaveMaskOCW(CWnd* parent, CString& fileName)
{
    return pathCall("SaveMaskOCW", "Save Mask", parent, fileName, kMasks, Mode::Save, false);
}

int RecallMaskOCW(CWnd* parent, CString& fileName)
{
    return pathCall("RecallMaskOCW", "Recall Mask", parent, fileName, kMasks, Mode::Open, false);
}

int ExportOCW(CWnd* parent, CString& path, int& fileType)
{
    static const std::pair<const char*, int> kTypes[] = {{".bmp", 1}, {".jpg", 2}, {".isf", 3}, {".png", 4},
                                                          {".csv", 5}, {".txt", 6}, {".dat", 7}};
    DialogState st{"Export", folderOf(kExports), &kExports, Mode::Save, ""};
    std::vector<std::string> args{arg(parent), arg(LPCSTR(path))};
    bool wasScripted = false;
    int r = choose("ExportOCW", parent, st, wasScripted);
    int type = 0;
    if (r == 1) {
        // No early exit is needed, since a path can end in only one of these.
        for (auto& [ext, code] : kTypes) {
            if (endsWithNoCase(st.path, ext))
                type = code;
        }
        // kExports has no extension of its own, so the name arrives as typed: "plot.v2" matches
        // nothing and becomes "plot.v2.bmp" with type 1.
        if (type == 0) {
            st.path += ".bmp";
            type = 1;
        }
        // Both outputs are written only on success; after a cancel the caller's values stand.
        path = st.path.c_str();
        fileType = type;
    }
    record("ExportOCW", args, std::to_string(r) + (r == 1 ? " " + arg(st.path) + " " + std::to_string(type) : ""),
           wasScripted);
    return r;
}

void EndSaveDlg()
{
    record("EndSaveDlg", {}, "done", false);
    // While the folder dialog is still open no saves run, so the flag stays down and closing the
    // dialog is what ends the call.
    if (savingAll)
        endSavingAll = true;
    // 0 is also the result of Cancel, so a dialog closed this way counts as one the user
    // cancelled.
    endOpenDialogs(kGroup, 0);
}
