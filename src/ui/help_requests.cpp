#include "ui/help_requests.h"

namespace kronvel {

void OpenHelpTopic(const QString&) {}
void OpenHelpContext(uint32_t) {}

}  // namespace kronvel
