#include "cli/peak_workers.h"

#include <algorithm>
#include <system_error>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace convert {

namespace {

// Jobs queued beyond those running before the oldest are handed back: room
// for each thread to find its next one waiting, and a small table's worth
// of memory at most.
constexpr std::size_t kQueuedPerThread = 4;

}  // namespace

PeakWorkers::PeakWorkers(Emit emit, unsigned helpers) : m_emit(std::move(emit)), m_helpers(helpers) {}

PeakWorkers::~PeakWorkers() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
  }
  m_work.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

unsigned PeakWorkers::HelpersForThisMachine() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? std::min(cores - 1, 3u) : 0;
}

void PeakWorkers::Start() {
  // Started at the second job: a run of one file needs no thread.
  m_started = true;
#if defined(__GLIBC__)
  // A search takes some hundred kilobytes and gives them back. glibc hands a
  // helper thread's freed top of heap back to the system each time, and the
  // next search takes the page faults again: a sixth more CPU time. A
  // megabyte kept at the top keeps the pages.
  mallopt(M_TOP_PAD, 1 << 20);
#endif
  try {
    while (m_threads.size() < m_helpers) m_threads.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // No thread to be had: the jobs run on the adding thread.
  }
}

void PeakWorkers::Add(Job job) {
  if (m_helpers == 0) {
    JobOutput output = job();
    m_emit(output);
    return;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  m_slots.push_back(Slot{std::move(job), {}, false});
  if (m_slots.size() == 2 && !m_started) Start();
  lock.unlock();
  m_work.notify_one();
  lock.lock();
  while (m_slots.size() > kQueuedPerThread * (m_threads.size() + 1)) Step(lock);
}

void PeakWorkers::Finish() {
  std::unique_lock<std::mutex> lock(m_mutex);
  while (!m_slots.empty()) Step(lock);
}

void PeakWorkers::Step(std::unique_lock<std::mutex>& lock) {
  if (!m_slots.front().done) {
    if (m_next < m_first + m_slots.size()) {
      RunNext(lock);
    } else {
      m_done.wait(lock, [this] { return m_slots.front().done; });
    }
  }
  while (!m_slots.empty() && m_slots.front().done) {
    JobOutput output = std::move(m_slots.front().output);
    m_slots.pop_front();
    ++m_first;
    lock.unlock();
    m_emit(output);
    lock.lock();
  }
}

void PeakWorkers::RunNext(std::unique_lock<std::mutex>& lock) {
  // A deque keeps its elements where they are while others are added at
  // the back or taken from the front, and a slot not done stays: the job
  // runs on it without the lock.
  Slot& slot = m_slots[m_next - m_first];
  ++m_next;
  lock.unlock();
  JobOutput output = slot.job();
  lock.lock();
  slot.output = std::move(output);
  slot.job = nullptr;
  slot.done = true;
  m_done.notify_all();
}

void PeakWorkers::Work() {
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    m_work.wait(lock, [this] { return m_stopping || m_next < m_first + m_slots.size(); });
    if (m_next < m_first + m_slots.size()) {
      RunNext(lock);
    } else if (m_stopping) {
      return;
    }
  }
}

}  // namespace convert
