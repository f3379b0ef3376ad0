#include "tavrin/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

using namespace tavrin;

namespace {

// Appended to narrow and to UTF-16 text alike, after what was there.
template <typename Int>
void ExpectAppended(Int value, const char* text) {
  std::string narrow = "x";
  AppendDecimal(narrow, value);
  EXPECT_EQ(narrow, std::string("x") + text);
  std::u16string wide = u"x";
  AppendDecimal(wide, value);
  EXPECT_EQ(ToUtf8(wide), narrow);
}

}  // namespace

TEST(AppendDecimal, FormatsLikePrintfD) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-3, "-3"},
               {513, "513"},
               {1000000, "1000000"},
               {INT32_MAX, "2147483647"},
               {INT32_MIN, "-2147483648"}};
  for (const auto& c : cases) ExpectAppended(c.value, c.text);
}

// Every digit count and both signs, at the edges where the count changes,
// against printf itself.
TEST(WriteDecimal, MatchesPrintfAtEveryLengthEdge) {
  std::vector<std::int32_t> values = {0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
  for (std::int64_t p = 1; p <= 1000000000; p *= 10) {
    for (const std::int64_t v : {p - 1, p, p + 1, 2 * p, 5 * p - 1, 9 * p + 1}) {
      if (v > INT32_MAX) continue;
      values.push_back(static_cast<std::int32_t>(v));
      values.push_back(static_cast<std::int32_t>(-v));
    }
  }
  for (const std::int32_t value : values) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%d", value);
    char16_t buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    char16_t* end = WriteDecimal(buffer, value);
    EXPECT_EQ(ToUtf8(std::u16string(buffer, end)), expected);
    EXPECT_EQ(end[0], u'#') << value;  // nothing written past the end
    std::string narrow;
    AppendDecimal(narrow, value);
    EXPECT_EQ(narrow, expected);
  }
}

TEST(AppendDecimal, SixtyFourBitValues) {
  const struct {
    std::int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {-1, "-1"},
               {4294967294LL, "4294967294"},
               {-2199023255552LL, "-2199023255552"},
               {INT64_MAX, "9223372036854775807"},
               {INT64_MIN, "-9223372036854775808"}};
  for (const auto& c : cases) ExpectAppended(c.value, c.text);
}

TEST(NativePaths, EveryByteSequenceSurvivesTheRoundTrip) {
  const std::string cases[] = {
      "/tmp/plain.dat",
      "/tmp/with space/光谱 测试.dat",  // CJK, 3-byte UTF-8
      "/tmp/\xF0\x9F\x93\x88.dat",      // outside the BMP: a surrogate pair
      "/tmp/latin1-\xE9t\xE9.dat",      // not UTF-8
      "/tmp/\xC0\xAF-overlong",         // overlong '/', must not become '/'
      "/tmp/\xED\xA0\x80-encoded-surrogate",
      "/tmp/truncated-\xE6\x97",
  };
  for (const std::string& bytes : cases) {
    const std::u16string text = PathFromNative(bytes);
    std::string back;
    ASSERT_TRUE(PathToNative(text, back)) << bytes;
    EXPECT_EQ(back, bytes);
  }
  EXPECT_EQ(PathFromNative("\xE5\x85\x89"), u"\u5149");
  EXPECT_EQ(PathFromNative("\xC0\xAF").find(u'/'), std::u16string::npos);
}

TEST(NativePaths, UnencodableSurrogatesAreRefused) {
  std::string bytes;
  EXPECT_FALSE(PathToNative(std::u16string(u"a") + char16_t(0xD800) + u"b", bytes));
  EXPECT_FALSE(PathToNative(std::u16string(1, char16_t(0xDC10)), bytes));
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// Typed text quoted back in a box's message: ASCII as typed; anything else
// fenced in by an isolate; never longer than kEchoLength characters, a
// surrogate pair whole; line breaks and controls shown as U+FFFD.
TEST(EchoedText, ShortFencedAndOnOneLine) {
  const std::u16string nines(kEchoLength, u'9');
  const struct {
    std::u16string typed;
    std::u16string echoed;
  } cases[] = {
      {u"", u""},
      {u"0.5 keV", u"0.5 keV"},
      {nines, nines},
      {nines + u"9", u"\u2068" + nines + u"\u2026\u2069"},
      {u"\u202Eabc", u"\u2068\u202Eabc\u2069"},
      {u"\u05D0\u05D1", u"\u2068\u05D0\u05D1\u2069"},
      {u"1\n2\r3\t4\u00855\u20286\x7F", u"\u20681\uFFFD2\uFFFD3\uFFFD4\uFFFD5\uFFFD6\uFFFD\u2069"},
      // A character beyond the BMP counts once and is never cut in two.
      {std::u16string(kEchoLength - 1, u'9') + u"\U0001D6FE\U0001D6FE",
       u"\u2068" + std::u16string(kEchoLength - 1, u'9') + u"\U0001D6FE\u2026\u2069"},
  };
  for (const auto& c : cases) EXPECT_EQ(EchoedText(c.typed), c.echoed) << ToUtf8(c.typed);
}
