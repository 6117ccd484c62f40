// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <algorithm>
#include <array>

namespace kronvel {
namespace {

// Sorts the program's arguments into a single request, with no printing or exiting of its own.
// ReadCommandLine walks them from left to right and returns at the first one that settles the
// matter; an option of the window framework is stepped over through the table and OptionName,
// together with its value, so that the value is not mistaken for an option. The remaining
// functions only build text, which the caller writes out.
struct FrameworkOption {
  std::string_view name;
  bool takesValue;
};

// The options the window framework takes off the command line for itself, with
// one or two leading dashes, a value after a blank or after "=".
constexpr std::array kFrameworkOptions{
    FrameworkOption{"platform", true},      FrameworkOption{"platformpluginpath", true},
    FrameworkOption{"platformtheme", true}, FrameworkOption{"plugin", true},
    FrameworkOption{"qmljsdebugger", true}, FrameworkOption{"qwindowgeometry", true},
    FrameworkOption{"qwindowicon", true},   FrameworkOption{"qwindowtitle", true},
    FrameworkOption{"reverse", false},      FrameworkOption{"session", true},
    FrameworkOption{"style", true},         FrameworkOption{"stylesheet", true},
    FrameworkOption{"widgetcount", false},  FrameworkOption{"display", true},
    FrameworkOption{"geometry", true},      FrameworkOption{"title", true},
    FrameworkOption{"name", true},          FrameworkOption{"visual", true},
    FrameworkOption{"sync", false},         FrameworkOption{"nograb", false},
    FrameworkOption{"dograb", false},
};

// The option's name without its dashes and any "=value".
std::string_view OptionName(std::string_view argument, bool& hasValue) {
  // The caller passes only arguments that start with a dash and have two characters or more, so
  // there is always a prefix to remove; "--" alone leaves an empty name.
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  const auto equals = argument.find('=');
  hasValue = equals != std::string_view::npos;
  // Without "=", `equals` is npos and substr gives the whole rest.
  return argument.substr(0, equals);
}

}  // namespace

// The first deciding argument wins: "--help --bogus" asks for help, "--bogus --help" is refused.
// Plain arguments such as "A" neither end the walk nor show in the result.
CommandLineRequest ReadCommandLine(const std::vector<std::string_view>& arguments) {
  using Kind = CommandLineRequest::Kind;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // These match whole arguments only, so "--help=x" goes on to the table and is refused there.
    if (argument == "--help" || argument == "-h") return {.kind = Kind::kHelp, .unknown = {}};
    if (argument == "--version") return {.kind = Kind::kVersion, .unknown = {}};
    if (argument == "--repair-host") return {.kind = Kind::kRepairHost, .unknown = {}};
    if (!argument.starts_with("-")) continue;
    bool hasValue = false;
    // A lone "-" gets an empty name, which no table entry has, so it is refused as unknown.
    const std::string_view name = argument.size() > 1 ? OptionName(argument, hasValue) : "";
    const auto* option = std::find_if(kFrameworkOptions.begin(), kFrameworkOptions.end(),
                                      [name](const FrameworkOption& o) { return o.name == name; });
    if (option == kFrameworkOptions.end()) {
      return {.kind = Kind::kUnknownOption, .unknown = std::string(argument)};
    }
    // With "-style fusion A", i moves to "fusion" here and the loop's own step reaches "A";
    // "-style=fusion" skips nothing. If the value is missing at the end, i passes the size and the
    // loop simply ends as a start.
    if (option->takesValue && !hasValue) ++i;  // its value is the next argument
  }
  return {};
}

std::string UsageText() {
  return "Usage: kronvel2 [A]\n"
         "Shows how a PC's three clocks (DOS, the RTC and the RTC as the BIOS reports it)\n"
         "behave at the change of century, at year changes and at leap days, on Kronvel's\n"
         "own emulated PC/AT.\n"
         "\n"
         "  A          start minimised, with Year 2000 Correction switched on\n"
         "  --help     print this help and exit\n"
         "  --version  print the version and exit\n"
         "  --repair-host  on this computer itself: put back the RTC and system clock a\n"
         "             test left unfinished (a crash), set a stopped RTC going, and exit\n"
         "\n"
         "The machine's settings come from KRONVEL_MACHINE (a list of key=value, see\n"
         "kronvel2(1)); its clock and CMOS are kept in $XDG_STATE_HOME/kronvel/cmos.\n"
         "A second start while Kronvel runs brings its window to the front.\n"
         "kronvel-report runs the rollover tests over every machine profile.\n";
}

std::string VersionText() {
  return std::string("kronvel2 ") + KRONVEL_VERSION + "\n";
}

// No newline at the end, unlike the help and version texts: the caller adds it.
std::string UnknownOptionMessage(std::string_view argument) {
  return "kronvel2: unknown option " + std::string(argument) + " (kronvel2 --help lists them)";
}

}  // namespace kronvel
