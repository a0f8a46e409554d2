#pragma once
// The exit statuses of the captures that backends make in this process, in the role of the
// capture command's.

namespace corvane {

namespace CaptureStatus {
inline constexpr int ok = 0;
inline constexpr int noServer = 2;     // the connection to the display server is lost
inline constexpr int offScreen = 3;    // nothing of the rectangle is on the screen
inline constexpr int grabFailed = 4;   // the server gave no image
inline constexpr int encodeFailed = 5;
inline constexpr int writeFailed = 6;
}  // namespace CaptureStatus

}  // namespace corvane
