#pragma once
// The few AppKit and Foundation calls the backend needs (running applications, the workspace,
// the pasteboard), made through the Objective-C runtime's C functions so that the backend stays
// plain C++. objc_msgSend is always cast to the exact type of the method it calls: the calling
// conventions differ between arm64 and x86_64, and a variadic call would be wrong on both.
// No method used here returns a structure, so objc_msgSend_stret is never needed.

#include <CoreFoundation/CoreFoundation.h>
#include <objc/NSObjCRuntime.h>
#include <objc/message.h>
#include <objc/runtime.h>

namespace corvane::macos::objc {

// A class object by name; nil when the class is not loaded.
id classNamed(const char* name);

template <typename Result, typename... Args>
Result send(id receiver, const char* selector, Args... args) {
  using Method = Result (*)(id, SEL, Args...);
  return reinterpret_cast<Method>(&objc_msgSend)(receiver, sel_registerName(selector), args...);
}

// NSString and CFString are toll-free bridged: the same object seen from either side.
inline id bridged(CFStringRef string) {
  return reinterpret_cast<id>(const_cast<void*>(static_cast<const void*>(string)));
}
inline CFTypeRef bridged(id object) { return reinterpret_cast<CFTypeRef>(object); }

// Collects the autoreleased objects of a scope: the server has no run loop that would drain
// them, so every scope that calls into AppKit or Foundation holds one.
class AutoreleasePool {
 public:
  AutoreleasePool();
  ~AutoreleasePool();
  AutoreleasePool(const AutoreleasePool&) = delete;
  AutoreleasePool& operator=(const AutoreleasePool&) = delete;

 private:
  id pool_;
};

}  // namespace corvane::macos::objc
