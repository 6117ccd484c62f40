// SPDX-License-Identifier: MIT
// Faults the model test found, each replayed as the sequence that showed it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "modal_script.h"
#include "program_run.h"
#include "ui/confirm_dialog.h"
#include "ui/main_window.h"

namespace kronvel::model {
namespace {

using namespace std::chrono_literals;

MachineConfig PowerManagerActive() {
  MachineConfig config;
  config.start = std::chrono::local_days{std::chrono::year{2024} / 5 / 6} + 10h;
  config.power = 3;
  return config;
}

// Simulate clicked twice before a tick, the timer ticking while the second
// warning is open: that tick starts the test, and the Yes that follows must
// not leave a second start pending in a running test.
TEST(ModelRegression, AYesAfterATickStartedTheTestInsideTheWarningRequestsNothing) {
  Machine machine(PowerManagerActive(), {});
  machine.form.ShowAndPaint();
  machine.time.advance(1s);
  machine.form.Tick();  // reads the power manager's state: the warning applies
  TForm1& form = *machine.form;

  {
    ModalScript yes(IsConfirmation,
                    [](QWidget* box) { static_cast<TConfirmDialog*>(box)->YesButton->click(); });
    form.BSim->click();
    ASSERT_TRUE(yes.Seen());
  }
  ASSERT_TRUE(StartPending);
  {
    ModalScript tickThenYes(IsConfirmation, [&machine](QWidget* box) {
      machine.time.advance(1s);
      machine.form.Tick();
      static_cast<TConfirmDialog*>(box)->YesButton->click();
    });
    form.BSim->click();
    ASSERT_TRUE(tickThenYes.Seen());
  }
  EXPECT_TRUE(SimActive);
  EXPECT_FALSE(StartPending);
  EXPECT_FALSE(form.BSim->isEnabled());
  EXPECT_FALSE(form.ChangeDos->isEnabled());
  form.close();
}

}  // namespace
}  // namespace kronvel::model
