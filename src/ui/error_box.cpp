// SPDX-License-Identifier: MIT
#include "ui/error_box.h"

#include <QMessageBox>

#include "ui/application_title.h"

namespace kronvel {

// Blocks in exec's own event loop, so timers and other events are still served while the box is
// open.
void ShowErrorBox(QWidget* owner, const QString& message) {
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), message + QLatin1Char('.'),
                  QMessageBox::Ok, owner);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

}  // namespace kronvel
