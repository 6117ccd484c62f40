// SPDX-License-Identifier: MIT
#include "help/help_macro.h"

#include <optional>

namespace kronvel {
namespace {

// Reads macro text from left to right and yields either the jump it asks for or a sentence saying
// why not. ParseHelpMacro drives a MacroScanner, whose position moves past each part as it is
// taken: name, bracket, file, comma, topic, bracket. Nothing is carried out here; a HelpJump is
// returned only when the whole text fits that shape and a file name, if given, passes
// IsBareFileName.
constexpr QStringView kJumpMacroName = u"JumpID";
constexpr qsizetype kShownMacroLength = 60;

// The macro as it may appear inside a message: one line, not too long.
QString Shown(QStringView text) {
  QString shown;
  // A text of 75 characters is shown as its first 60 and three dots; a line break becomes a space.
  for (QChar c : text.left(kShownMacroLength)) shown += c.isPrint() ? c : QChar(u' ');
  if (text.size() > kShownMacroLength) shown += u"...";
  return shown;
}

// Holds a view and not a copy, so the text must outlive the scanner.
class MacroScanner {
 public:
  explicit MacroScanner(QStringView text) : text_(text) {}

  void SkipSpaces() {
    while (pos_ < text_.size() && text_[pos_].isSpace()) ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool Take(QChar c) {
    // On a mismatch the position stays where it was.
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  QStringView Name() {
    const qsizetype start = pos_;
    while (pos_ < text_.size() && (text_[pos_].isLetterOrNumber() || text_[pos_] == u'_')) ++pos_;
    // Empty when no name stands here, which then fails the comparison with JumpID.
    return text_.mid(start, pos_ - start);
  }
  // A double-quoted argument; a backslash takes the next character literally.
  std::optional<QString> Quoted() {
    if (!Take(u'"')) return std::nullopt;
    QString value;
    while (!AtEnd()) {
      QChar c = text_[pos_++];
      if (c == u'"') return value;
      if (c == u'\\') {
        // A backslash as the last character leaves the quote unclosed, which is refused.
        if (AtEnd()) break;
        c = text_[pos_++];
      }
      // Applies to escaped characters too, so a backslash cannot bring in a control character.
      if (!c.isPrint()) return std::nullopt;
      value += c;
    }
    return std::nullopt;
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

HelpMacroRefusal Malformed(QStringView text, const QString& why) {
  return {QStringLiteral("The help macro \"%1\" is malformed: %2.").arg(Shown(text), why)};
}

}  // namespace

bool IsBareFileName(QStringView name) {
  if (name.isEmpty() || name == u"." || name == u"..") return false;
  for (QChar c : name) {
    // Both slashes and the colon are refused on every platform, so "C:x.hlp" fails as "a/x.hlp"
    // does.
    if (c == u'/' || c == u'\\' || c == u':' || !c.isPrint()) return false;
  }
  return true;
}

std::variant<HelpJump, HelpMacroRefusal> ParseHelpMacro(QStringView text) {
  MacroScanner scan(text);
  scan.SkipSpaces();
  if (scan.AtEnd()) return HelpMacroRefusal{QStringLiteral("The help macro is empty.")};

  const QStringView name = scan.Name();
  if (name.compare(kJumpMacroName, Qt::CaseInsensitive) != 0) {
    return HelpMacroRefusal{
        QStringLiteral("The help macro \"%1\" was refused: this help engine runs only "
                       "JumpID(\"file\",\"topic\").")
            .arg(Shown(text))};
  }

  scan.SkipSpaces();
  if (!scan.Take(u'(')) return Malformed(text, QStringLiteral("\"(\" expected after JumpID"));
  scan.SkipSpaces();
  const std::optional<QString> file = scan.Quoted();
  if (!file) return Malformed(text, QStringLiteral("the file name must be a quoted text"));
  scan.SkipSpaces();
  if (!scan.Take(u',')) return Malformed(text, QStringLiteral("JumpID takes two arguments"));
  scan.SkipSpaces();
  const std::optional<QString> topic = scan.Quoted();
  if (!topic) return Malformed(text, QStringLiteral("the topic must be a quoted text"));
  scan.SkipSpaces();
  if (!scan.Take(u')')) return Malformed(text, QStringLiteral("JumpID takes two arguments"));
  scan.SkipSpaces();
  if (!scan.AtEnd()) {
    return Malformed(text, QStringLiteral("only one JumpID is allowed, with nothing after it"));
  }

  // The topic must be named, while an empty file is valid and means the open one.
  if (topic->isEmpty()) return Malformed(text, QStringLiteral("it names no topic"));
  if (!file->isEmpty() && !IsBareFileName(*file)) {
    return HelpMacroRefusal{
        QStringLiteral("The help macro \"%1\" was refused: a help file is named without any "
                       "directory.")
            .arg(Shown(text))};
  }
  return HelpJump{*file, *topic};
}

}  // namespace kronvel
