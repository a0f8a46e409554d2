// Stand-in for <CoreFoundation/CoreFoundation.h>: only what the macOS backend uses, written from
// Apple's documentation so that the backend compiles on Linux for an Apple target. Not used on a Mac.
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

// Enums as Apple declares them with CF_ENUM and CF_OPTIONS. In C++ an enum type is a named enum
// with a fixed underlying type, while an options type is the integer itself with anonymous
// constants, so that OR-ed flags keep the type. In C both are an integer typedef plus constants.
// https://developer.apple.com/documentation/corefoundation/cf_enum
// https://developer.apple.com/documentation/corefoundation/cf_options
#ifdef __cplusplus
#define STANDIN_CF_ENUM(_type, _name) enum _name : _type
#define STANDIN_CF_OPTIONS(_type, _name) typedef _type _name; enum : _name
#else
#define STANDIN_CF_ENUM(_type, _name) typedef _type _name; enum
#define STANDIN_CF_OPTIONS(_type, _name) typedef _type _name; enum
#endif

#ifdef __cplusplus
extern "C" {
#endif

// MacTypes.h scalars (64-bit).
// https://developer.apple.com/documentation/kernel/boolean
// https://developer.apple.com/documentation/kernel/uint8
// https://developer.apple.com/documentation/kernel/uint32
// https://developer.apple.com/documentation/kernel/unichar
// https://developer.apple.com/documentation/kernel/unicharcount
typedef unsigned char Boolean;
typedef unsigned char UInt8;
typedef unsigned short UInt16;
typedef unsigned int UInt32;
typedef UInt16 UniChar;
typedef unsigned long UniCharCount;

// MacTypes.h also declares QuickDraw's old global Point, Rect and Size. They are here so that
// code naming ours unqualified from the global namespace fails here as it would on a Mac.
// https://developer.apple.com/documentation/kernel/point
// https://developer.apple.com/documentation/kernel/rect
// https://developer.apple.com/documentation/kernel/size
struct Point {
  short v;
  short h;
};
struct Rect {
  short top;
  short left;
  short bottom;
  short right;
};
typedef long Size;

// https://developer.apple.com/documentation/corefoundation/cfindex
// https://developer.apple.com/documentation/corefoundation/cftypeid
// https://developer.apple.com/documentation/corefoundation/cfoptionflags
// https://developer.apple.com/documentation/corefoundation/cfhashcode
typedef signed long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;

// https://developer.apple.com/documentation/corefoundation/cfrange
// https://developer.apple.com/documentation/corefoundation/cfrangemake(_:_:)
typedef struct {
  CFIndex location;
  CFIndex length;
} CFRange;
static inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
  CFRange range;
  range.location = location;
  range.length = length;
  return range;
}

// Opaque types.
// https://developer.apple.com/documentation/corefoundation/cftyperef
// https://developer.apple.com/documentation/corefoundation/cfstringref
// https://developer.apple.com/documentation/corefoundation/cfarrayref
// https://developer.apple.com/documentation/corefoundation/cfdictionaryref
// https://developer.apple.com/documentation/corefoundation/cfmutabledictionaryref
// https://developer.apple.com/documentation/corefoundation/cfnumberref
// https://developer.apple.com/documentation/corefoundation/cfbooleanref
// https://developer.apple.com/documentation/corefoundation/cfbundleref
// https://developer.apple.com/documentation/corefoundation/cfallocatorref
typedef const void *CFTypeRef;
typedef const struct __CFString *CFStringRef;
typedef const struct __CFArray *CFArrayRef;
typedef const struct __CFDictionary *CFDictionaryRef;
typedef struct __CFDictionary *CFMutableDictionaryRef;
typedef const struct __CFNumber *CFNumberRef;
typedef const struct __CFBoolean *CFBooleanRef;
typedef struct __CFBundle *CFBundleRef;
typedef const struct __CFAllocator *CFAllocatorRef;

// https://developer.apple.com/documentation/corefoundation/kcfallocatordefault
extern const CFAllocatorRef kCFAllocatorDefault;

// Base functions.
// https://developer.apple.com/documentation/corefoundation/cfretain(_:)
// https://developer.apple.com/documentation/corefoundation/cfrelease(_:)
// https://developer.apple.com/documentation/corefoundation/cfequal(_:_:)
// https://developer.apple.com/documentation/corefoundation/cfgettypeid(_:)
CFTypeRef CFRetain(CFTypeRef cf);
void CFRelease(CFTypeRef cf);
Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
CFTypeID CFGetTypeID(CFTypeRef cf);

// https://developer.apple.com/documentation/corefoundation/cfstringgettypeid()
// https://developer.apple.com/documentation/corefoundation/cfbooleangettypeid()
// https://developer.apple.com/documentation/corefoundation/cfarraygettypeid()
// https://developer.apple.com/documentation/corefoundation/cfnumbergettypeid()
// https://developer.apple.com/documentation/corefoundation/cfdictionarygettypeid()
CFTypeID CFStringGetTypeID(void);
CFTypeID CFBooleanGetTypeID(void);
CFTypeID CFArrayGetTypeID(void);
CFTypeID CFNumberGetTypeID(void);
CFTypeID CFDictionaryGetTypeID(void);

// Strings.
// https://developer.apple.com/documentation/corefoundation/cfstringencoding
// https://developer.apple.com/documentation/corefoundation/cfstringbuiltinencodings
typedef UInt32 CFStringEncoding;
STANDIN_CF_ENUM(CFStringEncoding, CFStringBuiltInEncodings) {
    kCFStringEncodingUTF8 = 0x08000100,
};

// https://developer.apple.com/documentation/corefoundation/cfstringcreatewithbytes(_:_:_:_:_:)
// https://developer.apple.com/documentation/corefoundation/cfstringgetlength(_:)
// https://developer.apple.com/documentation/corefoundation/cfstringgetmaximumsizeforencoding(_:_:)
// https://developer.apple.com/documentation/corefoundation/cfstringgetcstring(_:_:_:_:)
// https://developer.apple.com/documentation/corefoundation/cfstringgetcstringptr(_:_:)
// https://developer.apple.com/documentation/corefoundation/cfstringgetbytes(_:_:_:_:_:_:_:_:)
CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8 *bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
CFIndex CFStringGetLength(CFStringRef theString);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                           CFStringEncoding encoding);
const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding,
                         UInt8 lossByte, Boolean isExternalRepresentation, UInt8 *buffer,
                         CFIndex maxBufLen, CFIndex *usedBufLen);

// Booleans.
// https://developer.apple.com/documentation/corefoundation/cfbooleangetvalue(_:)
// https://developer.apple.com/documentation/corefoundation/kcfbooleantrue
// https://developer.apple.com/documentation/corefoundation/kcfbooleanfalse
Boolean CFBooleanGetValue(CFBooleanRef boolean);
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

// Numbers.
// https://developer.apple.com/documentation/corefoundation/cfnumbertype
// https://developer.apple.com/documentation/corefoundation/cfnumbergetvalue(_:_:_:)
STANDIN_CF_ENUM(CFIndex, CFNumberType) {
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberDoubleType = 13,
};
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr);

// Arrays.
// https://developer.apple.com/documentation/corefoundation/cfarraygetcount(_:)
// https://developer.apple.com/documentation/corefoundation/cfarraygetvalueatindex(_:_:)
CFIndex CFArrayGetCount(CFArrayRef theArray);
const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);

// Dictionaries.
// https://developer.apple.com/documentation/corefoundation/cfdictionarykeycallbacks
// https://developer.apple.com/documentation/corefoundation/cfdictionaryvaluecallbacks
typedef const void *(*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void *value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void *value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void *value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void *value1, const void *value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void *value);
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
  CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;
typedef struct {
  CFIndex version;
  CFDictionaryRetainCallBack retain;
  CFDictionaryReleaseCallBack release;
  CFDictionaryCopyDescriptionCallBack copyDescription;
  CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

// https://developer.apple.com/documentation/corefoundation/kcftypedictionarykeycallbacks
// https://developer.apple.com/documentation/corefoundation/kcftypedictionaryvaluecallbacks
extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

// https://developer.apple.com/documentation/corefoundation/cfdictionarycreate(_:_:_:_:_:_:)
// https://developer.apple.com/documentation/corefoundation/cfdictionarygetvalue(_:_:)
CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void **keys,
                                   const void **values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks *keyCallBacks,
                                   const CFDictionaryValueCallBacks *valueCallBacks);
const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key);

// Bundles.
// https://developer.apple.com/documentation/corefoundation/cfbundlegetmainbundle()
// https://developer.apple.com/documentation/corefoundation/cfbundlegetidentifier(_:)
CFBundleRef CFBundleGetMainBundle(void);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);

#ifdef __cplusplus
}
#endif
