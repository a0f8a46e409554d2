#pragma once
// Ownership of Core Foundation objects. A CFRef releases what it owns exactly once, on every
// path out of a scope; copies retain. Objects from a Create or Copy function are adopted
// (adopt), objects from a Get function are borrowed and retained (retain).

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

namespace corvane::macos {

template <typename T>
class CFRef {
 public:
  CFRef() = default;
  // Takes over a reference the caller owns (the Create and Copy rule).
  static CFRef adopt(T ref) { return CFRef(ref); }
  // Shares an object the caller does not own (the Get rule).
  static CFRef retain(T ref) {
    if (ref) CFRetain(ref);
    return CFRef(ref);
  }

  CFRef(const CFRef& other) : ref_(other.ref_) {
    if (ref_) CFRetain(ref_);
  }
  CFRef(CFRef&& other) noexcept : ref_(std::exchange(other.ref_, nullptr)) {}
  CFRef& operator=(CFRef other) noexcept {
    std::swap(ref_, other.ref_);
    return *this;
  }
  ~CFRef() {
    if (ref_) CFRelease(ref_);
  }

  T get() const { return ref_; }
  // Hands the reference to the caller, who then owns it.
  T release() { return std::exchange(ref_, nullptr); }
  explicit operator bool() const { return ref_ != nullptr; }
  // For Copy functions that write their result through a pointer: releases what is held first.
  T* out() {
    *this = CFRef();
    return &ref_;
  }

 private:
  explicit CFRef(T ref) : ref_(ref) {}
  T ref_ = nullptr;
};

}  // namespace corvane::macos
