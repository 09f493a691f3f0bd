// The Win32 view in this process, measured with the fonts the system really
// has: for the faces nearest to MS Sans Serif, for a fallback face alone and
// for a list of which nothing is installed, every shown caption fits inside
// its button's frame, no shown controls overlap, and the memo's font has a
// fixed pitch.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WindowLayout.h"
#include "ui/CaptionFit.h"
#include "ui/TForm1.h"
#include "ui/win32/Win32FormView.h"

namespace lpt {
namespace {

// Each side of a push button that its caption must keep clear of: the
// 2-pixel raised frame and the focus rectangle inside it.
constexpr int kFrameAndFocusPx = 3;

struct FaceCase {
  const char* name;
  std::vector<const char*> faces;
};

// A test's name in GoogleTest's alphabet.
std::string CaseName(const ::testing::TestParamInfo<FaceCase>& info) {
  return info.param.name;
}

using test::ExpectNoOverlap;
using test::ExtentIn;
using test::PlaceOf;
using test::Shown;
using test::TextOf;

class Win32FormViewTest : public ::testing::TestWithParam<FaceCase> {
 protected:
  static void SetUpTestSuite() { Win32FormView::RegisterWindowClass(GetModuleHandleW(nullptr)); }
};

TEST_P(Win32FormViewTest, EveryShownCaptionFitsAndNoControlsOverlap) {
  TForm1 form;
  Win32FormView view(form, GetModuleHandleW(nullptr), GetParam().faces);
  const Win32FontChoice& choice = view.fontChoice();
  RecordProperty("window_font", choice.face + " " + std::to_string(choice.pixelSize) + " px");
  EXPECT_FALSE(choice.face.empty());
  EXPECT_GE(choice.pixelSize, kSmallestPixelSize);
  EXPECT_LE(choice.pixelSize, kFormFont.pixelHeight);

  std::vector<std::pair<std::string, RECT>> shown;
  for (const Control& control : form.controls()) {
    HWND child = view.controlFor(control.id);
    ASSERT_NE(child, nullptr) << control.name;
    EXPECT_EQ(Shown(child), control.visible) << control.name;
    if (!control.visible) continue;
    const RECT place = PlaceOf(child);
    EXPECT_EQ(place.left, control.left) << control.name;
    EXPECT_EQ(place.top, control.top) << control.name;
    shown.emplace_back(control.name, place);
    if (control.kind == ControlKind::PushButton) {
      const SIZE text = ExtentIn(child, TextOf(child));
      EXPECT_LE(text.cx + 2 * kFrameAndFocusPx, place.right - place.left)
          << control.name << " in " << choice.face << " " << choice.pixelSize << " px";
    }
  }
  ExpectNoOverlap(shown);

  HWND memo = view.controlFor(ControlId::Memo1);
  HDC dc = GetDC(memo);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(memo, dc);
  // The bit, despite its name, is set for a variable pitch.
  EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
}

INSTANTIATE_TEST_SUITE_P(Faces, Win32FormViewTest,
                         ::testing::Values(FaceCase{"NearestToMsSansSerif",
                                                    {kFormFaces.begin(), kFormFaces.end()}},
                                           FaceCase{"DejaVuSansOnly", {"DejaVu Sans"}},
                                           FaceCase{"NoneInstalled", {"No Such Face"}}),
                         CaseName);

}  // namespace
}  // namespace lpt
