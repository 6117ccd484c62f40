// SPDX-License-Identifier: MIT
#pragma once

namespace kronvel {

// Lets assistive technology read a TStringGrid as a table whose cells carry
// their texts, the title row and column as its headers. Safe to call more than
// once; every grid calls it when it is created.
void InstallStringGridAccessibility();

}  // namespace kronvel
