// SPDX-License-Identifier: MIT
#include "ui/main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <utility>

#include "clock/rtc_access.h"
#include "pc/rtc_registers.h"
#include "ui/about_box.h"
#include "ui/classic_screen.h"
#include "ui/event_timer.h"
#include "ui/help_requests.h"
#include "ui/radio_button.h"
#include "ui/rollover_simulation.h"
#include "ui/startup_arguments.h"

namespace kronvel {

// Holds the program's shared state and takes the main window from construction to close. The
// constructor builds the controls, binds their events and only then starts the timer. From there
// control arrives by signals, by the timer's callback and through one event filter, which turns
// expose, key and double-click events into handler calls. The state lives outside the window and
// outlasts it, so a second window in the same process needs ResetProgramState first; Form1 is not
// reset there, since the window sets and clears it itself.
TForm1* Form1 = nullptr;

bool AutoMode = false;
ClockDate DosDate;
ClockTime DosTime;
ClockDate BiosDate;
ClockTime BiosTime;
uint8_t CmosReference = 0;
uint16_t CmosReadCount = 0;
ClockDate SavedDosDate;
ClockTime SavedDosTime;
std::array<ClockDate, kRolloverTests.size()> TestDates{};
ClockTime TestTime;
int16_t TestIndex = 0;
bool SimActive = false;
bool StartPending = false;
bool RestorePending = false;
bool ChangeDosAtStart = false;
uint8_t PowerState = 0;
std::unique_ptr<TTickTimer> TickTimer;

void ResetProgramState() {
  AutoMode = false;
  DosDate = {};
  DosTime = {};
  BiosDate = {};
  BiosTime = {};
  CmosReference = 0;
  CmosReadCount = 0;
  SavedDosDate = {};
  SavedDosTime = {};
  TestDates = {};
  TestTime = {};
  TestIndex = 0;
  SimActive = false;
  StartPending = false;
  RestorePending = false;
  ChangeDosAtStart = false;
  PowerState = 0;
  TickTimer.reset();
}

// The order matters: Form1 comes first so that code reaching the window through it works during
// the rest of construction, BindEvents dereferences the controls CreateComponents made, and
// FormCreate measures the native window BindEvents created.
TForm1::TForm1(Pc& pc, QStringList arguments, MachineControl* machine, QWidget* parent)
    : QMainWindow(parent), pc_(pc), arguments_(std::move(arguments)), machine_(machine) {
  Form1 = this;
  CreateComponents();
  BindEvents();
  FormCreate();
}

TForm1::~TForm1() {
  FormDestroy();
  // Form1 is cleared only if it still points here; a window created later has already put itself
  // there and must stay reachable.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BindEvents() {
  Timer1->OnTimer = [this] { Timer1Timer(); };
  connect(ReadBios, &QCheckBox::toggled, this, [this] { ReadBiosClick(); });
  connect(BSim, &QPushButton::clicked, this, [this] { BSimClick(); });
  connect(BRes, &QPushButton::clicked, this, [this] { BResClick(); });
  connect(Simulate1, &QAction::triggered, this, [this] { Simulate1Click(); });
  connect(Restore1, &QAction::triggered, this, [this] { Restore1Click(); });
  connect(UsingKronvel1, &QAction::triggered, this, [this] { UsingKronvel1Click(); });
  connect(About1, &QAction::triggered, this, [this] { About1Click(); });
  PowerOff->OnClick = [this] { PowerOffClick(); };
  PowerStd->OnClick = [this] { PowerStdClick(); };
  PowerAdv->OnClick = [this] { PowerAdvClick(); };
  for (QObject* control : {static_cast<QObject*>(AdjustCheck), static_cast<QObject*>(ReadBios),
                           static_cast<QObject*>(ChangeDos), static_cast<QObject*>(Edit3)}) {
    control->installEventFilter(this);
  }
  // The form paints when the window system asks the window itself to redraw
  // (shown, restored, uncovered), never when only a control redraws. Qt paints
  // the controls through the window's paintEvent, so the native window's expose
  // requests are what tell the two apart.
  winId();
  // windowHandle() is null until the native window exists, so the winId() call above, made for its
  // side effect, must stay ahead of this line.
  windowHandle()->installEventFilter(this);
}

void TForm1::FormCreate() {
  TickTimer = std::make_unique<TTickTimer>();
  Timer1->SetEnabled(true);  // its first tick comes through the message loop
  CentreOnClassicScreen();
  AutoMode = false;
  if (IsAutomaticStart(arguments_)) {
    AdjustCheck->setChecked(true);
    // Or-ing the flag in keeps the other window states that are already set.
    setWindowState(windowState() | Qt::WindowMinimized);
    AutoMode = true;
  }
  CmosReference = ReadRtcRegister(pc_, rtc::kRegD);
  CmosReadCount = 0;
}

void TForm1::FormDestroy() {
  TickTimer.reset();
}

// The window's size with its frame. Activating the layout first applies pending layout changes, so
// size() is current even before the window is shown. A 400 by 300 window with margins of 4 left,
// right and below and 30 above gives 408 by 334; without a native window the margins count as
// zero.
QSize TForm1::OuterSize() const {
  layout()->activate();
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  return size().grownBy(frame);
}

void TForm1::CentreOnClassicScreen() {
  move(CentredOnClassicScreen(OuterSize()));
}

void TForm1::FormPaint() {
  PaintSelectorDefaults();
  PrepareGrids();
  PowerPaintStep();
  PaintLoadTests();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
  emit Closed();
}

// Window events and control events share this filter, and the window's branch returns early, so
// the key tests below see only the four controls. Handlers run before the control gets the event,
// and the event is still passed on: F1 opens help without being swallowed.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle()) {
    // Qt also sends an expose event when a window becomes hidden; isExposed() is false then, and
    // no paint step runs.
    if (event->type() == QEvent::Expose && windowHandle()->isExposed() && !isMinimized()) {
      FormPaint();
    }
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == AdjustCheck) AdjustCheckKeyDown(key);
    if (watched == ReadBios) ReadBiosKeyDown(key);
    if (watched == ChangeDos) ChangeDosKeyDown(key);
    if (watched == Edit3) Edit3KeyDown(key);
  } else if (event->type() == QEvent::MouseButtonDblClick && watched == Edit3) {
    Edit3DblClick();
  }
  return QMainWindow::eventFilter(watched, event);
}

// F1 in these controls opens their help topic, whatever the shift keys.
void TForm1::AdjustCheckKeyDown(int key) {
  if (key == Qt::Key_F1) OpenHelpTopic(QStringLiteral("Year2000"));
}
void TForm1::ReadBiosKeyDown(int key) {
  if (key == Qt::Key_F1) OpenHelpTopic(QStringLiteral("ReadBios"));
}
void TForm1::ChangeDosKeyDown(int key) {
  if (key == Qt::Key_F1) OpenHelpTopic(QStringLiteral("changedosdate"));
}
void TForm1::Edit3KeyDown(int key) {
  if (key == Qt::Key_F1) OpenHelpTopic(QStringLiteral("CMOSReadings"));
}

void TForm1::UsingKronvel1Click() {
  OpenHelpTopic(QStringLiteral("Main"));
}

void TForm1::About1Click() {
  // Nothing happens while there is no about box.
  if (AboutBox) AboutBox->ShowInFront();
}

}  // namespace kronvel
