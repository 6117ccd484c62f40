// SPDX-License-Identifier: MIT
#pragma once

namespace kronvel {

// Ties each radio button to the group box whose frame it stands in, though the
// button is a control of the window: the button is labelled by the group and
// the group is the label of its buttons, so the group's name is announced with
// each button.
void InstallRadioGroupAccessibility();

}  // namespace kronvel
