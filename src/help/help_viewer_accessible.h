// SPDX-License-Identifier: MIT
#pragma once

namespace kronvel {

// Presents the help viewer to assistive technology as the window it is, named
// by its title, where a plain widget would be announced as a filler.
void InstallHelpViewerAccessibility();

}  // namespace kronvel
