#include "ui/help_requests.h"

namespace kronvel {
namespace {
QString helpFile;
}

void SetHelpFile(const QString& fileName) { helpFile = fileName; }
QString HelpFile() { return helpFile; }

void OpenHelpTopic(const QString&) {}
void OpenHelpContext(uint32_t) {}

}  // namespace kronvel
