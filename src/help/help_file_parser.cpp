// SPDX-License-Identifier: MIT
#include <QHash>
#include <QSet>
#include <QStringList>
#include <limits>

#include "help/help_document.h"

namespace kronvel {
namespace {

// Turns the text of a help file into a HelpDocument in one pass over its lines, then settles what
// needs the whole file. Run hands each line to Line, which passes it on to Directive or Text; text
// gathers in paragraph_ until EndParagraph moves it into the last topic. Link targets and the
// contents identifier may name topics further down, so they are only noted on the way, and Finish
// resolves them. The first error ends the parse: Fail records it with the current line, and its
// false travels back up to Run.
constexpr QStringView kFormatDirective = u"helpfile";
constexpr QStringView kFormatVersion = u"1";
constexpr QChar kDirectiveMark = u'@';
constexpr QChar kCommentMark = u'#';
constexpr QChar kLiteralMark = u'\\';
constexpr QStringView kBulletMark = u"- ";
constexpr QStringView kLinkOpen = u"[[";
constexpr QStringView kLinkClose = u"]]";
constexpr QChar kLinkTextSeparator = u'|';
constexpr QChar kMacroMark = u'!';

bool IsIdentifier(QStringView id) {
  if (id.isEmpty()) return false;
  for (QChar c : id) {
    // isLetterOrNumber also accepts letters of other scripts, so the ASCII bound is needed for
    // IdKey to hold.
    const bool allowed =
        (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'_' || c == u'.' || c == u'-';
    if (!allowed) return false;
  }
  return true;
}

std::optional<uint32_t> ParseContextNumber(QStringView text) {
  // Ten digits is the length of 4294967295, the largest value allowed. The 64-bit sum therefore
  // cannot overflow before the range check: 9999999999 is summed in full and then refused.
  if (text.isEmpty() || text.size() > 10) return std::nullopt;
  uint64_t value = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c.unicode() - u'0');
  }
  if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(value);
}

// Identifiers are ASCII, so lower case is their case-insensitive key.
QString IdKey(QStringView id) {
  return id.toString().toLower();
}

// Where a topic's link points, kept until every topic is known.
struct PendingLink {
  // The link's own line, so that a missing topic, noticed only at the end, is reported where the
  // link stands.
  int line;
  QString topic;
};

class Parser {
 public:
  std::variant<HelpDocument, HelpFileError> Run(QStringView text) {
    const QList<QStringView> lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      line_ = static_cast<int>(i + 1);
      QStringView line = lines[i];
      // A carriage return is a control character, which Line would refuse.
      if (line.endsWith(u'\r')) line.chop(1);
      if (!Line(line)) return error_;
    }
    // Errors from here on concern the whole file unless they carry a line of their own. The last
    // paragraph may have no blank line after it, so it is closed here.
    line_ = 0;
    EndParagraph();
    return Finish();
  }

 private:
  bool Fail(const QString& message) {
    error_ = {line_, message};
    return false;
  }

  bool Line(QStringView line) {
    // This comes before the comment test, so a control character is refused in a comment too.
    for (QChar c : line) {
      if (c.category() == QChar::Other_Control && c != u'\t') {
        return Fail(QStringLiteral("contains a control character; a help file is plain text"));
      }
    }
    // A comment does not end the paragraph: the text lines around it are still joined.
    if (line.startsWith(kCommentMark)) return true;
    if (line.trimmed().isEmpty()) {
      EndParagraph();
      return true;
    }
    if (line.startsWith(kDirectiveMark)) return Directive(line.mid(1));
    // Only comments and blank lines may come before the version directive.
    if (!versionSeen_) return NotAHelpFile();
    if (doc_.topics.empty()) return Fail(QStringLiteral("text before the first @topic"));
    // One leading backslash is dropped, so "\@topic" becomes the text "@topic" and "\- x" stays an
    // ordinary line.
    const bool literal = line.startsWith(kLiteralMark);
    return Text(line.mid(literal ? 1 : 0).trimmed(), literal);
  }

  bool NotAHelpFile() {
    return Fail(
        QStringLiteral("not a help file: it must begin with @helpfile %1").arg(kFormatVersion));
  }

  bool Directive(QStringView body) {
    // Only a space ends the name: "@title First steps" gives "title" and "First steps".
    const qsizetype space = body.indexOf(u' ');
    const QStringView name = space < 0 ? body : body.left(space);
    const QStringView argument = space < 0 ? QStringView() : body.mid(space + 1).trimmed();

    if (!versionSeen_) {
      if (name != kFormatDirective) return NotAHelpFile();
      if (argument != kFormatVersion) {
        return Fail(QStringLiteral("format version \"%1\" is not known; this engine reads "
                                   "version %2")
                        .arg(argument, kFormatVersion));
      }
      versionSeen_ = true;
      return true;
    }
    // The open paragraph belongs to the topic before this directive, and EndParagraph adds to the
    // last topic, so it must run before Topic appends a new one.
    EndParagraph();
    if (name == u"topic") return Topic(argument);
    if (name == u"context") return Context(argument);
    if (name == u"title") return Title(argument);
    if (name == u"contents") return Contents(argument);
    if (name == kFormatDirective) return Fail(QStringLiteral("@helpfile given twice"));
    return Fail(QStringLiteral("unknown directive @%1").arg(name));
  }

  bool Topic(QStringView id) {
    if (!IsIdentifier(id)) {
      return Fail(QStringLiteral("\"%1\" is not a topic identifier (letters, digits, "
                                 "'_', '.', '-')")
                      .arg(id));
    }
    // Looked up by key, not by a search of the topics: a file of many topics
    // must not take quadratic time.
    const QString key = IdKey(id);
    if (topicIndex_.contains(key)) {
      return Fail(QStringLiteral("duplicate topic identifier \"%1\"").arg(id));
    }
    // The size before push_back is the index the new topic is about to get.
    topicIndex_.insert(key, doc_.topics.size());
    doc_.topics.push_back({id.toString(), std::nullopt, QString(), {}});
    titleSeen_ = false;
    return true;
  }

  bool Context(QStringView argument) {
    if (doc_.topics.empty()) return Fail(QStringLiteral("@context outside a topic"));
    HelpTopic& topic = doc_.topics.back();
    // The number itself serves as the mark that this topic already had its directive.
    if (topic.context) return Fail(QStringLiteral("topic \"%1\" has two @context").arg(topic.id));
    const std::optional<uint32_t> number = ParseContextNumber(argument);
    if (!number) {
      return Fail(QStringLiteral("bad context number \"%1\" (a decimal number from 0 to %2)")
                      .arg(argument, QString::number(std::numeric_limits<uint32_t>::max())));
    }
    // Keeps context numbers unique across the file, so IndexOfContext has at most one topic to
    // find.
    if (contexts_.contains(*number)) {
      return Fail(QStringLiteral("context number %1 is given to two topics").arg(*number));
    }
    contexts_.insert(*number);
    topic.context = number;
    return true;
  }

  bool Title(QStringView argument) {
    if (doc_.topics.empty()) return Fail(QStringLiteral("@title outside a topic"));
    if (titleSeen_) return Fail(QStringLiteral("a topic has one @title"));
    if (argument.isEmpty()) return Fail(QStringLiteral("@title without a title"));
    doc_.topics.back().title = argument.toString();
    titleSeen_ = true;
    return true;
  }

  bool Contents(QStringView argument) {
    if (!doc_.topics.empty()) return Fail(QStringLiteral("@contents after the first @topic"));
    // Line numbers start at 1, so 0 can stand for "not given yet". The topic cannot exist at this
    // point, and Finish looks it up.
    if (contentsLine_ != 0) return Fail(QStringLiteral("@contents given twice"));
    if (!IsIdentifier(argument)) return Fail(QStringLiteral("@contents needs a topic identifier"));
    contentsId_ = argument.toString();
    contentsLine_ = line_;
    return true;
  }

  // A literal line is never a bullet, whatever it starts with.
  bool Text(QStringView text, bool literal) {
    // A bullet line always starts a paragraph of its own; following lines without the mark
    // continue it.
    if (!literal && text.startsWith(kBulletMark)) {
      EndParagraph();
      paragraph_.bullet = true;
      text = text.mid(kBulletMark.size()).trimmed();
    } else if (!paragraph_.spans.empty()) {
      // Lines of one paragraph are joined by a single space, since each was trimmed.
      AddPlain(u" ");
    }
    // Cuts the line at its links: "See [[intro|the start]] now" gives plain "See ", a link, and
    // plain " now".
    while (!text.isEmpty()) {
      const qsizetype open = text.indexOf(kLinkOpen);
      if (open < 0) {
        AddPlain(text);
        break;
      }
      AddPlain(text.left(open));
      text = text.mid(open + kLinkOpen.size());
      const qsizetype close = text.indexOf(kLinkClose);
      if (close < 0) return Fail(QStringLiteral("a link [[ is not closed by ]] on its line"));
      if (!Link(text.left(close))) return false;
      text = text.mid(close + kLinkClose.size());
    }
    return true;
  }

  bool Link(QStringView body) {
    // The target may be a macro with quoted arguments, so '|' only counts outside quotes.
    qsizetype bar = -1;
    bool quoted = false;
    // In !JumpID("a|b","t")|More the first bar lies between quotes and is passed over; the second
    // one splits the target from "More".
    for (qsizetype i = 0; i < body.size() && bar < 0; ++i) {
      if (body[i] == u'"') quoted = !quoted;
      if (body[i] == kLinkTextSeparator && !quoted) bar = i;
    }
    // Without a bar the whole body is the target and the shown text stays empty.
    const QStringView target = (bar < 0 ? body : body.left(bar)).trimmed();
    QString shown = (bar < 0 ? QStringView() : body.mid(bar + 1)).trimmed().toString();

    HelpJump jump;
    if (target.startsWith(kMacroMark)) {
      auto parsed = ParseHelpMacro(target.mid(1));
      if (auto* refusal = std::get_if<HelpMacroRefusal>(&parsed)) return Fail(refusal->message);
      jump = std::get<HelpJump>(parsed);
      if (shown.isEmpty()) return Fail(QStringLiteral("a macro link needs its text after '|'"));
    } else {
      if (!IsIdentifier(target)) {
        return Fail(QStringLiteral("\"%1\" is not a topic identifier").arg(target));
      }
      jump.topic = target.toString();
    }
    // Only topics of this file can be checked. A jump that names a file is not queued, even when
    // it names this one.
    if (jump.file.isEmpty()) links_.push_back({line_, jump.topic});
    // A link without its own text shows the title of its topic, known only at the end.
    paragraph_.spans.push_back({shown, jump});
    return true;
  }

  void AddPlain(QStringView text) {
    if (text.isEmpty()) return;
    // Text after plain text extends that span, so plain spans never stand side by side; text after
    // a link starts a new one.
    if (!paragraph_.spans.empty() && !paragraph_.spans.back().jump) {
      paragraph_.spans.back().text += text;
    } else {
      paragraph_.spans.push_back({text.toString(), std::nullopt});
    }
  }

  void EndParagraph() {
    // Spans exist only once Text has run, and Line calls Text only after a topic was defined, so
    // there is a last topic here.
    if (!paragraph_.spans.empty()) doc_.topics.back().paragraphs.push_back(std::move(paragraph_));
    // Resets the bullet flag along with the spans.
    paragraph_ = {};
  }

  std::variant<HelpDocument, HelpFileError> Finish() {
    // Reached by a file that is empty or holds only comments and blank lines.
    if (!versionSeen_) {
      NotAHelpFile();
      return error_;
    }
    if (doc_.topics.empty()) return HelpFileError{0, QStringLiteral("the file defines no topic")};
    for (const PendingLink& link : links_) {
      if (!topicIndex_.contains(IdKey(link.topic))) {
        return HelpFileError{link.line,
                             QStringLiteral("link to a missing topic \"%1\"").arg(link.topic)};
      }
    }
    // Without @contents the index stays 0, the first topic.
    if (contentsLine_ != 0) {
      const auto contents = topicIndex_.constFind(IdKey(contentsId_));
      if (contents == topicIndex_.cend()) {
        return HelpFileError{
            contentsLine_,
            QStringLiteral("@contents names a missing topic \"%1\"").arg(contentsId_)};
      }
      doc_.contents = *contents;
    }
    // Titles have to be complete before the next loop, as a link may show the title of a topic
    // further down.
    for (HelpTopic& topic : doc_.topics) {
      if (topic.title.isEmpty()) topic.title = topic.id;
    }
    for (HelpTopic& topic : doc_.topics) {
      for (HelpParagraph& paragraph : topic.paragraphs) {
        for (HelpSpan& span : paragraph.spans) {
          if (span.text.isEmpty() && span.jump) {
            // The topic is sure to be found, because the check of links_ above has passed.
            span.text = span.jump->file.isEmpty()
                            ? doc_.topics[topicIndex_.value(IdKey(span.jump->topic))].title
                            : span.jump->topic;
          }
        }
      }
    }
    // doc_ is a member, so without the move it would be copied; the parser is spent afterwards.
    return std::move(doc_);
  }

  HelpDocument doc_;
  QHash<QString, size_t> topicIndex_;  // IdKey -> index in doc_.topics
  QSet<uint32_t> contexts_;
  // The paragraph being gathered; it is not part of doc_ until EndParagraph.
  HelpParagraph paragraph_;
  std::vector<PendingLink> links_;
  QString contentsId_;
  // Line of @contents, 0 while none was seen.
  int contentsLine_ = 0;
  // The line Fail reports, counted from 1; 0 means the whole file.
  int line_ = 0;
  bool versionSeen_ = false;
  // Whether the last topic has had its @title.
  bool titleSeen_ = false;
  HelpFileError error_;
};

}  // namespace

std::variant<HelpDocument, HelpFileError> ParseHelpFile(QStringView text) {
  return Parser().Run(text);
}

}  // namespace kronvel
