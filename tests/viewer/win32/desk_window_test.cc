// The Win32 shell of the form, driven by the system's own messages as a user's mouse and keys
// send them: the scroll bar fitted to the list and moved by its requests and the wheel, the
// keys and clicks of the paint box, and files dropped on the window. The window stays hidden.
#include "viewer/win32/desk_window.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/wide_text.h"
#include "ls_reg/platform.h"
#include "tests/viewer/form/form_fixture.h"

namespace lat {
namespace {

using testing::DataList;

class DeskWindowTest : public testing::FormTest {
 protected:
  DeskWindow& Open(const Text& file) {
    Arguments() = {file};
    window_ = std::make_unique<DeskWindow>(false);
    window_->ShowHidden();
    return *window_;
  }
  void TearDown() override {
    window_.reset();
    FormTest::TearDown();
  }

  HWND Child(const wchar_t* window_class) const {
    return FindWindowExW(window_->handle(), nullptr, window_class, nullptr);
  }
  HWND ScrollBar() const {
    return FindWindowExW(Child(L"LattisanPanel"), nullptr, L"SCROLLBAR", nullptr);
  }
  SCROLLINFO Bar() const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(ScrollBar(), SB_CTL, &info);
    return info;
  }
  // A request of the bar, as it sends it to its panel.
  void Scroll(int request) {
    SendMessageW(Child(L"LattisanPanel"), WM_VSCROLL, MAKEWPARAM(request, 0),
                 reinterpret_cast<LPARAM>(ScrollBar()));
  }
  void Key(WPARAM key, bool alt = false) {
    SendMessageW(window_->handle(), alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? 1 << 29 : 0);
  }
  const ViewState& Shown() { return window_->Form().View(); }
  int32_t Cursor() { return window_->Form().Database().Datapointer.Current.Pos(); }

  std::unique_ptr<DeskWindow> window_;
};

TEST_F(DeskWindowTest, TheBarFitsTheListAndItsRequestsAndTheWheelScrollIt) {
  const std::vector<int32_t> pos = MakeDatabase("long.pdb", DataList(50));
  Open("long.pdb");
  SCROLLINFO bar = Bar();
  EXPECT_EQ(bar.nPos, 0);
  EXPECT_EQ(static_cast<int>(bar.nPage), Shown().VisibleRows);
  EXPECT_EQ(bar.nMax - static_cast<int>(bar.nPage) + 1, 50 - Shown().VisibleRows);
  EXPECT_TRUE(IsWindowEnabled(ScrollBar()));

  struct Step {
    int request;  // -1: the wheel, one notch towards the user
    int32_t top;
  } steps[] = {
      {SB_LINEDOWN, 1}, {SB_PAGEDOWN, 15}, {SB_LINEDOWN, 15},
      {SB_LINEUP, 14},  {-1, 15},  // three rows down, no further than the bar goes
      {SB_TOP, 0},      {SB_BOTTOM, 15},
  };
  for (const Step& step : steps) {
    if (step.request < 0) {
      SendMessageW(window_->handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
    } else {
      Scroll(step.request);
    }
    EXPECT_EQ(Shown().TopRow, step.top) << step.request;
    EXPECT_EQ(Bar().nPos, step.top) << step.request;
    EXPECT_EQ(Cursor(), pos[1]);  // the selection stays
  }
}

TEST_F(DeskWindowTest, KeysAndClicksOfThePaintBoxMoveTheSelection) {
  const std::vector<int32_t> pos = MakeDatabase("t.pdb", DataList(5) + "  R6\n    S1\n    S2\n");
  Open("t.pdb");
  Key(VK_DOWN);
  EXPECT_EQ(Cursor(), pos[2]);
  Key(VK_END);
  EXPECT_EQ(Cursor(), pos[6]);
  Key(VK_RIGHT);  // into R6's sub-list
  EXPECT_EQ(Cursor(), pos[7]);
  Key(VK_LEFT, true);  // Alt+Left: back from a followed link only; none was followed
  EXPECT_EQ(Cursor(), pos[7]);
  Key(VK_BACK);  // to the parent list
  EXPECT_EQ(Cursor(), pos[6]);
  Key(VK_DOWN | 0x10000, false);  // a key the form does not know changes nothing
  EXPECT_EQ(Cursor(), pos[6]);

  HWND box = Child(L"LattisanPaintBox");
  SendMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 3 * 13 + 6));
  EXPECT_EQ(Cursor(), pos[3]);
  EXPECT_EQ(Shown().SelectedRow, 2);
}

// Moved to a monitor of 200 %: the system suggests the window's new size, and the rows, their
// text and the panel are drawn in that monitor's pixels, twice as large.
TEST_F(DeskWindowTest, AMonitorOfAnotherDpiGetsTheWindowDrawnInItsPixels) {
  MakeDatabase("t.pdb", DataList(50));
  Open("t.pdb");
  const ViewState before = Shown();
  RECT frame{};
  GetWindowRect(window_->handle(), &frame);
  const RECT suggested{frame.left, frame.top, frame.left + 2 * (frame.right - frame.left),
                       frame.top + 2 * (frame.bottom - frame.top)};
  SendMessageW(window_->handle(), WM_DPICHANGED, MAKEWPARAM(192, 192),
               reinterpret_cast<LPARAM>(&suggested));
  EXPECT_NEAR(Shown().RowHeight, 2 * before.RowHeight, 2);
  EXPECT_NEAR(Shown().CharWidth, 2 * before.CharWidth, 2);
  RECT panel{};
  GetClientRect(Child(L"LattisanPanel"), &panel);
  EXPECT_EQ(panel.right, 2 * kPanelWidth);
}

// A drop as the shell hands it over: the names after a DROPFILES header, each ended by a zero,
// the list by another.
HGLOBAL DropOf(const std::vector<std::wstring>& names) {
  size_t chars = 1;
  for (const std::wstring& name : names) chars += name.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  auto* at = reinterpret_cast<wchar_t*>(drop + 1);
  for (const std::wstring& name : names) {
    std::memcpy(at, name.c_str(), (name.size() + 1) * sizeof(wchar_t));
    at += name.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

TEST_F(DeskWindowTest, TheFirstFileDroppedOnTheWindowIsOpened) {
  MakeDatabase("a.pdb", DataList(3));
  const std::vector<int32_t> other = MakeDatabase(W("kåre.pdb"), DataList(2));
  Open("a.pdb");
  SendMessageW(window_->handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(DropOf({L"k\u00E5re.pdb", L"a.pdb"})), 0);
  EXPECT_EQ(window_->Form().Database().FileName, W("kåre.pdb"));
  EXPECT_EQ(Cursor(), other[1]);
}

// What the form hands the shell reaches the system's own places: the clipboard as UTF-16, the
// details pane and the status line as their controls' texts.
std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const wchar_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

TEST_F(DeskWindowTest, ClipboardDetailsAndStatusAreTheSystemsControls) {
  const std::vector<int32_t> pos = MakeDatabase(W("kåre.pdb"), "Data\n  " + W("Ærlig Øl") + "\n");
  Open(W("kåre.pdb"));
  window_->Form().CopyRow();
  EXPECT_EQ(ClipboardText(), L"\u00C6rlig \u00D8l");
  EXPECT_EQ(TextOf(Child(L"Static")), L"Raden er kopiert");
  window_->Form().SetDetailsShown(true);
  const std::wstring details = TextOf(Child(L"Edit"));
  EXPECT_EQ(details.rfind(L"Post " + std::to_wstring(pos[1]) + L": \u00C6rlig \u00D8l\r\n", 0), 0u)
      << FromWide(details);
}

}  // namespace
}  // namespace lat
