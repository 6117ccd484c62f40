// SPDX-License-Identifier: MIT
#include "pc/pc.h"

namespace kronvel {

// Out of line so the interface's vtable has one home.
Pc::~Pc() = default;

}  // namespace kronvel
