// SPDX-License-Identifier: MIT
#include "report/report_options.h"

#include <QCommandLineParser>
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "report/formats/text_table.h"
#include "report/runs/report_machines.h"

namespace kronvel::report {
namespace {

// --help fits a terminal of the old size.
constexpr std::size_t kHelpWidth = 80;

// One table feeds the parser, the help text and the list of options in error messages.
// ParseReportOptions asks for the options by these same names, so a name changed here must be
// changed there too.
struct OptionSpec {
  std::string_view name;
  std::string_view valueName;  // empty for a flag
  std::string_view help;
  std::string_view shortName = {};  // "h" for -h
};

// The options, in the order --help lists them.
constexpr OptionSpec kOptions[] = {
    {"format", "FORMAT", "text (the default), json or html"},
    {"output", "FILE",
     "write the report to FILE (- for standard output), a regular file replaced whole"},
    {"profile", "NAME", "only this machine profile; repeatable (see --list-profiles)"},
    {"machine", "MACHINE",
     "emulated (the default: the profiles) or host (this computer's own RTC; as root)"},
    {"repair", "",
     "with --machine host: put back what a test left unfinished (a crash), set a stopped RTC "
     "going, and exit"},
    {"failures", "", "only the rows with a failed check (the verdicts are of all rows)"},
    {"summary", "", "only the heading and the verdicts, without the rows"},
    {"width", "N",
     "lay the text out in N columns (the default: the terminal's, else 160; at least 40)"},
    {"strict", "", "exit with 1 when any check fails"},
    {"list-profiles", "", "list the machine profiles and exit"},
    {"help", "", "show this help and exit", "h"},
    {"version", "", "show the version and exit"},
};

// FormatNames spells the same names out for messages, and the help of --format does so again, so a
// new format needs all three.
constexpr std::array<std::pair<std::string_view, Format>, 3> kFormats{{
    {"text", Format::kText},
    {"json", Format::kJson},
    {"html", Format::kHtml},
}};

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Prefix() {
  return std::string(kProgramName) + ": ";
}

// Long names only, as "--format, --output, ...", for the messages that refuse an argument.
std::string OptionNames() {
  std::string names;
  for (const OptionSpec& spec : kOptions) {
    if (!names.empty()) names += ", ";
    names += "--" + std::string(spec.name);
  }
  return names;
}

// The 40 is written out here while the check compares with kMinTextWidth, so the two must change
// together.
constexpr const char* kWidthAccepted = "a number of columns, 40 or more";

std::string FormatNames() {
  return "text, json or html";
}

// What an option takes, in words.
std::string Accepted(const OptionSpec& spec) {
  // Flags are recognised by their empty value name, before any name is compared.
  if (spec.valueName.empty()) return "no value";
  if (spec.name == "format") return FormatNames();
  if (spec.name == "profile") return "one of " + ReportMachineNames();
  if (spec.name == "machine") return "emulated or host";
  if (spec.name == "width") return kWidthAccepted;
  // What is left for --output, the one option with a value not named above. A new option with a
  // value needs a line of its own, or it would be described as a file name.
  return "a file name, or - for standard output";
}

// Tries the long names first, then the short ones, so both "help" and "h" find the same entry. The
// pointer goes into the constant table and stays valid.
const OptionSpec* FindSpec(std::string_view name) {
  const auto it = std::ranges::find(kOptions, name, &OptionSpec::name);
  if (it != std::end(kOptions)) return &*it;
  const auto byShort = std::ranges::find(kOptions, name, &OptionSpec::shortName);
  // Options without a short name hold an empty one, so an empty name would match the first of
  // them, format. The test for an empty name prevents that.
  return byShort == std::end(kOptions) || name.empty() ? nullptr : &*byShort;
}

// The option an error of the parser names between quotes: "Missing value after
// '--format'." gives the spec of format.
const OptionSpec* NamedIn(const QString& error) {
  const qsizetype open = error.indexOf(u'\'');
  const qsizetype close = error.indexOf(u'\'', open + 1);
  // With no quote, or only one, the message names no option.
  if (open < 0 || close < 0) return nullptr;
  QString option = error.mid(open + 1, close - open - 1);
  while (option.startsWith(u'-')) option.remove(0, 1);
  // Drops a value given with '=': "width=80" becomes "width".
  option = option.section(u'=', 0, 0);
  return FindSpec(option.toStdString());
}

// Builds the error line after a failed parse. Unknown options come first, and only the first of
// them is named; for other errors the parser's own text is used, followed by what the option
// takes.
OptionError ParserError(const QCommandLineParser& parser, const QStringList& arguments) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    // Named as it was typed, with its dashes.
    QString typed = (unknown.front().size() == 1 ? "-" : "--") + unknown.front();
    // The parser gives the unknown name without dashes, so the arguments are searched for the one
    // it came from. With "-fromat=json" the name is "fromat" and the message shows "-fromat". If
    // none matches, the dashes guessed from the name's length stay.
    for (const QString& argument : arguments) {
      QString name = argument;
      while (name.startsWith(u'-')) name.remove(0, 1);
      if (argument.startsWith(u'-') && name.section(u'=', 0, 0) == unknown.front()) {
        typed = argument.section(u'=', 0, 0);
        break;
      }
    }
    return {Prefix() + "unknown option '" + typed.toStdString() + "'; the options are " +
            OptionNames()};
  }
  // "Missing value after '--format'." as one clause of the line.
  std::string message = parser.errorText().toStdString();
  if (message.ends_with('.')) message.pop_back();
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(message[0]));
  // The result reads "missing value after '--format'; --format takes text, json or html". Where no
  // known option is quoted, the parser's text stands alone.
  if (const OptionSpec* spec = NamedIn(parser.errorText())) {
    message += "; --" + std::string(spec->name) + " takes " + Accepted(*spec);
  }
  return {Prefix() + message};
}

}  // namespace

// Gives either the options or the first error found, apart from formats, whose errors are gathered
// into one message. The order of the checks matters: --machine looks at the profiles already
// collected, and --repair at the machine already chosen.
std::variant<ReportOptions, OptionError> ParseReportOptions(const QStringList& arguments) {
  QCommandLineParser parser;
  // "-format" is "--format", not -f -o -r ...
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const OptionSpec& spec : kOptions) {
    QStringList names{Q(spec.name)};
    if (!spec.shortName.empty()) names.prepend(Q(spec.shortName));
    // An empty value name makes the option a flag; any other makes the parser demand a value.
    parser.addOption(QCommandLineOption(names, Q(spec.help), Q(spec.valueName)));
  }
  // The parser takes the first element for the program's name and skips it, so one is put in
  // front; without it the first real argument would be lost. Unlike process(), parse() returns
  // false on an error and does not end the program.
  if (!parser.parse(QStringList{QString::fromLatin1(kProgramName)} + arguments)) {
    return ParserError(parser, arguments);
  }
  if (const QStringList extra = parser.positionalArguments(); !extra.isEmpty()) {
    return OptionError{Prefix() + "unexpected argument '" + extra.front().toStdString() +
                       "'; it takes only options: " + OptionNames()};
  }

  ReportOptions options;
  // Every value given is checked, not only the last one, which is the one used.
  std::vector<std::string> badFormats;
  // The values come in the order given, so the last one is left in options.format.
  for (const QString& value : parser.values("format")) {
    const std::string format = value.toStdString();
    const auto it =
        std::ranges::find(kFormats, format, &std::pair<std::string_view, Format>::first);
    if (it == kFormats.end()) {
      badFormats.push_back("'" + format + "'");
    } else {
      options.format = it->second;
    }
  }
  if (!badFormats.empty()) {
    std::string named;
    // "--format xml --format pdf" gives "unknown formats 'xml', 'pdf'". The separator goes before
    // each name but the first.
    for (const std::string& format : badFormats) named += (named.empty() ? "" : ", ") + format;
    return OptionError{Prefix() +
                       (badFormats.size() == 1 ? "unknown format " : "unknown formats ") + named +
                       "; --format takes " + FormatNames()};
  }
  for (const QString& value : parser.values("output")) {
    // The parser accepts "--output=" as a value that is empty, so it has to be refused here.
    if (value.isEmpty()) return OptionError{Prefix() + "--output needs a file name"};
    options.output = value;
  }
  for (const QString& value : parser.values("profile")) {
    const std::string name = value.toStdString();
    if (!FindReportMachine(name)) {
      return OptionError{Prefix() + "unknown profile '" + name + "'; the profiles are " +
                         ReportMachineNames()};
    }
    // A profile named twice is kept once, at its first place, so its rows are not asked for twice.
    if (std::ranges::find(options.profiles, name) == options.profiles.end()) {
      options.profiles.push_back(name);
    }
  }
  if (parser.isSet("machine")) {
    const QString machine = parser.value("machine");
    if (machine != "emulated" && machine != "host") {
      return OptionError{Prefix() + "unknown machine '" + machine.toStdString() +
                         "'; --machine takes emulated or host"};
    }
    options.host = machine == "host";
    // An explicit "--machine emulated" passes with profiles; only the host refuses them.
    if (options.host && !options.profiles.empty()) {
      return OptionError{
          Prefix() + "--profile names an emulated machine; it is not taken with --machine host"};
    }
  }
  options.repair = parser.isSet("repair");
  // Without --machine, options.host still has its default here, so this must come after the
  // machine is read.
  if (options.repair && !options.host) {
    return OptionError{Prefix() + "--repair is taken only with --machine host"};
  }
  for (const QString& value : parser.values("width")) {
    bool number = false;
    const qulonglong width = value.toULongLong(&number);
    // A word, an empty value or a number too large for the type leaves number false. The range is
    // checked on the wide type, before the cast, so a huge value cannot be cut down to one that
    // fits.
    if (!number || width < kMinTextWidth || width > kMaxTextWidth) {
      return OptionError{Prefix() + "--width '" + value.toStdString() + "': --width takes " +
                         kWidthAccepted};
    }
    options.width = static_cast<std::size_t>(width);
  }
  options.summaryOnly = parser.isSet("summary");
  options.strict = parser.isSet("strict");
  options.failuresOnly = parser.isSet("failures");
  options.listProfiles = parser.isSet("list-profiles");
  // Help and version are only noted, for the caller to act on. An error found above is returned
  // first, so "--help" beside an unknown option gives the error.
  options.help = parser.isSet("help");
  options.version = parser.isSet("version");
  return options;
}

// Lays out the option table in two passes: the first finds the widest left column, the second pads
// each line to it and wraps the help text.
std::string HelpText() {
  std::string text =
      "Usage: " + std::string(kProgramName) +
      " [OPTION]...\n"
      "Runs the rollover tests of the emulated PC over its machine profiles,\n"
      "on virtual time, and prints a verdict per clock against the true calendar.\n\n";
  // "-h, --help" and "    --format FORMAT": the long names line up.
  constexpr std::size_t kShortColumns = 4;  // "-h, "
  // Gives the names without any indent, as "-h, --help" or "--format FORMAT"; the room for a
  // missing short name is added by the callers.
  auto left = [](const OptionSpec& spec) {
    // Appended piece by piece: GCC 12 misreads "literal" + string as an overlapping copy.
    std::string names;
    if (!spec.shortName.empty()) {
      names += '-';
      names += spec.shortName;
      names += ", ";
    }
    names += "--";
    names += spec.name;
    if (!spec.valueName.empty()) {
      names += ' ';
      names += spec.valueName;
    }
    return names;
  };
  // The widest entry is "--machine MACHINE": 17 characters and 4 for the missing short name make
  // 21.
  std::size_t width = 0;
  for (const OptionSpec& spec : kOptions) {
    width = std::max(width, left(spec).size() + (spec.shortName.empty() ? kShortColumns : 0));
  }
  for (const OptionSpec& spec : kOptions) {
    const std::size_t indent = 2 + (spec.shortName.empty() ? kShortColumns : 0);
    std::string line = left(spec);
    // The help starts at column width + 4: a margin of 2, the names, and a gap of at least 2. With
    // a width of 21, "--format FORMAT" has an indent of 6 and 15 characters, so it gets 4 spaces
    // and ends at column 25. The unsigned subtraction cannot wrap, since width is at least the
    // length of each entry with its short columns.
    line.append(width + 2 + 2 - indent - line.size(), ' ');
    line += spec.help;
    text += Wrapped(line, indent, width + 4, kHelpWidth);
  }
  // The names come from the profiles themselves, so a new profile appears here without a change to
  // this text.
  text += "\n" + Wrapped("Profiles: " + ReportMachineNames() + ".", 0, 2, kHelpWidth) +
          "With --machine host the tests run on this computer's RTC through /dev/port and\n"
          "/dev/rtc0 (root, or CAP_SYS_RAWIO and access to both), each restored; with\n"
          "KRONVEL_MACHINE=machine=host,system-clock=writable also with Change DOS Date on.\n"
          "The RTC is taken in the scale /etc/adjtime names (UTC without it; rtc-scale=utc\n"
          "or rtc-scale=local in KRONVEL_MACHINE overrides it), and the true time goes back\n"
          "onto it in that scale.\n"
          "It takes about 12 minutes on real time (7 with a read-only system clock) and\n"
          "shows each row as it finishes on standard error.\n"
          "Exit status: 0 when the report is written, whatever its verdicts; 1 with\n"
          "--strict when a check failed; 2 for a bad option or profile, or a computer the\n"
          "tests cannot reach; 3 when the report could not be written; 128+N when signal\n"
          "N ended it (the running test restored).\n";
  return text;
}

}  // namespace kronvel::report
