// drag-source FILE: a small window that, pressed with the mouse, drags FILE as a file of the
// desktop would be dragged. With xdotool it drops a file on another window of a display, so
// that a drop can be tried on the real window, through the display's own drag protocol.
#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

class DragSource : public QLabel {
 public:
  explicit DragSource(const QString& file) : QLabel(file), file_(file) {
    setWindowTitle(QStringLiteral("drag-source"));
    setMargin(12);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QFileInfo(file_).absoluteFilePath())});
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
  }

 private:
  QString file_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  DragSource source(QString::fromLocal8Bit(argv[1]));
  source.show();
  return app.exec();
}
