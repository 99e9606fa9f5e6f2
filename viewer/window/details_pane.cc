#include "viewer/window/details_pane.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "common/text.h"

namespace lat {
namespace {

constexpr int kBlockRole = Qt::UserRole;
constexpr int kOffsetRole = Qt::UserRole + 1;
constexpr int kLengthRole = Qt::UserRole + 2;

// Texts of the system as the pane shows them: no control byte reaches a widget.
QString Shown(std::string_view cp1252) {
  return QString::fromUtf8(ToUtf8(cp1252, true));
}

// A hex dump holds printable characters and line feeds only.
QString HexShown(const ByteBlock& block) {
  return QString::fromUtf8(ToUtf8(HexDumpText(block)));
}

QPlainTextEdit* NewHexView(QWidget* parent) {
  auto* view = new QPlainTextEdit(parent);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return view;
}

QTreeWidgetItem* AddGroup(QTreeWidget* tree, const QString& name,
                          const std::vector<DetailField>& fields) {
  auto* group = new QTreeWidgetItem(tree, {name});
  for (const DetailField& field : fields) {
    auto* item = new QTreeWidgetItem(
        group, {Shown(field.name), Shown(field.type), Shown(field.width), Shown(field.value)});
    item->setData(0, kBlockRole, static_cast<int>(field.block));
    item->setData(0, kOffsetRole, field.offset);
    item->setData(0, kLengthRole, field.length);
    item->setToolTip(3, Shown(field.value));
  }
  group->setExpanded(true);
  return group;
}

// The selections of bytes [offset, offset + length) in a hex dump: the hex digits and the
// characters, line by line.
QList<QTextEdit::ExtraSelection> MarkedBytes(QPlainTextEdit* view, int offset, int length) {
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat format;
  format.setBackground(QColor(255, 220, 120));
  for (int i = offset; i < offset + length; ++i) {
    const HexPlace place = HexPlaceOf(i);
    const QTextBlock line = view->document()->findBlockByNumber(place.line);
    if (!line.isValid()) break;
    for (auto [column, width] : {std::pair{place.column, 2}, std::pair{HexCharColumn(i), 1}}) {
      QTextCursor cursor(line);
      cursor.setPosition(line.position() + column);
      cursor.setPosition(line.position() + column + width, QTextCursor::KeepAnchor);
      marks.push_back({cursor, format});
    }
  }
  return marks;
}

// A part of the pane with its caption above it.
QWidget* Captioned(QWidget* parent, const QString& caption, QWidget* part) {
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(new QLabel(caption, box));
  layout->addWidget(part);
  return box;
}

}  // namespace

DetailsPane::DetailsPane(QWidget* parent)
    : QWidget(parent),
      Title(new QLabel(this)),
      Fields(new QTreeWidget(this)),
      Problems(new QLabel(this)),
      PointerBytes(NewHexView(this)),
      DataBytes(NewHexView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  Title->setTextFormat(Qt::PlainText);
  // A long caption is cut rather than widening the pane past the screen.
  Title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QFont bold = Title->font();
  bold.setBold(true);
  Title->setFont(bold);
  Fields->setHeaderLabels({QStringLiteral("Felt"), QStringLiteral("Type"), QStringLiteral("Bredde"),
                           QStringLiteral("Verdi")});
  Fields->setMouseTracking(true);
  Fields->setRootIsDecorated(true);
  Fields->header()->setStretchLastSection(true);
  Problems->setTextFormat(Qt::PlainText);
  Problems->setWordWrap(true);
  Problems->setStyleSheet(QStringLiteral("color: #b00000"));
  // The fields, the pointer record and the data block share the height as the user drags it.
  auto* parts = new QSplitter(Qt::Vertical, this);
  parts->setChildrenCollapsible(false);
  parts->addWidget(Fields);
  parts->addWidget(Captioned(parts, QStringLiteral("Pekerposten"), PointerBytes));
  parts->addWidget(Captioned(parts, QStringLiteral("Datablokken"), DataBytes));
  parts->setStretchFactor(0, 3);
  parts->setStretchFactor(1, 2);
  parts->setStretchFactor(2, 2);
  layout->addWidget(Title);
  layout->addWidget(Problems);
  layout->addWidget(parts, 1);
  for (QPlainTextEdit* view : {PointerBytes, DataBytes}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& at) { ShowHexMenu(view, at); });
  }
  connect(Fields, &QTreeWidget::itemEntered, this, &DetailsPane::MarkField);
  connect(Fields, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { MarkField(item); });
}

// A whole line of the hex views, with their frame and scroll bar, and the pane's margins.
int DetailsPane::PreferredWidth() const {
  const QString line(static_cast<int>(HexLineLength()), QLatin1Char('0'));
  const int text = QFontMetrics(PointerBytes->font()).horizontalAdvance(line);
  const int frame =
      2 * PointerBytes->frameWidth() + PointerBytes->verticalScrollBar()->sizeHint().width();
  const QMargins margins = layout()->contentsMargins();
  return text + frame + margins.left() + margins.right() +
         2 * static_cast<int>(PointerBytes->document()->documentMargin()) + 2;
}

void DetailsPane::Show(const RecordDetails& details) {
  Fields->clear();
  Title->setText(details.shown ? Shown(details.title) : QStringLiteral("Ingen post"));
  if (!details.fields.empty()) AddGroup(Fields, QStringLiteral("Felter"), details.fields);
  if (details.shown) AddGroup(Fields, QStringLiteral("Pekerpost"), details.record);
  for (int c = 0; c < 3; ++c) Fields->resizeColumnToContents(c);
  QStringList problems;
  for (const Text& problem : details.problems) problems << Shown(problem);
  Problems->setText(problems.join(QLatin1Char('\n')));
  Problems->setVisible(!problems.isEmpty());
  pointer_ = details.pointer;
  data_ = details.data;
  PointerBytes->setPlainText(HexShown(details.pointer));
  DataBytes->setPlainText(HexShown(details.data));
  DataBytes->setPlaceholderText(details.shown ? QStringLiteral("Posten har ingen datablokk")
                                              : QString());
}

const ByteBlock& DetailsPane::BlockOf(QPlainTextEdit* view) const {
  return view == PointerBytes ? pointer_ : data_;
}

bool DetailsPane::SelectedBytes(QPlainTextEdit* view, int* first, int* last) const {
  const QTextCursor cursor = view->textCursor();
  if (!cursor.hasSelection()) return false;
  const int size = static_cast<int>(BlockOf(view).bytes.size());
  *first = size;
  *last = -1;
  QTextDocument* document = view->document();
  for (int at : {cursor.selectionStart(), cursor.selectionEnd() - 1}) {
    const QTextBlock line = document->findBlock(at);
    const int byte = HexByteAt(line.blockNumber(), at - line.position());
    if (byte < 0) continue;
    *first = std::min(*first, byte);
    *last = std::max(*last, byte);
  }
  // A selection from an offset or a gap takes the whole lines it reaches.
  if (*last < *first) {
    const QTextBlock from = document->findBlock(cursor.selectionStart());
    const QTextBlock to = document->findBlock(cursor.selectionEnd() - 1);
    *first = HexByteAt(from.blockNumber(), HexPlaceOf(0).column);
    *last = HexByteAt(to.blockNumber(), HexPlaceOf(0).column) + 15;
  }
  *last = std::min(*last, size - 1);
  return *first <= *last;
}

void DetailsPane::ShowHexMenu(QPlainTextEdit* view, const QPoint& at) {
  QMenu menu(view);
  int first = 0;
  int last = -1;
  const bool selected = SelectedBytes(view, &first, &last);
  const std::string bytes = selected
                                ? BlockOf(view).bytes.substr(static_cast<size_t>(first),
                                                             static_cast<size_t>(last - first + 1))
                                : std::string();
  QAction* hex = menu.addAction(QStringLiteral("Kopier som &hex"), [bytes] {
    QGuiApplication::clipboard()->setText(QString::fromStdString(HexOfBytes(bytes)));
  });
  QAction* text = menu.addAction(QStringLiteral("Kopier som &tekst"), [bytes] {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(ToUtf8(bytes, true)));
  });
  hex->setEnabled(selected);
  text->setEnabled(selected);
  menu.addSeparator();
  menu.addAction(QStringLiteral("&Gå til posisjon..."), [this, view] { GoToOffset(view); });
  menu.exec(view->mapToGlobal(at));
}

// A file offset, decimal or with 0x, within the bytes shown: that byte selected.
void DetailsPane::GoToOffset(QPlainTextEdit* view) {
  const ByteBlock& block = BlockOf(view);
  QInputDialog ask(this);
  ask.setWindowTitle(QStringLiteral("Gå til posisjon"));
  ask.setLabelText(
      QStringLiteral("Posisjon i filen (%1 til %2, eller med 0x):")
          .arg(block.position)
          .arg(int64_t{block.position} + static_cast<int64_t>(block.bytes.size()) - 1));
  ask.setOkButtonText(QStringLiteral("OK"));
  ask.setCancelButtonText(QStringLiteral("Avbryt"));
  if (ask.exec() != QDialog::Accepted) return;
  bool ok = false;
  const QString typed = ask.textValue().trimmed();
  const qlonglong offset = typed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                               ? typed.mid(2).toLongLong(&ok, 16)
                               : typed.toLongLong(&ok, 10);
  const qlonglong index = offset - block.position;
  if (!ok || index < 0 || index >= static_cast<qlonglong>(block.bytes.size())) return;
  const HexPlace place = HexPlaceOf(static_cast<int32_t>(index));
  const QTextBlock line = view->document()->findBlockByNumber(place.line);
  QTextCursor cursor(line);
  cursor.setPosition(line.position() + place.column);
  cursor.setPosition(line.position() + place.column + 2, QTextCursor::KeepAnchor);
  view->setTextCursor(cursor);
  view->ensureCursorVisible();
  view->setFocus();
}

QPlainTextEdit* DetailsPane::BytesOf(DetailBlock block) const {
  return block == DetailBlock::kData ? DataBytes : PointerBytes;
}

void DetailsPane::MarkField(QTreeWidgetItem* item) {
  if (item == nullptr || !item->data(0, kLengthRole).isValid()) {
    MarkBytes(DetailBlock::kData, 0, 0);
    return;
  }
  MarkBytes(static_cast<DetailBlock>(item->data(0, kBlockRole).toInt()),
            item->data(0, kOffsetRole).toInt(), item->data(0, kLengthRole).toInt());
}

void DetailsPane::MarkBytes(DetailBlock block, int offset, int length) {
  PointerBytes->setExtraSelections({});
  DataBytes->setExtraSelections({});
  QPlainTextEdit* view = BytesOf(block);
  view->setExtraSelections(MarkedBytes(view, offset, length));
}

}  // namespace lat
