#include "ui/rollover_simulation.h"

#include "ui/main_window.h"

namespace kronvel {

void StartSimulation() {
  StartPending = false;
}

void EndSimulation() {
  RestorePending = false;
}

void TForm1::BSimClick() {}
void TForm1::Simulate1Click() {}
void TForm1::BResClick() {}
void TForm1::Restore1Click() {}
void TForm1::FormClose() {}

}  // namespace kronvel
