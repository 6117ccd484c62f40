// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <stdexcept>

namespace kronvel {

// An error that leaves an event handler. The framework shows its message where
// the event was delivered and goes on with the next event.
class EHandlerError : public std::runtime_error {
 public:
  explicit EHandlerError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}

  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// The window framework's error for a text that is not a number.
class EConvertError : public EHandlerError {
 public:
  using EHandlerError::EHandlerError;
};

// The decimal integer that `text` holds; throws EConvertError with
// "'<text>' is not a valid integer value" for anything else.
int StrToInt(const QString& text);

}  // namespace kronvel
