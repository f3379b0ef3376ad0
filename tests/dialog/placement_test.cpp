// Where a window opens: centred over what it belongs to, kept on its work area.
#include "dialog/placement.h"

#include <gtest/gtest.h>

using namespace tavrin;

TEST(CentredWithin, CentresOverTheOwnerAndKeepsInsideTheArea) {
  const ScreenRect area{0, 0, 1920, 1040};  // a work area below a task bar
  const struct {
    const char* what;
    ScreenRect over;
    std::int32_t width, height;
    ScreenRect area;
    ScreenPoint at;
  } cases[] = {
      {"the main window on its work area", area, 640, 480, area, {640, 280}},
      {"an odd difference rounds toward the top left", area, 641, 481, area, {639, 279}},
      {"a work area that does not start at 0", {100, 50, 800, 600}, 200, 100, {100, 50, 800, 600}, {400, 300}},
      {"over the owner", {300, 200, 640, 480}, 342, 270, area, {449, 305}},
      {"an owner near the right edge: pulled in", {1700, 200, 640, 480}, 342, 270, area, {1578, 305}},
      {"an owner above the top: pulled down", {300, -400, 640, 480}, 342, 270, area, {449, 0}},
      {"an owner off the left: pulled right", {-600, 200, 640, 480}, 342, 270, area, {0, 305}},
      {"an owner on a second screen to the left", {-1500, 100, 640, 480}, 342, 270, {-1920, 0, 1920, 1080},
       {-1351, 205}},
      {"larger than the area: its top left kept", area, 2000, 1200, area, {0, 0}},
      {"far coordinates do not overflow", {INT32_MAX - 10, INT32_MAX - 10, 20, 20}, 10, 10,
       {INT32_MAX - 100, INT32_MAX - 100, 100, 100}, {INT32_MAX - 10, INT32_MAX - 10}},
  };
  for (const auto& c : cases) {
    const ScreenPoint at = CentredWithin(c.over, c.width, c.height, c.area);
    EXPECT_EQ(at.x, c.at.x) << c.what;
    EXPECT_EQ(at.y, c.at.y) << c.what;
  }
}

TEST(BesideWithin, BesideTheOwnerWhereThereIsRoomAndInsideTheArea) {
  const ScreenRect area{0, 0, 1920, 1040};
  const struct {
    const char* what;
    ScreenRect owner;
    std::int32_t width, height;
    ScreenRect area;
    ScreenPoint at;
  } cases[] = {
      {"on the right, tops level", {300, 200, 640, 480}, 250, 150, area, {940, 200}},
      {"just fits on the right", {1000, 200, 670, 480}, 250, 150, area, {1670, 200}},
      {"no room on the right: on the left", {1300, 200, 640, 480}, 250, 150, area, {1050, 200}},
      {"no room on either side: below, right edges level", {100, 200, 1700, 480}, 250, 150, area, {1550, 680}},
      {"no room below either: above", {100, 800, 1700, 200}, 250, 150, area, {1550, 650}},
      {"no room anywhere: against the right edge", {100, 100, 1700, 900}, 250, 150, area, {1670, 100}},
      {"an owner low on the screen: pulled up", {300, 950, 640, 480}, 250, 150, area, {940, 890}},
      {"an owner above the top: pulled down", {300, -100, 640, 480}, 250, 150, area, {940, 0}},
      {"a work area that does not start at 0", {-1500, 100, 640, 480}, 250, 150, {-1920, 0, 1920, 1080},
       {-860, 100}},
      {"larger than the area: its top left kept", {300, 200, 640, 480}, 2000, 1200, area, {0, 0}},
      {"far coordinates do not overflow", {INT32_MAX - 50, INT32_MAX - 50, 40, 40}, 10, 10,
       {INT32_MAX - 100, INT32_MAX - 100, 100, 100}, {INT32_MAX - 10, INT32_MAX - 50}},
  };
  for (const auto& c : cases) {
    const ScreenPoint at = BesideWithin(c.owner, c.width, c.height, c.area);
    EXPECT_EQ(at.x, c.at.x) << c.what;
    EXPECT_EQ(at.y, c.at.y) << c.what;
  }
}
