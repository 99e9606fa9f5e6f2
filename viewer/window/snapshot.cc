#include "viewer/window/snapshot.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
#include <QWindow>
#include <cstdlib>
#include <cstring>

#include "common/text.h"
#include "data/new_file.h"
#include "data/output_file.h"
#include "viewer/window/deskunit.h"

namespace lat {
namespace {

constexpr int kExposeTimeoutMs = 5000;

void WaitForExposure(TDeskForm& form) {
  QElapsedTimer timer;
  timer.start();
  while (!(form.windowHandle() && form.windowHandle()->isExposed()) &&
         timer.elapsed() < kExposeTimeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QCoreApplication::processEvents();
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// The picture as PNG through the descriptor, which stays open. False, with the reason in
// *why, when it could not be written whole.
bool WritePicture(const QPixmap& picture, int fd, std::string* why) {
  QFile out;
  if (out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
      picture.save(&out, "PNG") && out.flush() && out.error() == QFileDevice::NoError) {
    return true;
  }
  *why = out.errorString().toStdString();
  return false;
}

}  // namespace

bool PlatformChosen(const std::vector<char*>& args) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  for (size_t i = 1; i < args.size(); ++i) {
    if (std::strcmp(args[i], "-platform") == 0 || std::strcmp(args[i], "--platform") == 0) {
      return true;
    }
  }
  return false;
}

bool TakeSnapshot(TDeskForm& form, const SnapshotRequest& request, std::string* refused) {
  const Text first = form.Database().FileName;
  form.show();
  WaitForExposure(form);
  for (const PaintBoxClick& click : request.clicks) {
    const QPoint at(click.x, click.y);
    SendMouse(form.PaintBox1, QEvent::MouseButtonPress, at);
    SendMouse(form.PaintBox1, QEvent::MouseButtonRelease, at);
    QCoreApplication::processEvents();
  }
  // The name stays the platform's bytes: the checks, the file and the message name the same.
  const Text png = FromPlatform(request.png);
  *refused = ProtectedOutput(png, first);
  if (refused->empty()) *refused = ProtectedOutput(png, form.Database().FileName);
  if (refused->empty()) *refused = ToUtf8(NotAnOutputFile(png), true);
  bool written = false;
  if (refused->empty()) {
    NewFile file(PlatformName{request.png}, true);
    file.ProtectFilesOf(first);
    file.ProtectFilesOf(form.Database().FileName);
    written = file.Create() && WritePicture(form.grab(), file.fd(), refused) && file.Publish();
    if (refused->empty()) *refused = file.error();
  }
  form.close();
  QCoreApplication::processEvents();
  return written;
}

}  // namespace lat
