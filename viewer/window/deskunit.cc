#include "viewer/window/deskunit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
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

bool OnADisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The Windows-1252 text of a typed name; false when it holds a character the system's texts
// cannot, since no record can then be named so.
bool SystemText(const QString& typed, Text* text) {
  const std::string utf8 = typed.toStdString();
  const Text whole = W(utf8);
  *text = Cut(whole, 255);
  return ToUtf8(whole) == utf8;
}

struct KeyOfView {
  int qt_key;
  ViewKey key;
};

constexpr KeyOfView kViewKeys[] = {
    {Qt::Key_Up, ViewKey::kUp},
    {Qt::Key_Down, ViewKey::kDown},
    {Qt::Key_PageUp, ViewKey::kPageUp},
    {Qt::Key_PageDown, ViewKey::kPageDown},
    {Qt::Key_Home, ViewKey::kHome},
    {Qt::Key_End, ViewKey::kEnd},
    {Qt::Key_Right, ViewKey::kRight},
    {Qt::Key_Left, ViewKey::kLeft},
    {Qt::Key_Return, ViewKey::kEnter},
    {Qt::Key_Enter, ViewKey::kEnter},
    {Qt::Key_Backspace, ViewKey::kBackspace},
};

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
      StatusLine(new QLabel(this)),
      FindEdit(new QLineEdit(this)),
      canvas_(&PaintBox1->Image(), ViewerFont()),
      status_shown_(OnADisplay()) {
  setWindowTitle(QStringLiteral("Lattisan Viewer"));
  setFont(ViewerFont());
  setBackgroundRole(QPalette::Button);
  setGeometry(kFormLeft, kFormTop, kClientWidth,
              kClientHeight + (status_shown_ ? kStatusHeight : 0));
  setFocusPolicy(Qt::StrongFocus);
  ScrollBar1->setFocusPolicy(Qt::NoFocus);  // the arrow keys move the selection
  StatusLine->setVisible(status_shown_);
  StatusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusLine->setIndent(4);
  FindEdit->setPlaceholderText(QStringLiteral("Finn post med navnet"));
  FindEdit->hide();
  FindEdit->installEventFilter(this);
  PaintBox1->installEventFilter(this);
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
  const int box_height = std::max(0, height() - (status_shown_ ? kStatusHeight : 0));
  skrollpanel->setGeometry(box_width, 0, kPanelWidth, box_height);
  PaintBox1->setGeometry(0, 0, box_width, box_height);
  PaintBox1->FitImage();
  StatusLine->setGeometry(0, box_height, width(), kStatusHeight);
}

void TDeskForm::SetStatusLineShown(bool shown) {
  if (shown == status_shown_) return;
  status_shown_ = shown;
  StatusLine->setVisible(shown);
  resize(width(), height() + (shown ? kStatusHeight : -kStatusHeight));
  AlignComponents();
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
  UpdateStatus();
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
  message_.clear();
  if (history_.Click(db_, view_, canvas_, x, y) > 0) {
    if (!db_.IsOpen()) ShowOpenFailure();  // a link to a file that cannot be opened
    fixscrollbar();
  }
  PaintBox1->update();
  UpdateStatus();
}

// Through the scroll bar, whose range clamps it; a disabled bar keeps the maximum of an
// earlier list, so it does not scroll.
void TDeskForm::PaintBox1Wheel(int angle_delta) {
  wheel_remainder_ += angle_delta;
  const int notches = wheel_remainder_ / kWheelNotch;
  wheel_remainder_ -= notches * kWheelNotch;
  if (notches == 0 || !ScrollBar1->isEnabled()) return;
  ScrollBar1->setValue(ScrollBar1->value() - notches * kWheelRows);
}

// While the find input is open the keys are its own.
bool TDeskForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (FindEdit->isVisible()) return false;
  if (key == Qt::Key_F && modifiers.testFlag(Qt::ControlModifier)) {
    OpenFind();
    return true;
  }
  if ((key == Qt::Key_Left && modifiers.testFlag(Qt::AltModifier)) || key == Qt::Key_Back) {
    GoBack();
    return true;
  }
  if (modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) return false;
  for (const KeyOfView& entry : kViewKeys) {
    if (entry.qt_key != key) continue;
    PressViewKey(entry.key);
    return true;
  }
  return false;
}

void TDeskForm::PressViewKey(ViewKey key) {
  message_.clear();
  const int32_t result = history_.Press(db_, view_, canvas_, key);
  if (result > 0 && !db_.IsOpen()) ShowOpenFailure();
  if (result >= 0) fixscrollbar();
  PaintBox1->update();
  UpdateStatus();
}

void TDeskForm::OpenFind() {
  const int height = FindEdit->sizeHint().height();
  FindEdit->setGeometry(0, std::max(0, PaintBox1->height() - height),
                        std::min(PaintBox1->width(), 260), height);
  FindEdit->show();
  FindEdit->raise();
  FindEdit->setFocus();
  FindEdit->selectAll();  // a new name replaces the last one
}

bool TDeskForm::FindEditKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    FindRecordNamed(FindEdit->text());
    return true;
  }
  if (key == Qt::Key_Escape) CloseFind();
  return key == Qt::Key_Escape;
}

void TDeskForm::CloseFind() {
  FindEdit->hide();
  setFocus();
}

// An empty name would find the first record without a header name: nothing is searched.
void TDeskForm::FindRecordNamed(const QString& name) {
  CloseFind();
  message_.clear();
  Text text;
  const bool expressible = SystemText(name, &text);
  if (text.empty()) return;
  if (!expressible || FindRecord(db_, view_, canvas_, text) < 0) {
    message_ = W("Fant ikke «") + text + W("»");
  } else {
    fixscrollbar();
  }
  PaintBox1->update();
  UpdateStatus();
}

void TDeskForm::GoBack() {
  message_.clear();
  if (history_.GoBack(db_, view_, canvas_) < 0) {
    message_ = W("Ingen lenke å gå tilbake fra");
  } else {
    if (!db_.IsOpen()) ShowOpenFailure();
    fixscrollbar();
  }
  PaintBox1->update();
  UpdateStatus();
}

void TDeskForm::UpdateStatus() {
  StatusLine->setText(ToQString(StatusText()));
}

Text TDeskForm::StatusText() const {
  if (!message_.empty()) return message_;
  if (!db_.IsOpen()) return W("Fil ") + db_.FileName + W(" (ikke åpnet)");
  const PointerRecord& record = db_.Datapointer.Current;
  return W("Posisjon ") + Dec(record.Pos()) + W("   Innhold ") + Dec(record.ContentKind()) +
         W("   Fil ") + db_.FileName;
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
  setFocus();
}

bool TDeskForm::eventFilter(QObject* watched, QEvent* event) {
  // Taken before the input sees them: it passes Return on, which would also enter a sub-list.
  if (watched == FindEdit && event->type() == QEvent::KeyPress) {
    return FindEditKeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  if (watched == PaintBox1 && event->type() == QEvent::Wheel) {
    PaintBox1Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    FormPaint();
  }
  return QWidget::eventFilter(watched, event);
}

void TDeskForm::keyPressEvent(QKeyEvent* event) {
  if (!FormKeyDown(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void TDeskForm::resizeEvent(QResizeEvent*) {
  AlignComponents();
  FormResize();
}

}  // namespace lat
