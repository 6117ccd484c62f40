// The program: its help and version, the emulated machine from KRONVEL_MACHINE
// on real time, powered on from its CMOS file, then the help file name, the
// main window, the About box and the message loop. An ending signal closes the
// window as a user would; a second start on the same CMOS file shows it.
#include "program.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>
#include <QTimer>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "after_first_paint.h"
#include "command_line.h"
#include "ending_signals.h"
#include "first_paint_report.h"
#include "help_file_report.h"
#include "no_display_guard.h"
#include "platform/battery_backed_pc.h"
#include "platform/machine_config.h"
#include "platform/time_source.h"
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

// Help and version need no display; an unknown option stops the start.
std::optional<int> AnswerCommandLine(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
  const CommandLineRequest request = ReadCommandLine(arguments);
  switch (request.kind) {
    case CommandLineRequest::Kind::kStart:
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

// On stderr, and in a box when a user sees the screen.
void Refuse(const std::string& message) {
  std::cerr << message << '\n';
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
  QMessageBox box(QMessageBox::Critical, ApplicationTitle(), QString::fromStdString(message),
                  QMessageBox::Ok);
  box.exec();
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

  std::unique_ptr<QApplication> app;
  {
    NoDisplayGuard guard;
    app = std::make_unique<QApplication>(argc, argv);  // takes its own options off the command line
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setWindowIcon(KronvelIcon());

  // A program already running on this CMOS file shows its window instead.
  const QString socketPath = SingleInstance::SocketPath(std::get<MachineConfig>(config).cmosFile);
  const auto askRunning = [&socketPath] {
    if (!SingleInstance::AskRunningToShow(socketPath)) return false;
    std::cerr << "kronvel2: already running; its window is brought to the front\n";
    return true;
  };
  if (askRunning()) return 0;

  SteadyTimeSource realTime;
  auto started = BatteryBackedPc::Start(realTime, std::get<MachineConfig>(config), std::cerr);
  if (const auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
    // One that started at the same moment may be listening by now.
    if (askRunning()) return 0;
    Refuse(refused->message);
    return kBadMachineExitCode;
  }
  BatteryBackedPc& machine = *std::get<std::unique_ptr<BatteryBackedPc>>(started);
  // A burst of port writes (one BIOS call, one test step) is one save, as soon
  // as the event that made it is over.
  machine.setSaveDue([&machine, context = app.get()] {
    QTimer::singleShot(0, context, [&machine] { machine.SaveIfChanged(); });
  });
  EndingSignals endingSignals;

  SetHelpFile(QStringLiteral("kronvel2.HLP"));
  ReportHelpFile(HelpFile());
  auto windows = std::make_unique<MainWindowHost>(
      machine.pc(), &machine, QCoreApplication::arguments().mid(1),
      [context = app.get()](TForm1& window) {
        window.setWindowIconText(ApplicationTitle());
        // Closing the main window ends the program, whatever else is open.
        QObject::connect(&window, &TForm1::Closed, context, &QCoreApplication::quit,
                         Qt::QueuedConnection);
      });
  AboutBox = new TAboutBox();
  QObject::connect(&endingSignals, &EndingSignals::Received, windows.get(),
                   [&windows] { windows->window().close(); });
  SingleInstance instance(socketPath, [&windows] { windows->ShowInFront(); });
  // The power-on's save waits for the disk (an fsync takes longer than the rest
  // of the start), so it follows the first paint instead of delaying it.
  const auto firstSave = [&machine] { machine.SaveIfChanged(); };
  AfterFirstPaint(windows->window(), firstSave);
  QTimer::singleShot(kFirstSaveLatestMs, app.get(), firstSave);
  ReportFirstPaint(windows->window());
  windows->window().show();
  if (shown) shown(windows->window());
  app->exec();

  delete AboutBox;
  AboutBox = nullptr;
  windows.reset();
  machine.SaveIfChanged();
  return endingSignals.received() != 0 ? EndingSignals::ExitCodeFor(endingSignals.received()) : 0;
}

}  // namespace kronvel
