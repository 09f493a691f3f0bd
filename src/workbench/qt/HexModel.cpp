/*
 * Presents the workbench's buffer to a Qt table view: one column per byte or word, then a column
 * with the row as text. It keeps no copy of the bytes; each cell is read from the buffer when the
 * view asks. After the buffer changes, Refresh has to be called for the view to ask again.
 */
#include "workbench/qt/HexModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace lpt::workbench {

HexModel::HexModel(const Workbench& workbench, QObject* parent)
    : QAbstractTableModel(parent), workbench_(workbench) {
  rows_ = rowCount();
}

void HexModel::SetWords(bool words) {
  // The number of columns and the address behind each one change, so the view has to drop its
  // indexes.
  beginResetModel();
  words_ = words;
  endResetModel();
}

// A new row count needs a full reset; otherwise dataChanged makes the view repaint and keeps its
// current cell and scroll position. rows_ is the count the view last knew, as rowCount() already
// follows the new buffer.
void HexModel::Refresh() {
  const int rows = rowCount();
  if (rows != rows_) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

// If kBytesPerRow is 16, row 2, column 3 is 0x23 for bytes and 0x26 for words. The text column
// gives the row's first address.
uint32_t HexModel::AddressOf(const QModelIndex& index) const {
  const uint32_t row = static_cast<uint32_t>(index.row()) * kBytesPerRow;
  if (index.column() >= textColumn()) return row;
  return row + static_cast<uint32_t>(index.column()) * (words_ ? 2 : 1);
}

QModelIndex HexModel::IndexOf(uint32_t address) const {
  const int row = static_cast<int>(address / kBytesPerRow);
  // Both bytes of a word lead to the same column: offsets 6 and 7 give column 3.
  const int column = static_cast<int>(address % kBytesPerRow) / (words_ ? 2 : 1);
  return index(row, column);
}

int HexModel::rowCount(const QModelIndex& parent) const {
  // A table's cells have no children, so a valid parent has no rows.
  if (parent.isValid()) return 0;
  // Rounds up, so a last row that is only partly filled is still shown.
  return static_cast<int>((workbench_.buffer().size() + kBytesPerRow - 1) / kBytesPerRow);
}

int HexModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : textColumn() + 1;
}

QVariant HexModel::data(const QModelIndex& index, int role) const {
  const ImageBuffer& buffer = workbench_.buffer();
  const uint32_t address = AddressOf(index);
  // In a partly filled last row, the cells past the end of the buffer stay empty.
  if (!index.isValid() || address >= buffer.size()) return {};
  if (index.column() == textColumn()) {
    if (role != Qt::DisplayRole) return {};
    QString text;
    for (uint32_t at = address; at < address + kBytesPerRow && at < buffer.size(); ++at) {
      const uint8_t byte = buffer.at(at);
      // Bytes outside printable ASCII show as a dot.
      text += byte >= 0x20 && byte < 0x7F ? QChar(byte) : QChar('.');
    }
    return text;
  }
  // A word's cell is marked when either of its bytes is edited or differs.
  const uint32_t width = words_ ? 2 : 1;
  bool edited = false, differs = false;
  for (uint32_t at = address; at < address + width && at < buffer.size(); ++at) {
    edited = edited || buffer.Edited(at);
    differs = differs || buffer.Differs(at);
  }
  switch (role) {
    case Qt::DisplayRole: {
      // Words in chip order: low byte first in memory.
      const uint32_t value = words_ ? buffer.at(address) | (uint32_t{buffer.at(address + 1)} << 8)
                                    : buffer.at(address);
      return QString("%1").arg(value, words_ ? 4 : 2, 16, QChar('0')).toUpper();
    }
    // Edits change the text's colour and weight, differences the background, so a cell can show
    // both at once.
    case Qt::ForegroundRole:
      return edited ? QVariant(QBrush(QColor(0xC0, 0x10, 0x10))) : QVariant();
    case Qt::BackgroundRole:
      return differs ? QVariant(QBrush(QColor(0xFF, 0xE0, 0x70))) : QVariant();
    case Qt::FontRole:
      if (edited) {
        QFont font;
        font.setBold(true);
        return font;
      }
      return {};
    case Qt::TextAlignmentRole:
      return Qt::AlignCenter;
    default:
      return {};
  }
}

QVariant HexModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) {
    return QString("%1").arg(section * kBytesPerRow, 4, 16, QChar('0')).toUpper();
  }
  if (section == textColumn()) return QString("text");
  // The offset within the row: column 3 is headed 03 for bytes and 06 for words.
  return QString("%1").arg(section * (words_ ? 2 : 1), 2, 16, QChar('0')).toUpper();
}

}  // namespace lpt::workbench
