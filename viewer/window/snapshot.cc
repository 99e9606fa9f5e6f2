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
#include "viewer/cli/command_line.h"
#include "viewer/window/deskunit.h"

namespace lat {
namespace {

constexpr int kExposeTimeoutMs = 5000;

// "X,Y" with two non-negative decimal numbers.
bool ParseClick(const char* text, QPoint* at) {
  char* end = nullptr;
  const long x = std::strtol(text, &end, 10);
  if (end == text || *end != ',' || x < 0) return false;
  const char* second = end + 1;
  const long y = std::strtol(second, &end, 10);
  if (end == second || *end != '\0' || y < 0 || x > 1 << 20 || y > 1 << 20) return false;
  *at = QPoint(static_cast<int>(x), static_cast<int>(y));
  return true;
}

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

}  // namespace

SnapshotRequest TakeSnapshotRequest(std::vector<char*>& args) {
  SnapshotRequest request;
  std::vector<char*> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (i > 0 && std::strcmp(args[i], "--snapshot") == 0) {
      if (!has_value) request.error = "--snapshot mangler navnet på en PNG-fil";
      if (has_value) request.png = args[++i];
      request.wanted = true;
    } else if (i > 0 && std::strcmp(args[i], "--click") == 0) {
      QPoint at;
      if (!has_value || !ParseClick(args[++i], &at)) {
        request.error = "--click mangler X,Y i tegneflatens bildepunkter";
      }
      request.clicks.push_back(at);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (request.error.empty() && !request.clicks.empty() && !request.wanted) {
    request.error = "--click krever --snapshot";
  }
  args = rest;
  return request;
}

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
  for (const QPoint& at : request.clicks) {
    SendMouse(form.PaintBox1, QEvent::MouseButtonPress, at);
    SendMouse(form.PaintBox1, QEvent::MouseButtonRelease, at);
    QCoreApplication::processEvents();
  }
  const Text png = FromPlatform(request.png);
  *refused = ProtectedOutput(png, first);
  if (refused->empty()) *refused = ProtectedOutput(png, form.Database().FileName);
  if (refused->empty()) *refused = ToUtf8(NotAnOutputFile(png), true);
  const bool written =
      refused->empty() && form.grab().save(QFile::decodeName(request.png.c_str()), "PNG");
  form.close();
  QCoreApplication::processEvents();
  return written;
}

}  // namespace lat
