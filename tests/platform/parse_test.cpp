// Numbers as users type them, read by the one rule the boxes and the
// converter share, and the text helpers that write numbers back.
#include "tavrin/parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tavrin/text.h"

using namespace tavrin;

TEST(ParseNumber, TheCLocalesSyntaxWithSpacesAround) {
  const struct {
    const char* text;
    double value;  // NaN: refused
    std::string_view refusal = kNotANumber;
  } cases[] = {
      {"0", 0}, {" 1.5\t", 1.5}, {"+3", 3}, {"-1e-5", -1e-5}, {".5", 0.5}, {"2.9E-1", 0.29}, {"1e308", 1e308},
      {"inf", HUGE_VAL}, {"-infinity", -HUGE_VAL}, {"4.9e-324", 4.9e-324},
      // Not numbers: nothing, two signs, hexadecimal, a decimal comma,
      // two numbers, a unit.
      {"", NAN}, {" ", NAN}, {"+-1", NAN}, {"--1", NAN}, {"+", NAN}, {"0x10", NAN}, {"1,5", NAN},
      {"1 2", NAN}, {"2 keV", NAN}, {"1\n", NAN},
      // Numbers, but beyond the doubles either way.
      {"1e999", NAN, kOutOfRange}, {" -1e400 ", NAN, kOutOfRange}, {"1e-400", NAN, kOutOfRange},
      {"1e400x", NAN, kNotANumber},
  };
  for (const auto& c : cases) {
    const Result<double> read = ParseNumber(c.text);
    if (std::isnan(c.value)) {
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.Why(), c.refusal) << c.text;
    } else {
      ASSERT_TRUE(read) << c.text;
      EXPECT_EQ(*read, c.value) << c.text;
    }
  }
  const Result<double> nan = ParseNumber("nan");
  ASSERT_TRUE(nan);
  EXPECT_TRUE(std::isnan(*nan));
}

// A box's number: ASCII, and finite; each refusal says which it is not.
TEST(ParseTypedNumber, FiniteAsciiNumbersOnly) {
  const struct {
    const char16_t* text;
    std::string_view refusal;  // empty: taken
  } cases[] = {
      {u" -1.25 ", ""},       {u"0.2913", ""},          {u"\uFF11", kNotANumber}, {u"1\u00A0", kNotANumber},
      {u"1e400", kOutOfRange}, {u"inf", kNotAFiniteNumber}, {u"nan", kNotAFiniteNumber}, {u"-infinity", kNotAFiniteNumber},
  };
  for (const auto& c : cases) {
    const Result<double> read = ParseTypedNumber(c.text);
    EXPECT_EQ(static_cast<bool>(read), c.refusal.empty()) << ToUtf8(c.text);
    if (!read) {
      EXPECT_EQ(read.Why(), c.refusal) << ToUtf8(c.text);
    }
  }
  EXPECT_EQ(*ParseTypedNumber(u" -1.25 "), -1.25);
}

// Channels and sizes: digits alone, leading zeros allowed, 1..max.
TEST(ParseWholeNumber, DigitsAloneFromOneToTheLargest) {
  const struct {
    const char16_t* text;
    std::int32_t max;
    std::int32_t value;  // 0: refused
  } cases[] = {
      {u"1", 1024, 1},      {u"1024", 1024, 1024}, {u"0005", 1024, 5}, {u"00005", 1024, 5},
      {u"0000000000000000000009", 1024, 9},          {u"4096", 4096, 4096},
      {u"0", 1024, 0},      {u"00000", 1024, 0},   {u"1025", 1024, 0}, {u"4097", 4096, 0},
      {u"99999999999999999999", 1024, 0},            {u"2147483648", std::numeric_limits<std::int32_t>::max(), 0},
      {u"", 1024, 0},       {u"+5", 1024, 0},      {u"-5", 1024, 0},   {u" 5", 1024, 0}, {u"5 ", 1024, 0},
      {u"5.0", 1024, 0},    {u"1e3", 1024, 0},     {u"\u0663", 1024, 0},
  };
  for (const auto& c : cases) {
    const Result<std::int32_t> read = ParseWholeNumber(c.text, c.max);
    if (c.value == 0) {
      EXPECT_FALSE(read) << ToUtf8(c.text);
    } else {
      ASSERT_TRUE(read) << ToUtf8(c.text);
      EXPECT_EQ(*read, c.value) << ToUtf8(c.text);
    }
  }
  EXPECT_EQ(*ParseWholeNumber(u"2147483647", std::numeric_limits<std::int32_t>::max()), 2147483647);
}

TEST(NumberText, ShortestFixedAndTrimmed) {
  std::string text;
  for (const double value : {0.1, 2e-05, 1e15 + 0.125, -1.5}) {
    AppendShortest(text, value);
    text.push_back(' ');
  }
  EXPECT_EQ(text, "0.1 2e-05 1000000000000000.1 -1.5 ");
  // Fixed places; no sign on what rounds to zero.
  std::u16string fixed;
  for (const auto& [value, places] : {std::pair{-0.004, 2}, std::pair{-0.0, 1}, std::pair{-0.4, 0},
                                      std::pair{-0.6, 0}, std::pair{1e20, 1}, std::pair{2.345, 6}}) {
    AppendFixed(fixed, value, places);
    fixed.push_back(u' ');
  }
  EXPECT_EQ(ToUtf8(fixed), "0.00 0.0 0 -1 100000000000000000000.0 2.345000 ");
  EXPECT_EQ(Trimmed(std::string_view(" \t7 8\t ")), "7 8");
  EXPECT_EQ(Trimmed(std::u16string_view(u"\t\u00A0x\n")), u"\u00A0x\n");  // only spaces and tabs
}
