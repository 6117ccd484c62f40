// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace kronvel {

// The framework's box for an error that left an event handler: stop icon, one
// OK button, the application's title as caption and the message with a full
// stop appended. Modal; returns when the user has pressed OK.
void ShowErrorBox(QWidget* owner, const QString& message);

}  // namespace kronvel
