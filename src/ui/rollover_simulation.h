#pragma once

namespace kronvel {

// The two steps of a tick that carry out a pending start or restore of a
// rollover test. They reach the window's controls through Form1.
void StartSimulation();
void EndSimulation();

}  // namespace kronvel
