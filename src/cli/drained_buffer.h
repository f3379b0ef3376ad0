#pragma once

#include <streambuf>

// A stream buffer that holds what is put into it and hands it on when it is
// full or flushed: the one overflow and sync of the converter's output
// buffers. A buffer built on it sets its put area and says how it hands on.
class DrainedBuffer : public std::streambuf {
 protected:
  // Hands on what is held and makes room again; false when it could not.
  virtual bool Drain() = 0;

  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override { return Drain() ? 0 : -1; }
};
