// SPDX-License-Identifier: MIT
// The power manager's group: installation and look at paint, state at every tick.
#include <QGroupBox>
#include <QLabel>

#include "clock/power_manager.h"
#include "pc/services.h"
#include "ui/main_window.h"
#include "ui/radio_button.h"

namespace kronvel {
namespace {

// The button that stands for a state, or none for a state the program does not know.
TRadioButton* ButtonOf(TForm1& form, uint8_t state) {
  switch (state) {
    case power::kStateOff:
      return form.PowerOff;
    case power::kStateStd:
      return form.PowerStd;
    case power::kStateAdv:
      return form.PowerAdv;
    default:
      return nullptr;
  }
}

}  // namespace

void TForm1::PowerPaintStep() {
  // The group's enabled state is the program's only record of the installation.
  PowerGroup->setEnabled(PowerInstalled(pc_));
  const bool installed = PowerGroup->isEnabled();
  PowerOff->setVisible(installed);
  PowerStd->setVisible(installed);
  PowerAdv->setVisible(installed);
  NotInstalled->setVisible(!installed);
  if (!installed) return;
  PowerState = GetPowerState(pc_);
  // The 3-D look is never taken back: it marks every state seen at some paint.
  if (TRadioButton* button = ButtonOf(*this, PowerState)) button->SetCtl3D(true);
}

void TForm1::PowerTickStep() {
  if (!PowerGroup->isEnabled()) return;
  PowerState = GetPowerState(pc_);
  // A new check runs the button's click handler, which writes the state back once.
  if (TRadioButton* button = ButtonOf(*this, PowerState)) button->SetChecked(true);
}

void TForm1::PowerOffClick() {
  SetPowerState(pc_, power::kStateOff);
}
void TForm1::PowerStdClick() {
  SetPowerState(pc_, power::kStateStd);
}
void TForm1::PowerAdvClick() {
  SetPowerState(pc_, power::kStateAdv);
}

}  // namespace kronvel
