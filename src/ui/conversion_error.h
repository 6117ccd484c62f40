#pragma once

#include <QString>
#include <stdexcept>

namespace kronvel {

// The window framework's error for a text that is not a number. It is the one
// error that may leave an event handler; the framework shows it where the
// event was delivered.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const QString& message)
      : std::runtime_error(message.toStdString()), message_(message) {}

  const QString& Message() const { return message_; }

 private:
  QString message_;
};

// The decimal integer that `text` holds; throws EConvertError with
// "'<text>' is not a valid integer value" for anything else.
int StrToInt(const QString& text);

}  // namespace kronvel
