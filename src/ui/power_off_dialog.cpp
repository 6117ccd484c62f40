// SPDX-License-Identifier: MIT
#include "ui/power_off_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "ui/dialog_buttons.h"

namespace kronvel {
namespace {

using std::chrono::days;
using std::chrono::hours;
using std::chrono::minutes;

// A year of the calendar's common length: the clock comes back on the same
// date and time unless a leap day lies between.
constexpr minutes kOneYear = days{365};

}  // namespace

// Builds the dialog with one minute already chosen, so Chosen has an answer even if the user goes
// straight to the OK button. The help callback is moved on to the button row and is empty here
// afterwards.
TPowerOffDialog::TPowerOffDialog(std::function<void()> help, QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("PowerOffDialog"));
  setWindowTitle(QStringLiteral("Power Off For"));
  setModal(true);

  auto* text =
      new QLabel(QStringLiteral("Switch the machine off for this long, then on again:"), this);
  OneMinute = new QRadioButton(QStringLiteral("1 m&inute"), this);
  OneHour = new QRadioButton(QStringLiteral("1 h&our"), this);
  OneDay = new QRadioButton(QStringLiteral("1 &day"), this);
  OneYear = new QRadioButton(QStringLiteral("1 &year (365 days)"), this);
  Minutes = new QRadioButton(QStringLiteral("&Minutes:"), this);
  MinutesCount = new QSpinBox(this);
  // The lower bound of 1 rules out a power-off of no length; the spin box holds typed values
  // within the range too.
  MinutesCount->setRange(1, kMostMinutes);
  MinutesCount->setValue(1);
  MinutesCount->setAccessibleName(QStringLiteral("Minutes switched off"));
  OneMinute->setChecked(true);
  auto* choices = new QButtonGroup(this);
  for (QRadioButton* button : {OneMinute, OneHour, OneDay, OneYear, Minutes}) {
    choices->addButton(button);
  }
  // toggled reports only changes, and Minutes starts unchecked, so the first state is set by hand.
  // From then on the count is enabled exactly while Minutes is checked.
  MinutesCount->setEnabled(false);
  connect(Minutes, &QRadioButton::toggled, MinutesCount, &QSpinBox::setEnabled);

  const DialogButtons buttons =
      MakeDialogButtons(*this, QStringLiteral("Power Off"), std::move(help));
  OkButton = buttons.ok;
  CancelButton = buttons.cancel;
  HelpButton = buttons.help;
  // accept() makes exec() return Accepted, the one result for which AskPowerOffTime reads the
  // choice.
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* grid = new QGridLayout;
  grid->addWidget(OneMinute, 0, 0);
  grid->addWidget(OneHour, 1, 0);
  grid->addWidget(OneDay, 2, 0);
  grid->addWidget(OneYear, 3, 0);
  grid->addWidget(Minutes, 4, 0);
  grid->addWidget(MinutesCount, 4, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text);
  layout->addLayout(grid);
  layout->addLayout(buttons.row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The longer units convert to minutes without loss: an hour gives 60, a day 1440 and the year 365
// * 1440 = 525600. The last return serves OneMinute and would also cover no button being checked.
minutes TPowerOffDialog::Chosen() const {
  if (OneHour->isChecked()) return hours{1};
  if (OneDay->isChecked()) return days{1};
  if (OneYear->isChecked()) return kOneYear;
  if (Minutes->isChecked()) return minutes{MinutesCount->value()};
  return minutes{1};
}

// Blocks until the dialog closes, though exec() runs an event loop of its own and the
// application's timers keep firing meanwhile. Any way out other than accepting gives nullopt,
// which callers must tell apart from a duration.
std::optional<minutes> AskPowerOffTime(QWidget* owner, std::function<void()> help) {
  TPowerOffDialog dialog(std::move(help), owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Chosen();
}

}  // namespace kronvel
