// SPDX-License-Identifier: MIT
#include "ui/string_grid.h"

#include <gtest/gtest.h>

#include <QImage>

namespace kronvel {
namespace {

// Checks the grid's cell texts, geometry, scrolling and painting. Geometry is read through
// CellRect, where an empty rectangle means the cell is not shown, and painting is checked on
// pixels of a grabbed image. Each test gets a fresh grid from the fixture.
class StringGridTest : public ::testing::Test {
 protected:
  StringGridTest() { grid.resize(400, 96); }

  QColor PixelInCell(int col, int row) {
    const QImage image = grid.grab().toImage();
    const QRect cell = grid.CellRect(col, row);
    // Bottom right of the cell, clear of its text.
    return image.pixelColor(cell.right() - 1, cell.bottom() - 1);
  }

  // Four columns and three rows, each cell 100 by 24 pixels.
  TStringGrid grid{4, 3, 100, 24};
};

TEST_F(StringGridTest, TextOfARowBeyondTheRowCountIsKeptAndShownOnceTheRowExists) {
  grid.SetCells(1, 3, "07");
  EXPECT_EQ(grid.Cells(1, 3), "07");
  EXPECT_TRUE(grid.CellRect(1, 3).isEmpty());

  grid.SetRowCount(4);
  EXPECT_FALSE(grid.CellRect(1, 3).isEmpty());
  EXPECT_EQ(grid.Cells(1, 3), "07");

  grid.SetRowCount(3);
  EXPECT_EQ(grid.Cells(1, 3), "07") << "shrinking hides the row, not its texts";
}

TEST_F(StringGridTest, CellsSitOnePixelLineApartInsideTheFrame) {
  EXPECT_EQ(grid.CellRect(0, 0), QRect(2, 2, 100, 24));
  EXPECT_EQ(grid.CellRect(1, 0), QRect(103, 2, 100, 24));
  EXPECT_EQ(grid.CellRect(0, 1), QRect(2, 27, 100, 24));
}

TEST_F(StringGridTest, RowHeightsFollowTheirOwnSettingAndNewRowsTakeTheDefault) {
  grid.SetRowHeights(2, 25);
  EXPECT_EQ(grid.RowHeights(2), 25);
  EXPECT_EQ(grid.CellRect(0, 2).height(), 25);
  grid.SetRowCount(4);
  EXPECT_EQ(grid.RowHeights(3), 24);
  // Rows 0 and 1 take 24 + 1 each and row 2 takes 25 + 1, which puts row 3 at 78.
  EXPECT_EQ(grid.CellRect(0, 3).top(), 2 + 25 + 25 + 26);
}

TEST_F(StringGridTest, ScrollingRowAndColumnMoveTheNonFixedCellsOnly) {
  grid.SetRowCount(4);
  grid.SetTopRow(2);
  EXPECT_TRUE(grid.CellRect(1, 1).isEmpty());
  // QRect's bottom() is the last pixel inside, so + 1 is the grid line and + 2 the next cell.
  EXPECT_EQ(grid.CellRect(1, 2).top(), grid.CellRect(1, 0).bottom() + 2);
  EXPECT_FALSE(grid.CellRect(0, 0).isEmpty()) << "the fixed row stays";

  grid.SetLeftCol(2);
  EXPECT_TRUE(grid.CellRect(1, 0).isEmpty());
  EXPECT_EQ(grid.CellRect(2, 0).left(), grid.CellRect(0, 0).right() + 2);

  grid.SetTopRow(1);
  grid.SetLeftCol(1);
  EXPECT_EQ(grid.CellRect(1, 1), QRect(103, 27, 100, 24));
}

TEST_F(StringGridTest, SelectionOutsideTheGridLeavesEveryCellWhite) {
  EXPECT_EQ(PixelInCell(1, 1), QColor(0, 0, 128)) << "a new grid selects its first cell";
  // Column 5, row 5 lies outside the 4 by 3 grid.
  grid.SetSelection({5, 5, 5, 5});
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 4; ++col) {
      // Column 3 spans pixels 305 to 404 of a 400 pixel wide grid, so its sample point would fall
      // outside the image.
      if (grid.CellRect(col, row).right() >= grid.width() - 2) continue;  // clipped at the edge
      EXPECT_EQ(PixelInCell(col, row), QColor(Qt::white)) << col << "," << row;
    }
  }
}

TEST_F(StringGridTest, CellTextsArePaintedAlsoWhenTheGridIsDisabled) {
  grid.setEnabled(false);
  grid.SetSelection({5, 5, 5, 5});
  const QImage blank = grid.grab().toImage();
  grid.SetCells(1, 1, "88");
  const QImage written = grid.grab().toImage();
  const QRect cell = grid.CellRect(1, 1);
  bool dark = false;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) {
      // Comparing with the blank image rules out the background and lines, and the lightness limit
      // rules out text painted too pale.
      if (written.pixelColor(x, y) != blank.pixelColor(x, y) &&
          written.pixelColor(x, y).lightness() < 128) {
        dark = true;
      }
    }
  }
  EXPECT_TRUE(dark);
}

}  // namespace
}  // namespace kronvel
