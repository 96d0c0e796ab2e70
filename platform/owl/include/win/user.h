// The Windows user-interface calls the system makes by name: windows, messages,
// the queue and timers (virtual clock), focus, menus, message boxes, file and
// folder dialogs, keys, cursors and window DCs, headless on platform/owl.
// Nothing here blocks: the scripted user (owl/scripted_user.h) answers.
#pragma once
#include <cstdint>

#include "win/gdi.h"
#include "win/types.h"

// HMENU__ is only declared here, so an HMENU is an opaque handle that callers can pass around and
// compare but not dereference.
struct HMENU__;
using HMENU = HMENU__*;
// HICON is an alias of HCURSOR, so icon and cursor handles are one type, and LoadIcon's result can
// go wherever a cursor is taken.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
using HICON = HCURSOR;
using LONG_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

// Puts lo in the low 16 bits and hi in the high 16 bits. NotifyParent in controls.cpp builds its
// WM_COMMAND wParam this way: id 101 (0x65) with EN_CHANGE (0x300) gives 0x03000065.
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
// The same packing as MAKEWPARAM, typed for an lParam.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
// Keeps only the low 16 bits of the id and turns them into a pointer value. For example, 32512
// stays 32512, while 70000 (0x11170) becomes 0x1170, which is 4464.
inline LPCSTR MAKEINTRESOURCE(uintptr_t id) { return reinterpret_cast<LPCSTR>(id & 0xFFFF); }
// True when the pointer's value is below 0x10000, the range MAKEINTRESOURCE produces. A null
// pointer (value 0) also counts as an integer id.
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
// Sign-extends the low word, so positions left of the client origin come out negative: lParam
// 0x0032FFF6 gives x = -10.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lp))); }
// The high word, sign-extended the same way: lParam 0x0032FFF6 gives y = 50, and 0xFFFE0000 gives
// y = -2.
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lp))); }

// The record that GetMessage and PeekMessage fill and that DispatchMessage takes; hwnd selects the
// window whose procedure gets it.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
// The header that every WM_NOTIFY payload starts with. TListWindow::SetItemState puts it first in
// NMLISTVIEW, so a receiver can read code through the lParam pointer before it knows the full
// type.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
// Sent by pointer with WM_DRAWITEM. TButton::SendDrawItem fills CtlType with ODT_BUTTON, sets
// itemID and itemData to 0, puts the client rectangle in rcItem and ODS_ bits in itemState; the
// pointed-to struct lives only while the message is handled.
struct DRAWITEMSTRUCT {
    UINT CtlType, CtlID, itemID, itemAction, itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};
// Filled by BeginPaint and handed back to EndPaint; rcPaint is the area to repaint.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore, fIncUpdate;
    BYTE rgbReserved[32];
};
// The geometry fields run cy, cx, y, x, the reverse of CreateWindowEx's x, y, w, h arguments, so
// code copying between the two must go by name, not by position.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCSTR lpszName, lpszClass;
    DWORD dwExStyle;
};
// The class template that RegisterClass takes; cbClsExtra and cbWndExtra are byte counts of extra
// storage per class and per window.
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra, cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName, lpszClassName;
};
// Payload of WM_COPYDATA: cbData counts the bytes at lpData, and dwData is a free value the
// receiver can use to tell kinds of data apart.
struct COPYDATASTRUCT {
    uintptr_t dwData;
    DWORD cbData;
    LPVOID lpData;
};

// ---- messages ---------------------------------------------------------------
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
               WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
               WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E, WM_PAINT = 0x000F,
               WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014, WM_SHOWWINDOW = 0x0018,
               WM_SETCURSOR = 0x0020, WM_DRAWITEM = 0x002B, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
               WM_COPYDATA = 0x004A, WM_NOTIFY = 0x004E, WM_NCDESTROY = 0x0082, WM_GETDLGCODE = 0x0087,
               WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
               WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106, WM_SYSDEADCHAR = 0x0107, WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111,
               WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113, WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115,
               WM_INITMENUPOPUP = 0x0117, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201,
               WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
               WM_NEXTDLGCTL = 0x0028, WM_DROPFILES = 0x0233, WM_USER = 0x0400, WM_APP = 0x8000;
// The wParam values of WM_SIZE.
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
// PeekMessage's remove argument: PM_NOREMOVE looks at the next message and leaves it queued, while
// PM_REMOVE takes it off.
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
// Bits a control returns from WM_GETDLGCODE to claim keys that dialog navigation would otherwise
// consume; they combine with OR.
constexpr UINT DLGC_WANTARROWS = 1, DLGC_WANTTAB = 2, DLGC_WANTALLKEYS = 4, DLGC_WANTCHARS = 0x80;
// Button and modifier bits carried in the wParam of mouse messages; MK_SHIFT and MK_CONTROL are
// keys, not buttons.
constexpr UINT MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8;

// notifications
constexpr UINT BN_CLICKED = 0, BN_DOUBLECLICKED = 5;
// TEdit sends EN_SETFOCUS and EN_KILLFOCUS on focus changes, EN_UPDATE then EN_CHANGE after every
// WM_SETTEXT, and EN_MAXTEXT when typed text is cut to its limit.
constexpr UINT EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_UPDATE = 0x400,
               EN_MAXTEXT = 0x501;
// TListBox sends LBN_SELCHANGE on each user selection, followed by LBN_DBLCLK for a double click.
// These values overlap the CBN_ values (1 and 2 in both sets, 4 is LBN_SETFOCUS and
// CBN_KILLFOCUS), so the sender's control id decides which set applies.
constexpr UINT LBN_SELCHANGE = 1, LBN_DBLCLK = 2, LBN_SETFOCUS = 4, LBN_KILLFOCUS = 5;
// TComboBox::UserSelect sends CBN_DROPDOWN, CBN_SELCHANGE and CBN_CLOSEUP in that order.
constexpr UINT CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
               CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9;
// Request codes carried in the low word of the WM_HSCROLL or WM_VSCROLL wParam.
// TScrollBar::UserScroll turns each into a new position and sends that position in the high word.
constexpr UINT SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
               SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;
// SB_HORZ and SB_VERT name a window's own bars, and SB_CTL names a scroll-bar control.
constexpr int SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2;

// ---- window styles ----------------------------------------------------------
constexpr DWORD WS_OVERLAPPED = 0, WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_MINIMIZE = 0x20000000u,
                WS_VISIBLE = 0x10000000u, WS_DISABLED = 0x08000000u, WS_CLIPSIBLINGS = 0x04000000u,
                WS_CLIPCHILDREN = 0x02000000u, WS_MAXIMIZE = 0x01000000u, WS_CAPTION = 0x00C00000u,
                WS_BORDER = 0x00800000u, WS_DLGFRAME = 0x00400000u, WS_VSCROLL = 0x00200000u,
                WS_HSCROLL = 0x00100000u, WS_SYSMENU = 0x00080000u, WS_THICKFRAME = 0x00040000u,
                WS_GROUP = 0x00020000u, WS_TABSTOP = 0x00010000u, WS_MINIMIZEBOX = 0x00020000u,
                WS_MAXIMIZEBOX = 0x00010000u,
                WS_OVERLAPPEDWINDOW = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                      WS_MAXIMIZEBOX;
// Extended styles, CreateWindowEx's first argument; WS_EX_ACCEPTFILES is the flag of a window that
// takes dropped files.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_ACCEPTFILES = 0x10,
                WS_EX_CLIENTEDGE = 0x200, WS_EX_STATICEDGE = 0x20000;
// Class style bits for WNDCLASS::style; CS_DBLCLKS is what lets a window receive WM_LBUTTONDBLCLK.
constexpr UINT CS_VREDRAW = 1, CS_HREDRAW = 2, CS_DBLCLKS = 8, CS_SAVEBITS = 0x800,
               CS_BYTEALIGNCLIENT = 0x1000;
// 0x80000000 read as an int, which is -2147483648; passed for x or w, it asks for a default
// position or size.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
// control styles
constexpr DWORD BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
                BS_RADIOBUTTON = 4, BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7, BS_AUTORADIOBUTTON = 9,
                BS_OWNERDRAW = 0xB, BS_TYPEMASK = 0xF, BS_MULTILINE = 0x2000;
// ES_LEFT, ES_CENTER and ES_RIGHT are one choice in the low two bits; the rest are single flags.
// TEdit::RenderLook masks text with '*' under ES_PASSWORD and wraps it only under ES_MULTILINE.
constexpr DWORD ES_LEFT = 0, ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_UPPERCASE = 8, ES_PASSWORD = 0x20,
                ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800, ES_NUMBER = 0x2000;
// The low nibble is a single choice, which TStatic::RenderLook reads with Attr.Style & 0xF, so
// SS_BLACKFRAME (7) falls back to left-aligned text there. SS_SUNKEN is a separate bit.
constexpr DWORD SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_BLACKFRAME = 7, SS_SUNKEN = 0x1000;
// LBS_STANDARD (0xA00003) is LBS_NOTIFY | LBS_SORT | WS_VSCROLL (0x200000) | WS_BORDER (0x800000),
// with the window styles folded in.
constexpr DWORD LBS_NOTIFY = 1, LBS_SORT = 2, LBS_MULTIPLESEL = 8, LBS_OWNERDRAWFIXED = 0x10,
                LBS_EXTENDEDSEL = 0x800, LBS_STANDARD = 0xA00003;
// CBS_SIMPLE, CBS_DROPDOWN and CBS_DROPDOWNLIST are one choice in the low two bits; CBS_SORT is a
// flag.
constexpr DWORD CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_SORT = 0x100;
constexpr DWORD SBS_HORZ = 0, SBS_VERT = 1;
// LVS_ICON and LVS_REPORT are a view choice in the low bits, and the others are flags.
// TListWindow's positional constructor adds LVS_REPORT.
constexpr DWORD LVS_ICON = 0, LVS_REPORT = 1, LVS_SINGLESEL = 4, LVS_SHOWSELALWAYS = 8;
constexpr DWORD DS_MODALFRAME = 0x80, DS_SETFONT = 0x40, DS_CENTER = 0x800;

// ---- control messages -------------------------------------------------------
constexpr UINT BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_GETSTATE = 0xF2, BM_SETSTATE = 0xF3,
               BM_SETSTYLE = 0xF4, BM_CLICK = 0xF5;
// Check states for BM_GETCHECK and BM_SETCHECK. TCheckBox::SetCheck turns anything above
// BST_INDETERMINATE into BST_CHECKED, so 5 is stored as 1.
constexpr WPARAM BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2;
// EM_LIMITTEXT and EM_SETLIMITTEXT share 0xC5, so one case in TEdit handles both. EM_GETSEL
// answers with the start in the low word and the end in the high word.
constexpr UINT EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_GETMODIFY = 0xB8, EM_SETMODIFY = 0xB9,
               EM_LIMITTEXT = 0xC5, EM_SETLIMITTEXT = 0xC5, EM_SETREADONLY = 0xCF, EM_GETLIMITTEXT = 0xD5,
               EM_REPLACESEL = 0xC2;
// Index arguments travel in wParam and strings as pointers in lParam. LB_SETSEL is the exception:
// its lParam is the index and its wParam the select flag.
constexpr UINT LB_ADDSTRING = 0x180, LB_INSERTSTRING = 0x181, LB_DELETESTRING = 0x182, LB_RESETCONTENT = 0x184,
               LB_SETSEL = 0x185, LB_SETCURSEL = 0x186, LB_GETSEL = 0x187, LB_GETCURSEL = 0x188,
               LB_GETTEXT = 0x189, LB_GETTEXTLEN = 0x18A, LB_GETCOUNT = 0x18B, LB_SELECTSTRING = 0x18C,
               LB_GETTOPINDEX = 0x18E, LB_FINDSTRING = 0x18F, LB_GETSELCOUNT = 0x190, LB_GETSELITEMS = 0x191,
               LB_SETTOPINDEX = 0x197, LB_GETITEMDATA = 0x199, LB_SETITEMDATA = 0x19A,
               LB_SETCARETINDEX = 0x19E, LB_GETCARETINDEX = 0x19F, LB_FINDSTRINGEXACT = 0x1A2;
// Handled by TComboBox with the same layout as the list box messages: the index in wParam, the
// string pointer in lParam.
constexpr UINT CB_GETEDITSEL = 0x140, CB_LIMITTEXT = 0x141, CB_ADDSTRING = 0x143, CB_DELETESTRING = 0x144,
               CB_GETCOUNT = 0x146, CB_GETCURSEL = 0x147, CB_GETLBTEXT = 0x148, CB_GETLBTEXTLEN = 0x149,
               CB_INSERTSTRING = 0x14A, CB_RESETCONTENT = 0x14B, CB_FINDSTRING = 0x14C, CB_SELECTSTRING = 0x14D,
               CB_SETCURSEL = 0x14E, CB_SHOWDROPDOWN = 0x14F, CB_GETITEMDATA = 0x150, CB_SETITEMDATA = 0x151,
               CB_FINDSTRINGEXACT = 0x158;
// SBM_GETRANGE takes int pointers in wParam and lParam that receive the minimum and the maximum;
// either may be null.
constexpr UINT SBM_SETPOS = 0xE0, SBM_GETPOS = 0xE1, SBM_SETRANGE = 0xE2, SBM_GETRANGE = 0xE3;
// Both -1; list and combo calls return them for a bad index or when nothing is selected.
constexpr LRESULT LB_ERR = -1, CB_ERR = -1;

// list view
constexpr UINT LVM_FIRST = 0x1000, LVM_GETITEMCOUNT = LVM_FIRST + 4, LVM_DELETEITEM = LVM_FIRST + 8,
               LVM_DELETEALLITEMS = LVM_FIRST + 9, LVM_GETNEXTITEM = LVM_FIRST + 12,
               LVM_ENSUREVISIBLE = LVM_FIRST + 19, LVM_SETCOLUMNWIDTH = LVM_FIRST + 30,
               LVM_GETSELECTEDCOUNT = LVM_FIRST + 50, LVM_SETITEMCOUNT = LVM_FIRST + 47;
// Item state bits that SetItemState masks and GetItemState reports; TListWindow lets only one item
// hold LVIS_FOCUSED at a time.
constexpr UINT LVIS_FOCUSED = 1, LVIS_SELECTED = 2;
// GetNextItem flags: set together, they require both states; LVNI_ALL takes the next item whatever
// its state.
constexpr UINT LVNI_ALL = 0, LVNI_FOCUSED = 1, LVNI_SELECTED = 2;
// LVIF_STATE is the only kind of change TListWindow reports, in NMLISTVIEW::uChanged.
constexpr UINT LVIF_TEXT = 1, LVIF_PARAM = 4, LVIF_STATE = 8;
// Special widths for SetColumnWidth: LVSCW_AUTOSIZE fits the widest cell, and
// LVSCW_AUTOSIZE_USEHEADER counts the header text as well.
constexpr int LVSCW_AUTOSIZE = -1, LVSCW_AUTOSIZE_USEHEADER = -2;
// LVN_FIRST is -100 converted to UINT (0xFFFFFF9C), so LVN_ITEMCHANGED is 0xFFFFFF9B, that is
// -101; compare it with NMHDR::code as a UINT.
constexpr UINT LVN_FIRST = static_cast<UINT>(-100), LVN_ITEMCHANGED = LVN_FIRST - 1;
// The LVN_ITEMCHANGED payload: hdr first, then the item, its old and new state bits, and its item
// data in lParam. TListWindow leaves iSubItem and ptAction zero.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem, iSubItem;
    UINT uNewState, uOldState, uChanged;
    POINT ptAction;
    LPARAM lParam;
};

// owner draw
constexpr UINT ODT_MENU = 1, ODT_LISTBOX = 2, ODT_COMBOBOX = 3, ODT_BUTTON = 4;
// Why a draw is requested; TButton::Paint sends ODA_DRAWENTIRE.
constexpr UINT ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4;
// TButton::SendDrawItem sets ODS_DISABLED for a disabled button and ODS_FOCUS while the button has
// the focus.
constexpr UINT ODS_SELECTED = 1, ODS_GRAYED = 2, ODS_DISABLED = 4, ODS_CHECKED = 8, ODS_FOCUS = 0x10;

// ---- dialog and message box results ----------------------------------------
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;
// The flags pack three fields: the low nibble (MB_TYPEMASK) picks the buttons, the next nibble
// (MB_ICONMASK) the icon, and the third (MB_DEFMASK) the default button. ICONHAND, ICONERROR and
// ICONSTOP share one value, as do EXCLAMATION and WARNING, and ASTERISK and INFORMATION.
constexpr UINT MB_OK = 0, MB_OKCANCEL = 1, MB_ABORTRETRYIGNORE = 2, MB_YESNOCANCEL = 3, MB_YESNO = 4,
               MB_RETRYCANCEL = 5, MB_TYPEMASK = 0xF, MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10,
               MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
               MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0, MB_DEFBUTTON1 = 0,
               MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00, MB_APPLMODAL = 0,
               MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000, MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000;

// ---- show, position ---------------------------------------------------------
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_NORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6, SW_SHOWMINNOACTIVE = 7,
              SW_SHOWNA = 8, SW_RESTORE = 9, SW_SHOWDEFAULT = 10;
// HWND_TOP is the null pointer, so passing nullptr as SetWindowPos's after argument means the top
// of the order.
inline HWND const HWND_TOP = nullptr;
// This and the two values below are fixed pointer values (1, -1 and -2), not handles of windows,
// and are meant for SetWindowPos's after argument.
inline HWND const HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline HWND const HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline HWND const HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// SWP_NOSIZE makes SetWindowPos ignore w and hgt, SWP_NOMOVE makes it ignore x and y, and
// SWP_NOZORDER makes it ignore after.
constexpr UINT SWP_NOSIZE = 1, SWP_NOMOVE = 2, SWP_NOZORDER = 4, SWP_NOREDRAW = 8, SWP_NOACTIVATE = 0x10,
               SWP_SHOWWINDOW = 0x40, SWP_HIDEWINDOW = 0x80;
// Negative indices for GetWindowLong and SetWindowLong, each naming one stored value of the
// window.
constexpr int GWL_WNDPROC = -4, GWL_HINSTANCE = -6, GWL_ID = -12, GWL_STYLE = -16, GWL_EXSTYLE = -20,
              GWL_USERDATA = -21;
// GetWindow's cmd: GW_HWNDNEXT and GW_HWNDPREV walk siblings, GW_CHILD reaches the first child,
// and GW_OWNER the owner.
constexpr UINT GW_HWNDFIRST = 0, GW_HWNDLAST = 1, GW_HWNDNEXT = 2, GW_HWNDPREV = 3, GW_OWNER = 4, GW_CHILD = 5;

// ---- system metrics, keys, cursors -----------------------------------------
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
              SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVSCROLL = 20,
              SM_CXHSCROLL = 21, SM_CXFRAME = 32, SM_CYFRAME = 33, SM_CYMENU = 15, SM_CXICON = 11,
              SM_CYICON = 12, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CXEDGE = 45, SM_CYEDGE = 46,
              SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62;
// Virtual-key codes as taken by GetAsyncKeyState and GetKeyState and carried in the WM_KEYDOWN
// wParam.
constexpr int VK_LBUTTON = 1, VK_RBUTTON = 2, VK_BACK = 8, VK_TAB = 9, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
              VK_CONTROL = 0x11, VK_MENU = 0x12, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21,
              VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27,
              VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E, VK_F1 = 0x70;
// Cursor names built with MAKEINTRESOURCE, so IS_INTRESOURCE is true for them. IDI_APPLICATION
// below has the same value, 32512, so only the call it goes to (LoadCursor or LoadIcon) tells
// which is meant.
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);

// ---- menus --------------------------------------------------------------------
constexpr UINT MF_BYCOMMAND = 0, MF_BYPOSITION = 0x400, MF_ENABLED = 0, MF_GRAYED = 1, MF_DISABLED = 2,
               MF_UNCHECKED = 0, MF_CHECKED = 8, MF_STRING = 0, MF_POPUP = 0x10, MF_SEPARATOR = 0x800;
constexpr UINT TPM_LEFTALIGN = 0, TPM_LEFTBUTTON = 0, TPM_RIGHTBUTTON = 2, TPM_NONOTIFY = 0x80,
               TPM_RETURNCMD = 0x100;

// ---- windows --------------------------------------------------------------------
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR name, HINSTANCE instance);
// Class names of the standard controls ("EDIT", "BUTTON", "STATIC", "LISTBOX",
// "COMBOBOX", "SCROLLBAR", "SysListView32") make the matching control.
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int w, int h,
                    HWND parent, HMENU menu_or_id, HINSTANCE instance, LPVOID param);
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int w, int h, HWND parent,
                  HMENU menu_or_id, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND h);
BOOL IsWindow(HWND h);
BOOL IsWindowVisible(HWND h);
BOOL IsWindowEnabled(HWND h);
BOOL IsZoomed(HWND h);
BOOL IsIconic(HWND h);
BOOL ShowWindow(HWND h, int cmd);
BOOL EnableWindow(HWND h, BOOL enable);
BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL repaint);
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int w, int hgt, UINT flags);
BOOL GetWindowRect(HWND h, RECT* r);  // screen coordinates
BOOL GetClientRect(HWND h, RECT* r);
BOOL ClientToScreen(HWND h, POINT* p);
BOOL ScreenToClient(HWND h, POINT* p);
BOOL SetWindowText(HWND h, LPCSTR text);
int GetWindowText(HWND h, LPSTR buf, int size);
int GetWindowTextLength(HWND h);
int GetClassName(HWND h, LPSTR buf, int size);
HWND GetParent(HWND h);
HWND GetWindow(HWND h, UINT cmd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND h);
HWND FindWindow(LPCSTR class_name, LPCSTR title);
BOOL SetForegroundWindow(HWND h);
BOOL BringWindowToTop(HWND h);
HWND GetDesktopWindow();
LONG_PTR GetWindowLong(HWND h, int index);
LONG_PTR SetWindowLong(HWND h, int index, LONG_PTR value);
// Calls a procedure that was saved from GetWindowLong(GWL_WNDPROC), which is how a replacing
// procedure passes on messages it doesn't handle.
LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT msg, WPARAM wp, LPARAM lp);
LRESULT DefWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
BOOL SetProp(HWND h, LPCSTR name, HANDLE value);
HANDLE GetProp(HWND h, LPCSTR name);
HANDLE RemoveProp(HWND h, LPCSTR name);
DWORD GetWindowThreadProcessId(HWND h, DWORD* pid);

// ---- dialogs' item helpers ---------------------------------------------------------
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buf, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* ok, BOOL is_signed);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wp, LPARAM lp);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
BOOL EndDialog(HWND dialog, int result);

// ---- messages, queue, timers ---------------------------------------------------------
// Exceptions thrown while a message is handled stop here: they are recorded
// (owl::HandlerErrors) and shown as an error message box.
LRESULT SendMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// Queues the message for later dispatch, instead of calling the procedure at once as SendMessage
// does.
BOOL PostMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void PostQuitMessage(int code);
// first and last bound the message numbers taken, and remove takes PM_NOREMOVE or PM_REMOVE.
BOOL PeekMessage(MSG* msg, HWND h, UINT first, UINT last, UINT remove);
// Never blocks: with an empty queue it returns 0 as if WM_QUIT had come.
BOOL GetMessage(MSG* msg, HWND h, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// TRUE means the dialog used the message, which must then not be dispatched again.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
UINT RegisterWindowMessage(LPCSTR name);
// Timers run on the virtual clock (owl::AdvanceClock).
UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc);
// The timer is named by the same window and id that were given to SetTimer.
BOOL KillTimer(HWND h, UINT_PTR id);
BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase);
BOOL UpdateWindow(HWND h);
// Each GetDC or GetWindowDC is paired with ReleaseDC on the same window.
HDC GetDC(HWND h);
HDC GetWindowDC(HWND h);
int ReleaseDC(HWND h, HDC dc);
// ps.hdc is only for drawing between this call and the matching EndPaint.
HDC BeginPaint(HWND h, PAINTSTRUCT* ps);
BOOL EndPaint(HWND h, const PAINTSTRUCT* ps);

// ---- focus, capture, keys, cursors -----------------------------------------------------
HWND SetFocus(HWND h);
HWND GetFocus();
HWND GetActiveWindow();
HWND SetCapture(HWND h);
BOOL ReleaseCapture();
HWND GetCapture();
SHORT GetAsyncKeyState(int vk);  // keys are set by the scripted user
SHORT GetKeyState(int vk);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL MessageBeep(UINT type);
int GetSystemMetrics(int index);  // screen size from win::GetScreenMetrics

// ---- menus --------------------------------------------------------------------------
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
// With MF_POPUP, id_or_popup carries an HMENU cast to UINT_PTR instead of a command id.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);  // previous MF_CHECKED state, or -1
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // previous state, or -1
// item is a command id, or a zero-based position when flags has MF_BYPOSITION; the same holds for
// the other calls that take item and flags.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
// Unlike RemoveMenu, DeleteMenu also destroys a popup attached to the item.
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
HMENU GetSubMenu(HMENU menu, int pos);
int GetMenuString(HMENU menu, UINT item, LPSTR buf, int size, UINT flags);
HMENU GetMenu(HWND h);
BOOL SetMenu(HWND h, HMENU menu);
BOOL DrawMenuBar(HWND h);
// The scripted user picks the item; TPM_RETURNCMD returns it, else WM_COMMAND
// is posted to the owner. 0 when the menu is dismissed.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* r);

// ---- message boxes, strings, common dialogs ------------------------------------------
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT flags);
int LoadString(HINSTANCE instance, UINT id, LPSTR buf, int size);

// lpstrFile is both input and output: a buffer of nMaxFile characters that receives the chosen
// path. nFileOffset and nFileExtension are offsets into it of the file name and of its extension.
struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter, nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir, lpstrTitle;
    DWORD Flags;
    WORD nFileOffset, nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
// These flags combine with OR in OPENFILENAME::Flags.
constexpr DWORD OFN_READONLY = 1, OFN_OVERWRITEPROMPT = 2, OFN_HIDEREADONLY = 4, OFN_NOCHANGEDIR = 8,
                OFN_ENABLEHOOK = 0x20, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
                OFN_NOREADONLYRETURN = 0x8000, OFN_EXPLORER = 0x80000;
// Reported by CommDlgExtendedError when lpstrFile is too small for the chosen path.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
// A scripted path (copied into lpstrFile) or FALSE for cancel. With
// OFN_NOREADONLYRETURN a read-only file, or one in a write-protected folder,
// is refused with a message box and the user chooses again (the next
// scripted path; none left is a cancel).
BOOL GetOpenFileName(OPENFILENAME* ofn);
BOOL GetSaveFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();

struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
// pszDisplayName points to a caller buffer that receives the chosen folder's display name;
// pidlRoot sets where browsing starts.
struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName;
    LPCSTR lpszTitle;
    UINT ulFlags;
    void* lpfn;
    LPARAM lParam;
    int iImage;
};
constexpr UINT BIF_RETURNONLYFSDIRS = 1, BIF_DONTGOBELOWDOMAIN = 2, BIF_STATUSTEXT = 4;
constexpr int CSIDL_DRIVES = 17;
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* bi);  // the scripted folder, or NULL
// Writes the folder's file-system path into the caller's buffer, path.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPSTR path);
// Frees memory handed out by the shell, such as the list SHBrowseForFolder returns, once its path
// has been read.
void CoTaskMemFree(void* p);
