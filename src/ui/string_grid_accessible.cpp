// SPDX-License-Identifier: MIT
#include "ui/string_grid_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>
#include <map>
#include <utility>

#include "ui/string_grid.h"

namespace kronvel {
namespace {

// Any cell of the grid by its place in the grid, the fixed ones included.
QAccessibleInterface* GridCellOf(const TStringGrid* grid, int row, int col);

// One cell. Cells are not objects of their own, so the interface holds the
// grid and the cell's place in it; it turns invalid when the grid shrinks below
// it. To assistive technology the table is the value cells alone, as in any
// table with headers: the fixed row holds the column headers, the fixed column
// the row headers, and a value cell names both, so that a screen reader says
// "DOS  Date, Year, 2000".
class StringGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  StringGridCellAccessible(TStringGrid* grid, int row, int col)
      : grid_(grid), row_(row), col_(col) {}

  int GridRow() const { return row_; }
  int GridCol() const { return col_; }

  bool isValid() const override {
    return grid_ && row_ < grid_->RowCount() && col_ < grid_->ColCount();
  }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override {
    return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QString text(QAccessible::Text t) const override {
    if (!grid_ || (t != QAccessible::Name && t != QAccessible::Value)) return {};
    return grid_->Cells(col_, row_);
  }
  void setText(QAccessible::Text, const QString&) override {}  // the program writes the cells

  QRect rect() const override {
    if (!grid_) return {};
    const QRect local = grid_->CellRect(col_, row_);
    if (local.isEmpty()) return {};
    return QRect(grid_->mapToGlobal(local.topLeft()), local.size());
  }
  QAccessible::Role role() const override {
    if (row_ < TStringGrid::kFixedRows) return QAccessible::ColumnHeader;
    if (col_ < TStringGrid::kFixedCols) return QAccessible::RowHeader;
    return QAccessible::Cell;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!grid_) {
      s.invalid = true;
      return s;
    }
    s.disabled = !grid_->isEnabled();
    s.invisible = grid_->CellRect(col_, row_).isEmpty();
    s.readOnly = true;
    s.selected = isSelected();
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface)
      return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
  }

  bool isSelected() const override {
    return grid_ && row_ >= TStringGrid::kFixedRows && col_ >= TStringGrid::kFixedCols &&
           grid_->Selection().Contains(col_, row_);
  }
  // A header has no headers of its own.
  QList<QAccessibleInterface*> columnHeaderCells() const override {
    if (!IsValueCell()) return {};
    return {GridCellOf(grid_, 0, col_)};
  }
  QList<QAccessibleInterface*> rowHeaderCells() const override {
    if (!IsValueCell()) return {};
    return {GridCellOf(grid_, row_, 0)};
  }
  // In the table of value cells; a header lies at -1 across the headers.
  int columnIndex() const override { return col_ - TStringGrid::kFixedCols; }
  int rowIndex() const override { return row_ - TStringGrid::kFixedRows; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override { return parent(); }

 private:
  bool IsValueCell() const {
    return row_ >= TStringGrid::kFixedRows && col_ >= TStringGrid::kFixedCols;
  }

  QPointer<TStringGrid> grid_;
  int row_;
  int col_;
};

// The grid as a table of its value cells, headed by its fixed row and column.
// Its children are all its cells, row by row, the headers included.
class StringGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit StringGridAccessible(TStringGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  ~StringGridAccessible() override {
    for (const auto& [place, id] : cells_) QAccessible::deleteAccessibleInterface(id);
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  int childCount() const override { return grid()->RowCount() * grid()->ColCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    return GridCell(index / grid()->ColCount(), index % grid()->ColCount());
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    auto* cell = dynamic_cast<const StringGridCellAccessible*>(child);
    if (!cell || child->parent() != this) return -1;
    return cell->GridRow() * grid()->ColCount() + cell->GridCol();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    const QPoint local = grid()->mapFromGlobal(QPoint(x, y));
    for (int row = 0; row < grid()->RowCount(); ++row) {
      for (int col = 0; col < grid()->ColCount(); ++col) {
        if (grid()->CellRect(col, row).contains(local)) return GridCell(row, col);
      }
    }
    return nullptr;
  }

  // Any cell by its place in the grid; the headers are reached only this way
  // and through the value cells.
  QAccessibleInterface* GridCell(int row, int col) const {
    if (row < 0 || row >= grid()->RowCount() || col < 0 || col >= grid()->ColCount()) {
      return nullptr;
    }
    auto& id = cells_[{row, col}];
    if (id == 0) {
      id = QAccessible::registerAccessibleInterface(new StringGridCellAccessible(grid(), row, col));
    }
    return QAccessible::accessibleInterface(id);
  }

  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QAccessibleInterface* cellAt(int row, int column) const override {
    if (row < 0 || column < 0) return nullptr;
    return GridCell(row + TStringGrid::kFixedRows, column + TStringGrid::kFixedCols);
  }
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> selected;
    for (int row = 0; row < rowCount(); ++row) {
      for (int col = 0; col < columnCount(); ++col) {
        if (grid()->Selection().Contains(col + TStringGrid::kFixedCols,
                                         row + TStringGrid::kFixedRows)) {
          selected.push_back(cellAt(row, col));
        }
      }
    }
    return selected;
  }
  QString columnDescription(int column) const override {
    return grid()->Cells(column + TStringGrid::kFixedCols, 0);
  }
  QString rowDescription(int row) const override {
    return grid()->Cells(0, row + TStringGrid::kFixedRows);
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  int columnCount() const override { return grid()->ColCount() - TStringGrid::kFixedCols; }
  int rowCount() const override { return grid()->RowCount() - TStringGrid::kFixedRows; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  // The grid shows values; assistive technology reads it and selects nothing.
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  TStringGrid* grid() const { return static_cast<TStringGrid*>(widget()); }

  // Cell interfaces live in the accessibility cache; their ids by (row, column).
  mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

QAccessibleInterface* GridCellOf(const TStringGrid* grid, int row, int col) {
  auto* table = dynamic_cast<StringGridAccessible*>(
      grid ? QAccessible::queryAccessibleInterface(const_cast<TStringGrid*>(grid)) : nullptr);
  return table ? table->GridCell(row, col) : nullptr;
}

QAccessibleInterface* StringGridFactory(const QString&, QObject* object) {
  if (auto* grid = qobject_cast<TStringGrid*>(object)) return new StringGridAccessible(grid);
  return nullptr;
}

}  // namespace

void InstallStringGridAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(StringGridFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace kronvel
