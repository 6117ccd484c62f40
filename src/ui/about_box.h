#pragma once

#include <QDialog>

namespace kronvel {

// The About box: product name and version, shown without being modal.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Makes the box visible and brings it to the front.
  void ShowInFront();
};

extern TAboutBox* AboutBox;

}  // namespace kronvel
