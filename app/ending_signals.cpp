// SPDX-License-Identifier: MIT
#include "ending_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>

namespace kronvel {
namespace {

// Carries signals from an asynchronous handler to the Qt event loop through a pipe. The handler
// writes one byte per signal, the notifier wakes the loop when the read end has data, and Read
// drains it, emitting only the first number. The pipe is file-wide because a plain handler
// function has no object to reach.
constexpr std::array kEndingSignals{SIGTERM, SIGINT, SIGHUP};

// Read end, write end.
int signalPipe[2] = {-1, -1};

void OnSignal(int signal) {
  const int saved = errno;  // the interrupted code may be looking at it
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

EndingSignals::EndingSignals() {
  // Non-blocking on both ends: a full pipe cannot stall the handler, and Read's loop ends once the
  // pipe is empty.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // then signals end the program
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &EndingSignals::Read);
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndingSignals) ::sigaction(signal, &action, nullptr);
}

EndingSignals::~EndingSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // Default handling comes back before the pipe closes, so OnSignal is not left writing to a
  // closed descriptor.
  for (const int signal : kEndingSignals) ::sigaction(signal, &action, nullptr);
  notifier_.reset();
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void EndingSignals::Read() {
  unsigned char byte = 0;
  while (::read(signalPipe[0], &byte, 1) == 1) {
    if (received_ != 0) continue;
    received_ = byte;
    emit Received(received_);
  }
}

}  // namespace kronvel
