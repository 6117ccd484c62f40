// SPDX-License-Identifier: MIT
#include "single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <utility>

namespace kronvel {
namespace {

// Lets a later start ask the running program, over a local socket, to show its window. The asking
// side connects, sends one request byte and waits for one answer byte; the listening side calls
// show_ for each request and then answers. Both must derive the same socket path. An empty path
// turns the exchange off: asking returns false and the constructor opens no server.
constexpr int kConnectWaitMs = 2000;
constexpr int kAnswerWaitMs = 5000;
constexpr char kShowRequest = 'S';
constexpr char kShown = 'K';
constexpr int kNameHashChars = 16;

// The runtime folder's path for `name`; empty when there is no usable folder.
QString InRuntimeFolder(const QString& name) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime) || !QFileInfo(runtime).isDir()) {
    return {};
  }
  return QDir(runtime).filePath(name);
}

}  // namespace

// The name has a fixed length however long the CMOS path is: 16 hex digits, the first 64 bits of
// the hash.
QString SingleInstance::SocketPath(const std::string& cmosFile) {
  if (cmosFile.empty()) return {};
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(cmosFile), QCryptographicHash::Sha256)
          .toHex()
          .left(kNameHashChars);
  return InRuntimeFolder(QStringLiteral("kronvel2-%1").arg(QString::fromLatin1(hash)));
}

QString SingleInstance::HostSocketPath() {
  // Not a hash's hex digits: no CMOS file's socket takes this name.
  return InRuntimeFolder(QStringLiteral("kronvel2-host"));
}

// Blocks the caller, for up to 2 seconds to connect and then up to 5 seconds in each later wait.
// False means that no answer came, whatever the cause.
bool SingleInstance::AskRunningToShow(const QString& socketPath) {
  if (socketPath.isEmpty()) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  if (!socket.waitForConnected(kConnectWaitMs)) return false;
  socket.write(&kShowRequest, 1);
  if (!socket.waitForBytesWritten(kAnswerWaitMs)) return false;
  // The answer says the window is shown: a server that is going away says nothing.
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(kAnswerWaitMs)) return false;
  }
  char answer = 0;
  return socket.read(&answer, 1) == 1 && answer == kShown;
}

SingleInstance::SingleInstance(const QString& socketPath, std::function<void()> show)
    : show_(std::move(show)) {
  if (socketPath.isEmpty()) return;
  server_ = std::make_unique<QLocalServer>();
  // Has to be set before listen, which applies it when creating the socket.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath)) {
    // A socket file left by a killed program makes listen fail, so the name is cleared and tried
    // once more.
    QLocalServer::removeServer(socketPath);
    if (!server_->listen(socketPath)) {
      server_.reset();
      return;
    }
  }
  connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::Take);
}

void SingleInstance::Take() {
  // One wake-up may find several connections waiting.
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      char request = 0;
      while (socket->read(&request, 1) == 1) {
        if (request != kShowRequest) continue;
        if (show_) show_();
        // Sent after show_ returns, so the asker's true means that the call has been made.
        socket->write(&kShown, 1);
        socket->flush();
      }
    });
  }
}

}  // namespace kronvel
