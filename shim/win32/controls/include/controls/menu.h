// Menus and accelerator tables: loaded from a module's compiled resources
// (tools/rescomp), queried and edited by command (searching pop-ups) or by
// position, shown as a top-level window's menu bar or as a pop-up tracked at a
// point, and keys turned into commands by TranslateAccelerator. Menu and table
// handles are entries of tables of their own: a destroyed or made-up handle fails
// with ERROR_INVALID_MENU_HANDLE or ERROR_INVALID_ACCEL_HANDLE.
#pragma once

#include "gdi/gdi.h"
#include "kernel/resource.h"
#include "user/input.h"
#include "user/menu_host.h"

using HACCEL = struct HACCEL__*;

#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)

#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_POPUP 0x00000010L
#define MF_HILITE 0x00000080L
#define MFT_RADIOCHECK 0x00000200L

#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_RETURNCMD 0x0100L

#define FVIRTKEY 0x01
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// The class of the menu pop-up windows.
#define WC_MENU "#32768"

// hInstance null: the program. Null, with ERROR_RESOURCE_NAME_NOT_FOUND for a
// name the module has no menu of, ERROR_INVALID_DATA for a compiled menu that
// cannot be read.
HMENU LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Its pop-ups with it.
BOOL DestroyMenu(HMENU hMenu);
BOOL IsMenu(HMENU hMenu);

// -1 for no menu.
int GetMenuItemCount(HMENU hMenu);
HMENU GetSubMenu(HMENU hMenu, int nPos);
// The item's command; -1 for a pop-up or no item.
UINT GetMenuItemID(HMENU hMenu, int nPos);
// The text cut to cchMax - 1 characters (lpString null: its length); 0 for no item.
int GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
// The item's MF_* state (a pop-up: its item count in the high byte, MF_POPUP in
// the low); -1 for no item.
UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);

// MF_BYPOSITION: before that position (-1 or past the end: at the end);
// MF_BYCOMMAND: before that command, in the menu (or pop-up) holding it. uIDNewItem
// is the pop-up's HMENU with MF_POPUP; lpNewItem the HBITMAP with MF_BITMAP.
BOOL InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Replaces the item; a pop-up it opened is destroyed unless it is the new one.
BOOL ModifyMenuA(HMENU hMnu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// Takes the item out (a pop-up it opened stays, for the caller).
BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// Takes the item out and destroys the pop-up it opened.
BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
// The earlier MF_CHECKED state, or -1 (nothing changed) for no item.
DWORD CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
// In the menu holding first: the items from first to last unchecked but check,
// which gets a radio mark; FALSE when check is not among them.
BOOL CheckMenuRadioItem(HMENU hmenu, UINT first, UINT last, UINT check, UINT flags);
// The earlier MF_GRAYED | MF_DISABLED state, or -1 for no item.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);

HMENU GetMenu(HWND hWnd);
// The bar of a top-level window; null takes it away.
BOOL SetMenu(HWND hWnd, HMENU hMenu);
// Draws the bar again after its menu changed.
BOOL DrawMenuBar(HWND hWnd);

// Shows the pop-up at a screen point and runs the menu loop (timers, posted and
// sent messages go on meanwhile); the chosen command is posted to hWnd as
// WM_COMMAND. TRUE when it was shown (with TPM_RETURNCMD: the command, 0 for none,
// and nothing posted).
BOOL TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd, const RECT* prcRect);
// Ends the menu loop of the calling thread.
BOOL EndMenu();

// hInstance null: the program. Null as LoadMenu.
HACCEL LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
BOOL DestroyAcceleratorTable(HACCEL hAccel);
// A key-down (WM_KEYDOWN, WM_SYSKEYDOWN) or character matching an entry, with the
// Shift, Ctrl and Alt state of the entry, sends hWnd WM_COMMAND (the command, 1)
// and answers TRUE; anything else FALSE.
int TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

#define LoadMenu LoadMenuA
#define GetMenuString GetMenuStringA
#define InsertMenu InsertMenuA
#define AppendMenu AppendMenuA
#define ModifyMenu ModifyMenuA
#define LoadAccelerators LoadAcceleratorsA
#define TranslateAccelerator TranslateAcceleratorA
