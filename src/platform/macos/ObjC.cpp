#include "platform/macos/ObjC.hpp"

namespace corvane::macos::objc {

// A class object is an object: messages to it are sent through the same objc_msgSend.
id classNamed(const char* name) { return reinterpret_cast<id>(objc_getClass(name)); }

AutoreleasePool::AutoreleasePool()
    : pool_(send<id>(send<id>(classNamed("NSAutoreleasePool"), "alloc"), "init")) {}

AutoreleasePool::~AutoreleasePool() { send<void>(pool_, "drain"); }

}  // namespace corvane::macos::objc
