#include "viewer/window/deskunit.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdint>

#include "common/text.h"

namespace lat {
namespace {

QString ToQString(std::string_view cp1252) {
  return QString::fromUtf8(ToUtf8(cp1252));
}

bool OnADisplay() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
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

// A modal progress dialog over the window, shown once the task has run a moment; its events
// are served while the task runs.
class QtProgress : public FormProgress {
 public:
  static constexpr int kSteps = 1000;

  QtProgress(QWidget* parent, std::string_view label, int64_t total)
      : dialog_(ToQString(label), QStringLiteral("Avbryt"), 0, kSteps, parent),
        total_(std::max<int64_t>(total, 1)) {
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(500);
    dialog_.setValue(0);
  }

  bool Advance(int64_t done) override {
    const int64_t step = std::clamp<int64_t>(done * kSteps / total_, 0, kSteps - 1);
    if (step != dialog_.value()) dialog_.setValue(static_cast<int>(step));
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
  }

 private:
  QProgressDialog dialog_;
  int64_t total_;
};

// A scroll bar that draws no thumb while disabled: a list that fits has nothing to scroll, and
// the maximum kept from the list before would draw a thumb of that list.
class ScrollBar : public QScrollBar {
 public:
  ScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (isEnabled()) {
      QScrollBar::paintEvent(event);
      return;
    }
    QPainter painter(this);
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls &= ~QStyle::SC_ScrollBarSlider;
    option.sliderPosition = option.minimum;
    option.maximum = option.minimum;
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
  }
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

TDeskForm::TDeskForm(QWidget* parent)
    : QWidget(parent),
      PaintBox1(new PaintBox(this)),
      skrollpanel(new QWidget(this)),
      ScrollBar1(new ScrollBar(Qt::Vertical, skrollpanel)),
      StatusLine(new QLabel(this)),
      FindEdit(new QLineEdit(this)),
      canvas_(&PaintBox1->Image(), ViewerFont()),
      form_(*this),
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
  SetScrollBar(ScrollBarState{});
  AlignComponents();
  PaintBox1->SetMouseDown([this](int x, int y) { form_.paintbox1MouseDown(x, y); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int value) { form_.ScrollBar1Change(value); });
  form_.FormCreate();
}

void TDeskForm::AlignComponents() {
  const int box_width = width() > kPanelWidth ? width() - kPanelWidth : 0;
  const int box_height = std::max(0, height() - (status_shown_ ? kStatusHeight : 0));
  skrollpanel->setGeometry(box_width, 0, kPanelWidth, box_height);
  ScrollBar1->setGeometry(0, 0, kScrollBarWidth, box_height);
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

void TDeskForm::Invalidate() {
  PaintBox1->update();
}

// Fitting the bar to the list is no scroll by the user: the change event stays silent.
void TDeskForm::SetScrollBar(const ScrollBarState& state) {
  const QSignalBlocker quiet(ScrollBar1);
  ScrollBar1->setMaximum(state.maximum);
  ScrollBar1->setPageStep(state.large_change);
  ScrollBar1->setEnabled(state.enabled);
  ScrollBar1->setValue(state.position);
}

void TDeskForm::SetStatusText(std::string_view text) {
  StatusLine->setText(ToQString(text));
}

void TDeskForm::SetCaption(std::string_view caption, std::string_view application_title) {
  setWindowTitle(ToQString(caption));
  QCoreApplication::setApplicationName(ToQString(application_title));
}

void TDeskForm::SetBusy(bool busy) {
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QGuiApplication::restoreOverrideCursor();
  }
}

void TDeskForm::ShowMessage(std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, ToQString(caption), ToQString(text), QMessageBox::Ok, this);
  box.exec();
}

void TDeskForm::SetClipboardText(std::string_view utf8) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

std::optional<Text> TDeskForm::AskForDatabase() {
  const QString chosen = QFileDialog::getOpenFileName(
      this, QStringLiteral("Åpne database"), QString(),
      QStringLiteral("Lattisan-databaser (*.pdb *.PDB);;Alle filer (*)"));
  if (chosen.isEmpty()) return std::nullopt;
  return W(chosen.toStdString());
}

std::optional<Text> TDeskForm::AskForNewFile(std::string_view caption, std::string_view suggested,
                                             std::string_view extension) {
  const QString ext = ToQString(extension);
  const QString chosen = QFileDialog::getSaveFileName(
      this, ToQString(caption), ToQString(suggested),
      ext.toUpper() + QStringLiteral(" (*.") + ext + QStringLiteral(")"));
  if (chosen.isEmpty()) return std::nullopt;
  return W(chosen.toStdString());
}

std::unique_ptr<FormProgress> TDeskForm::StartProgress(std::string_view label, int64_t total) {
  return std::make_unique<QtProgress>(this, label, total);
}

// While the find input is open the keys are its own.
bool TDeskForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (FindEdit->isVisible()) return false;
  if (key == Qt::Key_F && modifiers.testFlag(Qt::ControlModifier)) {
    OpenFind();
    return true;
  }
  if ((key == Qt::Key_Left && modifiers.testFlag(Qt::AltModifier)) || key == Qt::Key_Back) {
    form_.GoBack();
    return true;
  }
  if (modifiers.testAnyFlags(Qt::ControlModifier | Qt::AltModifier)) return false;
  for (const KeyOfView& entry : kViewKeys) {
    if (entry.qt_key != key) continue;
    form_.PressViewKey(entry.key);
    return true;
  }
  return false;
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
    CloseFind();
    form_.FindRecordNamed(FindEdit->text().toStdString());
    return true;
  }
  if (key == Qt::Key_Escape) CloseFind();
  return key == Qt::Key_Escape;
}

void TDeskForm::CloseFind() {
  FindEdit->hide();
  setFocus();
}

// The window's own paint: the children cover the whole client area, so the form never gets
// a paint event of its own; an exposed window is the system asking the window to paint. The
// paint events only show the images, so no paint starts another layout.
// A spontaneous show is the system's, after the window was minimized: only an expose.
void TDeskForm::showEvent(QShowEvent* event) {
  if (!watching_window_ && windowHandle()) {
    windowHandle()->installEventFilter(this);
    watching_window_ = true;
  }
  if (event->spontaneous()) {
    form_.FormPaint();
  } else {
    form_.FormShow();
  }
  setFocus();
}

bool TDeskForm::eventFilter(QObject* watched, QEvent* event) {
  // Taken before the input sees them: it passes Return on, which would also enter a sub-list.
  if (watched == FindEdit && event->type() == QEvent::KeyPress) {
    return FindEditKeyDown(static_cast<QKeyEvent*>(event)->key());
  }
  if (watched == PaintBox1 && event->type() == QEvent::Wheel) {
    form_.PaintBox1Wheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return true;
  }
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    form_.FormPaint();
  }
  return QWidget::eventFilter(watched, event);
}

void TDeskForm::keyPressEvent(QKeyEvent* event) {
  if (!FormKeyDown(event->key(), event->modifiers())) QWidget::keyPressEvent(event);
}

void TDeskForm::resizeEvent(QResizeEvent*) {
  AlignComponents();
  form_.FormResize();
}

}  // namespace lat
