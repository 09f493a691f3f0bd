/*
 * Draws a buffer as a hex grid in a list control that holds no text of its own, and turns keys and
 * clicks into moves of the presenter's cursor. The list's messages come first to Handle, while its
 * requests for text and colours reach Notify through the parent. Cursor, selection and bytes live
 * in the Workbench and are read afresh for each cell, so a change shows once Refresh has marked
 * the list for redrawing. Bytes are addressed as row times 16 plus column minus one, in drawing
 * and in hit testing alike.
 */
#include "workbench/win32/HexListView.h"

#include <commctrl.h>

#include <algorithm>

namespace lpt::workbench {

namespace {

// Indexed by a value from 0 to 15, for the digits of a cell and for the low digit of a column's
// title.
constexpr wchar_t kDigits[] = L"0123456789ABCDEF";

constexpr COLORREF kCursorBack = RGB(0x33, 0x66, 0xCC);
constexpr COLORREF kCursorText = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kSelectedBack = RGB(0xCC, 0xDD, 0xFF);
constexpr COLORREF kDiffersBack = RGB(0xFF, 0xC8, 0xC8);
constexpr COLORREF kEditedText = RGB(0xC0, 0x00, 0x00);
constexpr COLORREF kPlainText = RGB(0x00, 0x00, 0x00);
constexpr COLORREF kPlainBack = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kOffsetText = RGB(0x60, 0x60, 0x60);

// The high bit says the key is down; the low bit is a toggle state and is masked off.
bool ShiftDown() {
  return (GetKeyState(VK_SHIFT) & 0x8000) != 0;
}

// A cell's width: its widest text in the list's font and the list's margins.
int ColumnWidth(HWND list, const wchar_t* widest) {
  // The control measures in the font it has at the time, so the font must be set before a column
  // is sized.
  const int text = static_cast<int>(
      SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(widest)));
  return text + 14;
}

}  // namespace

HexListView::HexListView(Workbench& workbench, HWND parent, HINSTANCE instance, int id, HFONT font)
    : workbench_(workbench) {
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                                  LVS_SINGLESEL | LVS_NOSORTHEADER,
                              0, 0, 100, 100, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  // Before the columns go in, as their widths are measured in this font.
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);

  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  std::wstring title = L"Offset";
  column.fmt = LVCFMT_LEFT;
  column.pszText = title.data();
  column.cx = ColumnWidth(list, L"Offset");
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  const int byteWidth = ColumnWidth(list, L"WW");
  for (int at = 0; at < static_cast<int>(kBytesPerRow); ++at) {
    // The titles run from "00" to "0F": the amount to add to a row's offset to get the byte's
    // address.
    title = {L'0', kDigits[at]};
    column.pszText = title.data();
    column.cx = byteWidth;
    column.fmt = LVCFMT_CENTER;
    SendMessageW(list, LVM_INSERTCOLUMNW, at + 1, reinterpret_cast<LPARAM>(&column));
  }
  title = L"Text";
  column.pszText = title.data();
  column.fmt = LVCFMT_LEFT;
  column.cx = ColumnWidth(list, L"WWWWWWWWWWWWWWWW");
  SendMessageW(list, LVM_INSERTCOLUMNW, kTextColumn, reinterpret_cast<LPARAM>(&column));

  // The list's own keys and clicks move its row selection; the presenter's
  // cursor is a byte, so they come here first.
  Subclass(list);
  Refresh();
}

// Rounded up, so that a last row that is not full still counts: 100 bytes give (100 + 15) / 16 = 7
// rows, and an empty buffer gives none.
uint32_t HexListView::rowCount() const {
  return (workbench_.buffer().size() + kBytesPerRow - 1) / kBytesPerRow;
}

// Row 2, column 3 starts from first = 32 and shows the byte at 32 + 3 - 1 = 34 as two digits, high
// half first. A row that starts past the end gives an empty string in any column.
std::wstring HexListView::CellText(const ImageBuffer& buffer, uint32_t row, int column) {
  const uint32_t first = row * kBytesPerRow;
  if (first >= buffer.size()) return {};
  if (column == 0) {
    std::wstring offset;
    // A buffer of 0x10000 bytes ends at offset FFFF, which still fits four digits; one byte more
    // needs the wider form. The width depends on the buffer's size and not on the row, so the
    // offsets line up.
    const int digits = buffer.size() > 0x10000 ? 6 : 4;
    // Four bits at a time from the top: for 0x0120 the shifts 12, 8, 4 and 0 give "0120".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
      offset += kDigits[(first >> shift) & 0xF];
    }
    return offset;
  }
  if (column == kTextColumn) {
    std::wstring text;
    for (uint32_t at = first; at < first + kBytesPerRow && at < buffer.size(); ++at) {
      const uint8_t byte = buffer.at(at);
      text += byte >= 0x20 && byte < 0x7F ? static_cast<wchar_t>(byte) : L'.';
    }
    return text;
  }
  const uint32_t address = first + static_cast<uint32_t>(column - 1);
  if (column < 1 || column > static_cast<int>(kBytesPerRow) || address >= buffer.size()) return {};
  const uint8_t byte = buffer.at(address);
  return {kDigits[byte >> 4], kDigits[byte & 0xF]};
}

void HexListView::Refresh() {
  const auto rows = static_cast<WPARAM>(rowCount());
  // The count is sent when it has changed, and without scrolling, so an edit leaves the view where
  // it was.
  if (SendMessageW(window(), LVM_GETITEMCOUNT, 0, 0) != static_cast<LRESULT>(rows)) {
    SendMessageW(window(), LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
  }
  // An empty buffer has no row to bring into sight.
  if (rows > 0) {
    SendMessageW(window(), LVM_ENSUREVISIBLE, workbench_.cursor() / kBytesPerRow, FALSE);
  }
  InvalidateRect(window(), nullptr, FALSE);
}

// False leaves the notification to the caller's default handling; other controls share the same
// parent, hence the test of the sender.
bool HexListView::Notify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != window()) return false;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      // The list lends its own structure and reads the answer from it after the call, so the text
      // is written through the const reference.
      auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
      if ((info.item.mask & LVIF_TEXT) == 0 || info.item.cchTextMax <= 0) break;
      cell_ =
          CellText(workbench_.buffer(), static_cast<uint32_t>(info.item.iItem), info.item.iSubItem);
      // One place is kept for the terminator, which wstring::copy does not write. The test above
      // keeps cchTextMax at 1 or more, so this cannot wrap below zero.
      const size_t room = static_cast<size_t>(info.item.cchTextMax) - 1;
      const size_t length = std::min(cell_.size(), room);
      cell_.copy(info.item.pszText, length);
      info.item.pszText[length] = L'\0';
      result = 0;
      return true;
    }
    case LVN_ODFINDITEMW:
      result = -1;  // typing is editing here, not a search of the rows
      return true;
    case NM_CUSTOMDRAW:
      result =
          CustomDraw(const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header)));
      return true;
    default:
      break;
  }
  return false;
}

// The stages come from the outside in, and each return value asks for the next one: the list, then
// its rows, then their cells. Without the two NOTIFY answers the cell stage, where the colours are
// set, would not be reached.
LRESULT HexListView::CustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      // No row highlight: the cursor and the selection are bytes.
      draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED | CDIS_FOCUS);
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const uint32_t row = static_cast<uint32_t>(draw.nmcd.dwItemSpec);
      const int column = draw.iSubItem;
      // Both colours are set anew for the cell, so that none is left over from the one drawn
      // before it.
      draw.clrText = kPlainText;
      draw.clrTextBk = kPlainBack;
      if (column == 0) draw.clrText = kOffsetText;
      const ImageBuffer& buffer = workbench_.buffer();
      // In column 0 the subtraction wraps to a huge unsigned value; the column test in the next
      // line keeps it from being used.
      const uint32_t address = row * kBytesPerRow + static_cast<uint32_t>(column - 1);
      if (column >= 1 && column <= static_cast<int>(kBytesPerRow) && address < buffer.size()) {
        // Later tests win: the cursor over the selection, the selection's background over that of
        // a difference. A selected byte that was edited keeps its red text, since the selection
        // changes the background alone.
        const Selection& selection = workbench_.selection();
        if (buffer.Edited(address)) draw.clrText = kEditedText;
        if (buffer.Differs(address)) draw.clrTextBk = kDiffersBack;
        // Written as a subtraction so that first + count cannot overflow. With first 0x10 and
        // count 4 it takes in 0x10 to 0x13.
        if (address >= selection.first && address - selection.first < selection.count) {
          draw.clrTextBk = kSelectedBack;
        }
        if (address == workbench_.cursor()) {
          draw.clrText = kCursorText;
          draw.clrTextBk = kCursorBack;
        }
      }
      // Tells the control to draw with the colours just put in the structure.
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// Works out a target address for a movement key, clamps it to the buffer and moves the cursor
// there, extending the selection when Shift is down. False, for an empty buffer or another key,
// lets the list have the key.
bool HexListView::Key(WPARAM key) {
  const uint32_t size = workbench_.buffer().size();
  if (size == 0) return false;
  const uint32_t cursor = workbench_.cursor();
  const uint32_t page = kBytesPerRow * 16;
  // Signed and wider than an address, so a step before the start goes negative and is clamped: Up
  // from byte 5 gives -11, then 0.
  int64_t to = cursor;
  switch (key) {
    case VK_LEFT:
      to -= 1;
      break;
    case VK_RIGHT:
      to += 1;
      break;
    case VK_UP:
      to -= kBytesPerRow;
      break;
    case VK_DOWN:
      to += kBytesPerRow;
      break;
    case VK_PRIOR:
      to -= page;
      break;
    case VK_NEXT:
      to += page;
      break;
    case VK_HOME:
      to = (GetKeyState(VK_CONTROL) & 0x8000) ? 0 : cursor - cursor % kBytesPerRow;
      break;
    // End goes to the row's last byte, from 0x23 to 0x2F; in a short last row the clamp below
    // pulls it back to the last byte there is. With Ctrl it is the buffer's last byte.
    case VK_END:
      to = (GetKeyState(VK_CONTROL) & 0x8000) ? size - 1
                                              : cursor - cursor % kBytesPerRow + kBytesPerRow - 1;
      break;
    default:
      return false;
  }
  to = std::clamp<int64_t>(to, 0, size - 1);
  workbench_.MoveCursor(static_cast<uint32_t>(to), ShiftDown());
  return true;
}

void HexListView::PointAt(LPARAM point, bool extend) {
  LVHITTESTINFO hit{};
  // Sign-extended, because with the mouse captured a point left of or above the list has negative
  // coordinates: 0xFFFF is -1, not 65535.
  hit.pt = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  SendMessageW(window(), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // Points outside the rows, in the offset column or in the text column leave the cursor alone.
  if (hit.iItem < 0 || hit.iSubItem < 1 || hit.iSubItem > static_cast<int>(kBytesPerRow)) return;
  const uint32_t address =
      static_cast<uint32_t>(hit.iItem) * kBytesPerRow + static_cast<uint32_t>(hit.iSubItem - 1);
  if (address < workbench_.buffer().size()) workbench_.MoveCursor(address, extend);
}

LRESULT HexListView::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Asks a dialog-style message loop to leave arrows and characters to the list. Tab is not
      // asked for, so it can still move the focus.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (Key(wParam)) return 0;
      break;
    case WM_CHAR:
      // The range test comes before the narrowing: character 0x0141 would otherwise turn into
      // 0x41, a valid digit 'A'.
      if (wParam < 0x80 && workbench_.TypeHexDigit(static_cast<char>(wParam))) return 0;
      if (wParam > L' ') return 0;  // no search of the rows by their text
      break;
    case WM_LBUTTONDOWN:
      SetFocus(window());
      // Held down, the button drags a selection from this byte.
      SetCapture(window());
      dragging_ = true;
      PointAt(lParam, ShiftDown());
      return 0;
    case WM_MOUSEMOVE:
      if (dragging_ && (wParam & MK_LBUTTON) != 0) {
        // The cursor follows the mouse while the other end of the selection stays put, as with
        // Shift held.
        PointAt(lParam, true);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      // Releasing the capture brings WM_CAPTURECHANGED, which clears dragging_. A drag that ends
      // because another window takes the capture goes the same way.
      if (dragging_) ReleaseCapture();
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      return 0;
    // The second press of a double click is kept from the list's own handling.
    case WM_LBUTTONDBLCLK:
      return 0;
    default:
      break;
  }
  return Default(message, wParam, lParam);
}

}  // namespace lpt::workbench
