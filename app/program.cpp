// The program: the emulated machine from KRONVEL_MACHINE on real time, powered
// on from its CMOS file, then the help file name, the main window, the About
// box and the message loop. An ending signal closes the window as a user would.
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

  std::unique_ptr<QApplication> app;
  {
    NoDisplayGuard guard;
    app = std::make_unique<QApplication>(argc, argv);  // takes its own options off the command line
  }
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  QApplication::setWindowIcon(KronvelIcon());

  SteadyTimeSource realTime;
  auto started = BatteryBackedPc::Start(realTime, std::get<MachineConfig>(config), std::cerr);
  if (const auto* refused = std::get_if<BatteryBackedPc::Refused>(&started)) {
    std::cerr << refused->message << '\n';
    return kBadMachineExitCode;
  }
  BatteryBackedPc& machine = *std::get<std::unique_ptr<BatteryBackedPc>>(started);
  // A burst of port writes (one BIOS call, one test step) is one save, as soon
  // as the event that made it is over.
  machine.setSaveDue([&machine, context = app.get()] {
    QTimer::singleShot(0, context, [&machine] { machine.SaveIfChanged(); });
  });
  QTimer hostClockCheck;
  QObject::connect(&hostClockCheck, &QTimer::timeout, [&machine] { machine.SaveIfChanged(); });
  hostClockCheck.start(kHostClockCheckMs);
  EndingSignals endingSignals;

  SetHelpFile(QStringLiteral("kronvel2.HLP"));
  ReportHelpFile(HelpFile());
  Form1 = new TForm1(machine.pc(), QCoreApplication::arguments().mid(1));
  Form1->setWindowIconText(ApplicationTitle());
  AboutBox = new TAboutBox();
  // Closing the main window ends the program, whatever else is open.
  QObject::connect(Form1, &TForm1::Closed, app.get(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  QObject::connect(&endingSignals, &EndingSignals::Received, Form1, &QWidget::close);
  // The power-on's save waits for the disk (an fsync takes longer than the rest
  // of the start), so it follows the first paint instead of delaying it.
  const auto firstSave = [&machine] { machine.SaveIfChanged(); };
  AfterFirstPaint(*Form1, firstSave);
  QTimer::singleShot(kFirstSaveLatestMs, app.get(), firstSave);
  ReportFirstPaint(*Form1);
  Form1->show();
  if (shown) shown(*Form1);
  app->exec();

  delete AboutBox;
  AboutBox = nullptr;
  delete Form1;
  machine.SaveIfChanged();
  return endingSignals.received() != 0 ? EndingSignals::ExitCodeFor(endingSignals.received()) : 0;
}

}  // namespace kronvel
