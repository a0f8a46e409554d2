// Stand-in for <TargetConditionals.h>, which the test framework's headers include on Apple
// systems to tell a Mac from an iPhone. Not used on a Mac.
// https://developer.apple.com/documentation/kernel/target_os_osx
#pragma once

#define TARGET_OS_MAC 1
#define TARGET_OS_OSX 1
#define TARGET_OS_IPHONE 0
