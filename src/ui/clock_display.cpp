// SPDX-License-Identifier: MIT
// The once-a-second refresh of the clock grids and the CMOS readings count.
#include <QCheckBox>
#include <QLineEdit>

#include "clock/clock_readers.h"
#include "clock/rtc_access.h"
#include "pc/rtc_registers.h"
#include "ui/cell_text.h"
#include "ui/century_correction.h"
#include "ui/main_window.h"
#include "ui/rollover_simulation.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

// Rows and columns of the two grids.
constexpr int kTitleRow = 0;
constexpr int kTitleCol = 0;
constexpr int kDosRow = 1;
constexpr int kRtcRow = 2;
constexpr int kBiosRow = 3;
constexpr int kRowsWithBios = 4;
constexpr int kRowsWithoutBios = 3;

// A selection at column 5, row 5 lies outside both grids: no cell shows as selected.
constexpr TGridRect kNoSelection{5, 5, 5, 5};

void SetRow(TStringGrid* grid, int row, const CellText& first, const CellText& second,
            const CellText& third) {
  grid->SetCells(1, row, first.View());
  grid->SetCells(2, row, second.View());
  grid->SetCells(3, row, third.View());
}

void SetTitles(TStringGrid* grid, int row, const char* first, const char* second,
               const char* third) {
  grid->SetCells(1, row, QString::fromLatin1(first));
  grid->SetCells(2, row, QString::fromLatin1(second));
  grid->SetCells(3, row, QString::fromLatin1(third));
}

void PrepareGrid(TStringGrid* grid, const char* const titles[6]) {
  grid->SetWidth(grid->ColCount() * grid->DefaultColWidth());
  grid->SetHeight(kRowsWithBios * grid->DefaultRowHeight());
  SetTitles(grid, kTitleRow, titles[0], titles[1], titles[2]);
  grid->SetCells(kTitleCol, kDosRow, QString::fromLatin1(titles[3]));
  grid->SetCells(kTitleCol, kRtcRow, QString::fromLatin1(titles[4]));
  grid->SetCells(kTitleCol, kBiosRow, QString::fromLatin1(titles[5]));
}

}  // namespace

void TForm1::Timer1Timer() {
  TickTimer->Read(pc_, true);
  if (StartPending) StartSimulation();
  if (RestorePending) EndSimulation();
  RefreshClocks();
  PowerTickStep();
  UpdateMachineMenu();
  // After everything this tick wrote; the view reads no port.
  if (TCmosView* view = CmosView()) view->Refresh();
}

void TForm1::RefreshClocks() {
  // The data port alone shows whatever register was selected last; after this
  // program's own last access that is register D, so a difference means someone
  // else reached the clock in between.
  if (ReadRtcDataPort(pc_) != CmosReference) ++CmosReadCount;  // wraps at 16 bits

  const uint8_t seconds = ReadRtcRegister(pc_, rtc::kSeconds);
  const uint8_t minutes = ReadRtcRegister(pc_, rtc::kMinutes);
  const uint8_t hours = ReadRtcRegister(pc_, rtc::kHours);
  const uint8_t day = ReadRtcRegister(pc_, rtc::kDayOfMonth);
  const uint8_t month = ReadRtcRegister(pc_, rtc::kMonth);
  const uint8_t year = ReadRtcRegister(pc_, rtc::kYear);
  const uint8_t century = ReadRtcRegister(pc_, rtc::kCentury);
  ReadRtcRegister(pc_, rtc::kRegD);  // leaves register D selected for the next tick's raw read
  if (AdjustCheck->isChecked()) {
    // At most one write; this tick still shows the century as read.
    if (const auto corrected = CorrectedCentury(year, century)) {
      WriteRtcRegister(pc_, rtc::kCentury, *corrected);
    }
  }

  GetDosDate(pc_, DosDate);
  GetDosTime(pc_, DosTime);
  if (ReadBios->isChecked()) {
    GetBiosDate(pc_, BiosDate);
    GetBiosTime(pc_, BiosTime);
  }

  // The BIOS rows are written even while hidden, so that they show the last
  // values read as soon as Read Bios is checked.
  SetRow(Grd1, kDosRow, TwoDigits(DosDate.Day), TwoDigits(DosDate.Month), FourDigits(DosDate.Year));
  SetRow(Grd1, kRtcRow, TwoDigits(day), TwoDigits(month), RtcYearText(century, year));
  SetRow(Grd1, kBiosRow, TwoDigits(BiosDate.Day), TwoDigits(BiosDate.Month),
         FourDigits(BiosDate.Year));
  SetRow(Grd2, kDosRow, TwoDigits(DosTime.Hour), TwoDigits(DosTime.Minute),
         TwoDigits(DosTime.Second));
  SetRow(Grd2, kRtcRow, TwoDigits(hours), TwoDigits(minutes), TwoDigits(seconds));
  SetRow(Grd2, kBiosRow, TwoDigits(BiosTime.Hour), TwoDigits(BiosTime.Minute),
         TwoDigits(BiosTime.Second));
  // Written only when it changes: setting a line edit's text lays it out anew
  // and clears whatever the user has selected in it.
  const CellText count = Count(CmosReadCount);
  if (Edit3->text() != count.View()) Edit3->setText(count.View().toString());
}

void TForm1::PrepareGrids() {
  static const char* const kDateTitles[6] = {"Day",       "Month",     "Year",
                                             "DOS  Date", "RTC  Date", "BIOS Date"};
  static const char* const kTimeTitles[6] = {"Hour",      "Minutes",   "Seconds",
                                             "DOS  Time", "RTC  Time", "BIOS Time"};
  PrepareGrid(Grd1, kDateTitles);
  PrepareGrid(Grd2, kTimeTitles);
  Grd1->SetSelection(kNoSelection);
  Grd2->SetSelection(kNoSelection);
}

void TForm1::ReadBiosClick() {
  const int rows = ReadBios->isChecked() ? kRowsWithBios : kRowsWithoutBios;
  Grd1->SetRowCount(rows);
  Grd2->SetRowCount(rows);
  Grd1->SetTopRow(1);
  Grd2->SetTopRow(1);
  Grd1->SetLeftCol(1);
  Grd2->SetLeftCol(1);
  Grd1->SetSelection(kNoSelection);
  Grd2->SetSelection(kNoSelection);
}

// The field keeps its number until the next tick writes the new count.
void TForm1::Edit3DblClick() {
  CmosReadCount = 0;
}

}  // namespace kronvel
