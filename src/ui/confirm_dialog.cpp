// SPDX-License-Identifier: MIT
#include "ui/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace kronvel {
namespace {

// Builds a modal question whose answer travels through QDialog's own accept and reject, so
// AskConfirmation needs only the code that exec returns. Help is wired to the caller's function
// and to neither of those, which is why it does not close the box.
constexpr int kIconSize = 32;

}  // namespace

TConfirmDialog::TConfirmDialog(const QString& text, std::function<void()> help, QWidget* owner)
    : QDialog(owner) {
  setObjectName(QStringLiteral("ConfirmDialog"));
  setWindowTitle(QStringLiteral("Confirm"));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("QuestionIcon"));
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(kIconSize));
  auto* message = new QLabel(text, this);
  message->setObjectName(QStringLiteral("Message"));

  YesButton = new QPushButton(QStringLiteral("&Yes"), this);
  NoButton = new QPushButton(QStringLiteral("&No"), this);
  HelpButton = new QPushButton(QStringLiteral("&Help"), this);
  // Enter answers Yes, or No while No has the focus. Help gives up auto-default, so Enter does not
  // open help from there.
  YesButton->setDefault(true);
  HelpButton->setAutoDefault(false);
  connect(YesButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(NoButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpButton, &QPushButton::clicked, this, [help = std::move(help)] {
    // An empty function is allowed here; calling one would throw std::bad_function_call.
    if (help) help();
  });

  auto* top = new QHBoxLayout;
  top->addWidget(icon, 0, Qt::AlignTop);
  top->addWidget(message, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* button : {YesButton, NoButton, HelpButton}) buttons->addWidget(button);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  // Holds the box at its layout's size hint, so it fits the question's length and cannot be
  // resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

ConfirmAnswer AskConfirmation(QWidget* owner, const QString& text, std::function<void()> help) {
  TConfirmDialog dialog(text, std::move(help), owner);
  // Esc, the close box and No all reject.
  return dialog.exec() == QDialog::Accepted ? ConfirmAnswer::kYes : ConfirmAnswer::kNo;
}

}  // namespace kronvel
