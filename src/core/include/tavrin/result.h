#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tavrin {

// Why an operation gave no value: one line a user can read, without the
// program's name or a full stop ("a0 is not a number: \"x\"").
struct Failure {
  std::string why;
  // Where the input has parts (a calibration's three coefficients, a list's
  // items), the one at fault, counted from 0, for a caller that points at
  // it; -1 when no one part is.
  int part = -1;
};

// The one way the core's public functions that can refuse their input say
// so: a value, or the Failure that took its place. Test it as a bool before
// reading either side.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  explicit operator bool() const { return m_state.index() == 0; }

  const T& operator*() const& {
    assert(*this);
    return std::get<0>(m_state);
  }
  T& operator*() & {
    assert(*this);
    return std::get<0>(m_state);
  }
  T&& operator*() && {
    assert(*this);
    return std::get<0>(std::move(m_state));
  }
  const T* operator->() const { return &**this; }

  const std::string& Why() const {
    assert(!*this);
    return std::get<1>(m_state).why;
  }
  // The whole Failure: its part, or to pass it on as another Result's.
  const Failure& Fault() const {
    assert(!*this);
    return std::get<1>(m_state);
  }

 private:
  std::variant<T, Failure> m_state;
};

// For checks that give nothing but their verdict: Result<Ok>, and `return Ok{};`.
struct Ok {};

}  // namespace tavrin
