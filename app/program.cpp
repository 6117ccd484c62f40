// The program: the machine from KRONVEL_MACHINE (the emulated one on real time,
// powered on from its CMOS file, or the computer itself), then the help file
// name, the main window, the About box and the message loop. An ending signal
// closes the window as a user would, which restores a running test.
#include "program.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <iostream>
#include <memory>
#include <variant>

#include "after_first_paint.h"
#include "ending_signals.h"
#include "first_paint_report.h"
#include "help_file_report.h"
#include "host/host_pc.h"
#include "host/linux_devices.h"
#include "no_display_guard.h"
#include "platform/battery_backed_pc.h"
#include "platform/machine_config.h"
#include "platform/time_source.h"
#include "ui/about_box.h"
#include "ui/app_icon.h"
#include "ui/application_title.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"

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

}  // namespace

int RunProgram(int argc, char** argv, const std::function<void(TForm1&)>& shown) {
  // A machine that cannot be set up as asked starts nothing.
  const auto config = MachineConfigFromEnvironment();
  if (const auto* error = std::get_if<MachineConfigError>(&config)) {
    std::cerr << error->message << '\n';
    return kBadMachineExitCode;
  }
  const MachineConfig& settings = std::get<MachineConfig>(config);
  // The computer itself: what it needs is opened before anything else, so a
  // start without it writes nothing.
  std::unique_ptr<HostPc> host;
  if (settings.machine == MachineKind::kHost) {
    auto opened = OpenLinuxDevices(settings.systemClockWritable);
    if (const auto* refused = std::get_if<HostRefused>(&opened)) {
      std::cerr << refused->message << '\n';
      return kBadMachineExitCode;
    }
    host = std::make_unique<HostPc>(std::move(std::get<std::unique_ptr<HostDevices>>(opened)),
                                    settings.systemClockWritable);
  }

  std::unique_ptr<QApplication> app;
  {
    NoDisplayGuard guard;
    app = std::make_unique<QApplication>(argc, argv);  // takes its own options off the command line
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setWindowIcon(KronvelIcon());

  SteadyTimeSource realTime;
  std::unique_ptr<BatteryBackedPc> emulated;
  if (!host) {
    auto started = BatteryBackedPc::Start(realTime, settings, std::cerr);
    if (const auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
      std::cerr << refused->message << '\n';
      return kBadMachineExitCode;
    }
    emulated = std::move(std::get<std::unique_ptr<BatteryBackedPc>>(started));
    // A burst of port writes (one BIOS call, one test step) is one save, as
    // soon as the event that made it is over.
    emulated->setSaveDue([machine = emulated.get(), context = app.get()] {
      QTimer::singleShot(0, context, [machine] { machine->SaveIfChanged(); });
    });
  }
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
  Form1 = new TForm1(pc, QCoreApplication::arguments().mid(1));
  if (host) {
    Form1->SetLiveMachine({.systemClockWritable = host->systemClockWritable(),
                           .rtcKeptInStep = [&h = *host] { return h.devices().rtcKeptInStep(); },
                           .inStepWarned = false});
  }
  Form1->setWindowIconText(ApplicationTitle());
  AboutBox = new TAboutBox();
  // Closing the main window ends the program, whatever else is open.
  QObject::connect(Form1, &TForm1::Closed, app.get(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  QObject::connect(&endingSignals, &EndingSignals::Received, Form1, &QWidget::close);
  // The power-on's save waits for the disk (an fsync takes longer than the rest
  // of the start), so it follows the first paint instead of delaying it.
  AfterFirstPaint(*Form1, save);
  QTimer::singleShot(kFirstSaveLatestMs, app.get(), save);
  ReportFirstPaint(*Form1);
  Form1->show();
  if (shown) shown(*Form1);
  app->exec();

  delete AboutBox;
  AboutBox = nullptr;
  delete Form1;
  save();
  return endingSignals.received() != 0 ? EndingSignals::ExitCodeFor(endingSignals.received()) : 0;
}

}  // namespace kronvel
