#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace convert {

// What one file's job gives: its rows for stdout, or the reason it was
// refused for stderr.
struct JobOutput {
  std::string out;
  std::u16string file;   // the file refused, and why
  std::string refusal;
};

// Runs the jobs of a run (the peak search of each file, which costs several
// times the file's reading) on the machine's cores while the run reads the
// next files, and hands their outputs back in the order the jobs were
// added, so that the table reads as if the files had been done one by one.
// The thread that adds the jobs takes its share of them when it would
// otherwise wait. Jobs must not touch what the adding thread uses.
class PeakWorkers {
 public:
  using Job = std::function<JobOutput()>;
  using Emit = std::function<void(JobOutput&)>;

  // `helpers`: the threads besides the adding one (0 runs each job as it is added).
  PeakWorkers(Emit emit, unsigned helpers);
  ~PeakWorkers();
  PeakWorkers(const PeakWorkers&) = delete;
  PeakWorkers& operator=(const PeakWorkers&) = delete;

  // Queues the job; hands back the outputs of the earliest jobs once enough
  // are waiting.
  void Add(Job job);
  // Runs or waits for every job queued and hands back the rest.
  void Finish();

  // The helpers for this machine: one less than its cores, a few at most.
  static unsigned HelpersForThisMachine();

 private:
  struct Slot {
    Job job;
    JobOutput output;
    bool done = false;
  };

  // With the lock held: runs the next job not started, or waits for the
  // oldest to be done, then hands back every done job at the front.
  void Step(std::unique_lock<std::mutex>& lock);
  void RunNext(std::unique_lock<std::mutex>& lock);
  void Work();
  void Start();

  Emit m_emit;
  unsigned m_helpers;
  std::mutex m_mutex;
  std::condition_variable m_work;  // a job was added, or the run ends
  std::condition_variable m_done;  // a job is done
  std::deque<Slot> m_slots;        // from the oldest not yet handed back
  std::size_t m_first = 0;         // the number of the job at the front
  std::size_t m_next = 0;          // the number of the next job to start
  bool m_stopping = false;
  bool m_started = false;  // the helpers asked for (some may not be had)
  std::vector<std::thread> m_threads;
};

}  // namespace convert
