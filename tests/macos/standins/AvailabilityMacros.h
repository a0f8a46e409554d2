// Stand-in for <AvailabilityMacros.h>, which the test framework's headers include on Apple
// systems; nothing of it is used by them or by us. Not used on a Mac.
// https://developer.apple.com/documentation/kernel/mac_os_x_version_min_required
#pragma once
