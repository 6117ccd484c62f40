// kronvel-report: the rollover tests over the emulated PC's machine profiles,
// run in-process on virtual time through the program's own window on the
// offscreen platform, printed as a table, a JSON document or a web page.
#include <QApplication>
#include <exception>
#include <iostream>
#include <variant>

#include "report/report_formats.h"
#include "report/report_machines.h"
#include "report/report_options.h"
#include "report/report_output.h"
#include "report/report_run.h"

namespace {

using namespace kronvel::report;

// The framework's notes about a window no one sees (an offscreen platform
// without size hints, a runtime folder it had to choose) are not the report's:
// only its errors go through.
void FrameworkMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) {
    std::cerr << message.toLocal8Bit().constData() << '\n';
  }
}

int Fail(const std::string& message, int code) {
  std::cerr << kProgramName << ": " << message << '\n';
  return code;
}

// What --help, --version and --list-profiles print: a failed write is named.
int Print(const std::string& text) {
  if (const auto error = WriteStandardOutput(text)) return Fail(*error, kExitNotWritten);
  return kExitReported;
}

std::string Formatted(const Report& report, const ReportOptions& options) {
  const ReportSettings settings{.programVersion = KRONVEL_VERSION,
                                .profiles = options.profiles,
                                .failuresOnly = options.failuresOnly,
                                .strict = options.strict};
  switch (options.format) {
    case Format::kText:
      return TextReport(report, settings);
    case Format::kJson:
      return JsonReport(report, settings);
    case Format::kHtml:
      return HtmlReport(report, settings);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const auto parsed = ParseReportOptions(arguments);
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    std::cerr << error->message << '\n';
    return kExitBadOption;
  }
  const ReportOptions& options = std::get<ReportOptions>(parsed);
  if (options.help) return Print(HelpText());
  if (options.version) return Print(std::string(kProgramName) + " " + KRONVEL_VERSION + "\n");

  std::vector<ReportMachine> machines;
  if (options.profiles.empty()) {
    machines = AllReportMachines();
  } else {
    for (const std::string& name : options.profiles) machines.push_back(*FindReportMachine(name));
  }
  if (options.listProfiles) {
    return Print(ProfileList(machines));
  }

  // The window is never seen: it runs on the offscreen platform whatever
  // display there is, and takes none of the framework's options.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(FrameworkMessages);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  Report report;
  try {
    report = RunReport(machines);
  } catch (const std::exception& error) {
    return Fail(error.what(), kExitNotWritten);
  }
  if (const auto error = WriteReport(options.output, Formatted(report, options))) {
    return Fail(*error, kExitNotWritten);
  }
  return options.strict && report.AnyFail() ? kExitStrictFail : kExitReported;
}
