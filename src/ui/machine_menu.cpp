// SPDX-License-Identifier: MIT
// The Machine menu: the machine's profile, a power-off for a while, the BIOS's
// setup and the host's date. Each item that powers the machine on again ends
// the window, as switching a PC off ends the programs on it.
#include "ui/machine_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <optional>

#include "clock/bcd.h"
#include "emulated/machine_config.h"
#include "emulated/machine_control.h"
#include "emulated/machine_profiles.h"
#include "pc/rtc_registers.h"
#include "ui/bios_setup_dialog.h"
#include "ui/cmos_view.h"
#include "ui/confirm_dialog.h"
#include "ui/event_timer.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"
#include "ui/power_off_dialog.h"
#include "ui/string_grid.h"

namespace kronvel {
namespace {

constexpr const char* kHelpTopicProperty = "helpTopic";
// The grids' RTC row and columns: day, month, year; hour, minute, second.
constexpr int kRtcGridRow = 2;
constexpr int kFirstCol = 1;
constexpr int kSecondCol = 2;
constexpr int kThirdCol = 3;
// The years the setup dialog takes.
constexpr int kFirstSetupYear = 1000;
constexpr int kLastSetupYear = 9999;
constexpr int kYearsPerCentury = 100;

// A string_view need not end in a null character, so its length is passed along.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The menu owns the returned action.
QAction* MachineItem(QMenu* menu, const QString& name, const QString& caption, const QString& topic,
                     const QString& description) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(name);
  action->setProperty(kHelpTopicProperty, topic);
  action->setStatusTip(description);
  action->setToolTip(description);
  action->setWhatsThis(description);
  return action;
}

// F1 on a highlighted item opens its topic, as F1 does in the window's controls.
class MenuHelpKey final : public QObject {
 public:
  using QObject::QObject;

  // Returning true consumes the key; false lets the menu handle it as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) {
      return false;
    }
    // The cast holds because CreateMachineMenu installs this filter on menus alone.
    const QAction* item = static_cast<QMenu*>(watched)->activeAction();
    if (!item || !item->property(kHelpTopicProperty).isValid()) return false;
    OpenHelpTopic(item->property(kHelpTopicProperty).toString());
    return true;
  }
};

// Drops the time of day. floor rounds down before 1970 as well, where a truncating cast would give
// the following day.
std::chrono::year_month_day DateOf(MachineControl::LocalSeconds when) {
  return std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(when)};
}

// A date and time the setup box takes, from the numbers a clock shows; none
// for what is no date (a damaged register) or a year the box cannot hold.
std::optional<MachineControl::LocalSeconds> SetupDateTime(int y, int mo, int d, int h, int m,
                                                          int sec) {
  using namespace std::chrono;
  const year_month_day date{year{y}, month(static_cast<unsigned>(mo)),
                            day(static_cast<unsigned>(d))};
  if (!date.ok() || y < kFirstSetupYear || y > kLastSetupYear || h > 23 || m > 59 || sec > 59) {
    return std::nullopt;
  }
  return local_days{date} + hours{h} + minutes{m} + seconds{sec};
}

// The RTC row of the grids as the last tick showed it; none before the first.
std::optional<MachineControl::LocalSeconds> RtcAsShown(const TForm1& form) {
  const auto cell = [](const TStringGrid* grid, int col) {
    return grid->Cells(col, kRtcGridRow).toInt();
  };
  return SetupDateTime(cell(form.Grd1, kThirdCol), cell(form.Grd1, kSecondCol),
                       cell(form.Grd1, kFirstCol), cell(form.Grd2, kFirstCol),
                       cell(form.Grd2, kSecondCol), cell(form.Grd2, kThirdCol));
}

// The RTC's registers now, as a look at the chip finds them: the program on
// the machine sees nothing of it.
std::optional<MachineControl::LocalSeconds> RtcNow(const MachineControl& machine) {
  const auto bytes = machine.CmosBytes();
  const auto value = [&bytes](uint8_t index) { return static_cast<int>(BcdToBin(bytes[index])); };
  return SetupDateTime(value(rtc::kCentury) * kYearsPerCentury + value(rtc::kYear),
                       value(rtc::kMonth), value(rtc::kDayOfMonth), value(rtc::kHours),
                       value(rtc::kMinutes), value(rtc::kSeconds));
}

// What the setup box opens on: the RTC as the window shows it, as it stands
// before the window's first tick, and the host's date and time where the RTC
// holds no date the box can show.
MachineControl::LocalSeconds SetupStart(const TForm1& form, const MachineControl& machine) {
  if (const auto shown = RtcAsShown(form)) return *shown;
  if (const auto now = RtcNow(machine)) return *now;
  return HostLocalNow();
}

}  // namespace

QString ProfileChangeQuestion(const QString& profile) {
  return QStringLiteral(
             "Switch the machine off and on again as \"%1\"? The clock and CMOS are kept; "
             "Kronvel starts afresh.")
      .arg(profile);
}

void TForm1::CreateMachineMenu() {
  Machine1 = MainMenu1->addMenu(QStringLiteral("&Machine"));
  Machine1->setObjectName(QStringLiteral("Machine1"));
  Profile1 = Machine1->addMenu(QStringLiteral("&Profile"));
  Profile1->setObjectName(QStringLiteral("Profile1"));
  Profile1->menuAction()->setObjectName(QStringLiteral("ProfileMenu1"));
  Profile1->menuAction()->setProperty(kHelpTopicProperty, kProfileHelpTopic);
  Profile1->menuAction()->setStatusTip(QStringLiteral("The kind of machine Kronvel runs on"));
  profileGroup_ = new QActionGroup(this);
  profileGroup_->setExclusive(true);
  const MachineProfile* running = RunningProfile(machine_->traits());
  for (size_t i = 0; i < kMachineProfiles.size(); ++i) {
    const MachineProfile& profile = kMachineProfiles[i];
    QAction* item = MachineItem(
        Profile1, QStringLiteral("Profile_%1").arg(Latin1(profile.name)),
        QStringLiteral("%1 \u2013 %2").arg(Latin1(profile.name), Latin1(profile.summary)),
        kProfileHelpTopic, Latin1(profile.summary));
    item->setCheckable(true);
    item->setChecked(&profile == running);
    profileGroup_->addAction(item);
    connect(item, &QAction::triggered, this, [this, i] { ProfileItemClick(i); });
    ProfileItems.push_back(item);
  }
  PowerOffFor1 = MachineItem(Machine1, QStringLiteral("PowerOffFor1"),
                             QStringLiteral("Power &Off For..."), kPowerOffForHelpTopic,
                             QStringLiteral("Switch the machine off for a while and on again"));
  BiosSetup1 = MachineItem(Machine1, QStringLiteral("BiosSetup1"), QStringLiteral("&BIOS Setup..."),
                           kBiosSetupHelpTopic,
                           QStringLiteral("Set the real-time clock as the BIOS setup does"));
  SetToToday1 = MachineItem(Machine1, QStringLiteral("SetToToday1"),
                            QStringLiteral("Set to &Today"), kSetToTodayHelpTopic,
                            QStringLiteral("Put this computer's date and time into the real-time "
                                           "clock"));
  // A look at the chip, which changes nothing: offered while a test runs too.
  Machine1->addSeparator();
  CmosBytes1 = MachineItem(Machine1, QStringLiteral("CmosBytes1"), QStringLiteral("&CMOS Bytes..."),
                           kCmosBytesHelpTopic,
                           QStringLiteral("Show the real-time clock chip's bytes, as they change"));
  connect(CmosBytes1, &QAction::triggered, this, [this] { CmosBytes1Click(); });
  connect(PowerOffFor1, &QAction::triggered, this, [this] { PowerOffFor1Click(); });
  connect(BiosSetup1, &QAction::triggered, this, [this] { BiosSetup1Click(); });
  connect(SetToToday1, &QAction::triggered, this, [this] { SetToToday1Click(); });
  connect(Machine1, &QMenu::aboutToShow, this, [this] { UpdateMachineMenu(); });
  auto* helpKey = new MenuHelpKey(this);
  Machine1->installEventFilter(helpKey);
  Profile1->installEventFilter(helpKey);
}

void TForm1::UpdateMachineMenu() {
  // Timer1Timer calls this on every tick, whether or not the menu has been built.
  if (!Machine1) return;
  // A start or restore that has been requested but not carried out blocks the items just as a
  // running test does: Timer1Timer acts on it at the next tick.
  const bool offered = !SimActive && !StartPending && !RestorePending;
  if (machineMenuOffered_ == offered) return;
  machineMenuOffered_ = offered;
  for (QAction* item : {Profile1->menuAction(), PowerOffFor1, BiosSetup1, SetToToday1}) {
    item->setEnabled(offered);
  }
  for (QAction* item : ProfileItems) item->setEnabled(offered);
}

void TForm1::RestartMachine(const std::function<void(MachineControl&)>& powerOn) {
  // Nothing of this window may reach the old machine once it is off.
  Timer1->SetEnabled(false);
  if (const TCmosView* view = CmosView()) {
    cmosViewAtRestart_ = view->Shown();
    cmosView_->hide();
  }
  hide();
  powerOn(*machine_);
  emit MachineRestarted();
}

void TForm1::ProfileItemClick(size_t profile) {
  UpdateMachineMenu();
  const MachineProfile* running = RunningProfile(machine_->traits());
  const MachineProfile& chosen = kMachineProfiles[profile];
  // Qt has already moved the check mark to the clicked item when triggered arrives. Each path that
  // leaves the machine as it was must therefore put the mark back on the running profile.
  const auto keepRunningChecked = [this, running] {
    for (size_t i = 0; i < ProfileItems.size(); ++i) {
      ProfileItems[i]->setChecked(&kMachineProfiles[i] == running);
    }
  };
  if (&chosen == running || !ProfileItems[profile]->isEnabled()) return keepRunningChecked();
  const ConfirmAnswer answer = AskConfirmation(this, ProfileChangeQuestion(Latin1(chosen.name)),
                                               [] { OpenHelpTopic(kProfileHelpTopic); });
  // A test may have been asked for while the question was open.
  UpdateMachineMenu();
  if (answer != ConfirmAnswer::kYes || !ProfileItems[profile]->isEnabled()) {
    return keepRunningChecked();
  }
  RestartMachine([&chosen](MachineControl& machine) { machine.ChangeProfile(chosen); });
}

void TForm1::PowerOffFor1Click() {
  UpdateMachineMenu();
  if (!PowerOffFor1->isEnabled()) return;
  const auto off = AskPowerOffTime(this, [] { OpenHelpTopic(kPowerOffForHelpTopic); });
  UpdateMachineMenu();
  // An empty value means the user cancelled, so this test must come before the value is
  // dereferenced.
  if (!off || !PowerOffFor1->isEnabled()) return;
  RestartMachine([off](MachineControl& machine) { machine.PowerOffFor(*off); });
}

void TForm1::BiosSetup1Click() {
  UpdateMachineMenu();
  if (!BiosSetup1->isEnabled()) return;
  const auto when = AskSetupDateTime(
      this, SetupStart(*this, *machine_),
      [this](MachineControl::LocalSeconds value) { return machine_->SetupRefusal(DateOf(value)); },
      [] { OpenHelpTopic(kBiosSetupHelpTopic); });
  UpdateMachineMenu();
  if (!when || !BiosSetup1->isEnabled()) return;
  RestartMachine([&when](MachineControl& machine) { machine.SetRtcBySetup(*when); });
}

void TForm1::SetToToday1Click() {
  UpdateMachineMenu();
  // One test is enough here, because no box opens on the way to the restart.
  if (!SetToToday1->isEnabled()) return;
  // An old machine's setup may refuse today's date; then nothing changes.
  if (const auto refusal = machine_->SetupRefusal(DateOf(HostLocalNow()))) {
    return ShowSetupRefusal(this, *refusal);
  }
  RestartMachine([](MachineControl& machine) { machine.SetToToday(); });
}

void TForm1::CmosBytes1Click() {
  OpenCmosView();
}

TCmosView* TForm1::CmosView() const {
  return cmosView_ && cmosView_->isVisible() ? cmosView_.data() : nullptr;
}

void TForm1::OpenCmosView(std::optional<CmosBytes> previous) {
  if (!machine_) return;
  if (!cmosView_) {
    MachineControl* machine = machine_;
    cmosView_ = new TCmosView([machine] { return machine->CmosBytes(); },
                              machine_->traits().century, std::move(previous), this);
  } else if (!cmosView_->isVisible()) {
    cmosView_->Refresh();
  }
  cmosView_->show();
  cmosView_->raise();
  cmosView_->activateWindow();
}

}  // namespace kronvel
