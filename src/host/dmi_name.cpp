// SPDX-License-Identifier: MIT
#include "host/dmi_name.h"

#include <array>
#include <fstream>
#include <string_view>

namespace kronvel {
namespace {

// Three small files in one folder are read in this order and joined into one line of text. Blank
// and unreadable files are left out on reading, so the text is built only from parts that have a
// value.
constexpr std::array<std::string_view, 3> kFiles{"sys_vendor", "product_name", "bios_version"};

// A file that cannot be opened gives an empty string, just like a blank one; only the first line
// counts.
std::string Value(const std::string& folder, std::string_view file) {
  std::ifstream in(folder + "/" + std::string{file});
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
  return line;
}

std::string Field(const DmiName& name, std::string_view key) {
  for (const auto& [k, v] : name.fields) {
    if (k == key) return v;
  }
  return {};
}

}  // namespace

DmiName ReadDmiName(const std::string& folder) {
  DmiName name;
  for (const std::string_view file : kFiles) {
    if (std::string value = Value(folder, file); !value.empty()) {
      name.fields.emplace_back(std::string{file}, std::move(value));
    }
  }
  return name;
}

// Separators go only between parts that are present: product "X" and BIOS "1.2" without a vendor
// give "X, BIOS 1.2".
std::string DmiName::Text() const {
  std::string text = Field(*this, "sys_vendor");
  if (const std::string product = Field(*this, "product_name"); !product.empty()) {
    if (!text.empty()) text += ' ';
    text += product;
  }
  if (const std::string bios = Field(*this, "bios_version"); !bios.empty()) {
    if (!text.empty()) text += ", ";
    text += "BIOS " + bios;
  }
  return text.empty() ? "unknown" : text;
}

}  // namespace kronvel
