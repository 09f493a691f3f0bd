// The window font's fallback, worked out on the real form with a measure
// whose widths are known: which face and size it settles on, which buttons
// it widens and how far.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ui/CaptionFit.h"
#include "ui/TForm1.h"

namespace lpt {
namespace {

size_t CodePoints(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// Every character is the same width, in twentieths of the pixel size; a
// button adds 8 pixels of frame.
class EvenMeasure final : public CaptionMeasure {
 public:
  EvenMeasure(std::set<std::string> installed, int twentieths)
      : installed_(std::move(installed)), twentieths_(twentieths) {}
  bool HasFace(const std::string& face) const override { return installed_.count(face) != 0; }
  int ButtonWidth(const std::string&, int pixelSize, const std::string& caption) const override {
    return static_cast<int>(CodePoints(caption)) * pixelSize * twentieths_ / 20 + kFramePx;
  }
  static constexpr int kFramePx = 8;

 private:
  std::set<std::string> installed_;
  int twentieths_;
};

int Width(const FontFit& fit, ControlId id) {
  return fit.widths[static_cast<size_t>(id)];
}

// Client width of the 670-pixel window less its frame.
constexpr int kClientWidth = 662;

TEST(CaptionFit, TheFormsOwnFaceKeepsItsSizeAndLayoutEvenWhereCaptionsAreWide) {
  const TForm1 form;
  const EvenMeasure measure({"MS Sans Serif", "DejaVu Sans"}, 40);
  const FontFit fit = FitCaptions(form, kClientWidth, measure, kFormFaces, "System");
  EXPECT_EQ(fit.face, "MS Sans Serif");
  EXPECT_TRUE(fit.designed);
  EXPECT_EQ(fit.pixelSize, 11);
  for (const Control& control : form.controls()) {
    EXPECT_EQ(Width(fit, control.id), control.width) << control.name;
  }
}

TEST(CaptionFit, AFallbackFaceShrinksToTheLargestSizeAtWhichEveryShownCaptionFits) {
  const TForm1 form;
  // "Чтение в data2.bin" and "Запись из data.bin" are 18 characters: at 11 px
  // 116 px, more than Button3 has before the memo (240 - 4 - 128 = 108); at
  // 10 px 107 px, which both reach by widening. The hidden buttons' longer
  // captions do not count.
  const EvenMeasure measure({"Liberation Sans", "DejaVu Sans"}, 11);
  const FontFit fit = FitCaptions(form, kClientWidth, measure, kFormFaces, "System");
  EXPECT_EQ(fit.face, "Liberation Sans");
  EXPECT_FALSE(fit.designed);
  EXPECT_EQ(fit.pixelSize, 10);
  EXPECT_EQ(Width(fit, ControlId::Button1), 141);  // 15 characters fit as designed
  EXPECT_EQ(Width(fit, ControlId::Button2), 107);
  EXPECT_EQ(Width(fit, ControlId::Button3), 107);
  for (const Control& control : form.controls()) {
    if (control.id == ControlId::Button2 || control.id == ControlId::Button3) continue;
    EXPECT_EQ(Width(fit, control.id), control.width) << control.name;
  }
}

TEST(CaptionFit, ACaptionThatNeverFitsStopsAtTheSmallestSizeAndNothingGrowsIntoANeighbour) {
  const TForm1 form;
  // At 8 px the 18-character captions need 116 px: Button2 takes all the
  // room before Button3 (128 - 4 - 8), Button3 has only 108 before the memo.
  const EvenMeasure measure({}, 15);
  const FontFit fit = FitCaptions(form, kClientWidth, measure, kFormFaces, "System");
  EXPECT_EQ(fit.face, "System");
  EXPECT_EQ(fit.pixelSize, kSmallestPixelSize);
  const Control& button2 = form.control(ControlId::Button2);
  const Control& button3 = form.control(ControlId::Button3);
  EXPECT_EQ(button2.left + Width(fit, ControlId::Button2), button3.left - kControlGapPx);
  EXPECT_EQ(Width(fit, ControlId::Button3), button3.width);
}

TEST(CaptionFit, TheFirstInstalledFaceOfTheListIsTaken) {
  const EvenMeasure measure({"Liberation Mono", "DejaVu Sans Mono"}, 11);
  EXPECT_EQ(FirstInstalledFace(kMemoFaces, measure, "Fixed"), "Liberation Mono");
  EXPECT_EQ(FirstInstalledFace(kMemoFaces, EvenMeasure({}, 11), "Fixed"), "Fixed");
}

}  // namespace
}  // namespace lpt
