// SPDX-License-Identifier: MIT
// A help file is outside input: whatever bytes it holds, the engine must parse
// it or refuse it with a line number, and what it accepts must be usable as the
// viewer uses it (every topic titled, every link of the file resolvable).
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "help/help_document.h"

#include "require.h"

using kronvel::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kronvel;
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  // The reader refuses anything that is not UTF-8 before the parser sees it.
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder(bytes);
  if (decoder.hasError()) return 0;

  const auto parsed = ParseHelpFile(text);
  if (const auto* error = std::get_if<HelpFileError>(&parsed)) {
    Require(error->line >= 0 && error->line <= text.count(u'\n') + 1);
    Require(!error->message.isEmpty());
    return 0;
  }
  const HelpDocument& doc = std::get<HelpDocument>(parsed);
  Require(!doc.topics.empty());
  Require(doc.contents < doc.topics.size());
  for (const HelpTopic& topic : doc.topics) {
    Require(!topic.title.isEmpty());
    Require(doc.IndexOf(topic.id).has_value());
    if (topic.context) Require(doc.IndexOfContext(*topic.context).has_value());
    for (const HelpParagraph& paragraph : topic.paragraphs) {
      Require(!paragraph.spans.empty());
      for (const HelpSpan& span : paragraph.spans) {
        if (span.jump && span.jump->file.isEmpty()) {
          Require(doc.IndexOf(span.jump->topic).has_value());
        }
      }
    }
  }
  return 0;
}
