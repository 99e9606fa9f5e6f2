// deskunit: the viewer's main window in Qt. TDeskForm is a shell around DeskForm: it lays out
// the components, turns Qt's events into the form's events and shows what the form painted.
// PaintBox1 shows the rows, ScrollBar1 sits in the right-hand skrollpanel; the menu bar is
// above them, the details pane right of them and the status line below.
#ifndef LAT_VIEWER_WINDOW_DESKUNIT_H_
#define LAT_VIEWER_WINDOW_DESKUNIT_H_

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QWidget>
#include <functional>

#include "viewer/form/desk_form.h"
#include "viewer/form/form_shell.h"
#include "viewer/window/details_pane.h"
#include "viewer/window/qt_canvas.h"

namespace lat {

// The design-time layout. The window's 535 x 499 include the frame of the design platform
// (4 pixels each side, a 23-pixel caption); the client area left is 527 x 472.
constexpr int kFormLeft = 307;
constexpr int kFormTop = 153;
constexpr int kClientWidth = 527;
constexpr int kClientHeight = 472;
constexpr int kPanelWidth = 13;
constexpr int kScrollBarWidth = 16;  // wider than its panel, which clips it
constexpr int kScrollBarHeight = 433;
// Below the design-time client area, so that the paint box keeps its size.
constexpr int kStatusHeight = 18;
// The breadcrumb line between the menu bar and the rows, shown with the menu bar.
constexpr int kCrumbHeight = 18;
constexpr int kColumnBarHeight = 16;
constexpr int kFileWatchMs = 2000;
// The window grows by the details pane, so that the list keeps its width.
constexpr int kDetailsWidth = 420;
constexpr int kWheelNotch = DeskForm::kWheelNotch;

// A plain drawing area. Its image keeps what was drawn on it, at any time, at the screen's
// device pixel ratio; its paint event only shows that image.
class PaintBox : public QWidget {
 public:
  explicit PaintBox(QWidget* parent);

  QImage& Image() { return image_; }
  // Gives the image the widget's size in device pixels; a new image is white.
  void FitImage();
  void SetMouseDown(std::function<void(int x, int y, Qt::KeyboardModifiers modifiers)> handler) {
    mouse_down_ = std::move(handler);
  }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image_;
  std::function<void(int, int, Qt::KeyboardModifiers)> mouse_down_;
};

class TDeskForm : public QWidget, private FormShell {
 public:
  // Creates the components and runs FormCreate. A window that is not interactive (a
  // snapshot) has no one to answer a message: its messages go to stderr, never to a box.
  explicit TDeskForm(QWidget* parent = nullptr, bool interactive = true);

  QMenuBar* const MenuBar;
  QSplitter* const Splitter;
  QWidget* const ListArea;  // the paint box and the scroll bar, left in the splitter
  PaintBox* const PaintBox1;
  QWidget* const skrollpanel;
  QScrollBar* const ScrollBar1;
  // Under the rows while the columns are wider than the paint box: scrolls them a column a
  // step.
  QScrollBar* const ColumnBar;
  DetailsPane* const Details;
  // The current record's position, content kind and file, or the answer to a find or a back.
  QLabel* const StatusLine;
  // The names of the lists down to the shown one, each a link.
  QLabel* const Crumbs;
  // The text to find, shown over the foot of the paint box by Ctrl+F.
  QLineEdit* const FindEdit;
  QMenu* RecentMenu = nullptr;

  DeskForm& Form() { return form_; }
  // An action of the menus by its object name ("fileOpen", "copyRow", "details", ...).
  QAction* Action(const char* name) const;
  void PaintBox1Wheel(int angle_delta) { form_.PaintBox1Wheel(angle_delta); }
  // The keys of ViewKey and Alt+Left to go back; false for any other key (the menus' keys
  // are their actions' shortcuts).
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void OpenFind();
  // Gå til: a row number or a record's position, asked for in a box.
  void AskGoTo();

  // On a display the menu bar is shown above the rows and the status line below them; without
  // one (snapshots, tests) the window keeps exactly its design-time client area. Either way
  // the paint box keeps its size.
  void SetStatusLineShown(bool shown);
  bool StatusLineShown() const { return status_shown_; }

  DatabaseFile& Database() { return form_.Database(); }
  ViewState& View() { return form_.View(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The window's place is kept for the next run.
  void closeEvent(QCloseEvent* event) override;

 private:
  // FormShell
  Canvas& PaintCanvas() override { return canvas_; }
  void Invalidate() override;
  void SetScrollBar(const ScrollBarState& state) override;
  void SetStatusText(std::string_view text) override;
  void SetBreadcrumb(const std::vector<Text>& names) override;
  void SetColumnBar(const ScrollBarState& state) override;
  void ShowCheckResults(std::string_view summary, const std::vector<Text>& lines) override;
  void SetCaption(std::string_view caption, std::string_view application_title) override;
  void SetBusy(bool busy) override;
  void ShowMessage(std::string_view caption, std::string_view text) override;
  bool Confirm(std::string_view caption, std::string_view text) override;
  void SetClipboardText(std::string_view utf8) override;
  std::optional<Text> AskForDatabase() override;
  std::optional<Text> AskForNewFile(std::string_view caption, std::string_view suggested,
                                    std::string_view extension) override;
  std::unique_ptr<FormProgress> StartProgress(std::string_view label, int64_t total) override;
  void SetTextSize(int32_t pixels) override;
  void ShowDetails(const RecordDetails& details) override;
  void MarkDetailField(const DetailField* field) override;

  QAction* AddAction(QMenu* menu, const char* name, const QString& text,
                     const QList<QKeySequence>& keys, std::function<void()> run);
  void CreateMenus();
  void FillRecentMenu();
  void ShowCellMenu(const QPoint& at);
  void ShowDetailsPane(bool shown);
  // The menu bar, the splitter and the status line share the client area.
  void AlignComponents();
  // The paint box takes the list area left of the right-aligned panel.
  void AlignList();
  // Return finds the text typed, Escape closes the input.
  bool FindEditKeyDown(int key);
  void CloseFind();
  int MenuHeight() const;
  // The place, the details pane and (through the form) the text size of the last run.
  void RestoreLook();
  // Moves the window, and cuts it when larger, so that it lies whole on the screen it is on.
  void KeepOnScreen();
  // The menu bar and the breadcrumb line above the rows.
  int TopHeight() const;

  QtCanvas canvas_;
  const bool interactive_;  // before form_: its FormCreate may have a message
  DeskForm form_;
  bool watching_window_ = false;
  bool status_shown_ = false;
  bool menu_shown_ = false;
  int list_width_ = 0;  // of the list area when the details pane opened
};

}  // namespace lat

#endif  // LAT_VIEWER_WINDOW_DESKUNIT_H_
