// SPDX-License-Identifier: MIT
// The manual page documents every key that KRONVEL_MACHINE takes, and no key
// that it does not: the parser's own list of known keys is the reference.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include "emulated/machine_config.h"

namespace kronvel {
namespace {

// The keys the parser names when it meets one it does not know.
std::set<std::string> KnownKeys() {
  const auto result = ParseMachineConfig("no-such-key=1");
  const auto* error = std::get_if<MachineConfigError>(&result);
  if (!error) return {};
  constexpr std::string_view kListStart = "known keys: ";
  const size_t at = error->message.find(kListStart);
  if (at == std::string::npos) return {};
  std::set<std::string> keys;
  std::stringstream list(error->message.substr(at + kListStart.size()));
  for (std::string key; std::getline(list, key, ',');) {
    key.erase(0, key.find_first_not_of(' '));
    if (!key.empty()) keys.insert(key);
  }
  return keys;
}

// The keys the page's MACHINE SETTINGS section describes, one "*key*=" a line.
std::set<std::string> DocumentedKeys() {
  std::ifstream page(KRONVEL_MAN_PAGE);
  std::set<std::string> keys;
  bool inSection = false;
  for (std::string line; std::getline(page, line);) {
    if (line.starts_with("# ")) inSection = line == "# MACHINE SETTINGS";
    const std::size_t end = line.find("*=");
    if (inSection && line.starts_with('*') && end != std::string::npos && end > 1) {
      keys.insert(line.substr(1, end - 1));
    }
  }
  return keys;
}

TEST(MachineKeysDocumented, TheManualPageDescribesExactlyTheKeysTheParserKnows) {
  const std::set<std::string> known = KnownKeys();
  ASSERT_FALSE(known.empty()) << "the parser's error message no longer lists the known keys";
  EXPECT_EQ(DocumentedKeys(), known) << "page: " << KRONVEL_MAN_PAGE;
}

}  // namespace
}  // namespace kronvel
