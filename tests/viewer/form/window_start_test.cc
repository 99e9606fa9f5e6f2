// A start lays the list out once: the show and the first resize find it laid out for the
// paint box they have. A resize after a scroll still lays out again.
#include <gtest/gtest.h>

#include "tests/viewer/form/form_fixture.h"
#include "viewer/recording_canvas.h"

namespace lat::testing {
namespace {

// Layouts clear the whole paint area first; nothing else fills all of it.
int Layouts(RecordingCanvas& canvas) {
  int layouts = 0;
  for (const DrawCall& call : canvas.Calls(DrawKind::kFill)) {
    if (call.box == canvas.ClipRect()) ++layouts;
  }
  return layouts;
}

TEST_F(FormTest, AStartLaysOutOnceAndAScrollIsLaidOutAgainOnResize) {
  MakeDatabase("liste.pdb", DataList(100));
  DeskForm& form = Start({"liste.pdb"});
  form.FormShow();
  form.FormResize();
  form.FormPaint();
  EXPECT_EQ(Layouts(shell_.canvas), 1);
  EXPECT_GE(shell_.invalidated, 3);
  form.ScrollBar1Change(40);
  shell_.canvas.Clear();
  form.FormResize();  // brings the selected row back into view
  EXPECT_EQ(Layouts(shell_.canvas), 1);
  EXPECT_EQ(View().TopRow, 0);
  shell_.canvas.SetClipRect({0, 0, 514, 300});
  shell_.canvas.Clear();
  form.FormResize();
  EXPECT_EQ(Layouts(shell_.canvas), 1);
  EXPECT_EQ(View().VisibleRows, 300 / 13 - 1);
}

}  // namespace
}  // namespace lat::testing
