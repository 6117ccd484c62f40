// SPDX-License-Identifier: MIT
#include "ui/dialog_buttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <utility>

namespace kronvel {

// Makes the three buttons as children of the dialog but leaves the row without a parent, so the
// caller must add it to a layout. The caller must also connect ok, which gets no handler here.
DialogButtons MakeDialogButtons(QDialog& dialog, const QString& ok, std::function<void()> help) {
  DialogButtons buttons;
  buttons.ok = new QPushButton(ok, &dialog);
  buttons.cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
  buttons.help = new QPushButton(QStringLiteral("&Help"), &dialog);
  buttons.ok->setDefault(true);
  // Keeps Enter from opening help while Help has the focus.
  buttons.help->setAutoDefault(false);
  QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  QObject::connect(buttons.help, &QPushButton::clicked, &dialog, [help = std::move(help)] {
    if (help) help();
  });
  buttons.row = new QHBoxLayout;
  buttons.row->addStretch();
  for (QPushButton* button : {buttons.ok, buttons.cancel, buttons.help}) {
    buttons.row->addWidget(button);
  }
  return buttons;
}

}  // namespace kronvel
