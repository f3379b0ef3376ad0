#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

constexpr const char* kErase = "\r\033[K";

// A terminal: every write that reaches it, in order. Streams on it are
// unbuffered, so each of their flushes is one write.
class Terminal : public std::streambuf {
 public:
  std::string Text() const {
    std::string all;
    for (const std::string& write : writes) all += write;
    return all;
  }
  std::vector<std::string> writes;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    m_pending.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) m_pending.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override {
    if (!m_pending.empty()) writes.push_back(m_pending);
    m_pending.clear();
    return 0;
  }

 private:
  std::string m_pending;
};

// A clock that shows whatever time the test sets.
struct FakeClock {
  TimePoint now{};
  ProgressLine::Clock Get() {
    return [this] { return now; };
  }
};

// stderr on a terminal, unbuffered as the real one is, stdout elsewhere,
// and the clock.
class ProgressLineTest : public ::testing::Test {
 protected:
  ProgressLineTest() { err << std::unitbuf; }

  Terminal terminal;
  std::ostream err{&terminal};
  std::ostringstream elsewhere;
  FakeClock clock;
};

}  // namespace

// The first update draws at once; later ones only once the interval has
// passed since the last drawing, each drawing one write of its own.
TEST_F(ProgressLineTest, AtMostOneDrawingAnIntervalEachInOneWrite) {
  const struct {
    std::chrono::milliseconds at;
    bool drawn;
  } updates[] = {{0ms, true},    {1ms, false},   {99ms, false},  {100ms, true},  {150ms, false},
                 {199ms, false}, {260ms, true},  {261ms, false}, {359ms, false}, {360ms, true}};
  ProgressLine line("prog", err, elsewhere, true, false, clock.Get());
  std::vector<std::string> expected;
  std::size_t current = 0;
  for (const auto& update : updates) {
    clock.now = TimePoint{} + update.at;
    line.Update(++current, 10);
    if (update.drawn) expected.push_back("\rprog: " + std::to_string(current) + "/10");
    EXPECT_EQ(terminal.writes, expected) << "at " << update.at.count() << " ms";
  }
  line.End();
  expected.push_back(kErase);
  EXPECT_EQ(terminal.writes, expected);
  EXPECT_EQ(elsewhere.str(), "");
}

TEST_F(ProgressLineTest, NothingAtAllWhenNotShown) {
  for (const bool shared : {false, true}) {
    ProgressLine line("prog", err, elsewhere, false, shared, clock.Get());
    EXPECT_EQ(&line.Output(), &elsewhere);
    for (int i = 1; i <= 3; ++i) {
      clock.now += 1s;
      line.Update(static_cast<std::size_t>(i), 3);
      EXPECT_EQ(line.Erasing(), "");
    }
    line.End();
  }
  EXPECT_TRUE(terminal.writes.empty());
}

// A message on the terminal carries the erase ahead of its text while the
// line shows, and only then.
TEST_F(ProgressLineTest, MessagesStartOnACleanLine) {
  ProgressLine line("prog", err, elsewhere, true, false, clock.Get());
  EXPECT_EQ(line.Erasing(), "");  // nothing drawn yet
  line.Update(1, 2);
  EXPECT_EQ(line.Erasing(), kErase);
  EXPECT_EQ(line.Erasing(), "");  // gone already
  line.End();
  EXPECT_EQ(terminal.Text(), "\rprog: 1/2");  // no erase of a line that is gone
}

// stdout on a terminal of its own (or a file) gets its text straight away,
// and the line is left alone.
TEST_F(ProgressLineTest, OutputElsewhereGoesStraightThrough) {
  ProgressLine line("prog", err, elsewhere, true, false, clock.Get());
  EXPECT_EQ(&line.Output(), &elsewhere);
  line.Update(1, 2);
  line.Output() << "a.txt\n";
  EXPECT_EQ(elsewhere.str(), "a.txt\n");
  EXPECT_EQ(terminal.Text(), "\rprog: 1/2");
}

// stdout on the same terminal: its text is held while the line shows, and
// the line is erased before any of it appears, so the two never share a line.
TEST_F(ProgressLineTest, SharedTerminalErasesBeforeStdoutText) {
  std::ostream out(&terminal);
  ProgressLine line("prog", err, out, true, true, clock.Get());
  ASSERT_NE(&line.Output(), &out);

  line.Update(1, 4);
  line.Output() << "a.txt\n";
  clock.now += 10ms;
  line.Update(2, 4);  // too soon: not drawn
  line.Output() << "b.txt\n";
  EXPECT_EQ(terminal.Text(), "\rprog: 1/4");  // held: the line stays in view

  clock.now += 100ms;
  line.Update(3, 4);
  EXPECT_EQ(terminal.Text(), std::string("\rprog: 1/4") + kErase + "a.txt\nb.txt\n\rprog: 3/4");

  // A message: what stdout held goes first, then the message.
  line.Output() << "c.txt\n";
  const std::string erase = line.Erasing();
  EXPECT_EQ(erase, "");  // the held text erased the line already
  err << erase + "prog: d.dat: Unable to open file!\n";
  EXPECT_EQ(terminal.Text(), std::string("\rprog: 1/4") + kErase + "a.txt\nb.txt\n\rprog: 3/4" + kErase +
                                 "c.txt\nprog: d.dat: Unable to open file!\n");

  // The end: the line erased, then the rest of stdout.
  clock.now += 100ms;
  line.Update(4, 4);
  line.Output() << "e.txt\n";
  line.End();
  EXPECT_EQ(terminal.Text().substr(terminal.Text().rfind("!\n") + 2), std::string("\rprog: 4/4") + kErase + "e.txt\n");
}

// Much text between two drawings: passed on once the buffer is full, the
// line erased first, and nothing lost.
TEST_F(ProgressLineTest, SharedTerminalLongOutput) {
  std::ostream out(&terminal);
  ProgressLine line("prog", err, out, true, true, clock.Get());
  line.Update(1, 2);
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "name " + std::to_string(i) + "\n";
  line.Output() << text;
  line.End();
  // Compared whole, without printing all of it.
  EXPECT_TRUE(terminal.Text() == std::string("\rprog: 1/2") + kErase + text) << terminal.Text().substr(0, 80);
}
