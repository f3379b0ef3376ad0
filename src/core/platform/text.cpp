#include "tavrin/text.h"

#include <charconv>
#include <system_error>
#include <type_traits>

namespace tavrin {

namespace {

template <typename String>
void AppendDecimalTo(String& out, std::int32_t value) {
  typename String::value_type buffer[11];
  out.append(buffer, text_detail::WriteDecimal(buffer, value));
}

// 64-bit values are rare (one Area a summary): the plain way will do.
template <typename String>
void AppendDecimal64To(String& out, std::int64_t value) {
  // Work on the magnitude as unsigned so that the most negative value needs
  // no negation.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    out.push_back('-');
    magnitude = std::uint64_t{0} - magnitude;
  }
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10u);
    magnitude /= 10u;
  } while (magnitude != 0u);
  while (count > 0) out.push_back(static_cast<typename String::value_type>(digits[--count]));
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80u) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800u) {
    out.push_back(static_cast<char>(0xC0u | (cp >> 6)));
    out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
  } else if (cp < 0x10000u) {
    out.push_back(static_cast<char>(0xE0u | (cp >> 12)));
    out.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
    out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
  } else {
    out.push_back(static_cast<char>(0xF0u | (cp >> 18)));
    out.push_back(static_cast<char>(0x80u | ((cp >> 12) & 0x3Fu)));
    out.push_back(static_cast<char>(0x80u | ((cp >> 6) & 0x3Fu)));
    out.push_back(static_cast<char>(0x80u | (cp & 0x3Fu)));
  }
}

template <typename String>
void AppendFixedTo(String& out, double value, int decimals) {
  // The widest finite double in fixed notation has 309 digits before the point.
  char digits[400];
  const std::to_chars_result end =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
  if (end.ec != std::errc()) return;  // more decimals than promised
  std::string_view text(digits, static_cast<std::size_t>(end.ptr - digits));
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string_view::npos) text.remove_prefix(1);
  out.append(text.begin(), text.end());
}

template <typename Char>
std::basic_string_view<Char> TrimmedOf(std::basic_string_view<Char> text) {
  while (!text.empty() && (text.front() == Char(' ') || text.front() == Char('\t'))) text.remove_prefix(1);
  while (!text.empty() && (text.back() == Char(' ') || text.back() == Char('\t'))) text.remove_suffix(1);
  return text;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Walks UTF-16 code points; onLone is called for each unpaired surrogate and
// returns false to stop the walk.
template <typename OnCodePoint, typename OnLone>
bool WalkUtf16(std::u16string_view text, OnCodePoint onCodePoint, OnLone onLone) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const std::uint32_t cp = 0x10000u + ((static_cast<std::uint32_t>(c) - 0xD800u) << 10) +
                               (static_cast<std::uint32_t>(text[i + 1]) - 0xDC00u);
      onCodePoint(cp);
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      if (!onLone(c)) return false;
    } else {
      onCodePoint(c);
    }
  }
  return true;
}

}  // namespace

void AppendDecimal(std::u16string& out, std::int32_t value) { AppendDecimalTo(out, value); }
void AppendDecimal(std::string& out, std::int32_t value) { AppendDecimalTo(out, value); }
void AppendDecimal(std::u16string& out, std::int64_t value) { AppendDecimal64To(out, value); }
void AppendDecimal(std::string& out, std::int64_t value) { AppendDecimal64To(out, value); }

void AppendShortest(std::string& out, double value) {
  // 24 characters hold the longest: "-2.2250738585072014e-308".
  char digits[32];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

void AppendFixed(std::string& out, double value, int decimals) { AppendFixedTo(out, value, decimals); }
void AppendFixed(std::u16string& out, double value, int decimals) { AppendFixedTo(out, value, decimals); }

std::string_view Trimmed(std::string_view text) { return TrimmedOf(text); }
std::u16string_view Trimmed(std::u16string_view text) { return TrimmedOf(text); }

std::u16string PathFromNative(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::uint32_t cp = 0;
    std::size_t len = 0;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      cp = b0 & 0x1Fu;
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      cp = b0 & 0x0Fu;
      len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      cp = b0 & 0x07u;
      len = 4;
    }
    bool valid = len != 0 && i + len <= bytes.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0u) != 0x80u) valid = false;
      cp = (cp << 6) | (b & 0x3Fu);
    }
    // Reject overlong forms, encoded surrogates and values past U+10FFFF.
    if (valid && ((len == 3 && cp < 0x800u) || (len == 4 && (cp < 0x10000u || cp > 0x10FFFFu)) ||
                  (cp >= 0xD800u && cp <= 0xDFFFu))) {
      valid = false;
    }
    if (!valid) {
      out.push_back(static_cast<char16_t>(0xDC00u + b0));
      ++i;
      continue;
    }
    if (cp >= 0x10000u) {
      cp -= 0x10000u;
      out.push_back(static_cast<char16_t>(0xD800u + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00u + (cp & 0x3FFu)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += len;
  }
  return out;
}

bool PathToNative(std::u16string_view path, std::string& bytes) {
  // Names are mostly ASCII: that start is copied unit for byte in one go.
  std::size_t ascii = 0;
  while (ascii < path.size() && path[ascii] < 0x80) ++ascii;
  bytes.resize(ascii);
  for (std::size_t i = 0; i < ascii; ++i) bytes[i] = static_cast<char>(path[i]);
  if (ascii == path.size()) return true;
  bytes.reserve(ascii + (path.size() - ascii) * 3);
  return WalkUtf16(
      path.substr(ascii), [&](std::uint32_t cp) { AppendUtf8(bytes, cp); },
      [&](char16_t lone) {
        if (lone < 0xDC80 || lone > 0xDCFF) return false;
        bytes.push_back(static_cast<char>(lone - 0xDC00));
        return true;
      });
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  WalkUtf16(
      text, [&](std::uint32_t cp) { AppendUtf8(out, cp); },
      [&](char16_t) {
        AppendUtf8(out, 0xFFFDu);
        return true;
      });
  return out;
}

std::u16string EchoedText(std::u16string_view text) {
  std::u16string shown;
  bool ascii = true;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (characters == kEchoLength) {
      shown.push_back(u'\u2026');
      ascii = false;
      break;
    }
    ++characters;
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      shown.append(text.substr(i, 2));
      ascii = false;
      ++i;
      continue;
    }
    // C0 and C1 controls, DEL, and the line and paragraph separators would
    // break the line or act on the text around them.
    const bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
    shown.push_back(control ? u'\uFFFD' : c);
    ascii = ascii && !control && c < 0x7F;
  }
  if (ascii) return shown;
  return u'\u2068' + shown + u'\u2069';
}

}  // namespace tavrin
