// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <map>
#include <utility>
#include <vector>

namespace kronvel {

// A rectangle of cells by column and row, both ends included.
struct TGridRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  bool Contains(int col, int row) const {
    return col >= Left && col <= Right && row >= Top && row <= Bottom;
  }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// A grid of texts that paints its own cells: one fixed title row and one fixed
// title column, white cells, 1-pixel lines, no scroll bars. Texts are kept for
// any cell, also for rows beyond the row count, and appear when the row count
// grows to include them. The selection may lie outside the grid, so that no
// cell shows as selected.
class TStringGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFixedCols = 1;
  static constexpr int kFixedRows = 1;
  static constexpr int kGridLineWidth = 1;
  static constexpr int kBorderWidth = 2;  // the sunken frame around the cells

  TStringGrid(int colCount, int rowCount, int defaultColWidth, int defaultRowHeight,
              QWidget* parent = nullptr);

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  void SetRowCount(int rows);

  int DefaultColWidth() const { return defaultColWidth_; }
  int DefaultRowHeight() const { return defaultRowHeight_; }
  int RowHeights(int row) const;
  void SetRowHeights(int row, int height);

  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  // The same for a Latin-1 text: no QString is made while the cell keeps its text.
  void SetCells(int col, int row, QLatin1StringView text);

  // The first scrolling (non-fixed) row and column on view.
  int TopRow() const { return topRow_; }
  void SetTopRow(int row);
  int LeftCol() const { return leftCol_; }
  void SetLeftCol(int col);

  TGridRect Selection() const { return selection_; }
  void SetSelection(TGridRect selection);

  void SetWidth(int width) { resize(width, height()); }
  void SetHeight(int height) { resize(width(), height); }

  // Where a cell sits in the widget, or an empty rectangle when it is not on view.
  QRect CellRect(int col, int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The columns (rows) on view, in drawing order: the fixed ones, then from the
  // first scrolling one.
  std::vector<int> VisibleCols() const;
  std::vector<int> VisibleRows() const;
  int ColWidth(int) const { return defaultColWidth_; }
  void CellTextChanged(int col, int row);

  int colCount_;
  int rowCount_;
  int defaultColWidth_;
  int defaultRowHeight_;
  std::vector<int> rowHeights_;
  std::map<std::pair<int, int>, QString> cells_;  // by (column, row)
  int topRow_ = kFixedRows;
  int leftCol_ = kFixedCols;
  TGridRect selection_{kFixedCols, kFixedRows, kFixedCols, kFixedRows};
};

}  // namespace kronvel
