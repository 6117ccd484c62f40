// SPDX-License-Identifier: MIT
#include "ui/string_grid.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ui/string_grid_accessible.h"

namespace kronvel {
namespace {

// Texts start this far from a cell's top left corner.
constexpr int kTextInset = 2;

const QColor kCellColor = Qt::white;
const QColor kFixedColor = Qt::white;
const QColor kLineColor = Qt::black;
const QColor kTextColor = Qt::black;
const QColor kSelectedColor = QColor(0, 0, 128);  // navy
const QColor kSelectedTextColor = Qt::white;

}  // namespace

TStringGrid::TStringGrid(int colCount, int rowCount, int defaultColWidth, int defaultRowHeight,
                         QWidget* parent)
    : QWidget(parent),
      colCount_(colCount),
      rowCount_(rowCount),
      defaultColWidth_(defaultColWidth),
      defaultRowHeight_(defaultRowHeight),
      rowHeights_(static_cast<size_t>(rowCount), defaultRowHeight) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  InstallStringGridAccessibility();
}

void TStringGrid::SetRowCount(int rows) {
  rows = std::max(rows, kFixedRows);
  if (rows == rowCount_) return;
  // A row that comes back gets the default height again, as a new row would.
  rowHeights_.resize(static_cast<size_t>(rows), defaultRowHeight_);
  rowCount_ = rows;
  topRow_ = std::clamp(topRow_, kFixedRows, std::max(kFixedRows, rowCount_ - 1));
  if (QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent change(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&change);
  }
  update();
}

int TStringGrid::RowHeights(int row) const {
  if (row < 0 || row >= rowCount_) return defaultRowHeight_;
  return rowHeights_[static_cast<size_t>(row)];
}

void TStringGrid::SetRowHeights(int row, int height) {
  if (row < 0 || row >= rowCount_) return;
  rowHeights_[static_cast<size_t>(row)] = height;
  update();
}

QString TStringGrid::Cells(int col, int row) const {
  const auto found = cells_.find({col, row});
  return found == cells_.end() ? QString() : found->second;
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
  QString& cell = cells_[{col, row}];
  if (cell == text) return;
  cell = text;
  CellTextChanged(col, row);
}

void TStringGrid::SetCells(int col, int row, QLatin1StringView text) {
  QString& cell = cells_[{col, row}];
  if (cell == text) return;
  cell = text.toString();
  CellTextChanged(col, row);
}

void TStringGrid::SetTopRow(int row) {
  topRow_ = std::clamp(row, kFixedRows, std::max(kFixedRows, rowCount_ - 1));
  update();
}

void TStringGrid::SetLeftCol(int col) {
  leftCol_ = std::clamp(col, kFixedCols, std::max(kFixedCols, colCount_ - 1));
  update();
}

void TStringGrid::SetSelection(TGridRect selection) {
  selection_ = selection;
  update();
}

std::vector<int> TStringGrid::VisibleCols() const {
  std::vector<int> cols;
  for (int c = 0; c < std::min(kFixedCols, colCount_); ++c) cols.push_back(c);
  for (int c = leftCol_; c < colCount_; ++c) cols.push_back(c);
  return cols;
}

std::vector<int> TStringGrid::VisibleRows() const {
  std::vector<int> rows;
  for (int r = 0; r < std::min(kFixedRows, rowCount_); ++r) rows.push_back(r);
  for (int r = topRow_; r < rowCount_; ++r) rows.push_back(r);
  return rows;
}

namespace {

// Where a column (row) starts inside the border when the fixed ones come first
// and the scrolling ones follow from `first`, or -1 when it is not on view.
// Worked out in place: every changed cell of every tick asks for its rectangle.
template <typename Size>
int LineOffset(int index, int count, int fixed, int first, Size size) {
  if (index < 0 || index >= count || (index >= fixed && index < first)) return -1;
  int offset = TStringGrid::kBorderWidth;
  for (int i = 0; i < std::min({fixed, count, index}); ++i) {
    offset += size(i) + TStringGrid::kGridLineWidth;
  }
  for (int i = first; i < index; ++i) offset += size(i) + TStringGrid::kGridLineWidth;
  return offset;
}

}  // namespace

QRect TStringGrid::CellRect(int col, int row) const {
  const int left =
      LineOffset(col, colCount_, kFixedCols, leftCol_, [this](int c) { return ColWidth(c); });
  const int top =
      LineOffset(row, rowCount_, kFixedRows, topRow_, [this](int r) { return RowHeights(r); });
  if (left < 0 || top < 0) return {};
  return QRect(left, top, ColWidth(col), RowHeights(row));
}

void TStringGrid::CellTextChanged(int col, int row) {
  const QRect rect = CellRect(col, row);
  if (!rect.isEmpty()) update(rect);
  if (QAccessible::isActive() && col < colCount_ && row < rowCount_) {
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleTableInterface* table = grid ? grid->tableInterface() : nullptr) {
      if (QAccessibleInterface* cell = table->cellAt(row, col)) {
        QAccessibleEvent changed(cell, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
      }
    }
  }
}

void TStringGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect inside = rect().adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
  // Beyond the last row and column the grid shows its own colour.
  painter.fillRect(rect(), kCellColor);
  qDrawWinPanel(&painter, rect(), palette(), /*sunken=*/true);
  painter.setClipRect(inside);
  painter.setFont(font());

  for (int row : VisibleRows()) {
    for (int col : VisibleCols()) {
      const QRect cell = CellRect(col, row);
      // A tick changes a few cells; the others are clipped away anyway, and
      // laying out their texts would cost more than the whole tick.
      if (!event->region().intersects(cell.adjusted(0, 0, kGridLineWidth, kGridLineWidth))) {
        continue;
      }
      const bool fixed = col < kFixedCols || row < kFixedRows;
      const bool selected = !fixed && selection_.Contains(col, row);
      painter.fillRect(cell, selected ? kSelectedColor : fixed ? kFixedColor : kCellColor);
      // The lines right of and below every cell.
      painter.fillRect(cell.right() + 1, cell.top(), kGridLineWidth, cell.height() + kGridLineWidth,
                       kLineColor);
      painter.fillRect(cell.left(), cell.bottom() + 1, cell.width(), kGridLineWidth, kLineColor);
      painter.setPen(selected ? kSelectedTextColor : kTextColor);
      painter.save();
      painter.setClipRect(cell.intersected(inside));
      painter.drawText(cell.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       Cells(col, row));
      painter.restore();
    }
  }
}

}  // namespace kronvel
