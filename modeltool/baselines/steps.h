// How a long baseline operation tells of its work: More(n) once it knows of n more elements to
// do, Step() per element done, and Wait() now and then within work that is no element, so that
// the host may repaint while the count stays. Each may cost a call into the host: per element,
// not per row; rows go through a Pace.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>
#include <string>

namespace valdo::modeltool::baselines {

struct Steps {
  std::function<void(int32_t)> more;
  std::function<void()> step;
  std::function<void()> wait;

  void More(size_t n) const {
    if (more) more(static_cast<int32_t>(n));
  }
  void Step() const {
    if (step) step();
  }
  void Wait() const {
    if (wait) wait();
  }
};

// A Wait() every so many rows (or pieces) of a loop.
class Pace {
 public:
  explicit Pace(const Steps& steps) : steps_(steps) {}
  void Next() {
    if (++rows_ % kRowsPerWait == 0) steps_.Wait();
  }

 private:
  static constexpr unsigned kRowsPerWait = 64;
  const Steps& steps_;
  unsigned rows_ = 0;
};

// A document's text as pugixml writes it, a Wait() per piece written.
class PacedText final : public pugi::xml_writer {
 public:
  PacedText(std::string start, const Steps& steps) : text_(std::move(start)), steps_(steps) {}
  void write(const void* data, size_t size) override {
    // Grown fourfold, not twofold: the text of a large package is copied a third as often, and
    // of the room taken ahead only the pages written are ever touched.
    if (text_.size() + size > text_.capacity()) text_.reserve(std::max(text_.capacity() * 4, text_.size() + size));
    text_.append(static_cast<const char*>(data), size);
    steps_.Wait();
  }
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  const Steps& steps_;
};

}  // namespace valdo::modeltool::baselines
