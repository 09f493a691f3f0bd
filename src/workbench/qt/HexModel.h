#pragma once
// The hex view's table over the presenter's buffer: 16 bytes a row in hex
// and a last column as text, or for a 16-bit 93xx eight words a row; the
// offset is the row header. Edited bytes and bytes that differ are marked.
#include <QAbstractTableModel>

#include "workbench/Workbench.h"

namespace lpt::workbench {

class HexModel : public QAbstractTableModel {
 public:
  static constexpr int kBytesPerRow = 16;

  explicit HexModel(const Workbench& workbench, QObject* parent = nullptr);

  // Words: eight 16-bit words a row (16-bit parts only).
  void SetWords(bool words);
  bool words() const { return words_; }
  int textColumn() const { return words_ ? kBytesPerRow / 2 : kBytesPerRow; }
  // The first byte a cell shows; the text column gives its row's first byte.
  uint32_t AddressOf(const QModelIndex& index) const;
  QModelIndex IndexOf(uint32_t address) const;
  // The buffer changed (size, bytes or marks).
  void Refresh();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const Workbench& workbench_;
  bool words_ = false;
  int rows_ = 0;
};

}  // namespace lpt::workbench
