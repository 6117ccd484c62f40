// SPDX-License-Identifier: MIT
// The socket is a plain Unix-domain one watched by the event loop: the start
// loads no network library for it, and the peer's user is read from the
// kernel (SO_PEERCRED) on both sides.
#include "single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

namespace kronvel {
namespace {

using namespace std::chrono_literals;

constexpr char kShowRequest = 'S';
constexpr char kShown = 'K';
constexpr int kNameHashChars = 16;
constexpr int kBacklog = 64;  // starts at the same moment all wait their turn
constexpr auto kAskAgainEvery = 25ms;
constexpr mode_t kSocketMode = 0600;
constexpr mode_t kRuntimeFolderMode = 0700;

std::string Octal(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// The runtime folder, or why it is not used. Unset is no folder and no
// problem; a relative path is ignored, as the base directory rules say; one
// another user could write into would let them answer for this program.
SingleInstance::Place InRuntimeFolder(const std::string& name) {
  const char* variable = std::getenv("XDG_RUNTIME_DIR");
  const std::string runtime = variable ? variable : "";
  if (runtime.empty()) return {};
  const auto notUsed = [&runtime](const std::string& why) {
    return SingleInstance::Place{
        .path = {},
        .problem = "kronvel2: the runtime folder XDG_RUNTIME_DIR=" + runtime + " " + why +
                   "; a start on a machine that runs already is refused instead of showing its "
                   "window"};
  };
  if (runtime.front() != '/') return notUsed("is not an absolute path");
  struct stat folder {};
  if (::stat(runtime.c_str(), &folder) != 0) {
    return notUsed(std::string("cannot be used: ") + std::strerror(errno));
  }
  if (!S_ISDIR(folder.st_mode)) return notUsed("is not a folder");
  if (folder.st_uid != ::geteuid()) {
    return notUsed("belongs to user " + std::to_string(folder.st_uid) + ", not to this one");
  }
  if ((folder.st_mode & 07777) != kRuntimeFolderMode) {
    return notUsed("has mode " + Octal(folder.st_mode) + ", not 0700");
  }
  std::string path = runtime;
  if (!path.ends_with('/')) path += '/';
  path += name;
  if (path.size() >= sizeof(sockaddr_un::sun_path)) {
    return notUsed("is too long a path for a socket");
  }
  return {.path = path, .problem = {}};
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());  // checked to fit, with its NUL
  return address;
}

// True when the process at the other end runs as this program's user.
bool PeerIsThisUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

// Waits for `fd` to become ready for `events` for at most `wait`.
bool ReadyWithin(int fd, short events, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd ready{.fd = fd, .events = events, .revents = 0};
    const int got = ::poll(
        &ready, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    if (got > 0) return (ready.revents & events) != 0;
    if (got == 0 || errno != EINTR) return false;
  }
}

enum class Asked { kShown, kNoListener, kNoAnswer };

Asked Ask(const std::string& socketPath, std::chrono::milliseconds answerWait) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Asked::kNoAnswer;
  const sockaddr_un address = AddressOf(socketPath);
  int connected;
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) {
    const bool none = errno == ENOENT || errno == ECONNREFUSED;
    ::close(fd);
    return none ? Asked::kNoListener : Asked::kNoAnswer;
  }
  // Another user's listener is not this program, whatever it answers.
  Asked asked = Asked::kNoAnswer;
  char answer = 0;
  if (PeerIsThisUser(fd) && ::send(fd, &kShowRequest, 1, MSG_NOSIGNAL) == 1 &&
      ReadyWithin(fd, POLLIN, answerWait) && ::read(fd, &answer, 1) == 1 && answer == kShown) {
    asked = Asked::kShown;
  }
  ::close(fd);
  return asked;
}

}  // namespace

std::string SingleInstance::SocketName(const std::string& cmosFile) {
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(cmosFile), QCryptographicHash::Sha256)
          .toHex()
          .left(kNameHashChars);
  return "kronvel2-" + hash.toStdString();
}

SingleInstance::Place SingleInstance::SocketPlace(const std::string& cmosFile) {
  if (cmosFile.empty()) return {};
  return InRuntimeFolder(SocketName(cmosFile));
}

SingleInstance::Place SingleInstance::HostSocketPlace() {
  // Not a hash's hex digits: no CMOS file's socket takes this name.
  return InRuntimeFolder("kronvel2-host");
}

bool SingleInstance::AskRunningToShow(const std::string& socketPath,
                                      std::chrono::milliseconds answerWait) {
  return !socketPath.empty() && Ask(socketPath, answerWait) == Asked::kShown;
}

bool SingleInstance::AskRunningToShowWithin(const std::string& socketPath,
                                            std::chrono::milliseconds listenWait) {
  if (socketPath.empty()) return false;
  const auto until = std::chrono::steady_clock::now() + listenWait;
  for (;;) {
    const Asked asked = Ask(socketPath, kAnswerWait);
    if (asked != Asked::kNoListener) return asked == Asked::kShown;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kAskAgainEvery);
  }
}

SingleInstance::SingleInstance(const std::string& socketPath, std::function<void()> show)
    : path_(socketPath), show_(std::move(show)) {
  if (path_.empty()) return;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return;
  // The socket file is made with the socket's own mode: this user's alone.
  const sockaddr_un address = AddressOf(path_);
  const auto bind = [&] {
    return ::fchmod(fd, kSocketMode) == 0 &&
           ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  };
  bool bound = bind();
  if (!bound && errno == EADDRINUSE) {
    // Left by a program that ended without removing it.
    struct stat left {};
    if (::lstat(path_.c_str(), &left) == 0 && S_ISSOCK(left.st_mode) &&
        ::unlink(path_.c_str()) == 0) {
      bound = bind();
    }
  }
  struct stat made {};
  if (!bound || ::listen(fd, kBacklog) != 0 || ::lstat(path_.c_str(), &made) != 0) {
    if (bound) ::unlink(path_.c_str());
    ::close(fd);
    return;
  }
  fd_ = fd;
  inode_ = made.st_ino;
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() {
  if (fd_ < 0) return;
  struct stat now {};
  if (::lstat(path_.c_str(), &now) == 0 && now.st_ino == inode_) ::unlink(path_.c_str());
  ::close(fd_);
}

void SingleInstance::Accept() {
  for (;;) {
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none waiting
    }
    if (!PeerIsThisUser(connection)) {
      ::close(connection);
      continue;
    }
    auto* notifier = new QSocketNotifier(connection, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this,
            [this, connection, notifier] { Answer(connection, notifier); });
  }
}

void SingleInstance::Answer(int connection, QSocketNotifier* notifier) {
  char request = 0;
  const ssize_t got = ::read(connection, &request, 1);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;  // not yet
  if (got == 1 && request == kShowRequest) {
    if (show_) show_();
    [[maybe_unused]] const ssize_t sent = ::send(connection, &kShown, 1, MSG_NOSIGNAL);
  }
  // One request a connection.
  notifier->setEnabled(false);
  notifier->deleteLater();
  ::close(connection);
}

}  // namespace kronvel
