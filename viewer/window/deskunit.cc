#include "viewer/window/deskunit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWindow>
#include <cstdint>

#include "latapi/io_errors.h"
#include "latapi/open.h"
#include "ls_reg/platform.h"

namespace lat {
namespace {

QString ToQString(std::string_view cp1252) {
  return QString::fromUtf8(ToUtf8(cp1252));
}

// The screen-wide hourglass while the list is laid out and painted.
class BusyCursor {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The first argument, cut to 255; a name without any point gets ".PDB".
Text DatabaseName() {
  const std::vector<Text>& arguments = Arguments();
  Text name = arguments.empty() ? Text("lattisan.pdb") : Cut(arguments.front(), 255);
  if (name.find('.') == Text::npos) name += ".PDB";
  return name;
}

}  // namespace

PaintBox::PaintBox(QWidget* parent) : QWidget(parent) {
  // Every pixel comes from the image, so nothing beneath needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaintBox::FitImage() {
  if (image_.size() == size()) return;
  image_ = QImage(size(), QImage::Format_RGB32);
  image_.fill(Qt::white);
}

void PaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), image_, event->rect());
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (mouse_down_) mouse_down_(at.x(), at.y());
}

void PaintBox::resizeEvent(QResizeEvent*) {
  FitImage();
}

Text OpenFailureText(const DatabaseFile& db) {
  Text reason = W("Filen fins ikke");
  if (db.LastError != 0) {
    reason = IoErrorTexts(db.LastError);
    if (reason.empty()) reason = W("feilkode ") + Dec(db.LastError);
  }
  return W("Kan ikke åpne databasen ") + db.FileName + ": " + reason;
}

TDeskForm::TDeskForm(QWidget* parent)
    : QWidget(parent),
      PaintBox1(new PaintBox(this)),
      skrollpanel(new QWidget(this)),
      ScrollBar1(new QScrollBar(Qt::Vertical, skrollpanel)),
      canvas_(&PaintBox1->Image(), ViewerFont()) {
  setWindowTitle(QStringLiteral("Lattisan Viewer"));
  setFont(ViewerFont());
  setBackgroundRole(QPalette::Button);
  setGeometry(kFormLeft, kFormTop, kClientWidth, kClientHeight);
  skrollpanel->setBackgroundRole(QPalette::Button);
  skrollpanel->setAutoFillBackground(true);
  ScrollBar1->setGeometry(0, 0, kScrollBarWidth, kScrollBarHeight);
  ScrollBar1->setMaximum(kScrollBarMax);
  ScrollBar1->setPageStep(kLargeChange);
  AlignComponents();
  PaintBox1->SetMouseDown([this](int x, int y) { paintbox1MouseDown(x, y); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &TDeskForm::ScrollBar1Change);
  FormCreate();
}

void TDeskForm::AlignComponents() {
  const int box_width = width() > kPanelWidth ? width() - kPanelWidth : 0;
  skrollpanel->setGeometry(box_width, 0, kPanelWidth, height());
  PaintBox1->setGeometry(0, 0, box_width, height());
  PaintBox1->FitImage();
}

void TDeskForm::FormCreate() {
  const Text name = DatabaseName();
  Open(db_, name);
  setWindowTitle(ToQString("Korvella Lattisan Viewer(" + name + ")"));
  QCoreApplication::setApplicationName(ToQString(name));
  vis();
}

void TDeskForm::vis() {
  BusyCursor busy;
  ScrollBar1->setGeometry(0, ScrollBar1->y(), ScrollBar1->width(), skrollpanel->height());
  if (db_.IsOpen()) {
    LayoutRows(db_, view_, canvas_);
    PaintRows(db_, view_, canvas_);
  } else {
    ShowOpenFailure();
  }
  fixscrollbar();
  PaintBox1->update();
}

// Fitting the bar to the list is no scroll by the user: ScrollBar1Change stays silent, or a
// position clamped by the old maximum would overwrite the TopRow the layout chose.
void TDeskForm::fixscrollbar() {
  const QSignalBlocker quiet(ScrollBar1);
  skrollpanel->resize(skrollpanel->width(), PaintBox1->height());
  ScrollBar1->setValue(view_.TopRow);
  ScrollBar1->resize(ScrollBar1->width(), skrollpanel->height());
  const int32_t d = view_.RowCount - view_.VisibleRows;
  if (d > 0) {
    ScrollBar1->setMaximum(d);
    ScrollBar1->setEnabled(true);
  } else {
    ScrollBar1->setEnabled(false);
  }
  ScrollBar1->setPageStep(static_cast<int16_t>(view_.VisibleRows));  // the large change
  ScrollBar1->setValue(view_.TopRow);
}

void TDeskForm::PaintBox1Paint() {
  if (db_.IsOpen()) PaintRows(db_, view_, canvas_);
  fixscrollbar();
  PaintBox1->update();
}

void TDeskForm::ScrollBar1Change() {
  view_.TopRow = ScrollBar1->value();
  PaintBox1Paint();
}

// Without an open database there is nothing to select or move to.
void TDeskForm::paintbox1MouseDown(int x, int y) {
  if (!db_.IsOpen()) return;
  if (NavigateClick(db_, x, y, canvas_, view_) > 0) {
    if (!db_.IsOpen()) ShowOpenFailure();  // a link to a file that cannot be opened
    fixscrollbar();
  }
  PaintBox1->update();
}

void TDeskForm::ShowOpenFailure() {
  view_ = ViewState{};
  canvas_.SetBrushColor(kWhite);
  canvas_.FillRect(canvas_.ClipRect());
  canvas_.SetFontColor(kBlack);
  canvas_.SetBold(false);
  const int32_t height = canvas_.TextHeight("0");
  canvas_.TextOut(canvas_.TextWidth("0000"), height, OpenFailureText(db_));
}

// The window's own paint: the children cover the whole client area, so the form never gets
// a paint event of its own; an exposed window is the system asking the window to paint. The
// paint events themselves only show the images, so no paint can start another layout.
void TDeskForm::showEvent(QShowEvent*) {
  if (!watching_window_ && windowHandle()) {
    windowHandle()->installEventFilter(this);
    watching_window_ = true;
  }
  FormShow();
}

bool TDeskForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    FormPaint();
  }
  return QWidget::eventFilter(watched, event);
}

void TDeskForm::resizeEvent(QResizeEvent*) {
  AlignComponents();
  FormResize();
}

}  // namespace lat
