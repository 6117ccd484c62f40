// SPDX-License-Identifier: MIT
// The once-a-second refresh on the scripted machine: the order of its machine
// steps, the cell texts, the CMOS readings count, the century correction and
// the Read Bios rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "form_fixture.h"
#include "machine_steps.h"
#include "pc/rtc_registers.h"
#include "pc/services.h"
#include "recording_pc.h"
#include "ui/cell_text.h"
#include "ui/century_correction.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::Form;
using testing::MachineSteps;
using testing::RowTexts;

// Checks the clock window's refresh against a scripted PC whose CMOS array and interrupt handlers
// supply fixed readings. Three table-driven suites first pin down the plain functions for cell
// text, the joined year and the century rule. The fixture then builds a form on the scripted PC;
// its tests change registers or controls, run ticks and compare the recorded machine steps, the
// grid cells or the readings count. The selected CMOS index survives from one tick to the next, so
// the expected counts depend on which register was touched last.
struct TextCase {
  unsigned value;
  const char* twoDigits;
  const char* fourDigits;
};

class CellTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(CellTextTest, ZeroPaddedToTwoAndFourDigitsAndLongerNumbersInFull) {
  EXPECT_EQ(TwoDigits(GetParam().value).Text(), GetParam().twoDigits);
  EXPECT_EQ(FourDigits(GetParam().value).Text(), GetParam().fourDigits);
  EXPECT_EQ(TwoDigits(GetParam().value).View(), QLatin1StringView(GetParam().twoDigits));
}

// 165 is the highest number a register byte can decode to (0xFF is 15 * 10 + 15), and 65535 is the
// last value before the readings count wraps. Both are wider than two digits and must not be cut.
INSTANTIATE_TEST_SUITE_P(Values, CellTextTest,
                         ::testing::Values(TextCase{0, "00", "0000"}, TextCase{7, "07", "0007"},
                                           TextCase{59, "59", "0059"}, TextCase{99, "99", "0099"},
                                           TextCase{165, "165", "0165"},
                                           TextCase{2000, "2000", "2000"},
                                           TextCase{65535, "65535", "65535"}));

struct YearCase {
  uint8_t century;
  uint8_t year;
  const char* text;
};

class RtcYearTextTest : public ::testing::TestWithParam<YearCase> {};

TEST_P(RtcYearTextTest, CenturyAndYearJoinedEachByTheTwoDigitRule) {
  EXPECT_EQ(RtcYearText(GetParam().century, GetParam().year).Text(), GetParam().text);
}

// The two parts are joined as text, not added as numbers: 19 and 165 give "19" + "165", where 19 *
// 100 + 165 would give 2065. A century of 0 still takes two places, hence "0099".
INSTANTIATE_TEST_SUITE_P(Years, RtcYearTextTest,
                         ::testing::Values(YearCase{19, 99, "1999"}, YearCase{20, 0, "2000"},
                                           YearCase{0, 99, "0099"}, YearCase{19, 165, "19165"},
                                           YearCase{165, 165, "165165"}));

// Both inputs are decoded numbers, not BCD. `written` is empty when the century already suits the
// year, which means no register write is due.
struct CenturyCase {
  uint8_t year;
  uint8_t century;
  std::optional<uint8_t> written;
};

class CenturyCorrectionTest : public ::testing::TestWithParam<CenturyCase> {};

TEST_P(CenturyCorrectionTest, BelowEightyBelongsToTheTwentiethCenturyTheRestToTheNineteenth) {
  EXPECT_EQ(CorrectedCentury(GetParam().year, GetParam().century), GetParam().written);
}

// 79 and 80 sit on either side of the split: 79 with century 19 yields 20, 80 with century 20
// yields 19. An undecodable year of 165 falls on the upper side, and a century of 0 is replaced
// like a wrong one.
INSTANTIATE_TEST_SUITE_P(
    YearsAndCenturies, CenturyCorrectionTest,
    ::testing::Values(CenturyCase{99, 20, 19}, CenturyCase{79, 19, 20}, CenturyCase{80, 20, 19},
                      CenturyCase{0, 20, std::nullopt}, CenturyCase{99, 19, std::nullopt},
                      CenturyCase{165, 20, 19}, CenturyCase{165, 19, std::nullopt},
                      CenturyCase{0, 0, 20}, CenturyCase{79, 20, std::nullopt},
                      CenturyCase{80, 19, std::nullopt}));

// A scripted machine with a running clock at 1999-12-31 23:59:58 and the power
// manager installed in state 3.
class ClockDisplayTest : public ::testing::Test {
 protected:
  ClockDisplayTest() {
    pc.cmos[rtc::kSeconds] = 0x58;
    pc.cmos[rtc::kMinutes] = 0x59;
    pc.cmos[rtc::kHours] = 0x23;
    pc.cmos[rtc::kDayOfMonth] = 0x31;
    pc.cmos[rtc::kMonth] = 0x12;
    pc.cmos[rtc::kYear] = 0x99;
    pc.cmos[rtc::kCentury] = 0x19;
    pc.cmos[rtc::kRegD] = 0x80;
    // DOS answers in plain binary while the CMOS registers and the BIOS answer in BCD, so 12 here
    // and 0x12 there are the same month.
    pc.onIntr(kDosVector, dos::kGetDate, [](Regs& r) {
      r.cx = 1999;
      r.setDh(12);
      r.setDl(31);
    });
    // The three clocks differ by a second each, DOS 57, RTC 58 and BIOS 56, so a row filled from
    // the wrong source shows up in the seconds cell.
    pc.onIntr(kDosVector, dos::kGetTime, [](Regs& r) {
      r.setCh(23);
      r.setCl(59);
      r.setDh(57);
      r.setDl(42);
    });
    // The day comes from a member, so a test can change what the BIOS reports after the form has
    // been built.
    pc.onIntr(kBiosTimeVector, bios::kReadRtcDate, [this](Regs& r) {
      r.setCh(0x19);
      r.setCl(0x99);
      r.setDh(0x12);
      r.setDl(biosDay);
    });
    pc.onIntr(kBiosTimeVector, bios::kReadRtcTime, [](Regs& r) {
      r.setCh(0x23);
      r.setCl(0x59);
      r.setDh(0x56);
    });
    // Replies to the installation check and to the state query only. A call that sets the state
    // passes through with its registers unchanged, though it is still traced as 5401h.
    pc.onIntr(kMultiplexVector, 0x54, [this](Regs& r) {
      if (r.ax == power::kInstallationCheck) r.bx = power::kInstalledSignature;
      if (r.ax == power::kStateControl && r.bh() == power::kGetState) r.setBl(powerState);
    });
    // Built last, so that the registers and handlers are in place for whatever the window reads
    // while it is created.
    form = std::make_unique<Form>(pc);
  }

  // Declared before the form, so it is destroyed after the form that was built on it.
  RecordingPc pc;
  uint8_t biosDay = 0x31;
  uint8_t powerState = power::kStateAdv;
  std::unique_ptr<Form> form;
};

TEST_F(ClockDisplayTest, TickRunsItsStepsInOrder) {
  pc.clearTrace();
  form->Tick();
  EXPECT_THAT(MachineSteps(pc),
              ElementsAre("int 1Ah/00h", "raw", "rtc 00h", "rtc 02h", "rtc 04h", "rtc 07h",
                          "rtc 08h", "rtc 09h", "rtc 32h", "rtc 0Dh", "int 21h/2Ah", "int 21h/2Ch",
                          "int 2Fh/5401h", "int 2Fh/5401h"))
      << "the last call writes back the state whose button this tick checked";

  // The button is already checked by now, so checking it again changes nothing and the trace ends
  // with the state query alone.
  pc.clearTrace();
  form->Tick();
  EXPECT_THAT(MachineSteps(pc), ElementsAre("int 1Ah/00h", "raw", "rtc 00h", "rtc 02h", "rtc 04h",
                                            "rtc 07h", "rtc 08h", "rtc 09h", "rtc 32h", "rtc 0Dh",
                                            "int 21h/2Ah", "int 21h/2Ch", "int 2Fh/5401h"));
}

TEST_F(ClockDisplayTest, TickWithCorrectionAndReadBiosWritesTheCenturyBeforeReadingDosAndBios) {
  pc.cmos[rtc::kCentury] = 0x20;
  (*form)->AdjustCheck->setChecked(true);
  (*form)->ReadBios->setChecked(true);
  // An untraced tick gets the one-time write-back of the power state out of the way.
  form->Tick();
  pc.clearTrace();
  // That tick has corrected the register to 19, so the wrong century is put back; without this the
  // traced tick would have nothing to write.
  pc.cmos[rtc::kCentury] = 0x20;
  form->Tick();
  // Index 32h appears twice: once for the reading, and again for the write, because register D was
  // selected in between.
  EXPECT_THAT(MachineSteps(pc), ElementsAre("int 1Ah/00h", "raw", "rtc 00h", "rtc 02h", "rtc 04h",
                                            "rtc 07h", "rtc 08h", "rtc 09h", "rtc 32h", "rtc 0Dh",
                                            "rtc 32h", "write 19h", "int 21h/2Ah", "int 21h/2Ch",
                                            "int 1Ah/04h", "int 1Ah/02h", "int 2Fh/5401h"));
}

TEST_F(ClockDisplayTest, CellsShowTheDosAndRtcClocksAndTheHiddenBiosRowsHoldZeros) {
  form->Tick();
  EXPECT_THAT(RowTexts(**form, true, 1), ElementsAre("31", "12", "1999"));
  EXPECT_THAT(RowTexts(**form, true, 2), ElementsAre("31", "12", "1999"));
  // Row 3 is filled from the stored BIOS values even while the box is unchecked. They are zeros
  // until the first BIOS read, whereas before the first tick the cells are empty strings.
  EXPECT_THAT(RowTexts(**form, true, 3), ElementsAre("00", "00", "0000"));
  EXPECT_THAT(RowTexts(**form, false, 1), ElementsAre("23", "59", "57"));
  EXPECT_THAT(RowTexts(**form, false, 2), ElementsAre("23", "59", "58"));
  EXPECT_THAT(RowTexts(**form, false, 3), ElementsAre("00", "00", "00"));
  EXPECT_EQ(DosTime.Hundredths, 42) << "stored, never shown";
  // The header, the DOS row and the RTC row; the BIOS row lies beyond the count but its cells can
  // still be read.
  EXPECT_EQ((*form)->Grd1->RowCount(), 3);
}

TEST_F(ClockDisplayTest, UndecodableRegistersAreShownAsTheyDecode) {
  pc.cmos[rtc::kYear] = 0xFF;
  pc.cmos[rtc::kSeconds] = 0xA5;
  form->Tick();
  // 0xFF decodes to 15 * 10 + 15 = 165 and follows the century as "19" + "165"; the seconds 0xA5
  // give 10 * 10 + 5 = 105. Nothing is clamped to a valid date or time.
  EXPECT_EQ((*form)->Grd1->Cells(3, 2), "19165");
  EXPECT_EQ((*form)->Grd2->Cells(3, 2), "105");
}

TEST_F(ClockDisplayTest, ReadBiosShowsTheBiosRowAndItKeepsItsLastValuesWhileUnchecked) {
  QCheckBox* readBios = (*form)->ReadBios;
  readBios->click();
  EXPECT_EQ((*form)->Grd1->RowCount(), 4);
  EXPECT_EQ((*form)->Grd2->RowCount(), 4);
  EXPECT_THAT(RowTexts(**form, true, 3), ElementsAre("", "", "")) << "no tick has run yet";
  form->Tick();
  EXPECT_THAT(RowTexts(**form, true, 3), ElementsAre("31", "12", "1999"));
  EXPECT_THAT(RowTexts(**form, false, 3), ElementsAre("23", "59", "56"));

  readBios->click();
  EXPECT_EQ((*form)->Grd1->RowCount(), 3);
  // The BIOS now reports another day, but an unchecked tick does not ask it. The row therefore
  // comes back with 31 and turns to 01 only at the next checked tick.
  biosDay = 0x01;
  pc.clearTrace();
  form->Tick();
  EXPECT_TRUE(pc.calls(kBiosTimeVector, bios::kReadRtcDate).empty());
  readBios->click();
  EXPECT_THAT(RowTexts(**form, true, 3), ElementsAre("31", "12", "1999"));
  form->Tick();
  EXPECT_THAT(RowTexts(**form, true, 3), ElementsAre("01", "12", "1999"));
}

TEST_F(ClockDisplayTest, ReadBiosClickScrollsHomeAndHidesTheSelection) {
  for (TStringGrid* grid : {(*form)->Grd1, (*form)->Grd2}) {
    grid->SetSelection({1, 1, 1, 1});
    grid->SetTopRow(2);
  }
  (*form)->ReadBios->click();
  for (TStringGrid* grid : {(*form)->Grd1, (*form)->Grd2}) {
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(grid->LeftCol(), 1);
    // After the click the grid has rows 0 to 3, so a selection at row 5 covers no cell that is
    // drawn.
    EXPECT_EQ(grid->Selection(), (TGridRect{5, 5, 5, 5}));
  }
}

// A tick reads register D last, so the raw read at the start of the next tick, made without
// selecting an index, gets register D again. Its 0x80 decodes to 80, the reference value.
TEST_F(ClockDisplayTest, CountRisesWhenTheRawReadDecodesToAnotherValue) {
  form->Tick();
  EXPECT_EQ((*form)->Edit3->text(), "0") << "register D still holds the reference";

  // The low digit counts as ten, 7 * 10 + 10 = 80: decoded numbers are compared, not bytes, so a
  // different byte need not raise the count.
  pc.cmos[rtc::kRegD] = 0x7A;  // decodes to 80 as well
  form->Tick();
  EXPECT_EQ(CmosReadCount, 0);

  pc.cmos[rtc::kRegD] = 0x00;
  form->Tick();
  form->Tick();
  EXPECT_EQ(CmosReadCount, 2);
  EXPECT_EQ((*form)->Edit3->text(), "2");
}

TEST_F(ClockDisplayTest, CountWrapsFrom65535ToZero) {
  pc.cmos[rtc::kRegD] = 0x00;
  // The next raw read gives 0 instead of 80 and adds one, which takes the sixteen-bit count past
  // its top.
  CmosReadCount = 65535;
  form->Tick();
  EXPECT_EQ(CmosReadCount, 0);
  EXPECT_EQ((*form)->Edit3->text(), "0");
}

TEST_F(ClockDisplayTest, DoubleClickZeroesTheCountAndTheFieldFollowsAtTheNextTick) {
  pc.cmos[rtc::kRegD] = 0x00;
  for (int i = 0; i < 3; ++i) form->Tick();
  EXPECT_EQ((*form)->Edit3->text(), "3");
  (*form)->show();
  QTest::mouseDClick((*form)->Edit3, Qt::LeftButton);
  EXPECT_EQ(CmosReadCount, 0);
  // The double click clears the count but leaves the text alone. The next tick adds its own
  // difference before writing the field, which therefore goes from 3 to 1 without showing 0.
  EXPECT_EQ((*form)->Edit3->text(), "3");
  form->Tick();
  EXPECT_EQ((*form)->Edit3->text(), "1") << "this tick found a difference again";
}

TEST_F(ClockDisplayTest, CenturyWriteSelectsRegister32ForTheNextRawRead) {
  pc.cmos[rtc::kCentury] = 0x20;
  (*form)->AdjustCheck->setChecked(true);
  // The correction writes after register D has been read, and the scripted DOS and BIOS calls
  // select no register, so 32h stays selected when the tick ends.
  form->Tick();
  EXPECT_EQ(pc.selectedRtcIndex(), rtc::kCentury);
  form->Tick();
  EXPECT_EQ(CmosReadCount, 1) << "the raw read found the century, 19, not the reference 80";
}

// The registers are read before the correction writes, so a wrong century is still shown by the
// first tick and the corrected one appears at the second.
struct CorrectionCase {
  bool on;
  uint8_t year;     // BCD, as in the register
  uint8_t century;  // BCD
  const char* shownFirst;
  const char* shownNext;
};

class CenturyCorrectionOnTheMachineTest : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(CenturyCorrectionOnTheMachineTest, CellShowsTheCenturyAsReadThenAsCorrected) {
  const CorrectionCase& c = GetParam();
  RecordingPc pc;
  pc.cmos[rtc::kYear] = c.year;
  pc.cmos[rtc::kCentury] = c.century;
  Form form(pc);
  form->AdjustCheck->setChecked(c.on);
  form.Tick();
  EXPECT_EQ(form->Grd1->Cells(3, 2), c.shownFirst);
  form.Tick();
  EXPECT_EQ(form->Grd1->Cells(3, 2), c.shownNext);
}

// For year 0xFF and century 0x20 the first tick shows "20165"; 165 is not below 80, so 0x19 is
// written and the second tick shows "19165". The rows with the correction off must show the same
// text twice, even for a year and century that do not suit each other.
INSTANTIATE_TEST_SUITE_P(Registers, CenturyCorrectionOnTheMachineTest,
                         ::testing::Values(CorrectionCase{true, 0x99, 0x20, "2099", "1999"},
                                           CorrectionCase{true, 0x79, 0x19, "1979", "2079"},
                                           CorrectionCase{true, 0x80, 0x20, "2080", "1980"},
                                           CorrectionCase{true, 0x00, 0x20, "2000", "2000"},
                                           CorrectionCase{true, 0x99, 0x19, "1999", "1999"},
                                           CorrectionCase{true, 0xFF, 0x20, "20165", "19165"},
                                           CorrectionCase{false, 0x99, 0x20, "2099", "2099"},
                                           CorrectionCase{false, 0x00, 0x19, "1900", "1900"}));

// Year 05 with century 19 would call for a correction, and the check box is left as the form
// creates it, so this also holds the box to being off by default.
TEST(CenturyCorrectionOffTest, NeverWritesTheCenturyRegister) {
  RecordingPc pc;
  pc.cmos[rtc::kYear] = 0x05;
  pc.cmos[rtc::kCentury] = 0x19;
  Form form(pc);
  for (int i = 0; i < 3; ++i) form.Tick();
  // Only the data port is checked, since every register read has to write its index to the other
  // port.
  for (const PcOp& op : pc.ops(OpKind::kOut)) EXPECT_NE(op.port, kRtcDataPort);
}

}  // namespace
}  // namespace kronvel
