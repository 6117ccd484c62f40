// SPDX-License-Identifier: MIT
// The program: its help and version, the machine from KRONVEL_MACHINE (the
// emulated one on real time, powered on from its CMOS file, or the computer
// itself), then the help file name, the main window, the About box and the
// message loop. An ending signal closes the window as a user would, which
// restores a running test; a second start on the same machine shows it.
#include "program.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "after_first_paint.h"
#include "command_line.h"
#include "emulated/battery_backed_pc.h"
#include "emulated/machine_config.h"
#include "ending_signals.h"
#include "first_paint_report.h"
#include "help_file_report.h"
#include "host/host_pc.h"
#include "host/host_start.h"
#include "host/linux_devices.h"
#include "no_display_guard.h"
#include "pc/time_source.h"
#include "second_start_refusal.h"
#include "single_instance.h"
#include "ui/about_box.h"
#include "ui/app_icon.h"
#include "ui/application_title.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"
#include "ui/main_window_host.h"

namespace kronvel {
namespace {

constexpr int kBadMachineExitCode = 2;
// The latest the power-on's save waits for the first paint: a window started
// minimised is not painted until it is restored.
constexpr int kFirstSaveLatestMs = 1000;
// How often the host's clock is compared with the machine's time: a setting of
// it is saved this soon, so that a program killed later does not count it as
// time off.
constexpr int kHostClockCheckMs = 10000;
// How long a start that finds its CMOS file held waits for the holder to listen
// on its socket: about a window's creation on a loaded machine, many times over.
constexpr auto kHolderListensWithin = std::chrono::seconds(10);

// Help and version need no display; an unknown option stops the start.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  const CommandLineRequest request = ReadCommandLine(arguments);
  switch (request.kind) {
    case CommandLineRequest::Kind::kStart:
    case CommandLineRequest::Kind::kRepairHost:
      return std::nullopt;
    case CommandLineRequest::Kind::kHelp:
      std::cout << UsageText() << std::flush;
      return std::cout ? 0 : 1;
    case CommandLineRequest::Kind::kVersion:
      std::cout << VersionText() << std::flush;
      return std::cout ? 0 : 1;
    case CommandLineRequest::Kind::kUnknownOption:
      std::cerr << UnknownOptionMessage(request.unknown) << '\n';
      return kUnknownOptionExitCode;
  }
  return std::nullopt;
}

constexpr std::string_view kHostPrefix = "kronvel2: machine=host: ";

// kronvel2 --repair-host: the record put back, a stopped chip set going.
int RepairHost(const MachineConfig& settings) {
  auto started = StartHost(settings.systemClockWritable, settings.rtcScale);
  if (const auto* refused = std::get_if<HostRefused>(&started)) {
    std::cerr << refused->message << '\n';
    return kBadMachineExitCode;
  }
  HostStarted& host = std::get<HostStarted>(started);
  if (host.repaired) std::cout << kHostPrefix << *host.repaired << '\n';
  if (host.chipStopped) {
    const bool going = host.pc->SetChipGoing();
    std::cout << kHostPrefix
              << (going ? "the RTC was stopped; it was set going from the system clock in "
                        : "the RTC is stopped and could not be set going in ")
              << RtcScaleText(host.scale.scale) << " (" << host.scale.from << ")\n";
    if (!going) return kBadMachineExitCode;
  }
  if (!host.repaired && !host.chipStopped) {
    std::cout << kHostPrefix << "the RTC runs and no test was left unfinished: nothing to repair\n";
  }
  return 0;
}

// On stderr, and in a box when a user sees the screen.
// `shown`: what the box says, when not only the message.
void Refuse(const std::string& message, const QString& shown = {}) {
  std::cerr << message << '\n';
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(),
                  shown.isEmpty() ? QString::fromStdString(message) : shown, QMessageBox::Ok);
  box.exec();
}

// A stopped chip is said; it is set going only with the user's consent, which
// a window nobody sees cannot give.
void AskToSetChipGoing(HostPc& host) {
  std::cerr << kHostPrefix << ChipStoppedLine("kronvel2 --repair-host") << '\n';
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  const QString question = QStringLiteral(
                               "This computer's RTC is stopped: its divider is held in reset or "
                               "its updates are held, so it keeps no time. Set it going from the "
                               "system clock, in %1?")
                               .arg(QString::fromUtf8(RtcScaleText(host.rtcScale()).data()));
  if (QMessageBox::question(nullptr, ApplicationTitle(), question) == QMessageBox::Yes &&
      host.SetChipGoing()) {
    std::cerr << kHostPrefix << "the RTC was set going from the system clock\n";
  }
}

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& shown) {
  if (const auto answered = AnswerCommandLine(argc, argv)) return *answered;
  // A machine that cannot be set up as asked starts nothing.
  const auto config = MachineConfigFromEnvironment();
  if (const auto* error = std::get_if<MachineConfigError>(&config)) {
    std::cerr << error->message << '\n';
    return kBadMachineExitCode;
  }
  const MachineConfig& settings = std::get<MachineConfig>(config);
  {
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    if (ReadCommandLine(arguments).kind == CommandLineRequest::Kind::kRepairHost) {
      return RepairHost(settings);
    }
  }
  // One program per machine: a later start shows the running one's window.
  const SingleInstance::Place socket = settings.machine == MachineKind::kHost
                                           ? SingleInstance::HostSocketPlace()
                                           : SingleInstance::SocketPlace(settings.cmosFile);
  if (!socket.problem.empty()) std::cerr << socket.problem << '\n';
  const std::string& socketPath = socket.path;
  // The computer itself: what it needs is opened before anything else, so a
  // start without it writes nothing. Refused with no program running on it,
  // the start ends here, in one line.
  std::unique_ptr<HostPc> host;
  std::optional<HostRefused> hostRefused;
  bool hostChipStopped = false;
  if (settings.machine == MachineKind::kHost) {
    auto opened = StartHost(settings.systemClockWritable, settings.rtcScale);
    if (auto* refused = std::get_if<HostRefused>(&opened)) {
      if (socketPath.empty() || ::access(socketPath.c_str(), F_OK) != 0) {
        std::cerr << refused->message << '\n';
        return kBadMachineExitCode;
      }
      // The devices may be busy because a program runs on them: it is asked below.
      hostRefused = std::move(*refused);
    } else {
      HostStarted& started = std::get<HostStarted>(opened);
      if (started.repaired) std::cerr << kHostPrefix << *started.repaired << '\n';
      hostChipStopped = started.chipStopped;
      host = std::move(started.pc);
    }
  }

  std::unique_ptr<QApplication> app;
  {
    NoDisplayGuard guard;
    app = std::make_unique<QApplication>(argc, argv);  // takes its own options off the command line
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setWindowIcon(KronvelIcon());
  // The window's application id (Wayland) and desktop-file hint (X11): docks
  // and launchers link the window to the desktop entry of that name.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.kronvel.kronvel2"));

  const auto handedOver = [] {
    std::cerr << "kronvel2: already running; its window is brought to the front\n";
    return 0;
  };
  if (SingleInstance::AskRunningToShow(socketPath)) return handedOver();
  if (hostRefused) {
    Refuse(hostRefused->message);
    return kBadMachineExitCode;
  }
  if (hostChipStopped) AskToSetChipGoing(*host);

  SteadyTimeSource realTime;
  std::unique_ptr<BatteryBackedPc> emulated;
  if (!host) {
    auto started = BatteryBackedPc::Start(realTime, settings, std::cerr);
    if (const auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
      // One that started at the same moment holds the file and listens
      // within moments: it is waited for, not refused.
      if (refused->inUse &&
          SingleInstance::AskRunningToShowWithin(socketPath, kHolderListensWithin)) {
        return handedOver();
      }
      // The box names the remedy for a session without a runtime folder; one
      // that is not to be trusted is named by its own line.
      const bool runtimeFolder = !socketPath.empty() || !socket.problem.empty();
      const std::string shownMessage =
          socket.problem.empty() ? refused->message : socket.problem + "\n" + refused->message;
      Refuse(refused->message,
             refused->inUse ? SecondStartRefusal(shownMessage, runtimeFolder) : QString());
      return kBadMachineExitCode;
    }
    emulated = std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
    // A burst of port writes (one BIOS call, one test step) is one save, as
    // soon as the event that made it is over. The object outlives every
    // power-on from the Machine menu, which only replaces the PC inside it.
    emulated->setSaveDue([machine = emulated.get(), context = app.get()] {
      QTimer::singleShot(0, context, [machine] { machine->SaveIfChanged(); });
    });
  }
  // Listening as soon as the machine is this program's: a start at the same
  // moment waits only for the message loop to answer.
  std::unique_ptr<MainWindowHost> windows;
  SingleInstance instance(socketPath, [&windows] {
    if (windows) windows->ShowInFront();
  });
  Pc& pc = host ? static_cast<Pc&>(*host) : emulated->pc();
  const auto save = [machine = emulated.get()] {
    if (machine) machine->SaveIfChanged();
  };
  QTimer hostClockCheck;
  QObject::connect(&hostClockCheck, &QTimer::timeout, save);
  if (emulated) hostClockCheck.start(kHostClockCheckMs);
  EndingSignals endingSignals;

  SetHelpFile(QStringLiteral("kronvel2.HLP"));
  ReportHelpFile(HelpFile());
  // The emulated machine can be switched off and on from the Machine menu; the
  // computer itself cannot.
  windows = std::make_unique<MainWindowHost>(
      pc, emulated.get(), QCoreApplication::arguments().mid(1),
      [context = app.get(), host = host.get()](TForm1& window) {
        if (host) {
          window.SetLiveMachine(
              {.systemClockWritable = host->systemClockWritable(),
               .rtcKeptInStep = [host] { return host->devices().rtcKeptInStep(); },
               .inStepWarned = false,
               .testRefusal = [host] { return host->TestRefusal(); }});
        }
        window.setWindowIconText(ApplicationTitle());
        // Closing the main window ends the program, whatever else is open.
        QObject::connect(&window, &TForm1::Closed, context, &QCoreApplication::quit,
                         Qt::QueuedConnection);
      });
  AboutBox = new TAboutBox();
  QObject::connect(&endingSignals, &EndingSignals::Received, windows.get(),
                   [&windows] { windows->window().close(); });
  // The power-on's save waits for the disk (an fsync takes longer than the rest
  // of the start), so it follows the first paint instead of delaying it.
  AfterFirstPaint(windows->window(), save);
  QTimer::singleShot(kFirstSaveLatestMs, app.get(), save);
  ReportFirstPaint(windows->window());
  windows->window().show();
  if (shown) shown(windows->window());
  app->exec();

  delete AboutBox;
  AboutBox = nullptr;
  windows.reset();
  save();
  return endingSignals.received() != 0 ? EndingSignals::ExitCodeFor(endingSignals.received()) : 0;
}

}  // namespace kronvel
