// SPDX-License-Identifier: MIT
// The single-instance socket against another user: a listener of theirs is
// not believed, a request of theirs is not answered, and a runtime folder of
// theirs is not used. Their process is a child of the test that takes their
// user id (which the kernel reports to the peer) and keeps root's file access
// (so that it reaches the test's folder): as root only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "single_instance.h"

namespace kronvel::testing {
namespace {

constexpr uid_t kOtherUser = 65534;
constexpr int kWaitMs = 10000;

// In a forked child: the other user's id, root's access to files kept.
void BecomeTheOtherUser() {
  if (::setresuid(kOtherUser, kOtherUser, 0) != 0) ::_exit(90);
  ::setfsuid(0);
}

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

bool ReadableWithin(int fd, int milliseconds) {
  pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
  return ::poll(&ready, 1, milliseconds) == 1;
}

class SingleInstancePeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's process needs root to be made";
    socket_ = (runtime_.path() + "/kronvel2-test").toStdString();
  }

  QTemporaryDir runtime_;
  std::string socket_;
};

// Another user's listener at the socket's name answers as the program would:
// the start is not handed over to it.
TEST_F(SingleInstancePeer, AnotherUsersListenerIsNotBelieved) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    BecomeTheOtherUser();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = AddressOf(socket_);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 4) != 0 || ::write(ready[1], "r", 1) != 1) {
      ::_exit(91);
    }
    for (;;) {  // answers every request as shown
      const int connection = ::accept(fd, nullptr, nullptr);
      char request = 0;
      if (ReadableWithin(connection, kWaitMs) && ::read(connection, &request, 1) == 1) {
        [[maybe_unused]] const ssize_t sent = ::write(connection, "K", 1);
      }
      ::close(connection);
    }
  }
  char byte = 0;
  ASSERT_TRUE(ReadableWithin(ready[0], kWaitMs) && ::read(ready[0], &byte, 1) == 1);
  EXPECT_FALSE(SingleInstance::AskRunningToShow(socket_, std::chrono::seconds(2)));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

struct Requester {
  const char* name;
  bool otherUser;
  bool answered;  // the requester read the program's answer, and the window was shown
};

void PrintTo(const Requester& r, std::ostream* os) {
  *os << r.name;
}

class SingleInstanceRequest : public SingleInstancePeer,
                              public ::testing::WithParamInterface<Requester> {};

// The running program shows its window only for a request of its own user.
TEST_P(SingleInstanceRequest, IsAnsweredOnlyForThisUser) {
  const Requester& r = GetParam();
  int argc = 1;
  char name[] = "single_instance_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  int shown = 0;
  SingleInstance instance(socket_, [&shown] { ++shown; });
  ASSERT_TRUE(instance.listening());

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (r.otherUser) BecomeTheOtherUser();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = AddressOf(socket_);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::write(fd, "S", 1) != 1) {
      ::_exit(92);
    }
    char answer = 0;
    ::_exit(ReadableWithin(fd, 2000) && ::read(fd, &answer, 1) == 1 && answer == 'K' ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), r.answered ? 1 : 0);
  EXPECT_EQ(shown, r.answered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(SingleInstance, SingleInstanceRequest,
                         ::testing::Values(Requester{"ThisUser", false, true},
                                           Requester{"AnotherUser", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The runtime folder of another user, or a file, is not used; the reason is
// the start's one line.
TEST_F(SingleInstancePeer, AFolderOfAnotherUserOrAFileIsNotUsed) {
  const QString folder = runtime_.filePath("theirs");
  ASSERT_TRUE(QDir().mkdir(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOtherUser, kOtherUser), 0);
  const QString file = runtime_.filePath("file");
  ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
  const struct {
    QString runtime;
    std::string said;
  } cases[] = {{folder, "belongs to user 65534, not to this one"}, {file, "is not a folder"}};
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string before = saved ? saved : "";
  for (const auto& c : cases) {
    ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(c.runtime).constData(), 1);
    const SingleInstance::Place place = SingleInstance::SocketPlace("/some/cmos");
    EXPECT_EQ(place.path, "");
    EXPECT_THAT(place.problem, ::testing::HasSubstr(c.said));
    EXPECT_EQ(std::ranges::count(place.problem, '\n'), 0);
  }
  if (saved) {
    ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
  } else {
    ::unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace kronvel::testing
