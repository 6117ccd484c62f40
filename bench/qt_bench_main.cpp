// SPDX-License-Identifier: MIT
// The benchmarks' entry when the window code is built: an application object
// on the offscreen platform, in the program's widget style, around the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStyleFactory>
#include <QtGlobal>
#include <cstdio>

namespace {

// The offscreen platform remarks on window hints it cannot honour; only
// failures belong beside the benchmark table.
// Qt aborts by itself after a fatal message has been shown.
void KeepOnlyFatalMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Handlers are measured, not a window system.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(KeepOnlyFatalMessages);
  QApplication app(argc, argv);
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
