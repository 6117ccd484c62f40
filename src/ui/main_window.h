#pragma once

#include <QMainWindow>
#include <QStringList>

#include "platform/pc.h"

namespace kronvel {

// The program's one main window: the clock grids, the test controls, the power
// manager's group, the menu and the once-a-second refresh timer.
class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // `arguments` is the command line without the program name and without the
  // options the window framework took for itself.
  TForm1(Pc& pc, QStringList arguments, QWidget* parent = nullptr);
  ~TForm1() override;

  Pc& Machine() { return pc_; }

 private:
  Pc& pc_;
  QStringList arguments_;
};

// The main window, set as soon as the window exists; routines that are not
// methods of the window reach its controls through it.
extern TForm1* Form1;

}  // namespace kronvel
