// SPDX-License-Identifier: MIT
// kronvel-report: the rollover tests over the emulated PC's machine profiles,
// run in-process on virtual time through the program's own window on the
// offscreen platform (or, with --machine host, on this computer's own RTC on
// real time), printed as a table, a JSON document or a web page.
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <variant>

#include "emulated/machine_config.h"
#include "ending_signals.h"
#include "host/dmi_name.h"
#include "host/host_pc.h"
#include "host/host_start.h"
#include "host/linux_devices.h"
#include "pc/time_source.h"
#include "report/argument_bytes.h"
#include "report/formats/progress_lines.h"
#include "report/formats/report_formats.h"
#include "report/formats/report_output.h"
#include "report/formats/terminal_width.h"
#include "report/report_options.h"
#include "report/runs/host_report.h"
#include "report/runs/report_machines.h"
#include "report/runs/report_run.h"
#include "ui/main_window.h"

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

// The text's width: as asked, else the terminal's where the report goes to
// one, else the text's own.
std::size_t TextWidth(const ReportOptions& options) {
  if (options.width) return *options.width;
  const bool toStandardOutput = options.output.isEmpty() || options.output == "-";
  if (const auto columns = TerminalColumns(STDOUT_FILENO); columns && toStandardOutput) {
    return std::max(*columns, kMinTextWidth);
  }
  return kTextWidth;
}

std::string Formatted(const Report& report, const ReportOptions& options) {
  const ReportSettings settings{.programVersion = KRONVEL_VERSION,
                                .machine = options.host ? "host" : "emulated",
                                .profiles = options.profiles,
                                .failuresOnly = options.failuresOnly,
                                .strict = options.strict,
                                .summaryOnly = options.summaryOnly};
  switch (options.format) {
    case Format::kText:
      return TextReport(report, settings, TextWidth(options));
    case Format::kJson:
      return JsonReport(report, settings);
    case Format::kHtml:
      return HtmlReport(report, settings);
  }
  return {};
}

// The computer itself, opened as the program opens it: refused with one
// line, nothing written, when it lacks what the tests need.
struct HostMachine {
  std::unique_ptr<kronvel::HostPc> pc;
  kronvel::RtcScaleSource scale;
  bool chipStopped = false;
  std::string refused;
};

HostMachine OpenHost() {
  using namespace kronvel;
  // The devices' refusals speak of the option the user gave, not of the
  // variable the window's program takes.
  auto asAsked = [](std::string message) {
    if (message.starts_with(kHostRefusalPrefix)) {
      message.replace(0, kHostRefusalPrefix.size(),
                      std::string(report::kProgramName) + ": --machine host: ");
    }
    return message;
  };
  const auto config = MachineConfigFromEnvironment();
  if (const auto* error = std::get_if<MachineConfigError>(&config)) {
    return {{}, {}, {}, error->message};
  }
  const MachineConfig& settings = std::get<MachineConfig>(config);
  auto opened = StartHost(settings.systemClockWritable, settings.rtcScale);
  if (const auto* refused = std::get_if<HostRefused>(&opened)) {
    return {{}, {}, {}, asAsked(refused->message)};
  }
  HostStarted& started = std::get<HostStarted>(opened);
  if (started.repaired) {
    std::cerr << kProgramName << ": --machine host: " << *started.repaired << '\n';
  }
  return {std::move(started.pc), started.scale, started.chipStopped, {}};
}

ProfileSummary HostSummary() {
  const kronvel::DmiName name = kronvel::ReadDmiName();
  return {.name = "host", .description = name.Text(), .traits = name.fields};
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << ArgumentText(argv[i]);
  const auto parsed = ParseReportOptions(arguments);
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    std::cerr << error->message << '\n';
    return kExitBadOption;
  }
  const ReportOptions& options = std::get<ReportOptions>(parsed);
  if (options.help) return Print(HelpText());
  if (options.version) return Print(std::string(kProgramName) + " " + KRONVEL_VERSION + "\n");

  HostMachine host;
  if (options.host) {
    host = OpenHost();
    if (!host.pc) {
      std::cerr << host.refused << '\n';
      return kExitBadOption;
    }
    const std::string prefix = std::string(kProgramName) + ": machine=host: ";
    if (options.repair) {
      if (host.chipStopped) {
        const bool going = host.pc->SetChipGoing();
        std::cerr << prefix
                  << (going ? "the RTC was stopped; it was set going from the system clock"
                            : "the RTC is stopped and could not be set going")
                  << '\n';
        if (!going) return kExitBadOption;
      }
      return kExitReported;
    }
    // A stopped chip is the user's to set going: no test writes to it before.
    if (host.chipStopped) {
      std::cerr << prefix << kronvel::ChipStoppedLine("kronvel-report --machine host --repair")
                << '\n';
      return kExitBadOption;
    }
  }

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
    if (host.pc) {
      // Minutes on real time: the plan and each row on the standard error.
      ProgressLines progress(std::cerr, TerminalColumns(STDERR_FILENO));
      // An ending signal restores the test that runs, as closing the window
      // does, and ends the report unwritten.
      kronvel::EndingSignals endingSignals;
      QObject::connect(&endingSignals, &kronvel::EndingSignals::Received,
                       [&host, &progress](int signal) {
                         if (kronvel::Form1) kronvel::Form1->close();
                         // A row the window does not run is restored here.
                         if (host.pc->TestOpen()) host.pc->PutTrueTimeOnRtc();
                         progress.End();
                         std::cerr << kProgramName << ": ended by signal " << signal
                                   << "; the running test was restored\n";
                         std::_Exit(kronvel::EndingSignals::ExitCodeFor(signal));
                       });
      if (host.pc->devices().rtcKeptInStep()) {
        std::cerr << kProgramName
                  << ": warning: the kernel keeps the RTC in step with the synchronised system "
                     "clock (the 11-minute mode) and can overwrite a test's date\n";
      }
      kronvel::SteadyTimeSource realTime;
      HostReportMachine machine{
          .pc = *host.pc,
          .realTime = realTime,
          .localNow = [&pc = *host.pc] { return pc.devices().localNow(); },
          .systemClockWritable = host.pc->systemClockWritable(),
          .summary = HostSummary(),
          .rtcScale = std::string{kronvel::RtcScaleKey(host.scale.scale)},
          .rtcScaleFrom = host.scale.from,
          .testRefusal = [&pc = *host.pc] { return pc.TestRefusal(); },
          .putTrueTimeOnRtc = [&pc = *host.pc] { return pc.PutTrueTimeOnRtc(); }};
      report = RunHostReport(machine, &progress);
      if (const auto& note = host.pc->ClockStatusNote()) {
        std::cerr << kProgramName << ": " << *note << '\n';
      }
    } else {
      report = RunReport(machines);
    }
  } catch (const std::exception& error) {
    return Fail(error.what(), kExitNotWritten);
  }
  if (const auto error = WriteReport(options.output, Formatted(report, options))) {
    return Fail(*error, kExitNotWritten);
  }
  return options.strict && report.AnyFail() ? kExitStrictFail : kExitReported;
}
