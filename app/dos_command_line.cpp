// SPDX-License-Identifier: MIT
#include "dos_command_line.h"

#include <charconv>

namespace kronvel {
namespace {

// Turns the arguments into one DosCommandLine, leaving printing and exit codes to the caller.
// Options are read up to the first argument that is not one; that is the program, and what follows
// it is copied unread into its arguments. The index i is shared by the loop, the value lambda and
// the closing steps, so whichever of them consumes an argument must advance it. A fault returns a
// fresh record from Error, which drops the options read before it.
DosCommandLine Error(std::string message) {
  DosCommandLine line;
  line.kind = DosCommandLine::Kind::kError;
  line.error = std::move(message);
  return line;
}

}  // namespace

DosCommandLine ReadDosCommandLine(const std::vector<std::string_view>& arguments) {
  DosCommandLine line;
  size_t i = 0;
  // An option's value: the next argument, or after "=".
  const auto value = [&](std::string_view option,
                         std::string_view argument) -> std::optional<std::string> {
    // For "--profile=AT" the option is 9 characters long, argument[9] is "=" and the value starts
    // at 10. "--profile=" gives an empty value, which still counts as given.
    if (argument.size() > option.size() && argument[option.size()] == '=') {
      return std::string(argument.substr(option.size() + 1));
    }
    // The next argument is taken as it stands, even with a leading dash: "--keys --trace" makes
    // "--trace" the keys. Advancing i keeps the loop from reading it again as an option.
    if (i + 1 >= arguments.size()) return std::nullopt;
    return std::string(arguments[++i]);
  };
  for (; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // A matching prefix is not enough: "--startup" must not pass for "--start".
    const auto is = [&](std::string_view option) {
      return argument == option ||
             (argument.starts_with(option) && argument.size() > option.size() &&
              argument[option.size()] == '=');
    };
    if (argument == "--") {
      // The break skips the loop's own step, so "--" is passed here; the next argument is then the
      // program, even if it starts with a dash.
      ++i;
      break;
    }
    if (argument == "--help" || argument == "-h") {
      line.kind = DosCommandLine::Kind::kHelp;
      return line;
    }
    if (argument == "--version") {
      line.kind = DosCommandLine::Kind::kVersion;
      return line;
    }
    if (argument == "--trace") {
      line.trace = true;
      continue;
    }
    // Points to the field of whichever of the three options matched, so they share one way of
    // storing; a repeated option overwrites its earlier value.
    std::optional<std::string>* text = nullptr;
    std::string_view option;
    for (const auto& [name, field] :
         {std::pair{"--profile", &line.profile}, std::pair{"--start", &line.start},
          std::pair{"--cmos", &line.cmos}}) {
      if (is(name)) {
        option = name;
        text = field;
      }
    }
    if (text) {
      *text = value(option, argument);
      if (!*text) return Error(std::string(option) + " needs a value");
      continue;
    }
    if (is("--keys")) {
      const auto keys = value("--keys", argument);
      if (!keys) return Error("--keys needs a value");
      line.keys = *keys;
      continue;
    }
    if (is("--max-instructions")) {
      const auto count = value("--max-instructions", argument);
      if (!count) return Error("--max-instructions needs a value");
      uint64_t n = 0;
      const auto [end, fault] = std::from_chars(count->data(), count->data() + count->size(), n);
      // Three checks, as from_chars stops quietly at the first character it cannot use: "10x"
      // reads 10 but leaves `end` short of the end. A number too large for 64 bits, a sign or no
      // digits at all sets `fault`.
      if (fault != std::errc{} || end != count->data() + count->size() || n == 0) {
        return Error("--max-instructions takes a whole number above 0, not \"" + *count + "\"");
      }
      line.maxInstructions = n;
      continue;
    }
    // A lone "-" is not an option here and falls through to be the program's name.
    if (argument.starts_with("-") && argument.size() > 1) {
      return Error("unknown option \"" + std::string(argument) + "\" (see --help)");
    }
    break;
  }
  // Reached with no arguments, with options only, or with "--" as the last one.
  if (i >= arguments.size()) return Error("no program given (see --help)");
  line.program = std::string(arguments[i]);
  for (++i; i < arguments.size(); ++i) line.args.emplace_back(arguments[i]);
  return line;
}

std::string DosUsageText() {
  return "Usage: kronvel-dos [OPTION]... PROGRAM [ARGUMENT]...\n"
         "Runs a real-mode DOS program (.COM or .EXE) on the emulated PC, on virtual time:\n"
         "its clock accesses reach the same RTC, BIOS and DOS as kronvel2's.\n"
         "\n"
         "  --profile NAME          the machine profile (as KRONVEL_MACHINE's profile=)\n"
         "  --start YYYY-MM-DDTHH:MM:SS\n"
         "                          set the RTC to this local date and time first\n"
         "  --cmos FILE|none        the CMOS file (default: the program's own, as kronvel2's)\n"
         "  --trace                 every clock access as a table on standard error\n"
         "  --max-instructions N    end the program after N instructions (exit code 4)\n"
         "  --keys TEXT             what the keyboard gives; after it, no key\n"
         "  --help, --version\n"
         "\n"
         "The program's output goes to standard output, and kronvel-dos exits with the\n"
         "program's exit code; 2 when the program or the machine cannot be loaded, 3 for\n"
         "a call the machine does not offer, 4 when a budget ran out.\n"
         "KRONVEL_MACHINE sets the machine as for kronvel2. See kronvel-dos(1).\n";
}

}  // namespace kronvel
