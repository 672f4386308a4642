// Message queues: one per thread, made on first use. Messages posted by another
// process carry integers only and a foreign mark (win32::messageIsForeign). Every
// wait of a queue is one poll over the queue, its timers, its sockets and the
// kernel objects given to MsgWaitForMultipleObjects.
#pragma once

#include "base/geometry.h"

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;
using PMSG = MSG*;

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_TIMECHANGE 0x001E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_KEYLAST 0x0109
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define WM_APP 0x8000

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_ALLEVENTS | QS_SENDMESSAGE)

#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_F1 0x70

#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xffff)))

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = VOID (*)(HWND, UINT, UINT_PTR, DWORD);

BOOL PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
// Same thread: a direct call. Another thread or process: the caller waits and
// meanwhile serves messages sent to its own thread; 0 when the window's thread ends.
LRESULT SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
BOOL TranslateMessage(const MSG* lpMsg);
LRESULT DispatchMessageA(const MSG* lpMsg);
VOID PostQuitMessage(int nExitCode);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
// The queue's wait index is nCount: WAIT_OBJECT_0 + nCount when input of dwWakeMask
// is waiting (posted, sent, timer) in the calling thread's queue.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll,
                                DWORD dwMilliseconds, DWORD dwWakeMask);
BOOL InSendMessage();
LONG GetMessageTime();

// Registered messages: one table for the runtime, names compared without case,
// numbers from 0xC000 on.
UINT RegisterWindowMessageA(LPCSTR lpString);

// Timers: WM_TIMER is made when the queue is read and finds nothing else; it never
// piles up. With a callback, DispatchMessage calls it.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// Thread hooks. WH_KEYBOARD: called when WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or
// WM_SYSKEYUP is taken from the queue (never for characters);
// a non-zero answer drops the message. WH_CBT: HCBT_CREATEWND only, called as a
// window of the thread is made, before its first message (wParam the window,
// lParam a CBT_CREATEWNDA); a non-zero answer fails the creation. Every CBT hook
// of the thread is called, the newest first; CallNextHookEx in one answers 0.
using HHOOK = struct HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
#define WH_KEYBOARD 2
#define WH_CBT 5
#define HC_ACTION 0
#define HC_NOREMOVE 3
#define HCBT_CREATEWND 3
struct CREATESTRUCTA;
struct CBT_CREATEWNDA {
    CREATESTRUCTA* lpcs;
    HWND hwndInsertAfter;
};
HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId);
BOOL UnhookWindowsHookEx(HHOOK hhk);
LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam);

#define PostMessage PostMessageA
#define PostThreadMessage PostThreadMessageA
#define SendMessage SendMessageA
#define GetMessage GetMessageA
#define PeekMessage PeekMessageA
#define DispatchMessage DispatchMessageA
#define RegisterWindowMessage RegisterWindowMessageA
#define SetWindowsHookEx SetWindowsHookExA

namespace win32 {

// Whether the message being handled (the last one taken or the send being served)
// came from another process: its lParam is then an integer, never a pointer of ours.
bool messageIsForeign();

}  // namespace win32
