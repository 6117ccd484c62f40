// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>

namespace kronvel {

// A group box that only draws a frame with its title around radio buttons
// that are controls of the window, not of the group (see TRadioButton::Group).
class TRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  using QGroupBox::QGroupBox;
};

}  // namespace kronvel
