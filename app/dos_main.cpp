// SPDX-License-Identifier: MIT
// kronvel-dos: a real-mode DOS program run on the emulated PC, on virtual
// time, with the same machine settings and CMOS file as the window's.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "dos_command_line.h"
#include "emulated/battery_backed_pc.h"
#include "emulated/cpu/dos_program.h"
#include "emulated/machine_config.h"
#include "emulated/machine_profiles.h"
#include "pc/time_source.h"

namespace {

using namespace kronvel;

// No DOS program is larger: the loader refuses anything past 640 KiB anyway.
constexpr std::streamsize kLargestProgram = 1 << 20;

// Hands back the code it was given, so main can report and leave in one return statement.
int Fail(const std::string& message, int code) {
  std::cerr << kDosProgramName << ": " << message << '\n';
  return code;
}

// Gives the file's bytes, or a message without the program's name, which Fail puts in front.
std::variant<std::vector<uint8_t>, std::string> ReadProgram(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot open \"" + path + "\"";
  std::vector<uint8_t> bytes;
  char chunk[4096];
  // The last block is usually short: read then fails, but gcount still tells how much came. A file
  // of 5000 bytes gives 4096, then 904 by the second condition, then 0, which ends the loop.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + file.gcount());
    // Checked after each block, so that an endless source such as a device stops just past the
    // limit; exactly 1 MiB still passes.
    if (static_cast<std::streamsize>(bytes.size()) > kLargestProgram) {
      return "\"" + path + "\" is larger than any DOS program (1 MiB)";
    }
  }
  // The loop ends alike at the end of the file and on a read error; only badbit tells them apart.
  if (file.bad()) return "cannot read \"" + path + "\"";
  return bytes;
}

// The machine's settings: KRONVEL_MACHINE, then the command line's over them.
std::variant<MachineConfig, std::string> Settings(const DosCommandLine& line) {
  auto parsed = MachineConfigFromEnvironment();
  if (auto* error = std::get_if<MachineConfigError>(&parsed)) {
    return std::string(kMachineVariable) + ": " + error->message;
  }
  MachineConfig config = std::get<MachineConfig>(parsed);
  // Checked before the options are laid over the settings, as none of them can change the kind of
  // machine.
  if (config.machine != MachineKind::kEmulated) {
    return "runs on the emulated PC only (" + std::string(kMachineVariable) + " says machine=host)";
  }
  if (line.profile) {
    config.profile = FindMachineProfile(*line.profile);
    if (!config.profile) {
      return "no machine profile \"" + *line.profile + "\"; there are " + MachineProfileNames();
    }
  }
  if (line.start) {
    // The date goes through the same parser as KRONVEL_MACHINE, as a list of one key. Only `start`
    // is copied from the result: taking the whole would lose the settings already read.
    auto start = ParseMachineConfig("start=" + *line.start);
    if (std::holds_alternative<MachineConfigError>(start)) {
      return "--start takes a date and time YYYY-MM-DDTHH:MM:SS that exists, not \"" + *line.start +
             "\"";
    }
    config.start = std::get<MachineConfig>(start).start;
  }
  // Without --cmos the file from the settings stays. A file really called "none" has to be given
  // with a path, as "./none".
  if (line.cmos) config.cmosFile = *line.cmos == "none" ? "" : *line.cmos;
  return config;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Each step runs only if the one before it succeeded: arguments, settings, program image, machine,
// run. The program is therefore read before the machine is started, and a wrong path never gets
// that far.
int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const DosCommandLine line = ReadDosCommandLine(arguments);
  switch (line.kind) {
    case DosCommandLine::Kind::kHelp:
      std::cout << DosUsageText();
      // Output that could not be written, to a full disk for example, shows as exit code 1.
      return std::cout.flush() ? 0 : 1;
    case DosCommandLine::Kind::kVersion:
      std::cout << kDosProgramName << ' ' << KRONVEL_VERSION << '\n';
      return std::cout.flush() ? 0 : 1;
    case DosCommandLine::Kind::kError:
      return Fail(line.error, kDosExitUsage);
    case DosCommandLine::Kind::kRun:
      break;
  }
  auto settings = Settings(line);
  if (auto* error = std::get_if<std::string>(&settings)) return Fail(*error, kDosExitUsage);
  auto image = ReadProgram(line.program);
  if (auto* error = std::get_if<std::string>(&image)) return Fail(*error, kExitLoadError);

  // Virtual time that stands still: the machine's time is the program's
  // instructions alone, so a run is the same every time and takes no waiting.
  VirtualTimeSource time;
  auto started = BatteryBackedPc::Start(time, std::get<MachineConfig>(settings), std::cerr);
  if (auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
    return Fail(refused->message, kExitLoadError);
  }
  auto& machine = *std::get<std::unique_ptr<BatteryBackedPc>>(started);

  DosRunOptions options;
  options.args = line.args;
  options.keys = line.keys;
  options.trace = line.trace;
  // Set only when given; otherwise the default in DosRunOptions holds.
  if (line.maxInstructions) options.maxInstructions = *line.maxInstructions;
  options.programName = BaseName(line.program);
  // Written by length, so zero bytes in the program's output pass through unchanged.
  options.onOutput = [](std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  };
  const DosRunResult result =
      RunDosProgram(machine.pc(), std::get<std::vector<uint8_t>>(image), options);
  // Flushed before anything goes to standard error, so that on a shared terminal the trace and
  // message follow the program's output.
  std::fflush(stdout);
  // Done however the run ended, so clock or CMOS changes are offered for saving even when the
  // instruction budget ran out.
  machine.SaveIfChanged();
  if (!result.trace.empty()) std::cerr << result.trace;
  if (!result.message.empty()) std::cerr << kDosProgramName << ": " << result.message << '\n';
  return result.exitCode;
}
