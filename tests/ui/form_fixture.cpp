// SPDX-License-Identifier: MIT
#include "form_fixture.h"

#include <QTest>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "ui/event_timer.h"
#include "ui/string_grid.h"

namespace kronvel::testing {

Form::Form(Pc& pc, QStringList arguments) {
  // Runs before the window is built, so that TForm1 starts from fresh program state and not from
  // what an earlier test left behind.
  ResetProgramState();
  form_ = std::make_unique<TForm1>(pc, std::move(arguments));
  form_->Timer1->SetEnabled(false);
}

Form::~Form() = default;

void Form::Tick() {
  form_->Timer1->Deliver();
}

void Form::ShowAndPaint() {
  form_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  QApplication::processEvents();
}

void AnswerNextModal(std::function<void(QWidget*)> answer) {
  auto* poll = new QTimer;
  auto waited = std::make_shared<int>(0);
  // The poll fires inside the modal window's own event loop, so the answer must be registered
  // before the code that opens the window is called.
  QObject::connect(poll, &QTimer::timeout, [poll, waited, answer = std::move(answer)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
      if (++*waited > 500) {
        ADD_FAILURE() << "no modal window opened";
        poll->deleteLater();
      }
      return;
    }
    // Stopped before the answer runs: an answer that itself opens a box starts another event loop,
    // where a live poll would call it again.
    poll->stop();
    poll->deleteLater();
    answer(modal);
  });
  poll->start(10);
}

std::vector<std::string> RowTexts(const TForm1& form, bool dates, int row) {
  const TStringGrid* grid = dates ? form.Grd1 : form.Grd2;
  return {grid->Cells(1, row).toStdString(), grid->Cells(2, row).toStdString(),
          grid->Cells(3, row).toStdString()};
}

}  // namespace kronvel::testing
