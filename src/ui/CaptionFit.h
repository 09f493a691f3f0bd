#pragma once
// The window's font where its own "MS Sans Serif" may be missing, worked out
// the same way by every view: the first installed of the nearest faces, at
// the largest size up to the form's own at which every visible button shows
// its caption whole, a button widened into free room to its right where its
// designed width is too small. A view supplies only the measuring.
#include <array>
#include <span>
#include <string>

#include "ui/TForm1.h"

namespace lpt {

// Faces nearest to the window's "MS Sans Serif", best first.
inline constexpr std::array<const char*, 5> kFormFaces{"MS Sans Serif", "Microsoft Sans Serif",
                                                       "Arial", "Liberation Sans", "DejaVu Sans"};
// Fixed-pitch faces nearest to the memo's "Courier New", best first.
inline constexpr std::array<const char*, 3> kMemoFaces{"Courier New", "Liberation Mono",
                                                       "DejaVu Sans Mono"};
// Smallest window font tried before captions are left to clip.
inline constexpr int kSmallestPixelSize = 8;
// Space kept between a widened control and its right-hand neighbour.
inline constexpr int kControlGapPx = 4;

// What a toolkit knows about its fonts.
class CaptionMeasure {
 public:
  virtual ~CaptionMeasure() = default;
  // The face is installed (with the characters the captions need).
  virtual bool HasFace(const std::string& face) const = 0;
  // The width a push button of this toolkit needs to show caption whole in
  // face at pixelSize (character height): the text and the button's frame.
  virtual int ButtonWidth(const std::string& face, int pixelSize,
                          const std::string& caption) const = 0;
};

struct FontFit {
  std::string face;
  int pixelSize = 0;
  // The form's own face: its size and layout stay as designed.
  bool designed = false;
  // Every control's width: the designed one, or wider where a caption needs it.
  std::array<int, kControlCount> widths{};
};

// The first of faces that is installed, or fallback when none is.
std::string FirstInstalledFace(std::span<const char* const> faces, const CaptionMeasure& measure,
                               const std::string& fallback);

// The font and widths for the form's window, whose client area is
// clientWidth pixels wide; faces best first.
FontFit FitCaptions(const TForm1& form, int clientWidth, const CaptionMeasure& measure,
                    std::span<const char* const> faces, const std::string& fallbackFace);

}  // namespace lpt
