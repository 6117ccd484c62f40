// SPDX-License-Identifier: MIT
#include "help/help_engine.h"

namespace kronvel {

HelpEngine::~HelpEngine() = default;

}  // namespace kronvel
