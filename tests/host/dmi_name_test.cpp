// SPDX-License-Identifier: MIT
#include "host/dmi_name.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace kronvel {
namespace {

namespace fs = std::filesystem;

// Writes the files of each row into a fresh temporary directory, has ReadDmiName describe the
// computer from them and compares the text. The rows show that line ends and trailing blanks are
// dropped, that a missing file leaves out only its own part, and that no files at all give
// "unknown".
struct DmiRow {
  const char* name;
  std::map<std::string, std::string> files;
  const char* text;
};

TEST(DmiName, NamesTheComputerFromWhatIsReadable) {
  const DmiRow rows[] = {
      {.name = "all three",
       .files = {{"sys_vendor", "QEMU\n"},
                 {"product_name", "Standard PC (i440FX + PIIX, 1996)\n"},
                 {"bios_version", "1.16.2-debian-1.16.2-1\n"}},
       .text = "QEMU Standard PC (i440FX + PIIX, 1996), BIOS 1.16.2-debian-1.16.2-1"},
      {.name = "no product",
       .files = {{"sys_vendor", "ACME \n"}, {"bios_version", "A07\n"}},
       .text = "ACME, BIOS A07"},
      {.name = "nothing readable", .files = {}, .text = "unknown"},
  };
  for (const DmiRow& row : rows) {
    std::string pattern = (fs::temp_directory_path() / "kronvel-dmi-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern is the real directory from here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Each stream is a temporary that closes at the end of the statement, so the text is on disk
    // before it is read.
    for (const auto& [file, text] : row.files) std::ofstream(pattern + "/" + file) << text;
    EXPECT_EQ(ReadDmiName(pattern).Text(), row.text) << row.name;
    fs::remove_all(pattern);
  }
}

}  // namespace
}  // namespace kronvel
