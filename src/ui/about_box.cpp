#include "ui/about_box.h"

namespace kronvel {

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {}

void TAboutBox::ShowInFront() {
  show();
  raise();
  activateWindow();
}

}  // namespace kronvel
