// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "ui/main_window.h"

namespace kronvel::testing {

// A main window on a given machine, with its timer stopped so that a test
// delivers each tick itself.
class Form {
 public:
  explicit Form(Pc& pc, QStringList arguments = {});
  ~Form();

  TForm1* operator->() const { return form_.get(); }
  TForm1& operator*() const { return *form_; }

  // One tick, delivered the way the timer delivers it.
  void Tick();
  // Shows the window and waits until the window system has asked it to paint.
  void ShowAndPaint();

 private:
  std::unique_ptr<TForm1> form_;
};

// Runs `answer` on the next modal window as soon as it is open, while the code
// under test waits in it. Fails the test if none opens within a few seconds.
void AnswerNextModal(std::function<void(QWidget*)> answer);

// The texts of a grid row, columns 1 to 3.
std::vector<std::string> RowTexts(const TForm1& form, bool dates, int row);

}  // namespace kronvel::testing
