#include "ui/CaptionFit.h"

#include <algorithm>

namespace lpt {

namespace {

// How wide a control may grow to the right before it meets a control level
// with it, or the window's edge. Every control counts, hidden ones too, so a
// widened button never covers one that could be shown.
int RoomToRight(const TForm1& form, const Control& control, int clientWidth) {
  int limit = clientWidth - kControlGapPx;
  const int right = control.left + control.width;
  for (const Control& other : form.controls()) {
    const bool level =
        other.top < control.top + control.height && control.top < other.top + other.height;
    if (other.id != control.id && level && other.left >= right) {
      limit = std::min(limit, other.left - kControlGapPx);
    }
  }
  return limit - control.left;
}

std::array<int, kControlCount> DesignedWidths(const TForm1& form) {
  std::array<int, kControlCount> widths{};
  for (const Control& control : form.controls()) {
    widths[static_cast<size_t>(control.id)] = control.width;
  }
  return widths;
}

}  // namespace

std::string FirstInstalledFace(std::span<const char* const> faces, const CaptionMeasure& measure,
                               const std::string& fallback) {
  for (const char* face : faces) {
    if (measure.HasFace(face)) return face;
  }
  return fallback;
}

FontFit FitCaptions(const TForm1& form, int clientWidth, const CaptionMeasure& measure,
                    std::span<const char* const> faces, const std::string& fallbackFace) {
  FontFit fit;
  fit.face = FirstInstalledFace(faces, measure, fallbackFace);
  fit.pixelSize = kFormFont.pixelHeight;
  fit.widths = DesignedWidths(form);
  // The real face keeps its size and the layout as designed; a stand-in that
  // the system gives under its name is measured like any other.
  fit.designed = fit.face == kFormFont.face && measure.HasFace(fit.face);
  if (fit.designed) return fit;

  for (int size = kFormFont.pixelHeight; size >= kSmallestPixelSize; --size) {
    std::array<int, kControlCount> widths = DesignedWidths(form);
    bool fits = true;
    for (const Control& control : form.controls()) {
      if (control.kind != ControlKind::PushButton || !control.visible) continue;
      const int needed = measure.ButtonWidth(fit.face, size, control.text);
      if (needed <= control.width) continue;
      if (needed <= RoomToRight(form, control, clientWidth)) {
        widths[static_cast<size_t>(control.id)] = needed;
      } else {
        fits = false;
      }
    }
    // Past the smallest size the captions are left to clip at that size.
    fit.pixelSize = size;
    fit.widths = widths;
    if (fits) break;
  }
  return fit;
}

}  // namespace lpt
