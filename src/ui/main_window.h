// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "clock/clock_types.h"
#include "clock/tick_timer.h"
#include "pc/pc.h"
#include "ui/cmos_view.h"
#include "ui/live_machine.h"
#include "ui/rollover_tests.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace kronvel {

class MachineControl;
class TComboBox;
class TRadioButton;
class TRadioGroup;
class TStringGrid;
class TTimer;

// The program's state. Zero at program start; each variable has one owner:
// the start-up, the clock display, the rollover simulation or the power group.
extern bool AutoMode;  // started with the argument "A"; cleared at the first paint

extern ClockDate DosDate;  // the clocks as the last tick read them
extern ClockTime DosTime;
extern ClockDate BiosDate;  // only while Read Bios is checked
extern ClockTime BiosTime;
extern uint8_t CmosReference;   // RTC register D at window creation, decoded
extern uint16_t CmosReadCount;  // ticks whose raw data-port read differed from it

extern ClockDate SavedDosDate;  // DOS date and time taken by the last start
extern ClockTime SavedDosTime;
extern std::array<ClockDate, kRolloverTests.size()> TestDates;  // loaded at paint
extern ClockTime TestTime;
extern int16_t TestIndex;  // ComboBox1's item taken by the last start; -1 for none
extern bool SimActive;
extern bool StartPending;
extern bool RestorePending;
extern bool ChangeDosAtStart;  // ChangeDos as the last start request found it

extern uint8_t PowerState;  // the power manager's state as last read

extern std::unique_ptr<TTickTimer> TickTimer;

// Puts every variable above back to its program-start value, so that a new main
// window in the same process starts as a fresh program would.
void ResetProgramState();

// The program's one main window: the clock grids, the test controls, the power
// manager's group, the menu and the once-a-second refresh timer. Closing it
// ends the program.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 447;
  static constexpr int kClientHeight = 409;

  // `arguments` is the command line without the program name and without the
  // options the window framework took for itself. With `machine` (whose pc()
  // is `pc`) the window offers its Machine menu; each item that powers the
  // machine on again ends this window's use of `pc` and emits MachineRestarted.
  TForm1(Pc& pc, QStringList arguments, MachineControl* machine = nullptr,
         QWidget* parent = nullptr);
  ~TForm1() override;

  Pc& Machine() { return pc_; }
  // Set when the machine is the computer itself; none for the emulated PC.
  void SetLiveMachine(LiveMachine live) { live_ = std::move(live); }
  LiveMachine* Live() { return live_ ? &*live_ : nullptr; }

  // The components, owned by the window.
  TTimer* Timer1 = nullptr;
  TStringGrid* Grd1 = nullptr;
  TStringGrid* Grd2 = nullptr;
  QCheckBox* AdjustCheck = nullptr;
  QPushButton* BSim = nullptr;
  QPushButton* BRes = nullptr;
  QCheckBox* ReadBios = nullptr;
  QCheckBox* ChangeDos = nullptr;
  QMenuBar* MainMenu1 = nullptr;
  QMenu* Test = nullptr;
  QAction* Simulate1 = nullptr;
  QAction* Restore1 = nullptr;
  // The Machine menu, only with a machine to control.
  QMenu* Machine1 = nullptr;
  QMenu* Profile1 = nullptr;
  std::vector<QAction*> ProfileItems;  // one per machine profile, in the table's order
  QAction* PowerOffFor1 = nullptr;
  QAction* BiosSetup1 = nullptr;
  QAction* SetToToday1 = nullptr;
  QAction* CmosBytes1 = nullptr;
  QMenu* Help1 = nullptr;
  QAction* UsingKronvel1 = nullptr;
  QAction* About1 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLabel* Label3 = nullptr;
  TRadioGroup* PowerGroup = nullptr;
  TRadioButton* PowerOff = nullptr;
  TRadioButton* PowerStd = nullptr;
  TRadioButton* PowerAdv = nullptr;
  QLabel* NotInstalled = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TComboBox* ComboBox2 = nullptr;
  QLabel* Label1 = nullptr;

  // Event handlers, each bound to its control in the constructor.
  void FormCreate();
  void FormDestroy();
  void FormPaint();
  void FormClose();
  void Timer1Timer();
  void ReadBiosClick();
  void Edit3DblClick();
  void BSimClick();
  void BResClick();
  void Simulate1Click();
  void Restore1Click();
  void PowerOffClick();
  void PowerStdClick();
  void PowerAdvClick();
  void AdjustCheckKeyDown(int key);
  void ReadBiosKeyDown(int key);
  void ChangeDosKeyDown(int key);
  void Edit3KeyDown(int key);
  void UsingKronvel1Click();
  void About1Click();
  void ProfileItemClick(size_t profile);
  void PowerOffFor1Click();
  void BiosSetup1Click();
  void SetToToday1Click();
  void CmosBytes1Click();

  // The CMOS view while it is open; null when closed or never opened.
  TCmosView* CmosView() const;
  // Opens the CMOS view; `previous`, the bytes an earlier window's view showed
  // last, so that what the power-on between changed is marked.
  void OpenCmosView(std::optional<CmosBytes> previous = std::nullopt);
  // What the CMOS view showed last when the Machine menu powered the machine
  // on again with the view open; none otherwise.
  const std::optional<CmosBytes>& CmosViewAtRestart() const { return cmosViewAtRestart_; }

 signals:
  // The window has closed: the message loop should end.
  void Closed();
  // The machine has powered on again from the Machine menu: this window is
  // done (hidden, its timer stopped) and the program starts afresh on it.
  void MachineRestarted();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateComponents();
  void CreateMachineMenu();
  // Machine menu items are offered only while no test runs or waits.
  void UpdateMachineMenu();
  void RestartMachine(const std::function<void(MachineControl&)>& powerOn);
  void BindEvents();
  void CentreOnClassicScreen();
  QSize OuterSize() const;

  // The steps of a paint, in their order.
  void PaintSelectorDefaults();
  void PrepareGrids();
  void PowerPaintStep();
  void PowerTickStep();
  void PaintLoadTests();
  void RefreshClocks();

  Pc& pc_;
  QStringList arguments_;
  MachineControl* machine_ = nullptr;
  QActionGroup* profileGroup_ = nullptr;
  // Whether the Machine menu's items were last offered: the tick sets them
  // only when that changes.
  std::optional<bool> machineMenuOffered_;
  bool firstPaintDone_ = false;
  std::optional<LiveMachine> live_;
  QPointer<TCmosView> cmosView_;
  std::optional<CmosBytes> cmosViewAtRestart_;
};

// The main window, set as soon as the window exists; routines that are not
// methods of the window reach its controls through it.
extern TForm1* Form1;

}  // namespace kronvel
