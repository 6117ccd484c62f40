// SPDX-License-Identifier: MIT
// Machine > CMOS Bytes: the chip's bytes as the window's machine holds them,
// read without a port access, the named bytes labelled per machine, the
// changed ones marked at each tick; closed with Esc; not on a machine that
// no one can switch off.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <chrono>
#include <memory>
#include <sstream>
#include <vector>

#include "emulated/battery_backed_pc.h"
#include "emulated/emulated_pc.h"
#include "emulated/machine_config.h"
#include "emulated_pc_fixture.h"
#include "form_fixture.h"
#include "help/help_commands.h"
#include "help/help_engine.h"
#include "pc/rtc_registers.h"
#include "tracing_pc.h"
#include "ui/cmos_view.h"
#include "ui/event_timer.h"
#include "ui/help_requests.h"
#include "ui/main_window_host.h"
#include "ui/power_off_dialog.h"

namespace kronvel::testing {
namespace {

using namespace std::chrono_literals;

// Runs the CMOS byte table on an emulated machine with a virtual clock, so seconds pass when a
// test advances it. The fixture starts a battery-backed machine and hosts the main window with its
// timer switched off; Second() moves the clock and then delivers a tick by hand, which refreshes
// an open view and renews its change marks. Tests write bytes through the index and data ports as
// a program would, while the view takes a snapshot that must disturb neither the selected index
// nor the chip's flags.
constexpr uint16_t kIndexPort = 0x70;
constexpr uint16_t kDataPort = 0x71;

struct NameCase {
  CenturyMode century;
  uint8_t index;
  const char* name;  // empty: no fixed meaning on that machine
};

TEST(CmosByteName, NamesTheClockTheStatusRegistersAndTheCenturyOfEachLayout) {
  // The century mode decides what an index means: 32h is the century for kRam and kChip, nameless
  // for kCounter and half of a checksum for kRam37h. The nameless rows at 37h and 48h make sure
  // that one layout's label does not leak into another.
  const NameCase cases[] = {
      {.century = CenturyMode::kRam, .index = 0x00, .name = "seconds"},
      {.century = CenturyMode::kRam, .index = 0x09, .name = "year"},
      {.century = CenturyMode::kRam, .index = 0x0A, .name = "status A"},
      {.century = CenturyMode::kRam, .index = 0x0D, .name = "status D"},
      {.century = CenturyMode::kRam, .index = 0x0E, .name = ""},
      {.century = CenturyMode::kRam, .index = 0x32, .name = "century"},
      {.century = CenturyMode::kRam, .index = 0x37, .name = ""},
      {.century = CenturyMode::kRam, .index = 0x48, .name = ""},
      {.century = CenturyMode::kChip, .index = 0x32, .name = "century"},
      {.century = CenturyMode::kCounter, .index = 0x48, .name = "century (the chip's counter)"},
      {.century = CenturyMode::kCounter, .index = 0x32, .name = ""},
      {.century = CenturyMode::kRam37h, .index = 0x37, .name = "century"},
      {.century = CenturyMode::kRam37h, .index = 0x32, .name = "checksum, high byte"},
      {.century = CenturyMode::kRam37h, .index = 0x33, .name = "checksum, low byte"},
      {.century = CenturyMode::kRam37h, .index = 0x07, .name = "day of the month"},
  };
  for (const NameCase& c : cases) {
    // The index is cast for the message because a uint8_t would be streamed as a character.
    EXPECT_EQ(CmosByteName(c.index, c.century).toStdString(), c.name)
        << "byte " << int(c.index) << ", century mode " << int(c.century);
  }
}

// Two machines on one virtual clock, one of them looked at between every port
// access: a program on either sees the same, byte for byte and at the same
// machine time.
TEST(CmosBytesSnapshot, ChangesNothingAProgramSees) {
  VirtualTimeSource time;
  MachineConfig config;
  // Two seconds before midnight, so that the run carries every date register over into the year
  // 2000.
  config.start = At(1999, 12, 31, 23, 59, 58);
  EmulatedPc watched(time, config);
  EmulatedPc alone(time, config);
  std::vector<uint8_t> seen[2];
  for (int step = 0; step < 3000; ++step) {
    // Register C (flags that a read clears), A (update in progress, at bus
    // cycles), the seconds, and the data port with nothing selected since.
    const uint8_t index = std::array<uint8_t, 4>{rtc::kRegC, rtc::kRegA, rtc::kSeconds,
                                                 rtc::kRegA}[static_cast<size_t>(step % 4)];
    for (EmulatedPc* pc : {&watched, &alone}) {
      // Snapshots are taken both before the index is written and between that write and the reads.
      // The second would spoil the reads if it moved the selected index, and either would if it
      // cleared register C.
      if (pc == &watched) (void)watched.CmosBytes();
      pc->out(kIndexPort, index);
      if (pc == &watched) (void)watched.CmosBytes();
      // The comparison serves as the array index: 0 for the watched machine, 1 for the one left
      // alone.
      seen[pc == &alone].push_back(pc->in(kDataPort));
      seen[pc == &alone].push_back(pc->in(kDataPort));
    }
    // Steps 0, 97, ... 2910 make 31 advances, 3.1 seconds in all, enough to pass midnight. As 97
    // leaves 1 when divided by 4, the advances fall after each of the four registers in turn.
    if (step % 97 == 0) time.advance(100ms);
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(watched.selectedRtcIndex(), alone.selectedRtcIndex());
  // Equal leads over the shared clock show that taking a snapshot costs no machine time.
  EXPECT_EQ(watched.aheadOfTimeSource(), alone.aheadOfTimeSource());
  EXPECT_EQ(watched.CmosBytes(), alone.CmosBytes());
  EXPECT_EQ(watched.CmosBytes()[rtc::kYear], 0x00) << "the clock passed midnight meanwhile";
}

class CmosViewTest : public ::testing::Test {
 protected:
  // The profile name is a parameter so that a derived fixture can run on a machine with another
  // CMOS layout.
  explicit CmosViewTest(const char* profile = "at") {
    MachineConfig config;
    config.start = At(2010, 6, 15, 12, 0, 0);
    config.profile = FindMachineProfile(profile);
    config.power.reset();
    auto started = BatteryBackedPc::Start(time_, config, log_);
    // std::get throws if Start returned its other alternative, so a machine that did not start
    // ends the test here.
    machine_ = std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
    ResetProgramState();
    // The callback switches the window's own timer off, so no tick can come between a test's
    // steps.
    host_ =
        std::make_unique<MainWindowHost>(machine_->pc(), machine_.get(), QStringList{},
                                         [](TForm1& window) { window.Timer1->SetEnabled(false); });
  }

  TForm1& Window() { return host_->window(); }
  // The view must be open when this is called. A null pointer is reported with EXPECT_NE because
  // ASSERT_NE returns without a value and cannot be used in a function that has a result.
  TCmosView& View() {
    TCmosView* view = Window().CmosView();
    EXPECT_NE(view, nullptr);
    return *view;
  }
  // With sixteen bytes a row, index 32h (50) is row 50 / 16 = 3, column 50 % 16 = 2.
  QString Cell(uint8_t index) {
    return View().Bytes->item(index / kCmosBytesPerRow, index % kCmosBytesPerRow)->text();
  }
  // The clock moves first, so the tick already sees the new second.
  void Second() {
    time_.advance(1s);
    Window().Timer1->Deliver();
  }
  // A program's write of one CMOS byte through the ports.
  void Poke(uint8_t index, uint8_t value) {
    machine_->pc().out(kIndexPort, index);
    machine_->pc().out(kDataPort, value);
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // window goes before its machine, and the machine before the clock and the log it was started
  // with.
  VirtualTimeSource time_;
  std::ostringstream log_;
  std::unique_ptr<BatteryBackedPc> machine_;
  std::unique_ptr<MainWindowHost> host_;
};

TEST_F(CmosViewTest, ShowsEveryByteInHexSixteenARowAndItsName) {
  ASSERT_NE(Window().CmosBytes1, nullptr);
  EXPECT_EQ(Window().CmosView(), nullptr) << "closed until asked for";
  Window().CmosBytes1->trigger();
  TCmosView& view = View();
  EXPECT_FALSE(view.isModal());
  EXPECT_EQ(view.Bytes->columnCount(), 16);
  EXPECT_EQ(view.Bytes->rowCount(), 8) << "the chip's 128 bytes";
  // Row headers carry the index of the row's first byte in hex: row 3 starts at 3 * 16 = 30h.
  EXPECT_EQ(view.Bytes->verticalHeaderItem(3)->text(), "30");
  EXPECT_EQ(view.Bytes->horizontalHeaderItem(10)->text(), "A");
  // The bytes are BCD, so their hex digits read as the decimal start time, 2010-06-15 12:00.
  EXPECT_EQ(Cell(rtc::kHours), "12");
  EXPECT_EQ(Cell(rtc::kYear), "10");
  EXPECT_EQ(Cell(rtc::kCentury), "20");
  // Only the 24-hour bit is set; the bit for binary data is clear, which is why the clock bytes
  // are BCD.
  EXPECT_EQ(Cell(rtc::kRegB), "02");
  const QTableWidgetItem* century = view.Bytes->item(3, 2);
  EXPECT_EQ(century->toolTip(), "32h, century: 20h");
  EXPECT_EQ(century->data(Qt::AccessibleTextRole).toString(), "32h, century: 20h");
  EXPECT_TRUE(view.Legend->text().contains("32h century"));
  EXPECT_FALSE(view.Bytes->accessibleName().isEmpty());
  // Asks Qt's accessibility layer itself, so the name is checked as a screen reader would get it
  // and not only as a widget property.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view.Bytes);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->text(QAccessible::Name), view.Bytes->accessibleName());
}

TEST_F(CmosViewTest, ReadsNoPortOfTheWindowsMachine) {
  // A second window is built on the same machine through a tracing wrapper, which records the port
  // accesses that the fixture's own window would make unseen.
  TracingPc tracing(machine_->pc());
  TForm1 window(tracing, {}, machine_.get());
  window.Timer1->SetEnabled(false);
  // Creating the window reads ports, so the trace is emptied before the view opens.
  tracing.clearTrace();
  window.CmosBytes1->trigger();
  ASSERT_NE(window.CmosView(), nullptr);
  for (int i = 0; i < 5; ++i) window.CmosView()->Refresh();
  EXPECT_TRUE(tracing.trace().empty()) << "the view took its bytes through the port";
  EXPECT_EQ(machine_->pc().selectedRtcIndex(), rtc::kRegD) << "as the window's creation left it";
}

TEST_F(CmosViewTest, MarksWhatChangedSinceTheLastTick) {
  Window().CmosBytes1->trigger();
  Second();
  EXPECT_TRUE(View().Changed(rtc::kSeconds)) << "a second passed";
  EXPECT_FALSE(View().Changed(rtc::kCentury));

  // Written between two ticks, so the next refresh finds 19 where the last one saw 20.
  Poke(rtc::kCentury, 0x19);  // a program's write
  Second();
  EXPECT_TRUE(View().Changed(rtc::kCentury));
  EXPECT_EQ(Cell(rtc::kCentury), "19");
  EXPECT_TRUE(View().Bytes->item(3, 2)->font().bold());
  EXPECT_TRUE(View().Bytes->item(3, 2)->toolTip().endsWith(", changed"));
  EXPECT_FALSE(View().Changed(0x40));

  // Each refresh compares with the one before it, not with the bytes seen at opening, so an
  // unchanged 19 loses its mark.
  Second();
  EXPECT_FALSE(View().Changed(rtc::kCentury)) << "marked for one refresh only";
  EXPECT_FALSE(View().Bytes->item(3, 2)->font().bold());

  // The year is 10, below 80, so the tick replaces 19 with 20. The mark is there after that same
  // tick, which requires the view to be refreshed after the correction has written.
  Window().AdjustCheck->setChecked(true);  // Year 2000 Correction writes 20
  Second();
  EXPECT_TRUE(View().Changed(rtc::kCentury));
  EXPECT_EQ(Cell(rtc::kCentury), "20");
  EXPECT_EQ(View().ChangeCount->text(), "2 bytes changed") << "the century and the seconds";
}

TEST_F(CmosViewTest, StaysOpenOverAPowerOnAndMarksWhatItChanged) {
  Window().CmosBytes1->trigger();
  // The answer must be set up before the action is triggered, because the dialog then waits for
  // its user.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<TPowerOffDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->OneHour->click();
    dialog->OkButton->click();
  });
  Window().PowerOffFor1->trigger();
  // Lets events still queued by the power-off run before the bytes are looked at.
  QApplication::processEvents();
  // One hour off on top of the 12:00 start: the clock went on counting, and the open view shows it
  // without a tick from the test.
  EXPECT_EQ(Cell(rtc::kHours), "13");
  EXPECT_TRUE(View().Changed(rtc::kHours));
  EXPECT_FALSE(View().Changed(rtc::kYear));
}

TEST_F(CmosViewTest, EscClosesItAndF1AsksForItsTopic) {
  // Stands in for the help system and keeps the macros it is sent. For this command the data
  // argument is a pointer to text, which is copied into a string so that it can be examined after
  // the call.
  struct Recorder : HelpEngine {
    int Help(QWidget*, const QString&, uint32_t command, uintptr_t data) override {
      if (command == kHelpCommand) macros.emplace_back(reinterpret_cast<const char*>(data));
      return kHelpDone;
    }
    std::vector<std::string> macros;
  } help;
  SetHelpEngine(&help);
  Window().CmosBytes1->trigger();
  QTest::keyClick(&View(), Qt::Key_F1);
  QTest::keyClick(&View(), Qt::Key_Escape);
  // The engine is set for the whole program, so it is taken out before the local recorder goes out
  // of scope.
  SetHelpEngine(nullptr);
  EXPECT_EQ(Window().CmosView(), nullptr);
  ASSERT_EQ(help.macros.size(), 1u);
  EXPECT_NE(help.macros[0].find("CmosBytes"), std::string::npos) << help.macros[0];
  Second();  // a closed view is not refreshed, and opens again
  Window().CmosBytes1->trigger();
  EXPECT_NE(Window().CmosView(), nullptr);
}

// On a machine that keeps its century at 37h the labels move with it.
class CmosView37hTest : public CmosViewTest {
 protected:
  CmosView37hTest() : CmosViewTest("century-37h") {}
};

TEST_F(CmosView37hTest, LabelsTheCenturyWhereTheMachineKeepsIt) {
  Window().CmosBytes1->trigger();
  EXPECT_EQ(View().Bytes->item(3, 7)->toolTip(), "37h, century: 20h");
  // Only the start of the tip is compared, as the checksum's value depends on the other bytes.
  EXPECT_TRUE(View().Bytes->item(3, 2)->toolTip().startsWith("32h, checksum, high byte"));
}

// The computer itself: no Machine menu, so no view that would read its ports.
TEST(CmosViewOffered, NotOnAMachineNoOneCanSwitchOff) {
  VirtualTimeSource time;
  // The machine is used directly, with no BatteryBackedPc around it, so the form gets nothing that
  // could switch it off.
  EmulatedPc pc(time, MachineConfig{});
  ResetProgramState();
  Form form(pc);
  EXPECT_EQ(form->CmosBytes1, nullptr);
  // The search by object name also rules out an action that was created but not stored in the
  // member.
  EXPECT_EQ(form->findChild<QAction*>("CmosBytes1"), nullptr);
  // Calling the opening method directly, past the absent menu, must open nothing either.
  form->OpenCmosView();
  EXPECT_EQ(form->CmosView(), nullptr);
}

}  // namespace
}  // namespace kronvel::testing
