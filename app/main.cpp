// The program entry: the emulated machine from KRONVEL_MACHINE on real time,
// then the help file name, the main window, the About box and the message loop.
#include <QApplication>
#include <QStyleFactory>
#include <iostream>
#include <memory>
#include <variant>

#include "first_paint_report.h"
#include "help_file_report.h"
#include "no_display_guard.h"
#include "platform/emulated_pc.h"
#include "platform/machine_config.h"
#include "platform/time_source.h"
#include "ui/about_box.h"
#include "ui/app_icon.h"
#include "ui/application_title.h"
#include "ui/help_requests.h"
#include "ui/main_window.h"

namespace {

constexpr int kBadMachineExitCode = 2;

}  // namespace

int main(int argc, char** argv) {
  using namespace kronvel;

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
  EmulatedPc pc(realTime, std::get<MachineConfig>(config));

  SetHelpFile(QStringLiteral("kronvel2.HLP"));
  ReportHelpFile(HelpFile());
  Form1 = new TForm1(pc, QCoreApplication::arguments().mid(1));
  Form1->setWindowIconText(ApplicationTitle());
  AboutBox = new TAboutBox();
  // Closing the main window ends the program, whatever else is open.
  QObject::connect(Form1, &TForm1::Closed, app.get(), &QCoreApplication::quit,
                   Qt::QueuedConnection);
  ReportFirstPaint(*Form1);
  Form1->show();
  app->exec();

  delete AboutBox;
  AboutBox = nullptr;
  delete Form1;
  return 0;
}
