// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QRadioButton>
#include <functional>

#include "ui/radio_group.h"

namespace kronvel {

// A radio button whose check, by the user or by the program, goes through one
// path: checking an unchecked button unchecks its siblings (the radio buttons
// of the same parent), makes it their only Tab stop (Tab enters a group at its
// checked button; Up and Down move within it) and then runs OnClick. Checking a checked button and
// unchecking never run it. It is drawn flat until Ctl3D is set. A button that
// stands in a group box's frame without being its child names that group, so
// that assistive technology announces the group with the button.
class TRadioButton : public QRadioButton {
  Q_OBJECT

 public:
  explicit TRadioButton(const QString& caption, QWidget* parent = nullptr);

  std::function<void()> OnClick;

  bool Checked() const { return isChecked(); }
  void SetChecked(bool checked) { setChecked(checked); }

  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool ctl3D);

  TRadioGroup* Group() const { return group_; }
  void SetGroup(TRadioGroup* group) { group_ = group; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void TakeTabStop();

  bool ctl3D_ = false;
  QPointer<TRadioGroup> group_;
};

}  // namespace kronvel
