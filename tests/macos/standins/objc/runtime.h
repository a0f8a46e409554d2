// Stand-in for <objc/runtime.h>: the Objective-C runtime's C functions the macOS backend uses,
// written from Apple's documentation so that the backend compiles on Linux for an Apple target.
// Not used on a Mac.
#pragma once

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opaque object, class and selector pointers.
// https://developer.apple.com/documentation/objectivec/id
// https://developer.apple.com/documentation/objectivec/class
// https://developer.apple.com/documentation/objectivec/sel
typedef struct objc_object *id;
typedef struct objc_class *Class;
typedef struct objc_selector *SEL;

// BOOL is bool on arm64 and signed char on x86_64; clang says which through __OBJC_BOOL_IS_BOOL.
// https://developer.apple.com/documentation/objectivec/bool
// https://developer.apple.com/documentation/objectivec/yes
// https://developer.apple.com/documentation/objectivec/no
#if defined(__OBJC_BOOL_IS_BOOL)
#if __OBJC_BOOL_IS_BOOL
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#elif defined(__arm64__)
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES ((BOOL)1)
#define NO ((BOOL)0)

// https://developer.apple.com/documentation/objectivec/objc_getclass(_:)
// https://developer.apple.com/documentation/objectivec/sel_registername(_:)
Class objc_getClass(const char *name);
SEL sel_registerName(const char *str);

#ifdef __cplusplus
}
#endif
