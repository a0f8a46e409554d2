// A small AppKit app for the tests on a Mac: ordinary titled windows at known frames, made
// through the Objective-C runtime like the backend's own AppKit calls.
//
//   corvane_mac_client [--ready FILE] --window TITLE X Y W H ...
//
// X Y W H is the whole window (title bar included) in global points, top-left origin, as
// Accessibility reports it. The ready file appears once every window is ordered in, just before
// the app's run loop starts; tests then wait until Accessibility lists the windows.

#include <ApplicationServices/ApplicationServices.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/macos/CFConvert.hpp"
#include "platform/macos/ObjC.hpp"
#include "platform/macos/portable/MacScreenMath.hpp"

// Inside our namespace: the system's headers declare old global Point, Rect and Size types.
namespace corvane::macos {
namespace {

struct WindowSpec {
  std::string title;
  Rect frame;
};

// NSWindowStyleMask: titled, closable, miniaturizable, resizable.
constexpr NSUInteger STYLE = 1 | 2 | 4 | 8;
// NSBackingStoreBuffered.
constexpr NSUInteger BUFFERED = 2;

int run(int argc, char** argv) {
  std::string readyPath;
  std::vector<WindowSpec> specs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--ready" && i + 1 < argc) {
      readyPath = argv[++i];
    } else if (a == "--window" && i + 5 < argc) {
      specs.push_back({argv[i + 1],
                       {std::atof(argv[i + 2]), std::atof(argv[i + 3]), std::atof(argv[i + 4]),
                        std::atof(argv[i + 5])}});
      i += 5;
    } else {
      std::fprintf(stderr, "corvane_mac_client: bad argument %s\n", a.c_str());
      return 2;
    }
  }

  objc::AutoreleasePool pool;
  const id app = objc::send<id>(objc::classNamed("NSApplication"), "sharedApplication");
  objc::send<BOOL>(app, "setActivationPolicy:", static_cast<NSInteger>(0));
  // AppKit places windows from the bottom-left corner of the main display.
  const double primaryHeight = CGDisplayBounds(CGMainDisplayID()).size.height;
  std::vector<id> windows;
  for (const WindowSpec& spec : specs) {
    const Rect flipped = flipVertically(spec.frame, primaryHeight);
    const CGRect frame{{flipped.x, flipped.y}, {flipped.width, flipped.height}};
    id window = objc::send<id>(objc::classNamed("NSWindow"), "alloc");
    window = objc::send<id>(window, "initWithContentRect:styleMask:backing:defer:", frame, STYLE,
                            BUFFERED, static_cast<BOOL>(false));
    // The content rectangle above leaves the title bar out; the frame puts the whole window
    // where the test expects it.
    objc::send<void>(window, "setFrame:display:", frame, static_cast<BOOL>(true));
    objc::send<void>(window, "setTitle:", objc::bridged(cfString(spec.title).get()));
    objc::send<void>(window, "orderFront:", static_cast<id>(nullptr));
    windows.push_back(window);
  }
  if (!readyPath.empty()) std::ofstream(readyPath) << "ready\n";
  objc::send<void>(app, "run");
  return 0;
}

}  // namespace
}  // namespace corvane::macos

int main(int argc, char** argv) { return corvane::macos::run(argc, argv); }
