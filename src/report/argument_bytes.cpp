// SPDX-License-Identifier: MIT
#include "report/argument_bytes.h"

namespace kronvel::report {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // + a byte of 80h or more
// Bytes below 80h are valid UTF-8 by themselves and never need an escape, so the range starts at
// kEscapeBase + 80h.
constexpr char16_t kLowestEscape = 0xDC80;
constexpr char16_t kHighestEscape = 0xDCFF;

// The length of the valid UTF-8 sequence at the start of `bytes`; 0 when none.
std::size_t ValidSequence(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Needs at least one byte; ArgumentText calls it only with a non-empty rest.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  // The smallest code that needs this length. It rejects overlong forms: C0 80 decodes to 0, below
  // 80h.
  char32_t lowest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, lowest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes E9h.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Refusing surrogates keeps the escapes unambiguous: ED B2 80 would decode to U+DC80, the escape
  // of the single byte 80h.
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

QString ArgumentText(std::string_view bytes) {
  QString text;
  while (!bytes.empty()) {
    std::size_t valid = 0;
    // Extends the run over as many valid sequences as follow one another, so that they are decoded
    // in one call.
    for (std::size_t n; valid < bytes.size() && (n = ValidSequence(bytes.substr(valid))) > 0;) {
      valid += n;
    }
    text += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(valid));
    bytes.remove_prefix(valid);
    if (!bytes.empty()) {
      text += QChar(static_cast<char16_t>(kEscapeBase + static_cast<unsigned char>(bytes[0])));
      // Only one byte is given up, and the next gets a fresh chance: E2 41 becomes U+DCE2 and then
      // the letter A.
      bytes.remove_prefix(1);
    }
  }
  return text;
}

std::string ArgumentBytes(QStringView text) {
  std::string bytes;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit >= kLowestEscape && unit <= kHighestEscape) {
      bytes += static_cast<char>(unit - kEscapeBase);
    } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
               QChar::isLowSurrogate(text[i + 1].unicode())) {
      AppendUtf8(bytes, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
      // The low half is already written. Visited by itself, the DC80 of U+10080 (D800 DC80) would
      // pass for an escape and add a stray byte 80h.
      ++i;
    } else {
      AppendUtf8(bytes, unit);
    }
  }
  return bytes;
}

}  // namespace kronvel::report
