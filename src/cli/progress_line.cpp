#include "cli/progress_line.h"

#include <array>

#include "cli/drained_buffer.h"

namespace {

constexpr const char* kErase = "\r\033[K";  // back to the line's start, and clear it

}  // namespace

// stdout's text on its way to a terminal that shows the progress line: held
// here, and before any of it is passed on the line is erased. Text is held
// until the buffer fills, the stream is flushed or the line is redrawn, so a
// file's output does not wipe out the line that was just drawn.
class ProgressLine::SharedOutput : public DrainedBuffer {
 public:
  SharedOutput(ProgressLine& line, std::streambuf* target) : m_line(line), m_target(target) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
  }

  // Passes the held text on to the terminal, erasing the line first; the
  // target is flushed, so the text is there before anything drawn after it.
  bool Drain() override {
    const std::ptrdiff_t count = pptr() - pbase();
    if (count == 0) return true;
    m_line.Erase();
    const bool put = m_target->sputn(pbase(), count) == count && m_target->pubsync() == 0;
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return put;
  }

 protected:
  int sync() override { return Drain() && m_target->pubsync() == 0 ? 0 : -1; }

 private:
  ProgressLine& m_line;
  std::streambuf* m_target;
  std::array<char, 8192> m_buffer;
};

ProgressLine::ProgressLine(std::string program, std::ostream& terminal, std::ostream& out, bool show,
                           bool outSharesTerminal, Clock clock)
    : m_program(std::move(program)), m_terminal(terminal), m_out(out), m_show(show), m_clock(std::move(clock)) {
  if (show && outSharesTerminal) {
    m_shared = std::make_unique<SharedOutput>(*this, out.rdbuf());
    m_output = std::make_unique<std::ostream>(m_shared.get());
  }
}

ProgressLine::~ProgressLine() { PassOn(); }

void ProgressLine::PassOn() {
  // A failed write shows in the stream, as if it had failed there.
  if (m_shared && !m_shared->Drain()) m_output->setstate(std::ios::badbit);
}

void ProgressLine::Update(std::size_t current, std::size_t total) {
  if (!m_show) return;
  const auto now = m_clock();
  if (m_drawn && now < m_next) return;
  m_drawn = true;
  m_next = now + kInterval;
  // stdout's text first, so the new line comes after it.
  PassOn();
  std::string line = "\r";
  line += m_program;
  line += ": ";
  line += std::to_string(current);
  line += '/';
  line += std::to_string(total);
  // One write: stderr on a terminal is unbuffered.
  m_terminal.write(line.data(), static_cast<std::streamsize>(line.size()));
  m_terminal.flush();
  m_shown = true;
}

std::string ProgressLine::Erasing() {
  // stdout's text held so far goes ahead of the message, as it was printed first.
  PassOn();
  if (!m_shown) return {};
  m_shown = false;
  return kErase;
}

void ProgressLine::Erase() {
  if (!m_shown) return;
  m_shown = false;
  m_terminal.write(kErase, 4);
  m_terminal.flush();
}

void ProgressLine::End() {
  Erase();
  Output().flush();
}
