// SPDX-License-Identifier: MIT
#include "help/help_document.h"

namespace kronvel {

// Both lookups walk the topics in file order and return the first match, or nullopt; a topic
// without a context number matches no number, not even 0.
std::optional<size_t> HelpDocument::IndexOf(QStringView id) const {
  for (size_t i = 0; i < topics.size(); ++i) {
    if (topics[i].id.compare(id, Qt::CaseInsensitive) == 0) return i;
  }
  return std::nullopt;
}

std::optional<size_t> HelpDocument::IndexOfContext(uint32_t context) const {
  for (size_t i = 0; i < topics.size(); ++i) {
    if (topics[i].context == context) return i;
  }
  return std::nullopt;
}

}  // namespace kronvel
