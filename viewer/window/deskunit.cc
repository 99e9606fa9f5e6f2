#include "viewer/window/deskunit.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <iterator>

#include "common/text.h"
#include "data/workbook.h"
#include "viewer/form/window_place.h"

namespace lat {
namespace {

// Lines of the system's text as a widget shows them: each guarded against control bytes, the
// line breaks kept.
QString ShownLines(std::string_view text) {
  QStringList lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    lines << QString::fromUtf8(ToUtf8(text.substr(start, end - start), true));
  }
  lines << QString::fromUtf8(ToUtf8(text.substr(start), true));
  return lines.join(QLatin1Char('\n'));
}

QString ToQString(std::string_view cp1252) {
  return QString::fromUtf8(ToUtf8(cp1252));
}

// The file dialog's columns under Norwegian names.
class NorwegianColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    static const QString kNames[] = {QStringLiteral("Navn"), QStringLiteral("Størrelse"),
                                     QStringLiteral("Type"), QStringLiteral("Endret")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < static_cast<int>(std::size(kNames))) {
      return kNames[section];
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
  }
};

// Qt's own file dialog with the program's texts: its labels and buttons in Norwegian, and the
// question before a file is replaced asked here, since the dialog's own is not in the language.
QString AskForFile(QWidget* parent, const QString& caption, const QString& start,
                   const QString& filter, bool save) {
  QFileDialog dialog(parent, caption, start, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setProxyModel(new NorwegianColumns(&dialog));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save) dialog.selectFile(start);
  dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Se i:"));
  dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Fil&navn:"));
  dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Filtype:"));
  dialog.setLabelText(QFileDialog::Accept,
                      save ? QStringLiteral("&Lagre") : QStringLiteral("&Åpne"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Avbryt"));
  while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    const QString chosen = dialog.selectedFiles().constFirst();
    if (!save || !QFileInfo::exists(chosen)) return chosen;
    QMessageBox ask(QMessageBox::Warning, caption,
                    QStringLiteral("%1 finnes allerede.\nVil du erstatte den?")
                        .arg(QFileInfo(chosen).fileName()),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ask.setTextFormat(Qt::PlainText);
    ask.button(QMessageBox::Yes)->setText(QStringLiteral("&Ja"));
    ask.button(QMessageBox::No)->setText(QStringLiteral("&Nei"));
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() == QMessageBox::Yes) return chosen;
  }
  return {};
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
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (image_.size() == pixels && image_.devicePixelRatio() == ratio) return;
  image_ = QImage(pixels, QImage::Format_RGB32);
  image_.setDevicePixelRatio(ratio);
  image_.fill(Qt::white);
}

void PaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRectF area(event->rect());
  const qreal ratio = image_.devicePixelRatio();
  painter.drawImage(area, image_, QRectF(area.topLeft() * ratio, area.size() * ratio));
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (mouse_down_) mouse_down_(at.x(), at.y(), event->modifiers());
}

void PaintBox::resizeEvent(QResizeEvent*) {
  FitImage();
}

// The list area lays out its two children itself; its resizes are the form's resizes.
class ListPanel : public QWidget {
 public:
  ListPanel(QWidget* parent, std::function<void()> resized)
      : QWidget(parent), resized_(std::move(resized)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { resized_(); }

 private:
  std::function<void()> resized_;
};

TDeskForm::TDeskForm(QWidget* parent, bool interactive)
    : QWidget(parent),
      MenuBar(new QMenuBar(this)),
      Splitter(new QSplitter(Qt::Horizontal, this)),
      ListArea(new ListPanel(Splitter,
                             [this] {
                               AlignList();
                               form_.FormResize();
                             })),
      PaintBox1(new PaintBox(ListArea)),
      skrollpanel(new QWidget(ListArea)),
      ScrollBar1(new ScrollBar(Qt::Vertical, skrollpanel)),
      ColumnBar(new QScrollBar(Qt::Horizontal, ListArea)),
      Details(new DetailsPane(Splitter)),
      StatusLine(new QLabel(this)),
      Crumbs(new QLabel(this)),
      FindEdit(new QLineEdit(ListArea)),
      canvas_(&PaintBox1->Image(), ViewerFont(DeskForm::kDesignTextSize)),
      interactive_(interactive),
      form_(*this),
      status_shown_(OnADisplay()),
      menu_shown_(status_shown_) {
  setWindowTitle(QStringLiteral("Lattisan Viewer"));
  setFont(ViewerFont(DeskForm::kDesignTextSize));
  setBackgroundRole(QPalette::Button);
  setAcceptDrops(true);
  MenuBar->setVisible(menu_shown_);
  MenuBar->setFont(QApplication::font());
  setGeometry(kFormLeft, kFormTop, kClientWidth,
              TopHeight() + kClientHeight + (status_shown_ ? kStatusHeight : 0));
  setFocusPolicy(Qt::StrongFocus);
  ScrollBar1->setFocusPolicy(Qt::NoFocus);  // the arrow keys move the selection
  ColumnBar->setFocusPolicy(Qt::NoFocus);
  ColumnBar->hide();
  Splitter->setChildrenCollapsible(false);
  Splitter->addWidget(ListArea);
  Splitter->addWidget(Details);
  Splitter->setStretchFactor(0, 1);
  Details->setFont(QApplication::font());
  Details->hide();
  StatusLine->setVisible(status_shown_);
  StatusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  StatusLine->setIndent(4);
  StatusLine->setTextFormat(Qt::PlainText);
  Crumbs->setVisible(menu_shown_);
  Crumbs->setIndent(4);
  Crumbs->setTextFormat(Qt::RichText);
  Crumbs->setFont(QApplication::font());
  Crumbs->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(Crumbs, &QLabel::linkActivated, this,
          [this](const QString& link) { form_.GoToCrumb(link.toULongLong()); });
  FindEdit->setPlaceholderText(QStringLiteral("Finn navn eller verdi"));
  FindEdit->hide();
  FindEdit->installEventFilter(this);
  PaintBox1->installEventFilter(this);
  PaintBox1->setMouseTracking(true);
  skrollpanel->setBackgroundRole(QPalette::Button);
  skrollpanel->setAutoFillBackground(true);
  ScrollBar1->setGeometry(0, 0, kScrollBarWidth, kScrollBarHeight);
  SetScrollBar(ScrollBarState{});
  CreateMenus();
  AlignComponents();
  PaintBox1->SetMouseDown([this](int x, int y, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
      form_.paintbox1MouseDownMarking(x, y, modifiers & Qt::ShiftModifier);
    } else {
      form_.paintbox1MouseDown(x, y);
    }
  });
  PaintBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(PaintBox1, &QWidget::customContextMenuRequested, this, &TDeskForm::ShowCellMenu);
  connect(ScrollBar1, &QScrollBar::valueChanged, this,
          [this](int value) { form_.ScrollBar1Change(value); });
  connect(ColumnBar, &QScrollBar::valueChanged, this,
          [this](int value) { form_.ColumnBarChange(value); });
  form_.FormCreate();
  if (menu_shown_) RestoreLook();
  // Another program's change to the file is looked for now and then.
  auto* watch = new QTimer(this);
  connect(watch, &QTimer::timeout, this, [this] { form_.CheckFileChanged(); });
  watch->start(kFileWatchMs);
}

void TDeskForm::RestoreLook() {
  if (const std::optional<Rect> kept = SavedWindowPlace()) {
    setGeometry(kept->Left, kept->Top, kept->Right - kept->Left, kept->Bottom - kept->Top);
  }
  KeepOnScreen();
  if (SavedDetailsShown()) Action("details")->setChecked(true);
}

// Before the window manager has framed the window its frame is a guess: a caption and a border.
void TDeskForm::KeepOnScreen() {
  QScreen* screen = QGuiApplication::screenAt(geometry().center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const QRect client = geometry();
  QMargins frame(client.left() - frameGeometry().left(), client.top() - frameGeometry().top(),
                 frameGeometry().right() - client.right(),
                 frameGeometry().bottom() - client.bottom());
  if (frame.isNull()) frame = QMargins(8, 30, 8, 8);
  const QRect outer = client.marginsAdded(frame);
  const Rect placed =
      PlaceOnScreen({outer.left(), outer.top(), outer.right() + 1, outer.bottom() + 1},
                    {free.left(), free.top(), free.right() + 1, free.bottom() + 1});
  const QRect inner =
      QRect(placed.Left, placed.Top, placed.Right - placed.Left, placed.Bottom - placed.Top)
          .marginsRemoved(frame);
  if (inner != client) setGeometry(inner);
}

// The list's width without the details pane, which the next run adds again when it opens it.
void TDeskForm::closeEvent(QCloseEvent* event) {
  if (menu_shown_) {
    QRect place = geometry();
    if (Details->isVisible()) place.setWidth(std::max(list_width_, 100));
    RememberWindowPlace({place.left(), place.top(), place.right() + 1, place.bottom() + 1});
  }
  QWidget::closeEvent(event);
}

int TDeskForm::MenuHeight() const {
  return menu_shown_ ? MenuBar->sizeHint().height() : 0;
}

int TDeskForm::TopHeight() const {
  return MenuHeight() + (menu_shown_ ? kCrumbHeight : 0);
}

void TDeskForm::AlignComponents() {
  const int top = TopHeight();
  const int bottom = status_shown_ ? kStatusHeight : 0;
  const int area_height = std::max(0, height() - top - bottom);
  MenuBar->setGeometry(0, 0, width(), MenuHeight());
  Crumbs->setGeometry(0, MenuHeight(), width(), top - MenuHeight());
  Splitter->setGeometry(0, top, width(), area_height);
  StatusLine->setGeometry(0, top + area_height, width(), kStatusHeight);
  AlignList();
}

void TDeskForm::AlignList() {
  const int box_width = ListArea->width() > kPanelWidth ? ListArea->width() - kPanelWidth : 0;
  const int bar = ColumnBar->isVisible() ? kColumnBarHeight : 0;
  const int box_height = std::max(ListArea->height() - bar, 0);
  ColumnBar->setGeometry(0, box_height, box_width, bar);
  skrollpanel->setGeometry(box_width, 0, kPanelWidth, box_height);
  ScrollBar1->setGeometry(0, 0, kScrollBarWidth, box_height);
  PaintBox1->setGeometry(0, 0, box_width, box_height);
  PaintBox1->FitImage();
}

void TDeskForm::SetStatusLineShown(bool shown) {
  if (shown == status_shown_) return;
  status_shown_ = shown;
  StatusLine->setVisible(shown);
  resize(width(), height() + (shown ? kStatusHeight : -kStatusHeight));
  AlignComponents();
}

QAction* TDeskForm::Action(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

// The menu bar's actions, also added to the window itself so that their shortcuts work while
// the bar is hidden (without a display).
QAction* TDeskForm::AddAction(QMenu* menu, const char* name, const QString& text,
                              const QList<QKeySequence>& keys, std::function<void()> run) {
  QAction* action = menu->addAction(text);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  addAction(action);
  return action;
}

void TDeskForm::CreateMenus() {
  QMenu* file = MenuBar->addMenu(QStringLiteral("&Fil"));
  AddAction(file, "fileOpen", QStringLiteral("&Åpne..."), {QKeySequence(Qt::CTRL | Qt::Key_O)},
            [this] { form_.FileOpen(); });
  RecentMenu = file->addMenu(QStringLiteral("&Siste filer"));
  RecentMenu->setObjectName(QStringLiteral("recentMenu"));
  connect(RecentMenu, &QMenu::aboutToShow, this, &TDeskForm::FillRecentMenu);
  file->addSeparator();
  AddAction(file, "exportCsv", QStringLiteral("Eksporter listen som &CSV..."), {},
            [this] { form_.ExportList(ExportFormat::kCsv); });
  AddAction(file, "exportJson", QStringLiteral("Eksporter listen som &JSON..."), {},
            [this] { form_.ExportList(ExportFormat::kJson); });
  if (WorkbookSupported()) {
    AddAction(file, "exportXlsx", QStringLiteral("Eksporter listen som &XLSX..."), {},
              [this] { form_.ExportList(ExportFormat::kXlsx); });
  }
  AddAction(file, "checkDatabase", QStringLiteral("Sj&ekk databasen..."), {},
            [this] { form_.CheckDatabase(); });
  AddAction(file, "recoverDatabase", QStringLiteral("&Gjenopprett til..."), {},
            [this] { form_.RecoverDatabase(); });
  AddAction(file, "reload", QStringLiteral("&Oppdater"), {QKeySequence(Qt::Key_F5)},
            [this] { form_.Reload(); });
  file->addSeparator();
  AddAction(file, "quit", QStringLiteral("A&vslutt"), {QKeySequence(Qt::CTRL | Qt::Key_Q)},
            [this] { close(); });

  QMenu* edit = MenuBar->addMenu(QStringLiteral("&Rediger"));
  AddAction(edit, "copyRow", QStringLiteral("&Kopier rad"), {QKeySequence(Qt::CTRL | Qt::Key_C)},
            [this] { form_.CopyRow(); });
  AddAction(edit, "copyValue", QStringLiteral("Kopier &verdi"), {}, [this] { form_.CopyValue(); });
  edit->addSeparator();
  AddAction(edit, "find", QStringLiteral("&Finn..."), {QKeySequence(Qt::CTRL | Qt::Key_F)},
            [this] { OpenFind(); });
  AddAction(edit, "findNext", QStringLiteral("Finn &neste"), {QKeySequence(Qt::Key_F3)}, [this] {
    if (form_.FindText().empty()) {
      OpenFind();
    } else {
      form_.FindNext();
    }
  });
  AddAction(edit, "findPrevious", QStringLiteral("Finn &forrige"),
            {QKeySequence(Qt::SHIFT | Qt::Key_F3)}, [this] { form_.FindPrevious(); });
  AddAction(edit, "goTo", QStringLiteral("&Gå til..."), {QKeySequence(Qt::CTRL | Qt::Key_G)},
            [this] { AskGoTo(); });

  QMenu* view = MenuBar->addMenu(QStringLiteral("&Vis"));
  QAction* details = AddAction(view, "details", QStringLiteral("&Detaljer"), {}, [] {});
  details->setCheckable(true);
  connect(details, &QAction::toggled, this, &TDeskForm::ShowDetailsPane);
  QAction* passwords = AddAction(view, "passwords", QStringLiteral("Vis &passord"), {}, [] {});
  passwords->setCheckable(true);
  connect(passwords, &QAction::toggled, this,
          [this](bool shown) { form_.SetPasswordsShown(shown); });
  view->addSeparator();
  AddAction(view, "zoomIn", QStringLiteral("&Større tekst"),
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
            [this] { form_.ZoomIn(); });
  AddAction(view, "zoomOut", QStringLiteral("&Mindre tekst"),
            {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { form_.ZoomOut(); });
  AddAction(view, "zoomReset", QStringLiteral("&Vanlig størrelse"),
            {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { form_.ZoomReset(); });

  QMenu* help = MenuBar->addMenu(QStringLiteral("&Hjelp"));
  AddAction(help, "keys", QStringLiteral("&Taster"), {}, [this] { form_.ShowKeys(); });
  AddAction(help, "about", QStringLiteral("&Om latview"), {}, [this] { form_.ShowAbout(); });
}

// After the press has selected the row as any click does, the copies of the Edit menu for
// the row and for the value under the mouse.
void TDeskForm::ShowCellMenu(const QPoint& at) {
  form_.PaintBox1MouseMove(at.x(), at.y());
  QMenu menu(this);
  menu.setObjectName(QStringLiteral("cellMenu"));
  menu.addAction(Action("copyRow"));
  menu.addAction(Action("copyValue"));
  menu.exec(PaintBox1->mapToGlobal(at));
}

// Rebuilt each time it opens, so that a file deleted meanwhile is no longer offered.
void TDeskForm::FillRecentMenu() {
  RecentMenu->clear();
  const std::vector<Text> files = form_.RecentFiles();
  for (size_t i = 0; i < files.size(); ++i) {
    // No control byte reaches the menu, and "&" is no mnemonic.
    QString text = QString::fromUtf8(ToUtf8(files[i], true));
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action =
        RecentMenu->addAction(QStringLiteral("&%1 %2").arg(static_cast<int>(i) + 1).arg(text));
    connect(action, &QAction::triggered, this, [this, i] { form_.OpenRecent(i); });
  }
  if (files.empty()) RecentMenu->addAction(QStringLiteral("(ingen)"))->setEnabled(false);
}

// The window grows by the pane and shrinks again, so that the list keeps its size.
void TDeskForm::ShowDetailsPane(bool shown) {
  if (shown == Details->isVisible()) return;
  // The pane's contents may have taken some of the list meanwhile: it gets back what it had.
  if (shown) list_width_ = ListArea->width();
  const int list_width = list_width_;
  const int pane_width =
      std::max({kDetailsWidth, Details->PreferredWidth(), Details->minimumSizeHint().width()});
  Details->setVisible(shown);
  resize(list_width + (shown ? pane_width + Splitter->handleWidth() : 0), height());
  if (shown) Splitter->setSizes({list_width, pane_width});
  if (shown && menu_shown_) {
    KeepOnScreen();
    // Cut to the screen, the pane gives way down to half the window, once the cut is laid out.
    QTimer::singleShot(0, this, [this, list_width, pane_width] {
      const int total = Splitter->width() - Splitter->handleWidth();
      int list = list_width;
      if (total - list < pane_width) list = std::max(total - pane_width, total / 2);
      Splitter->setSizes({list, total - list});
    });
  }
  form_.SetDetailsShown(shown);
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
  StatusLine->setText(ShownLines(text));
}

void TDeskForm::AskGoTo() {
  bool ok = false;
  const QString typed =
      QInputDialog::getText(this, QStringLiteral("Gå til"),
                            QStringLiteral("Radnummer, eller posisjon som @1296 eller 0x510:"),
                            QLineEdit::Normal, QString(), &ok);
  if (ok) form_.GoTo(typed.toStdString());
}

// A box beside the window: a click on a problem shows its record, and the report is copied or
// saved. A new check replaces the box of the last one.
void TDeskForm::ShowCheckResults(std::string_view summary, const std::vector<Text>& lines) {
  delete findChild<QDialog*>(QStringLiteral("checkResults"));
  auto* box = new QDialog(this);
  box->setObjectName(QStringLiteral("checkResults"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowTitle(QStringLiteral("Sjekk databasen"));
  box->setFont(QApplication::font());
  auto* layout = new QVBoxLayout(box);
  auto* said = new QLabel(ShownLines(summary), box);
  said->setTextFormat(Qt::PlainText);
  layout->addWidget(said);
  if (!lines.empty()) {
    auto* list = new QListWidget(box);
    for (const Text& line : lines) list->addItem(ShownLines(line));
    connect(list, &QListWidget::itemClicked, this,
            [this, list](QListWidgetItem* item) { form_.GoToCheckLine(list->row(item)); });
    layout->addWidget(list);
  }
  auto* buttons = new QDialogButtonBox(box);
  QPushButton* copy = buttons->addButton(QStringLiteral("&Kopier"), QDialogButtonBox::ActionRole);
  QPushButton* save =
      buttons->addButton(QStringLiteral("&Lagre som..."), QDialogButtonBox::ActionRole);
  QPushButton* close = buttons->addButton(QStringLiteral("Lukk"), QDialogButtonBox::RejectRole);
  close->setDefault(true);
  connect(copy, &QPushButton::clicked, this, [this] { form_.CopyCheckReport(); });
  connect(save, &QPushButton::clicked, this, [this] { form_.SaveCheckReport(); });
  connect(buttons, &QDialogButtonBox::rejected, box, &QDialog::close);
  layout->addWidget(buttons);
  box->resize(std::max(box->sizeHint().width(), 480), box->sizeHint().height());
  box->show();
  close->setFocus();
}

// Shown and hidden with its state: the paint box gives up its foot to it, and lays out again.
void TDeskForm::SetColumnBar(const ScrollBarState& state) {
  {
    const QSignalBlocker quiet(ColumnBar);
    ColumnBar->setMaximum(state.maximum);
    ColumnBar->setPageStep(state.large_change);
    ColumnBar->setValue(state.position);
  }
  if (ColumnBar->isVisibleTo(ListArea) == state.enabled) return;
  ColumnBar->setVisible(state.enabled);
  QTimer::singleShot(0, this, [this] {
    AlignList();
    form_.FormResize();
  });
}

// Every name but the last is a link to its list; the last is the list shown.
void TDeskForm::SetBreadcrumb(const std::vector<Text>& names) {
  QString line;
  for (size_t i = 0; i < names.size(); ++i) {
    const QString name = ShownLines(names[i]).toHtmlEscaped();
    if (i > 0) line += QStringLiteral(" \u203A ");
    if (i + 1 < names.size()) {
      line += QStringLiteral("<a href=\"%1\">%2</a>").arg(i).arg(name);
    } else {
      line += QStringLiteral("<b>%1</b>").arg(name);
    }
  }
  Crumbs->setText(line);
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
  if (!interactive_) {
    std::cerr << ToUtf8(caption, true) << ": " << ToUtf8(text, true) << "\n";
    return;
  }
  // Plain text: a name from the file is never taken for markup.
  QMessageBox box(QMessageBox::NoIcon, ShownLines(caption), ShownLines(text), QMessageBox::Ok,
                  this);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool TDeskForm::Confirm(std::string_view caption, std::string_view text) {
  QMessageBox box(QMessageBox::Question, ShownLines(caption), ShownLines(text),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

void TDeskForm::SetClipboardText(std::string_view utf8) {
  QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

std::optional<Text> TDeskForm::AskForDatabase() {
  const QString folder =
      Database().IsOpen() ? QString::fromStdString(ToPlatform(Database().FileName)) : QString();
  const QString chosen =
      AskForFile(this, QStringLiteral("Åpne database"), folder,
                 QStringLiteral("Lattisan-databaser (*.pdb *.PDB);;Alle filer (*)"), false);
  if (chosen.isEmpty()) return std::nullopt;
  return FromPlatform(chosen.toStdString());
}

std::optional<Text> TDeskForm::AskForNewFile(std::string_view caption, std::string_view suggested,
                                             std::string_view extension) {
  const QString ext = ToQString(extension);
  const QString chosen =
      AskForFile(this, ToQString(caption), QString::fromStdString(ToPlatform(suggested)),
                 ext.toUpper() + QStringLiteral(" (*.") + ext + QStringLiteral(")"), true);
  if (chosen.isEmpty()) return std::nullopt;
  return FromPlatform(chosen.toStdString());
}

std::unique_ptr<FormProgress> TDeskForm::StartProgress(std::string_view label, int64_t total) {
  return std::make_unique<QtProgress>(this, label, total);
}

void TDeskForm::SetTextSize(int32_t pixels) {
  canvas_.SetFont(ViewerFont(pixels));
}

void TDeskForm::ShowDetails(const RecordDetails& details) {
  Details->Show(details);
}

void TDeskForm::MarkDetailField(const DetailField* field) {
  if (field == nullptr) {
    Details->MarkBytes(DetailBlock::kData, 0, 0);
  } else {
    Details->MarkBytes(field->block, field->offset, field->length);
  }
}

void TDeskForm::dragEnterEvent(QDragEnterEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) {
      event->acceptProposedAction();
      return;
    }
  }
}

void TDeskForm::dropEvent(QDropEvent* event) {
  std::vector<Text> files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) files.push_back(FromPlatform(url.toLocalFile().toStdString()));
  }
  if (files.empty()) return;
  event->acceptProposedAction();
  form_.DropFiles(files);
}

// While the find input is open the keys are its own.
bool TDeskForm::FormKeyDown(int key, Qt::KeyboardModifiers modifiers) {
  if (FindEdit->isVisible()) return false;
  if ((key == Qt::Key_Left && modifiers.testFlag(Qt::AltModifier)) || key == Qt::Key_Back) {
    form_.GoBack();
    return true;
  }
  if ((key == Qt::Key_Right && modifiers.testFlag(Qt::AltModifier)) || key == Qt::Key_Forward) {
    form_.GoForward();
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
    form_.Find(FindEdit->text().toStdString());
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
  if (watched == PaintBox1 && event->type() == QEvent::MouseMove) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    if (mouse->buttons() & Qt::LeftButton) form_.PaintBox1MouseDrag(at.x(), at.y());
    form_.PaintBox1MouseMove(at.x(), at.y());
    const bool edge = form_.DraggingColumn() || form_.OnColumnEdge(at.x(), at.y());
    PaintBox1->setCursor(edge ? Qt::SplitHCursor : Qt::ArrowCursor);
  }
  if (watched == PaintBox1 && event->type() == QEvent::MouseButtonRelease) {
    form_.PaintBox1MouseUp();
  }
  if (watched == PaintBox1 && event->type() == QEvent::MouseButtonDblClick) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    form_.PaintBox1DoubleClick(at.x(), at.y());
    return true;
  }
  if (watched == PaintBox1 && event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const Text tip = form_.ToolTipAt(help->pos().x(), help->pos().y());
    if (tip.empty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), ShownLines(tip), PaintBox1);
    }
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

// The list area's own resize tells the form.
void TDeskForm::resizeEvent(QResizeEvent*) {
  AlignComponents();
}

}  // namespace lat
