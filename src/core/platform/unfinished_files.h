#pragma once

// What both sides of the file layer share for the new files they write: the
// random part of a new file's name, and the table of new files not yet moved
// over their names, which an interrupt takes away.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace tavrin {

// 64 bits for a new file's name: splitmix64 of the process's own seed and a
// count, so distinct calls of one process give distinct bits.
inline std::uint64_t NextNameBits(std::uint64_t seed) {
  static std::atomic<std::uint64_t> count{0};
  std::uint64_t z = seed + 0x9E3779B97F4A7C15u * (count.fetch_add(1, std::memory_order_relaxed) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// Writes `digits` lowercase hex digits of `bits` at `to`, the lowest first.
template <typename Char>
void PutHexDigits(Char* to, int digits, std::uint64_t bits) {
  for (int i = 0; i < digits; ++i) to[i] = static_cast<Char>("0123456789abcdef"[(bits >> (4 * i)) & 0xFu]);
}

// The new files not yet complete, for an interrupt's handler (a signal
// handler, or the console's handler thread) to take away. A slot (with an
// atomic int `key` and a `name` array) is claimed, filled, then published by
// one store of its key, and given back by another: the handler only ever
// sees whole names.
template <typename Slot, std::size_t Count = 8>
class UnfinishedTable {
 public:
  static constexpr int kFree = -1;
  static constexpr int kFilling = -2;

  // Takes a slot for the name (of `length` units), published under `key`
  // (0 or more). Nothing when the name does not fit or every slot is taken:
  // more files at once than a run ever writes are left unwatched.
  template <typename Char>
  Slot* Remember(int key, const Char* name, std::size_t length) {
    for (Slot& slot : m_slots) {
      if (length >= std::size(slot.name)) return nullptr;
      int free = kFree;
      if (!slot.key.compare_exchange_strong(free, kFilling)) continue;
      std::memcpy(slot.name, name, length * sizeof(Char));
      slot.name[length] = 0;
      slot.key.store(key);
      return &slot;
    }
    return nullptr;
  }

  static void Forget(Slot*& slot) {
    if (slot != nullptr) slot->key.store(kFree);
    slot = nullptr;
  }

  // Calls `take(key, name)` for every published name. Safe in a signal
  // handler: no allocation, no locks.
  template <typename Take>
  void ForEach(Take take) {
    for (Slot& slot : m_slots) {
      const int key = slot.key.load();
      if (key >= 0) take(key, slot.name);
    }
  }

 private:
  Slot m_slots[Count];
};

}  // namespace tavrin
