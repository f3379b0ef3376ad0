// The Set Cursors box's behaviour without any toolkit: what its boxes take
// (channels, and energies while a calibration is set), and what OK does with
// a good and a bad value.
#include "dialog/set_cursors_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "dialog/resource.h"
#include "recording_boxes.h"
#include "tavrin/text.h"

using namespace tavrin;

namespace {

using Boxes = RecordingBoxes;

}  // namespace

TEST(SetCursorsBox, ABoxTakesAChannelFrom1To1024AndNothingElse) {
  const struct {
    const char16_t* text;
    std::int32_t channel;  // 0: refused
  } cases[] = {
      {u"1", 1}, {u"1024", 1024}, {u"662", 662}, {u"  17\t", 17}, {u"0512", 512}, {u"0000000000000000000009", 9},
      // Out of range, at both ends and far beyond.
      {u"0", 0}, {u"1025", 0}, {u"-1", 0}, {u"99999999999999999999", 0}, {u"2147483648", 0},
      // Junk.
      {u"", 0}, {u"   ", 0}, {u"+5", 0}, {u"5.0", 0}, {u"1e3", 0}, {u"12 34", 0}, {u"0x10", 0}, {u"abc", 0},
      {u"\u0663", 0},  // an Arabic-Indic three is no digit of ours
      // An energy: no calibration exists, so it is no position.
      {u"662 keV", 0}, {u"662keV", 0}, {u"keV", 0},
  };
  for (const auto& c : cases) {
    const CursorInput input = ParseCursorInput(c.text);
    if (c.channel == 0) {
      EXPECT_FALSE(input.channel.has_value()) << ToUtf8(c.text);
    } else {
      EXPECT_EQ(input.channel, std::optional<std::int32_t>(c.channel)) << ToUtf8(c.text);
    }
  }
}

TEST(SetCursorsBox, OkTakesBothBoxesOrNamesTheBadOneAndStaysOpen) {
  Boxes view;
  SetCursorsDialog box(12, 1024);
  EXPECT_TRUE(box.OnInitDialog(view));
  EXPECT_EQ(ToUtf8(view.boxes[IDC_SET_CURSOR_A]), "12");
  EXPECT_EQ(ToUtf8(view.boxes[IDC_SET_CURSOR_B]), "1024");

  const struct {
    const char16_t* a;
    const char16_t* b;
    const char* message;  // empty: taken
    int focused;
  } attempts[] = {
      {u"x", u"5", "Cursor A: type a channel from 1 to 1024.", IDC_SET_CURSOR_A},
      {u"5", u"1025", "Cursor B: type a channel from 1 to 1024.", IDC_SET_CURSOR_B},
      {u"", u"", "Cursor A: type a channel from 1 to 1024.", IDC_SET_CURSOR_A},  // one box at a time
  };
  for (const auto& attempt : attempts) {
    view.boxes[IDC_SET_CURSOR_A] = attempt.a;
    view.boxes[IDC_SET_CURSOR_B] = attempt.b;
    view.messages.clear();
    view.focused.clear();
    box.OnOK(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{attempt.message});
    EXPECT_EQ(view.focused, std::vector<int>{attempt.focused});
    EXPECT_TRUE(view.ended.empty()) << "the box stays open";
    EXPECT_EQ(box.CursorA(), 12);
    EXPECT_EQ(box.CursorB(), 1024);
  }
  view.boxes[IDC_SET_CURSOR_A] = u" 700 ";
  view.boxes[IDC_SET_CURSOR_B] = u"300";
  view.messages.clear();
  box.OnOK(view);
  EXPECT_TRUE(view.messages.empty());
  EXPECT_EQ(view.ended, std::vector<int>{IDOK});
  EXPECT_EQ(box.CursorA(), 700);
  EXPECT_EQ(box.CursorB(), 300);

  Boxes other;
  SetCursorsDialog cancelled(1, 2);
  cancelled.OnInitDialog(other);
  other.boxes[IDC_SET_CURSOR_A] = u"9";
  cancelled.OnCancel(other);
  EXPECT_EQ(other.ended, std::vector<int>{IDCANCEL});
  EXPECT_EQ(cancelled.CursorA(), 1);
}

TEST(SetCursorsBox, TheTemplateHasTwoBoxesAndOkAndCancelInTabOrder) {
  const DialogTemplate& t = SetCursorsDialogTemplate();
  EXPECT_TRUE(t.caption == u"Set Cursors");
  std::vector<int> stops;
  for (std::size_t i = 0; i < t.controlCount; ++i) {
    if (t.controls[i].flags & kTabStop) stops.push_back(t.controls[i].id);
    EXPECT_LE(t.controls[i].x + t.controls[i].width, t.width) << i;
    EXPECT_LE(t.controls[i].y + t.controls[i].height, t.height) << i;
  }
  EXPECT_EQ(stops, (std::vector<int>{IDC_SET_CURSOR_A, IDC_SET_CURSOR_B, IDOK, IDCANCEL}));
}

// While a calibration is set, a box also takes an energy in keV: the channel
// whose energy is nearest, the smaller of two as near, within 1..1024.
TEST(SetCursorsBox, AnEnergyInKeVTakesTheNearestChannelWhileACalibrationIsSet) {
  const Calibration halfKeV{0, 0.5, 0};  // E(n) = n / 2: every energy below is exact
  const struct {
    const char16_t* text;
    std::int32_t channel;  // 0: refused
  } cases[] = {
      {u"331 keV", 662}, {u"331keV", 662}, {u"331 KEV", 662}, {u"331 kev", 662}, {u" 331\tkeV ", 662},
      {u"+331 keV", 662}, {u"3.31e2 keV", 662}, {u"331.000 keV", 662},
      // Between two channels: the nearer; exactly half-way, the smaller.
      {u"331.2 keV", 662}, {u"331.25 keV", 662}, {u"331.3 keV", 663}, {u"0.75 keV", 1},
      // Beyond the ends: the end channels.
      {u"0 keV", 1}, {u"-100 keV", 1}, {u"512 keV", 1024}, {u"1e6 keV", 1024},
      // A channel stays a channel.
      {u"331", 331}, {u" 1024 ", 1024},
      // Refused: no number, another unit, a number not finite or not ours.
      {u"keV", 0}, {u" keV", 0}, {u"abc keV", 0}, {u"331 k eV", 0}, {u"331 MeV", 0}, {u"331 eV", 0},
      {u"331 keV x", 0}, {u"331 keVs", 0}, {u"inf keV", 0}, {u"nan keV", 0}, {u"1e400 keV", 0},
      {u"0x14B keV", 0}, {u"331,5 keV", 0}, {u"\uFF13\uFF13\uFF11 keV", 0}, {u"331 \u212AeV", 0},
      {u"331.5", 0},
  };
  for (const auto& c : cases) {
    const CursorInput input = ParseCursorInput(c.text, halfKeV);
    EXPECT_FALSE(input.needsCalibration) << ToUtf8(c.text);
    if (c.channel == 0) {
      EXPECT_FALSE(input.channel.has_value()) << ToUtf8(c.text) << " gave " << input.channel.value_or(0);
    } else {
      EXPECT_EQ(input.channel, std::optional<std::int32_t>(c.channel)) << ToUtf8(c.text);
    }
  }

  // Without a calibration an energy is refused as needing one; anything
  // else refused is not.
  for (const char16_t* energy : {u"331 keV", u"331keV", u"keV", u"abc KEV"}) {
    const CursorInput input = ParseCursorInput(energy);
    EXPECT_FALSE(input.channel.has_value()) << ToUtf8(energy);
    EXPECT_TRUE(input.needsCalibration) << ToUtf8(energy);
  }
  for (const char16_t* other : {u"331.5", u"junk", u""}) EXPECT_FALSE(ParseCursorInput(other).needsCalibration);

  // Far beyond the calibrated range every distance rounds to one value: the
  // end it lies past, not the first of the ties.
  const Calibration line{0.5, 2.9, 0};
  for (const auto& [typed, channel] : {std::pair{u"1e19 keV", 1024}, std::pair{u"1.7e308 keV", 1024},
                                       std::pair{u"-1e19 keV", 1}, std::pair{u"-1.7e308 keV", 1}}) {
    EXPECT_EQ(ParseCursorInput(typed, line).channel, std::optional<std::int32_t>(channel)) << ToUtf8(typed);
  }

  // A quadratic calibration, against channels found from its inverse: an
  // energy 30% of the way from channel k to k + 1 is k's, at 70% k + 1's.
  const Calibration quadratic{-12.5, 2.875, 3.0e-4};
  const auto energy = [&](double n) { return quadratic.a0 + quadratic.a1 * n + quadratic.a2 * n * n; };
  for (const int k : {1, 2, 100, 511, 700, 1023}) {
    for (const auto& [fraction, expected] : {std::pair{0.3, k}, std::pair{0.7, k + 1}}) {
      const double e = energy(k) + fraction * (energy(k + 1) - energy(k));
      // The channel from the inverse of E, rounded to the nearer whole one
      // (30% and 70% lie far from the half-way point the rounding could move).
      const double n = (-quadratic.a1 + std::sqrt(quadratic.a1 * quadratic.a1 + 4 * quadratic.a2 * (e - quadratic.a0))) /
                       (2 * quadratic.a2);
      ASSERT_EQ(static_cast<int>(std::lround(n)), expected) << k << " " << fraction;
      EXPECT_EQ(NearestChannel(quadratic, e), expected) << k << " " << fraction;
      char typed[64];
      std::snprintf(typed, sizeof typed, "%.17g keV", e);
      EXPECT_EQ(ParseCursorInput(PathFromNative(typed), quadratic).channel, std::optional<std::int32_t>(expected))
          << typed;
    }
  }
}

TEST(SetCursorsBox, OkNamesAnEnergyWithoutACalibrationAndTakesOneWithIt) {
  const struct {
    std::optional<Calibration> calibration;
    const char16_t* a;
    const char16_t* b;
    const char* message;  // empty: taken
    std::int32_t cursorA, cursorB;
  } attempts[] = {
      {std::nullopt, u"331 keV", u"5", "Cursor A: an energy in keV needs an energy calibration "
                                       "(Energy Calibration... in the graph menu).", 12, 1024},
      {std::nullopt, u"5", u"2 kev", "Cursor B: an energy in keV needs an energy calibration "
                                     "(Energy Calibration... in the graph menu).", 12, 1024},
      {std::nullopt, u"5", u"x", "Cursor B: type a channel from 1 to 1024.", 12, 1024},
      {Calibration{0, 0.5, 0}, u"5", u"x keV", "Cursor B: type a channel from 1 to 1024, or an energy such as 661.7 keV.",
       12, 1024},
      {Calibration{0, 0.5, 0}, u"1025", u"5", "Cursor A: type a channel from 1 to 1024, or an energy such as 661.7 keV.",
       12, 1024},
      {Calibration{0, 0.5, 0}, u"331 keV", u"100", "", 662, 100},
      {Calibration{0, 0.5, 0}, u"40", u"100.25keV", "", 40, 200},
  };
  for (const auto& attempt : attempts) {
    Boxes view;
    SetCursorsDialog box(12, 1024, attempt.calibration);
    box.OnInitDialog(view);
    view.boxes[IDC_SET_CURSOR_A] = attempt.a;
    view.boxes[IDC_SET_CURSOR_B] = attempt.b;
    box.OnOK(view);
    const std::string context = ToUtf8(attempt.a) + " / " + ToUtf8(attempt.b);
    if (*attempt.message == '\0') {
      EXPECT_TRUE(view.messages.empty()) << context;
      EXPECT_EQ(view.ended, std::vector<int>{IDOK}) << context;
    } else {
      EXPECT_EQ(view.messages, std::vector<std::string>{attempt.message}) << context;
      EXPECT_TRUE(view.ended.empty()) << context;
    }
    EXPECT_EQ(box.CursorA(), attempt.cursorA) << context;
    EXPECT_EQ(box.CursorB(), attempt.cursorB) << context;
  }
}
