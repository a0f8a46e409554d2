// Stand-in for <objc/NSObjCRuntime.h>: the integer types of Objective-C methods (64-bit
// targets), which Foundation's NSObjCRuntime.h takes from here. Not used on a Mac.
#pragma once

// https://developer.apple.com/documentation/objectivec/nsinteger
// https://developer.apple.com/documentation/objectivec/nsuinteger
typedef long NSInteger;
typedef unsigned long NSUInteger;
