#include "ui/main_window.h"

#include <utility>

namespace kronvel {

TForm1* Form1 = nullptr;

TForm1::TForm1(Pc& pc, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), pc_(pc), arguments_(std::move(arguments)) {
  Form1 = this;
}

TForm1::~TForm1() {
  Form1 = nullptr;
}

}  // namespace kronvel
