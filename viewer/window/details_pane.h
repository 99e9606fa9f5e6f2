// The details pane of the window: the selected record's fields in a tree, what could not be
// read, and its bytes as hex, with the bytes of the field under the mouse marked.
#ifndef LAT_VIEWER_WINDOW_DETAILS_PANE_H_
#define LAT_VIEWER_WINDOW_DETAILS_PANE_H_

#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QWidget>

#include "viewer/form/record_details.h"

namespace lat {

class DetailsPane : public QWidget {
 public:
  explicit DetailsPane(QWidget* parent);

  void Show(const RecordDetails& details);
  // Marks the bytes of the field of that tree item; nothing for another item.
  void MarkField(QTreeWidgetItem* item);
  // Marks bytes [offset, offset + length) of a block, and no others.
  void MarkBytes(DetailBlock block, int offset, int length);
  // Wide enough for a whole line of the hex views.
  int PreferredWidth() const;

  QLabel* const Title;
  QTreeWidget* const Fields;
  QLabel* const Problems;
  QPlainTextEdit* const PointerBytes;
  QPlainTextEdit* const DataBytes;

 private:
  QPlainTextEdit* BytesOf(DetailBlock block) const;
  // A hex view's own menu: the bytes selected copied as hex or as text, and going to a file
  // offset among the block's.
  void ShowHexMenu(QPlainTextEdit* view, const QPoint& at);
  const ByteBlock& BlockOf(QPlainTextEdit* view) const;
  // The bytes [first, last] under the view's selection, false when it holds none.
  bool SelectedBytes(QPlainTextEdit* view, int* first, int* last) const;
  void GoToOffset(QPlainTextEdit* view);

  ByteBlock pointer_;
  ByteBlock data_;
};

}  // namespace lat

#endif  // LAT_VIEWER_WINDOW_DETAILS_PANE_H_
