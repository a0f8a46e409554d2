#include "platform/macos/ObjC.hpp"

namespace corvane::macos::objc {

id classNamed(const char* name) { return objc_getClass(name); }

AutoreleasePool::AutoreleasePool()
    : pool_(send<id>(send<id>(classNamed("NSAutoreleasePool"), "alloc"), "init")) {}

AutoreleasePool::~AutoreleasePool() { send<void>(pool_, "drain"); }

}  // namespace corvane::macos::objc
