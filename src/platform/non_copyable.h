#pragma once
// The one rule for every seam and every object that owns a system resource (a descriptor, a
// handle, a hooked signal, a changed terminal): it stands for that resource alone, so it is
// never copied. A class says so by deriving from NonCopyable.

namespace velto {

class NonCopyable {
 public:
  NonCopyable(const NonCopyable&) = delete;
  NonCopyable& operator=(const NonCopyable&) = delete;

 protected:
  NonCopyable() = default;
  ~NonCopyable() = default;
};

}  // namespace velto
