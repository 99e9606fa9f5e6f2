#include "viewer/win32/desk_window.h"

#include <windowsx.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "common/text.h"
#include "common/wide_text.h"
#include "latapi/value_walk.h"
#include "viewer/win32/png_file.h"

namespace lat {
namespace {

constexpr wchar_t kWindowClass[] = L"LattisanViewer";
constexpr wchar_t kPaintBoxClass[] = L"LattisanPaintBox";
constexpr wchar_t kPanelClass[] = L"LattisanPanel";
constexpr int kFindWidth = 260;
constexpr int kFindHeight = 20;
// Posted once the window is shown: a window that started empty offers the open dialog.
constexpr UINT kOfferDatabase = WM_APP + 1;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_ACCEPTFILES;

enum Command : int {
  kFileOpen = 100,
  kExportCsv,
  kExportJson,
  kCheckDatabase,
  kRecoverDatabase,
  kQuit,
  kCopyRow,
  kCopyValue,
  kFind,
  kFindNext,
  kFindPrevious,
  kGoTo,
  kReload,
  kDetails,
  kPasswords,
  kZoomIn,
  kZoomOut,
  kZoomReset,
  kKeys,
  kAbout,
  kRecentFirst = 200,  // and one a recent file after it
};

struct KeyOfView {
  WPARAM virtual_key;
  ViewKey key;
};

constexpr KeyOfView kViewKeys[] = {
    {VK_UP, ViewKey::kUp},          {VK_DOWN, ViewKey::kDown}, {VK_PRIOR, ViewKey::kPageUp},
    {VK_NEXT, ViewKey::kPageDown},  {VK_HOME, ViewKey::kHome}, {VK_END, ViewKey::kEnd},
    {VK_RIGHT, ViewKey::kRight},    {VK_LEFT, ViewKey::kLeft}, {VK_RETURN, ViewKey::kEnter},
    {VK_BACK, ViewKey::kBackspace},
};

// Lines of the system's text as a control shows them: control bytes guarded, the line breaks
// those of Windows.
std::wstring ShownLines(std::string_view text) {
  std::wstring lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end - start);
    lines += WideOfUtf8(ToUtf8(line, true));
    if (end == std::string_view::npos) return lines;
    lines += L"\r\n";
    start = end + 1;
  }
}

void RegisterClasses(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSEXW window{};
  window.cbSize = sizeof window;
  window.lpfnWndProc = DefWindowProcW;
  window.hInstance = instance;
  window.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));  // the program's own
  if (!window.hIcon) window.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  window.lpszClassName = kWindowClass;
  RegisterClassExW(&window);
  window.hIcon = nullptr;
  window.lpszClassName = kPaintBoxClass;
  window.hbrBackground = nullptr;  // every pixel comes from the image
  RegisterClassExW(&window);
  window.lpszClassName = kPanelClass;
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassExW(&window);
}

// A function of user32 that came with a later Windows than 7, where there is one.
template <typename Function>
Function Later(const char* name) {
  const FARPROC proc = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

// The dots per inch of the monitor the window is on (Windows 10); before, the system's.
int DpiOf(HWND window) {
  using GetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto get = Later<GetDpiForWindow>("GetDpiForWindow");
  if (get && window) {
    if (const UINT dpi = get(window); dpi > 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

// The outer size of a client area at that DPI.
RECT FrameFor(int width, int height, DWORD style, bool menu, DWORD ex_style, int dpi) {
  RECT frame{0, 0, width, height};
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = Later<AdjustForDpi>("AdjustWindowRectExForDpi");
  if (!adjust || !adjust(&frame, style, menu, ex_style, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&frame, style, menu, ex_style);
  }
  return frame;
}

// The message font of the system at that DPI.
HFONT MessageFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
  static const auto for_dpi = Later<ParametersForDpi>("SystemParametersInfoForDpi");
  if (!for_dpi ||
      !for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpi, DpiOf(nullptr));
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

DeskWindow* Owner(HWND window) {
  return reinterpret_cast<DeskWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// A progress over the window: its label and share in the status line once the task has run
// a moment, the window's messages served meanwhile, Escape to stop.
class StatusProgress : public FormProgress {
 public:
  StatusProgress(HWND status, std::string_view label, int64_t total)
      : status_(status),
        label_(ShownLines(label)),
        total_(std::max<int64_t>(total, 1)),
        started_(GetTickCount64()) {}

  bool Advance(int64_t done) override {
    const int percent = static_cast<int>(std::clamp<int64_t>(done * 100 / total_, 0, 99));
    if (GetTickCount64() - started_ >= 500 && percent != shown_) {
      shown_ = percent;
      const std::wstring text = label_ + L" " + std::to_wstring(percent) + L" % (Esc avbryter)";
      SetWindowTextW(status_, text.c_str());
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE) stopped_ = true;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return !stopped_;
  }

 private:
  HWND status_;
  std::wstring label_;
  int64_t total_;
  ULONGLONG started_;
  int shown_ = -1;
  bool stopped_ = false;
};

}  // namespace

DeskWindow::DeskWindow(bool interactive)
    : canvas_(DeskForm::kDesignTextSize), form_(*this), interactive_(interactive) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterClasses(instance);

  if (interactive_) CreateMenus();
  const RECT frame = FrameFor(kClientWidth, kClientHeight + (interactive_ ? kStatusHeight : 0),
                              kStyle, menu_ != nullptr, kExStyle, 96);
  window_ = CreateWindowExW(kExStyle, kWindowClass, L"Lattisan Viewer", kStyle, kFormLeft, kFormTop,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, menu_,
                            instance, nullptr);
  if (!window_) return;  // no display to make it on: handle() tells the program
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  paint_box_ = CreateWindowExW(0, kPaintBoxClass, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                               window_, nullptr, instance, nullptr);
  SetWindowLongPtrW(paint_box_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  panel_ = CreateWindowExW(0, kPanelClass, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                           0, 0, window_, nullptr, instance, nullptr);
  scroll_bar_ = CreateWindowExW(0, L"SCROLLBAR", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0,
                                kScrollBarWidth, 0, panel_, nullptr, instance, nullptr);
  status_ = CreateWindowExW(
      0, L"STATIC", nullptr,
      WS_CHILD | (interactive_ ? WS_VISIBLE : 0) | SS_SUNKEN | SS_NOPREFIX | SS_LEFTNOWORDWRAP, 0,
      0, 0, 0, window_, nullptr, instance, nullptr);
  details_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr,
                             WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                 ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                             0, 0, 0, 0, window_, nullptr, instance, nullptr);
  find_edit_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", nullptr, WS_CHILD | ES_AUTOHSCROLL, 0, 0,
                               0, 0, paint_box_, nullptr, instance, nullptr);
  SetWindowLongPtrW(find_edit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  edit_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(find_edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FindEditProc)));
  // The messages of the window reach it from now on: the components are all there.
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WindowProc));
  SetWindowLongPtrW(paint_box_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PaintBoxProc));
  SetWindowLongPtrW(panel_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PanelProc));
  if (interactive_) CreateToolTip();
  UseDpi(DpiOf(window_), nullptr);
  SetScrollBar(ScrollBarState{});
  form_.FormCreate();
}

// Everything measured in pixels is made for the DPI: the fonts, the canvas and the window's
// design-time size (or the one the system suggests for a new monitor).
void DeskWindow::UseDpi(int dpi, const RECT* suggested) {
  const bool changed = dpi != dpi_;
  dpi_ = dpi;
  if (ui_font_) DeleteObject(ui_font_);
  if (fixed_font_) DeleteObject(fixed_font_);
  ui_font_ = MessageFont(dpi);
  // The hex dumps line up in a font of one width.
  fixed_font_ = CreateFontW(-Scaled(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            FIXED_PITCH | FF_MODERN, L"Courier New");
  for (HWND control : {status_, find_edit_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font_), TRUE);
  }
  SendMessageW(details_, WM_SETFONT, reinterpret_cast<WPARAM>(fixed_font_), TRUE);
  canvas_.SetDpi(dpi);
  if (suggested) {
    SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (changed) {
    const int width = kClientWidth + (details_shown_ ? kDetailsWidth : 0);
    const int height = kClientHeight + (interactive_ ? kStatusHeight : 0);
    const RECT frame =
        FrameFor(Scaled(width), Scaled(height), kStyle, menu_ != nullptr, kExStyle, dpi);
    // Grown, the window stays on its monitor's work area.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    const int outer_width = std::min(frame.right - frame.left, area.right - area.left);
    const int outer_height = std::min(frame.bottom - frame.top, area.bottom - area.top);
    RECT now{};
    GetWindowRect(window_, &now);
    const int left = std::clamp<int>(now.left, area.left, area.right - outer_width);
    const int top = std::clamp<int>(now.top, area.top, area.bottom - outer_height);
    SetWindowPos(window_, nullptr, left, top, outer_width, outer_height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  AlignComponents();
}

void DeskWindow::CreateToolTip() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                             WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;  // it sees the paint box's mouse itself
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(paint_box_);
  tool.lpszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);  // lines as the form breaks them
}

// A tip for another cell is taken down, so that the next one asks for its own text.
void DeskWindow::OnMouseMove(int32_t x, int32_t y) {
  mouse_x_ = x;
  mouse_y_ = y;
  form_.PaintBox1MouseMove(x, y);
  if (!tooltip_) return;
  std::wstring tip = ShownLines(form_.ToolTipAt(x, y));
  if (tip == tip_) return;
  tip_ = std::move(tip);
  SendMessageW(tooltip_, TTM_POP, 0, 0);
}

DeskWindow::~DeskWindow() {
  if (window_ && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (ui_font_) DeleteObject(ui_font_);
  if (fixed_font_) DeleteObject(fixed_font_);
}

void DeskWindow::CreateMenus() {
  menu_ = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kFileOpen, L"&\u00C5pne...\tCtrl+O");
  recent_menu_ = CreatePopupMenu();
  AppendMenuW(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent_menu_), L"&Siste filer");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kExportCsv, L"Eksporter listen som &CSV...");
  AppendMenuW(file, MF_STRING, kExportJson, L"Eksporter listen som &JSON...");
  AppendMenuW(file, MF_STRING, kCheckDatabase, L"Sj&ekk databasen...");
  AppendMenuW(file, MF_STRING, kRecoverDatabase, L"&Gjenopprett til...");
  AppendMenuW(file, MF_STRING, kReload, L"&Oppdater\tF5");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, kQuit, L"A&vslutt\tCtrl+Q");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&Fil");

  HMENU edit = CreatePopupMenu();
  AppendMenuW(edit, MF_STRING, kCopyRow, L"&Kopier rad\tCtrl+C");
  AppendMenuW(edit, MF_STRING, kCopyValue, L"Kopier &verdi");
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(edit, MF_STRING, kFind, L"&Finn...\tCtrl+F");
  AppendMenuW(edit, MF_STRING, kFindNext, L"Finn &neste\tF3");
  AppendMenuW(edit, MF_STRING, kFindPrevious, L"Finn &forrige\tShift+F3");
  AppendMenuW(edit, MF_STRING, kGoTo, L"&G\u00e5 til...\tCtrl+G");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Rediger");

  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, kDetails, L"&Detaljer");
  AppendMenuW(view, MF_STRING, kPasswords, L"Vis &passord");
  AppendMenuW(view, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(view, MF_STRING, kZoomIn, L"&St\u00F8rre tekst\tCtrl++");
  AppendMenuW(view, MF_STRING, kZoomOut, L"&Mindre tekst\tCtrl+-");
  AppendMenuW(view, MF_STRING, kZoomReset, L"&Vanlig st\u00F8rrelse\tCtrl+0");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(view), L"&Vis");

  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, kKeys, L"&Taster");
  AppendMenuW(help, MF_STRING, kAbout, L"&Om latview");
  AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Hjelp");

  ACCEL keys[] = {
      {FCONTROL | FVIRTKEY, 'O', kFileOpen},
      {FCONTROL | FVIRTKEY, 'Q', kQuit},
      {FCONTROL | FVIRTKEY, 'C', kCopyRow},
      {FCONTROL | FVIRTKEY, 'F', kFind},
      {FVIRTKEY, VK_F3, kFindNext},
      {FSHIFT | FVIRTKEY, VK_F3, kFindPrevious},
      {FCONTROL | FVIRTKEY, 'G', kGoTo},
      {FVIRTKEY, VK_F5, kReload},
      {FCONTROL | FVIRTKEY, VK_OEM_PLUS, kZoomIn},
      {FCONTROL | FVIRTKEY, VK_ADD, kZoomIn},
      {FCONTROL | FVIRTKEY, VK_OEM_MINUS, kZoomOut},
      {FCONTROL | FVIRTKEY, VK_SUBTRACT, kZoomOut},
      {FCONTROL | FVIRTKEY, '0', kZoomReset},
  };
  accelerators_ = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
}

// Made again each time it opens, so that a file deleted meanwhile is no longer offered.
void DeskWindow::FillRecentMenu() {
  while (GetMenuItemCount(recent_menu_) > 0) DeleteMenu(recent_menu_, 0, MF_BYPOSITION);
  const std::vector<Text> files = form_.RecentFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    std::wstring name = ShownLines(files[i]);
    // "&" is no mnemonic here.
    for (size_t at = 0; (at = name.find(L'&', at)) != std::wstring::npos; at += 2) {
      name.insert(at, 1, L'&');
    }
    const std::wstring item = L"&" + std::to_wstring(i + 1) + L" " + name;
    AppendMenuW(recent_menu_, MF_STRING, kRecentFirst + i, item.c_str());
  }
  if (files.empty()) AppendMenuW(recent_menu_, MF_STRING | MF_GRAYED, 0, L"(ingen)");
}

void DeskWindow::OnCommand(int id) {
  switch (id) {
    case kFileOpen:
      return form_.FileOpen();
    case kExportCsv:
      return form_.ExportList(ExportFormat::kCsv);
    case kExportJson:
      return form_.ExportList(ExportFormat::kJson);
    case kCheckDatabase:
      return form_.CheckDatabase();
    case kRecoverDatabase:
      return form_.RecoverDatabase();
    case kQuit:
      SendMessageW(window_, WM_CLOSE, 0, 0);  // as the close box does
      return;
    case kCopyRow:
      return form_.CopyRow();
    case kCopyValue:
      return form_.CopyValue();
    case kFind:
      return OpenFind();
    case kFindNext:
      return form_.FindText().empty() ? OpenFind() : form_.FindNext();
    case kReload:
      return form_.Reload();
    case kGoTo:
      return OpenFind(true);
    case kFindPrevious:
      return form_.FindPrevious();
    case kDetails:
      return ShowDetailsPane(!details_shown_);
    case kPasswords: {
      const bool shown = !PasswordsShown();
      CheckMenuItem(menu_, kPasswords, shown ? MF_CHECKED : MF_UNCHECKED);
      return form_.SetPasswordsShown(shown);
    }
    case kZoomIn:
      return form_.ZoomIn();
    case kZoomOut:
      return form_.ZoomOut();
    case kZoomReset:
      return form_.ZoomReset();
    case kKeys:
      return form_.ShowKeys();
    case kAbout:
      return form_.ShowAbout();
    default:
      if (id >= kRecentFirst) form_.OpenRecent(static_cast<size_t>(id - kRecentFirst));
  }
}

void DeskWindow::AlignComponents() {
  RECT client{};
  GetClientRect(window_, &client);
  const int status = interactive_ ? Scaled(kStatusHeight) : 0;
  const int height = std::max<int>(0, client.bottom - status);
  const int details = details_shown_ ? std::min<int>(Scaled(kDetailsWidth), client.right / 2) : 0;
  const int list = std::max<int>(0, client.right - details);
  const int box = std::max(0, list - Scaled(kPanelWidth));
  MoveWindow(paint_box_, 0, 0, box, height, TRUE);
  MoveWindow(panel_, box, 0, Scaled(kPanelWidth), height, TRUE);
  MoveWindow(scroll_bar_, 0, 0, Scaled(kScrollBarWidth), height, TRUE);
  MoveWindow(details_, list, 0, details, height, TRUE);
  MoveWindow(status_, 0, height, client.right, status, TRUE);
  canvas_.Fit(box, height);
}

void DeskWindow::ShowDetailsPane(bool shown) {
  if (shown == details_shown_) return;
  details_shown_ = shown;
  if (menu_) CheckMenuItem(menu_, kDetails, shown ? MF_CHECKED : MF_UNCHECKED);
  ShowWindow(details_, shown ? SW_SHOW : SW_HIDE);
  // The window grows by the pane and shrinks again, so that the list keeps its size.
  RECT frame{};
  GetWindowRect(window_, &frame);
  SetWindowPos(window_, nullptr, 0, 0,
               frame.right - frame.left + (shown ? 1 : -1) * Scaled(kDetailsWidth),
               frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  form_.SetDetailsShown(shown);
}

// The cell under the mouse is the one Kopier verdi copies; opened from the keyboard, the menu
// stands at the mouse's last place over the rows.
void DeskWindow::ShowCellMenu(int screen_x, int screen_y) {
  POINT at{screen_x, screen_y};
  if (screen_x == -1 && screen_y == -1) {
    at = {std::max(0, mouse_x_), std::max(0, mouse_y_)};
    ClientToScreen(paint_box_, &at);
  } else {
    POINT inside = at;
    ScreenToClient(paint_box_, &inside);
    OnMouseMove(inside.x, inside.y);
  }
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kCopyRow, L"&Kopier rad\tCtrl+C");
  AppendMenuW(menu, MF_STRING, kCopyValue, L"Kopier &verdi");
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, window_,
                 nullptr);
  DestroyMenu(menu);
}

void DeskWindow::OpenFind(bool go_to) {
  find_edit_goes_to_ = go_to;
  RECT box{};
  GetClientRect(paint_box_, &box);
  MoveWindow(find_edit_, 0, std::max<int>(0, box.bottom - Scaled(kFindHeight)),
             std::min<int>(box.right, Scaled(kFindWidth)), Scaled(kFindHeight), TRUE);
  ShowWindow(find_edit_, SW_SHOW);
  SetFocus(find_edit_);
  SendMessageW(find_edit_, EM_SETSEL, 0, -1);  // a new name replaces the last one
}

void DeskWindow::CloseFind(bool find) {
  ShowWindow(find_edit_, SW_HIDE);
  SetFocus(window_);
  if (!find) return;
  const int length = GetWindowTextLengthW(find_edit_);
  std::wstring typed(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(find_edit_, typed.data(), length + 1);
  typed.resize(static_cast<size_t>(length));
  if (find_edit_goes_to_) return form_.GoTo(Utf8OfWide(typed));
  form_.Find(Utf8OfWide(typed));
}

bool DeskWindow::OnKey(WPARAM key, bool alt) {
  if ((alt && key == VK_LEFT) || key == VK_BROWSER_BACK) {
    form_.GoBack();
    return true;
  }
  if ((alt && key == VK_RIGHT) || key == VK_BROWSER_FORWARD) {
    form_.GoForward();
    return true;
  }
  if (alt || (GetKeyState(VK_CONTROL) & 0x8000)) return false;
  for (const KeyOfView& entry : kViewKeys) {
    if (entry.virtual_key != key) continue;
    form_.PressViewKey(entry.key);
    return true;
  }
  return false;
}

// The bar's position is the list's top row, 0 to its maximum; a page is the visible rows.
void DeskWindow::OnScroll(int request) {
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(scroll_bar_, SB_CTL, &info);
  int position = bar_.position;
  switch (request) {
    case SB_LINEUP:
      --position;
      break;
    case SB_LINEDOWN:
      ++position;
      break;
    case SB_PAGEUP:
      position -= bar_.large_change;
      break;
    case SB_PAGEDOWN:
      position += bar_.large_change;
      break;
    case SB_TOP:
      position = 0;
      break;
    case SB_BOTTOM:
      position = bar_.maximum;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    default:
      return;
  }
  position = std::clamp(position, 0, std::max(0, bar_.maximum));
  if (position == bar_.position) return;
  bar_.position = position;
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(scroll_bar_, SB_CTL, &info, TRUE);
  form_.ScrollBar1Change(position);
}

void DeskWindow::OnDropFiles(HDROP drop) {
  std::vector<Text> files;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    DragQueryFileW(drop, i, name.data(), length + 1);
    name.resize(length);
    files.push_back(FromWide(name));
  }
  DragFinish(drop);
  if (!files.empty()) form_.DropFiles(files);
}

LRESULT CALLBACK DeskWindow::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  DeskWindow* owner = Owner(window);
  return owner ? owner->OnMessage(message, w, l) : DefWindowProcW(window, message, w, l);
}

LRESULT CALLBACK DeskWindow::PaintBoxProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  DeskWindow* owner = Owner(window);
  return owner ? owner->OnPaintBox(window, message, w, l) : DefWindowProcW(window, message, w, l);
}

// The panel passes its scroll bar's requests on to the window.
LRESULT CALLBACK DeskWindow::PanelProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_VSCROLL) return SendMessageW(GetParent(window), message, w, l);
  return DefWindowProcW(window, message, w, l);
}

// Return finds the text typed, Escape closes the input; the other keys are the input's.
LRESULT CALLBACK DeskWindow::FindEditProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  DeskWindow* owner = Owner(window);
  if (message == WM_KEYDOWN && (w == VK_RETURN || w == VK_ESCAPE)) {
    owner->CloseFind(w == VK_RETURN);
    return 0;
  }
  if (message == WM_CHAR && (w == L'\r' || w == 27)) return 0;  // no beep
  return CallWindowProcW(owner->edit_proc_, window, message, w, l);
}

LRESULT DeskWindow::OnPaintBox(HWND box, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(box, &paint);
      const RECT& r = paint.rcPaint;
      BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, canvas_.dc(), r.left, r.top,
             SRCCOPY);
      EndPaint(box, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      SetFocus(window_);
      if (message == WM_LBUTTONDOWN && (w & (MK_SHIFT | MK_CONTROL))) {
        form_.paintbox1MouseDownMarking(GET_X_LPARAM(l), GET_Y_LPARAM(l), (w & MK_SHIFT) != 0);
      } else {
        form_.paintbox1MouseDown(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      }
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      return 0;
    case WM_CONTEXTMENU:
      ShowCellMenu(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      return 0;
    default:
      return DefWindowProcW(box, message, w, l);
  }
}

LRESULT DeskWindow::OnMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      AlignComponents();
      form_.FormResize();
      return 0;
    case WM_SHOWWINDOW:
      if (w) form_.FormShow();
      break;
    case WM_VSCROLL:
      OnScroll(LOWORD(w));
      return 0;
    case WM_MOUSEWHEEL:
      form_.PaintBox1Wheel(GET_WHEEL_DELTA_WPARAM(w));
      return 0;
    case WM_KEYDOWN:
      if (OnKey(w, false)) return 0;
      break;
    case WM_SYSKEYDOWN:
      // The system sees the key too, so that Alt held for it does not open the menu bar.
      OnKey(w, true);
      break;
    case WM_COMMAND:
      if (HIWORD(w) == 0 || HIWORD(w) == 1) OnCommand(LOWORD(w));  // a menu or a key
      return 0;
    case WM_INITMENUPOPUP:
      if (reinterpret_cast<HMENU>(w) == recent_menu_) FillRecentMenu();
      return 0;
    case WM_NOTIFY:
      // Empty: no tip where the form has nothing to say.
      if (reinterpret_cast<NMHDR*>(l)->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        tip_ = ShownLines(form_.ToolTipAt(mouse_x_, mouse_y_));
        info->lpszText = tip_.data();
      }
      return 0;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(w));
      return 0;
    case WM_CONTEXTMENU:  // from the keyboard: over the selected row
      ShowCellMenu(-1, -1);
      return 0;
    case WM_DPICHANGED:  // moved to a monitor of another scale
      UseDpi(HIWORD(w), reinterpret_cast<const RECT*>(l));
      form_.vis();
      return 0;
    case kOfferDatabase:
      form_.OfferDatabase();
      return 0;
    case WM_SETCURSOR:
      if (busy_ > 0) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(w) != WA_INACTIVE && !IsWindowVisible(find_edit_)) SetFocus(window_);
      return 0;
    case WM_CLOSE:
      if (form_.TaskRunning()) return 0;  // the task's own Esc stops it first
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

void DeskWindow::Run(int show) {
  ShowWindow(window_, show);
  UpdateWindow(window_);
  PostMessageW(window_, kOfferDatabase, 0, 0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (accelerators_ && !IsWindowVisible(find_edit_) &&
        TranslateAcceleratorW(window_, accelerators_, &message)) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  window_ = nullptr;  // destroyed by the close
}

void DeskWindow::ShowHidden() {
  form_.FormShow();
}

void DeskWindow::Click(int32_t x, int32_t y) {
  form_.paintbox1MouseDown(x, y);
}

bool DeskWindow::WriteSnapshot(int fd) {
  RECT client{};
  GetClientRect(window_, &client);
  GdiCanvas picture(DeskForm::kDesignTextSize);  // only a surface; the rows are copied
  picture.Fit(client.right, client.bottom);
  if (!picture.pixels()) return false;
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  ::FillRect(picture.dc(), &client, face);
  BitBlt(picture.dc(), 0, 0, canvas_.width(), canvas_.height(), canvas_.dc(), 0, 0, SRCCOPY);
  // The scroll bar as the system draws it, clipped to its panel.
  const int panel_left = canvas_.width();
  SaveDC(picture.dc());
  IntersectClipRect(picture.dc(), panel_left, 0, panel_left + Scaled(kPanelWidth), client.bottom);
  SetViewportOrgEx(picture.dc(), panel_left, 0, nullptr);
  SendMessageW(scroll_bar_, WM_PRINT, reinterpret_cast<WPARAM>(picture.dc()),
               PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
  RestoreDC(picture.dc(), -1);
  GdiFlush();
  return WritePng(fd, picture.width(), picture.height(), picture.pixels(), picture.width() * 4);
}

void DeskWindow::Invalidate() {
  InvalidateRect(paint_box_, nullptr, FALSE);
}

// Fitting the bar to the list is no scroll by the user: no change reaches the form.
void DeskWindow::SetScrollBar(const ScrollBarState& state) {
  bar_ = state;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nPage = static_cast<UINT>(std::max(1, state.large_change));
  info.nMax = state.maximum + static_cast<int>(info.nPage) - 1;
  info.nPos = state.position;
  SetScrollInfo(scroll_bar_, SB_CTL, &info, TRUE);
  EnableWindow(scroll_bar_, state.enabled);
}

void DeskWindow::SetStatusText(std::string_view text) {
  SetWindowTextW(status_, ShownLines(text).c_str());
}

void DeskWindow::SetCaption(std::string_view caption, std::string_view) {
  SetWindowTextW(window_, ShownLines(caption).c_str());
}

void DeskWindow::SetBusy(bool busy) {
  busy_ += busy ? 1 : -1;
  SetCursor(LoadCursorW(nullptr, busy_ > 0 ? IDC_WAIT : IDC_ARROW));
}

void DeskWindow::ShowMessage(std::string_view caption, std::string_view text) {
  if (!interactive_) {  // no one to press OK
    std::cerr << ToUtf8(caption, true) << ": " << ToUtf8(text, true) << "\n";
    return;
  }
  MessageBoxW(window_, ShownLines(text).c_str(), ShownLines(caption).c_str(), MB_OK);
}

bool DeskWindow::Confirm(std::string_view caption, std::string_view text) {
  if (!interactive_) {  // no one to answer
    std::cerr << ToUtf8(caption, true) << ": " << ToUtf8(text, true) << "\n";
    return false;
  }
  return MessageBoxW(window_, ShownLines(text).c_str(), ShownLines(caption).c_str(),
                     MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void DeskWindow::SetClipboardText(std::string_view utf8) {
  if (!OpenClipboard(window_)) return;
  EmptyClipboard();
  const std::wstring wide = WideOfUtf8(utf8);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (memory) {
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(wide.begin(), wide.end(), target);
    target[wide.size()] = L'\0';
    GlobalUnlock(memory);
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

std::optional<Text> DeskWindow::AskForDatabase() {
  std::wstring name(MAX_PATH * 4, L'\0');
  OPENFILENAMEW ask{};
  ask.lStructSize = sizeof ask;
  ask.hwndOwner = window_;
  ask.lpstrFilter = L"Lattisan-databaser (*.pdb)\0*.pdb\0Alle filer (*.*)\0*.*\0";
  ask.lpstrFile = name.data();
  ask.nMaxFile = static_cast<DWORD>(name.size());
  ask.lpstrTitle = L"\u00C5pne database";
  ask.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&ask)) return std::nullopt;
  return FromWide(name.c_str());
}

std::optional<Text> DeskWindow::AskForNewFile(std::string_view caption, std::string_view suggested,
                                              std::string_view extension) {
  std::wstring name = WideText(suggested);
  name.resize(std::max<size_t>(name.size() + 1, MAX_PATH * 4), L'\0');
  const std::wstring ext = WideText(extension);
  std::wstring upper = ext;
  CharUpperW(upper.data());
  std::wstring filter = upper + L" (*." + ext + L")" + L'\0' + L"*." + ext + L'\0' + L'\0';
  const std::wstring title = ShownLines(caption);
  OPENFILENAMEW ask{};
  ask.lStructSize = sizeof ask;
  ask.hwndOwner = window_;
  ask.lpstrFilter = filter.c_str();
  ask.lpstrFile = name.data();
  ask.nMaxFile = static_cast<DWORD>(name.size());
  ask.lpstrTitle = title.c_str();
  ask.lpstrDefExt = ext.c_str();
  ask.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&ask)) return std::nullopt;
  return FromWide(name.c_str());
}

std::unique_ptr<FormProgress> DeskWindow::StartProgress(std::string_view label, int64_t total) {
  return std::make_unique<StatusProgress>(status_, label, total);
}

void DeskWindow::SetTextSize(int32_t pixels) {
  canvas_.SetFontSize(pixels);
}

void DeskWindow::ShowDetails(const RecordDetails& details) {
  Text text = details.title + "\n";
  for (const auto* fields : {&details.fields, &details.record}) {
    text += "\n";
    for (const DetailField& field : *fields) {
      text += field.name + " (" + field.type + "): " + field.value + "\n";
    }
  }
  for (const Text& problem : details.problems) text += "\n" + problem;
  text += "\n" + Text(HexDumpText(details.pointer));
  if (!details.data.bytes.empty()) text += "\n" + Text(HexDumpText(details.data));
  SetWindowTextW(details_, ShownLines(text).c_str());
}

}  // namespace lat
