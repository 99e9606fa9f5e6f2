// deskunit: the viewer's main window. DeskForm shows the vertical list that holds the cursor's
// record in PaintBox1, with ScrollBar1 in the right-hand skrollpanel; clicks select rows and
// move through the record tree.
#ifndef LAT_VIEWER_WINDOW_DESKUNIT_H_
#define LAT_VIEWER_WINDOW_DESKUNIT_H_

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>
#include <functional>

#include "common/text.h"
#include "latapi/database_file.h"
#include "viewer/keys.h"
#include "viewer/painter.h"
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
constexpr int kLargeChange = 10;
constexpr int kScrollBarMax = 100;
// Below the design-time client area, so that the paint box keeps its size.
constexpr int kStatusHeight = 18;
constexpr int kWheelRows = 3;     // rows scrolled by one notch of the mouse wheel
constexpr int kWheelNotch = 120;  // the wheel's angle delta of one notch

// A plain drawing area. Its image keeps what was drawn on it, at any time; its paint event
// only shows that image.
class PaintBox : public QWidget {
 public:
  explicit PaintBox(QWidget* parent);

  QImage& Image() { return image_; }
  // Gives the image the widget's size; a new image is white.
  void FitImage();
  void SetMouseDown(std::function<void(int x, int y)> handler) { mouse_down_ = std::move(handler); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image_;
  std::function<void(int, int)> mouse_down_;
};

// "Kan ikke åpne databasen <file>: <reason>" for a database that could not be opened.
Text OpenFailureText(const DatabaseFile& db);

class TDeskForm : public QWidget {
 public:
  // Creates the components and runs FormCreate.
  explicit TDeskForm(QWidget* parent = nullptr);

  PaintBox* const PaintBox1;
  QWidget* const skrollpanel;
  QScrollBar* const ScrollBar1;
  // The current record's position, content kind and file, or the answer to a find or a back.
  QLabel* const StatusLine;
  // The name to find, shown over the foot of the paint box by Ctrl+F.
  QLineEdit* const FindEdit;

  // Opens the database named by the first argument and paints the first screen.
  void FormCreate();
  // Lays out and paints everything.
  void vis();
  // Fits the scroll bar to the list.
  void fixscrollbar();

  void FormPaint() { vis(); }
  void FormResize() { vis(); }
  void FormShow() { vis(); }
  void PaintBox1Paint();
  void ScrollBar1Change();
  void paintbox1MouseDown(int x, int y);

  // Scrolls like the scroll bar, three rows a notch; the selection stays.
  void PaintBox1Wheel(int angle_delta);
  // The keys of ViewKey, Ctrl+F to find and Alt+Left to go back; false for any other key.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void PressViewKey(ViewKey key);
  void OpenFind();
  // The list holding the first record of that name, or a message in the status line.
  void FindRecordNamed(const QString& name);
  // To the file and record the latest followed link was followed from.
  void GoBack();

  // On a display the status line is shown below the rows; without one (snapshots, tests) the
  // window keeps exactly its design-time client area. Either way the paint box keeps its size.
  void SetStatusLineShown(bool shown);
  bool StatusLineShown() const { return status_shown_; }

  DatabaseFile& Database() { return db_; }
  ViewState& View() { return view_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The paint box takes the client area left of the right-aligned panel.
  void AlignComponents();
  void ShowOpenFailure();
  // Return finds the name typed, Escape closes the input.
  bool FindEditKeyDown(int key);
  void CloseFind();
  void UpdateStatus();
  Text StatusText() const;

  DatabaseFile db_;
  ViewState view_;
  QtCanvas canvas_;
  bool watching_window_ = false;
  bool status_shown_ = false;
  Text message_;  // shown in the status line until the next click, key, find or back
  LinkHistory history_;
  int wheel_remainder_ = 0;  // of a wheel that turns in parts of a notch
};

}  // namespace lat

#endif  // LAT_VIEWER_WINDOW_DESKUNIT_H_
