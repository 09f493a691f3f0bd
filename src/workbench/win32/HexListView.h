#pragma once
// The workbench's hex view on Windows: a virtual report list control (the
// rows are asked for as they are drawn), an offset column, 16 bytes a row
// in hex and as text, the part's size exactly. Its cells are coloured by
// custom draw: the cursor, the selection, edited bytes and bytes that
// differ. Keys and clicks go to the presenter: hex digits edit the
// cursor's byte, arrows and clicks move the cursor (Shift extends the
// selection; so does dragging with the button held).
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <string>

#include "win32kit/ViewWindow.h"
#include "workbench/Workbench.h"

namespace lpt::workbench {

class HexListView : public ViewWindow {
 public:
  static constexpr uint32_t kBytesPerRow = 16;
  // Column 0 the offset, 1..16 the bytes, 17 the text.
  static constexpr int kTextColumn = kBytesPerRow + 1;

  HexListView(Workbench& workbench, HWND parent, HINSTANCE instance, int id, HFONT font);
  // The rows anew (their count follows the part's size), the cursor in sight.
  void Refresh();
  // The parent's WM_NOTIFY from the list; true with result set when handled.
  bool Notify(const NMHDR& header, LRESULT& result);

  // What a cell shows: "0000", "4F", "@ABCDEFGHIJKLMNO"; empty past the end.
  static std::wstring CellText(const ImageBuffer& buffer, uint32_t row, int column);

 private:
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
  bool Key(WPARAM key);
  // The byte under a mouse point (client coordinates) as the cursor.
  void PointAt(LPARAM point, bool extend);
  uint32_t rowCount() const;

  Workbench& workbench_;
  bool dragging_ = false;
  std::wstring cell_;  // the text handed out for the cell being drawn
};

}  // namespace lpt::workbench
