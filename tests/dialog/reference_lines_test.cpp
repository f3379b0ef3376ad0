// The graph menu's reference lines on a recording view: the box that takes
// the nuclides' names (refusing unknown ones by name), only with a
// calibration, the lines in the picture through the calibration as it
// stands, kept across cursor steps, calibrations and their removal, and
// cleared by an empty box.
#include "dialog/reference_lines_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog_template.h"
#include "dialog/main_dialog.h"
#include "dialog/resource.h"
#include "recording_boxes.h"
#include "recording_window.h"
#include "tavrin/reference_lines.h"
#include "tavrin/render_graph.h"
#include "test_support.h"

using namespace tavrin;

namespace {

std::vector<std::string> Names(const std::vector<const Nuclide*>& nuclides) {
  std::vector<std::string> names;
  for (const Nuclide* nuclide : nuclides) names.push_back(nuclide->name);
  return names;
}

const Nuclide* Named(const char* name) { return *BuiltInNuclideLibrary().Find(name); }

class Window : public RecordingWindow {
 public:
  // "Reference Lines...", these names typed and OK (each a try, the box
  // cancelled if all are refused).
  void ReferenceLines(std::vector<std::string> tries) {
    std::vector<RecordingView::BoxTexts> attempts;
    for (const std::string& names : tries) attempts.push_back({{IDC_REFERENCE_NUCLIDES, names}});
    view.boxAnswers.push_back(attempts);
    dialog.OnCommand(ID_GRAPH_REFERENCE_LINES);
  }
  // The picture the renderer draws for the spectrum and the cursors as they
  // stand, with these nuclides' lines through this calibration.
  std::vector<Color> Expected(const std::vector<const Nuclide*>& nuclides, const Calibration* calibration) const {
    GraphOptions options;
    options.ticks = view.IsChecked(IDC_SHOW_LABEL);
    options.cursorA = view.SliderPosition(IDC_CURSOR_A);
    options.cursorB = view.SliderPosition(IDC_CURSOR_B);
    const tavrin::ReferenceLines lines = calibration ? PlaceReferenceLines(nuclides, *calibration) : tavrin::ReferenceLines{};
    Canvas canvas(view.graphSize.width, view.graphSize.height);
    RenderGraph(canvas, Spectrum, options, nullptr, &lines);
    const Color* pixels = canvas.Pixels();
    return {pixels, pixels + static_cast<std::size_t>(canvas.Width()) * static_cast<std::size_t>(canvas.Height())};
  }
  std::size_t Green() const {
    std::size_t n = 0;
    for (const Color c : view.shown) n += c == graph_colors::kReferenceLine;
    return n;
  }
};

class ReferenceLinesWindow : public FreshSpectrum {};

}  // namespace

TEST(ReferenceLinesMenu, ItsItemFollowsTheTenOthers) {
  const MenuTemplate& menu = GraphMenuTemplate();
  std::size_t at = menu.itemCount;
  for (std::size_t i = 0; i < menu.itemCount; ++i) {
    if (menu.items[i].command == ID_GRAPH_REFERENCE_LINES) at = i;
  }
  ASSERT_LT(at, menu.itemCount);
  EXPECT_GE(at, 10u);
  EXPECT_EQ(menu.items[at].text, u"Reference L&ines...");
  EXPECT_EQ(menu.items[9].command, ID_GRAPH_SUBTRACT_BACKGROUND);
}

TEST(ReferenceLinesBox, OpensWithTheNamesShownAndOkTakesWhatIsTyped) {
  RecordingBoxes empty;
  ReferenceLinesDialog fresh({});
  EXPECT_TRUE(fresh.OnInitDialog(empty));
  EXPECT_EQ(empty.Shown(IDC_REFERENCE_NUCLIDES), "");
  EXPECT_EQ(FirstTabStop(fresh.Template()), IDC_REFERENCE_NUCLIDES);

  const struct {
    const char* typed;
    std::vector<std::string> taken;
  } cases[] = {
      {"cs137 co60", {"Cs-137", "Co-60"}},
      {" Eu-152,  ba 133 ,", {"Eu-152", "Ba-133"}},
      {"", {}},
      {"  ", {}},
  };
  for (const auto& c : cases) {
    RecordingBoxes view;
    ReferenceLinesDialog box({Named("Am-241"), Named("Co-57")});
    box.OnInitDialog(view);
    EXPECT_EQ(view.Shown(IDC_REFERENCE_NUCLIDES), "Am-241, Co-57");
    view.boxes[IDC_REFERENCE_NUCLIDES] = PathFromNative(c.typed);
    box.OnOK(view);
    EXPECT_TRUE(view.messages.empty()) << c.typed;
    EXPECT_EQ(view.ended, std::vector<int>{IDOK});
    EXPECT_EQ(Names(box.TakenNuclides()), c.taken) << c.typed;
  }
}

TEST(ReferenceLinesBox, UnknownNamesAreRefusedByNameAndTheBoxStaysOpen) {
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"Cs-137, Xx-1, foo", "Not in the nuclide library: Xx-1, foo."},
      {"Co-61", "Not in the nuclide library: Co-61."},
      // Typed text is quoted as every box quotes it: cut, and isolated.
      {"Cs-137 abcdefghijklmnopqrstuvwxyz0123456789",
       "Not in the nuclide library: \u2068abcdefghijklmnopqrstuvwxyz012345\u2026\u2069."},
      {"\u202eCs", "Not in the nuclide library: \u2068\u202eCs\u2069."},
  };
  for (const auto& c : cases) {
    RecordingBoxes view;
    ReferenceLinesDialog box({Named("Am-241")});
    box.OnInitDialog(view);
    view.boxes[IDC_REFERENCE_NUCLIDES] = PathFromNative(c.typed);
    box.OnOK(view);
    EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(view.focused, std::vector<int>{IDC_REFERENCE_NUCLIDES});
    EXPECT_TRUE(view.ended.empty());
    EXPECT_EQ(Names(box.TakenNuclides()), std::vector<std::string>{"Am-241"});
  }
}

// Without a calibration the lines have no place: a message says so and no
// box opens. With one, the lines go into the picture, move with each new
// calibration, leave with the calibration and come back with the next,
// and an empty box clears them.
TEST_F(ReferenceLinesWindow, LinesFollowTheCalibrationAndAnEmptyBoxClearsThem) {
  TempDir dir;
  Window w;
  w.OpenPeak(dir);
  const std::vector<Color> plain = w.Expected({}, nullptr);
  ASSERT_EQ(w.view.shown, plain);
  EXPECT_TRUE(w.dialog.IsCommandEnabled(ID_GRAPH_REFERENCE_LINES));
  EXPECT_EQ(w.dialog.CommandCheck(ID_GRAPH_REFERENCE_LINES), std::nullopt);

  w.ReferenceLines({"Cs-137"});
  EXPECT_EQ(w.view.messages,
            std::vector<std::string>{
                "Reference lines need an energy calibration (Energy Calibration... in the graph menu)."});
  EXPECT_TRUE(w.view.boxRuns.empty());
  EXPECT_TRUE(w.dialog.ReferenceNuclides().empty());
  EXPECT_EQ(w.view.shown, plain);
  w.view.boxAnswers.clear();
  w.view.messages.clear();

  // 1 keV a channel: Cs-137's line at 661.655, Ba-133's at 81 to 384 keV.
  w.Calibrate("0", "1", "");
  EXPECT_EQ(w.view.shown, plain);  // no lines yet: the picture stays
  const Calibration one{0, 1, 0};
  w.ReferenceLines({"cs137 BA133"});
  ASSERT_EQ(w.view.boxRuns.size(), 2u);
  EXPECT_EQ(w.view.boxRuns[1].caption, "Reference Lines");
  EXPECT_EQ(w.view.boxRuns[1].shown.at(IDC_REFERENCE_NUCLIDES), "");
  const std::vector<const Nuclide*> both = {Named("Cs-137"), Named("Ba-133")};
  EXPECT_EQ(w.dialog.ReferenceNuclides(), both);
  EXPECT_EQ(w.view.shown, w.Expected(both, &one));
  EXPECT_NE(w.view.shown, plain);
  EXPECT_GT(w.Green(), 0u);

  // A cursor step keeps them.
  w.Move(IDC_CURSOR_A, 400);
  w.Move(IDC_CURSOR_B, 700);
  EXPECT_EQ(w.view.shown, w.Expected(both, &one));

  // A refused name leaves them as they were; the box opens with their names.
  w.ReferenceLines({"Cs-137 Qq-9"});
  EXPECT_EQ(w.view.messages, std::vector<std::string>{"Not in the nuclide library: Qq-9."});
  EXPECT_EQ(w.view.boxRuns.back().shown.at(IDC_REFERENCE_NUCLIDES), "Cs-137, Ba-133");
  EXPECT_EQ(w.dialog.ReferenceNuclides(), both);
  EXPECT_EQ(w.view.shown, w.Expected(both, &one));

  // Half a keV a channel: the lines move.
  w.Calibrate("0", "0.5", "");
  const Calibration half{0, 0.5, 0};
  EXPECT_EQ(w.view.shown, w.Expected(both, &half));
  EXPECT_NE(w.view.shown, w.Expected(both, &one));
  // No calibration: no lines, the names kept for the next one.
  w.Calibrate("", "", "");
  EXPECT_EQ(w.view.shown, w.Expected({}, nullptr));
  EXPECT_EQ(w.Green(), 0u);
  w.Calibrate("0", "1", "");
  EXPECT_EQ(w.view.shown, w.Expected(both, &one));

  // Empty: cleared, the picture as without them.
  w.ReferenceLines({""});
  EXPECT_TRUE(w.dialog.ReferenceNuclides().empty());
  EXPECT_EQ(w.view.shown, w.Expected({}, nullptr));
  EXPECT_EQ(w.Green(), 0u);
}

// Set before any spectrum, they are in the first picture.
TEST_F(ReferenceLinesWindow, SetBeforeAnySpectrum) {
  TempDir dir;
  Window w;
  w.Calibrate("-2", "0.75", "");
  w.ReferenceLines({"Co-57, Am-241"});
  EXPECT_TRUE(w.view.messages.empty());
  EXPECT_EQ(w.view.wholePictures, 0);
  w.OpenPeak(dir);
  const Calibration k{-2, 0.75, 0};
  EXPECT_EQ(w.view.shown, w.Expected({Named("Co-57"), Named("Am-241")}, &k));
  EXPECT_GT(w.Green(), 0u);
}
