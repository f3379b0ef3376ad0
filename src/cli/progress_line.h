#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The converter's "tavrin-convert: 3/10" line on the terminal of stderr,
// redrawn in place. It costs a batch next to nothing: one write per redraw,
// and at most ten redraws a second however fast the files go. It is erased
// before anything else reaches that terminal: messages on stderr carry the
// erase ahead of their own text, and when stdout prints to the same terminal
// its text goes through Output(), which erases the line before passing any
// text on.
class ProgressLine {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kInterval{100};

  // The line reads "<program>: <current>/<total>". Nothing is ever shown
  // unless `show`. `outSharesTerminal`: stdout prints to the terminal of
  // `terminal` too.
  ProgressLine(std::string program, std::ostream& terminal, std::ostream& out, bool show, bool outSharesTerminal,
               Clock clock = std::chrono::steady_clock::now);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Where stdout's text goes: `out` itself, or a stream in front of it that
  // erases the line first when they share a terminal.
  std::ostream& Output() { return m_output ? *m_output : m_out; }

  // Work on item `current` of `total` starts. Redrawn at once the first
  // time, then when kInterval has passed since the last redraw.
  void Update(std::size_t current, std::size_t total);
  // What to put ahead of a message to the terminal: the erase while the line
  // shows, else nothing. The line then counts as gone. stdout's text held
  // so far is passed on first.
  std::string Erasing();
  // Erases the line if it shows and flushes stdout's text: the run is over.
  void End();

 private:
  class SharedOutput;

  void Erase();
  void PassOn();

  std::string m_program;
  std::ostream& m_terminal;
  std::ostream& m_out;
  bool m_show;
  Clock m_clock;
  bool m_shown = false;  // the line is on the terminal now
  bool m_drawn = false;  // drawn at least once
  std::chrono::steady_clock::time_point m_next{};
  std::unique_ptr<SharedOutput> m_shared;
  std::unique_ptr<std::ostream> m_output;
};
