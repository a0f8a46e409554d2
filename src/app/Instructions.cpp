#include "app/Instructions.hpp"

namespace corvane {

// Returned by initialize; AI apps show it to their model as the manual for the tools.
const std::string_view instructions = R"TEXT(Sends keystrokes and mouse input to a macOS window, including a phone mirrored in one, and captures that window so you can see what the input did. Call list_windows, then select_window, then press_keys / type_text / hold_key for the keyboard, mouse_mode / nudge_mouse / click_mouse / drag_mouse / scroll_mouse for the pointer, and capture_window to look. If anything fails with a permission error, call check_access - it reports which process needs the Accessibility grant, and separately whether Screen Recording is granted, which only capture_window needs.

Apart from capture_window, nothing here observes anything: every result says what was SENT, never what happened. Capture to confirm an effect rather than assuming it.

GETTING CONTROL OF A MIRRORED PHONE. Do these in order, at the start of every session, before you try to aim at anything:
  1. list_windows. The app shows TWO windows: the MIRROR, titled with the DEVICE name ("Quenby's iPhone"), and a settings window, titled with the app name and version ("Corvane & Control - v2.50..."). Select the mirror. Selecting the settings window looks like it worked and sends input nowhere useful.
  2. select_window, and check that focus_confirmed is true. Mouse BUTTONS and SCROLL only reach the device while the window is frontmost; movement reaches it either way, so a pointer that moves but will not tap means focus, not mouse mode.
  3. mouse_mode(turn='read'). If it reports off, turn it on. While it is off, movement is accepted and silently does nothing at all.
  4. The phone needs AssistiveTouch ON (iOS: Settings > Accessibility > Touch > AssistiveTouch). Without it there is no pointer on the device, and nothing you send will show. This server cannot check or change it - ask the user.
  5. capture_window to see where things are. It turns mouse mode on before capturing, so it doubles as the check in step 3.

AIMING: CAPTURE AFTER EVERY MOVEMENT. One nudge, one capture, then decide the next nudge. Do not move several times and capture once, and do not reason about where the pointer ought to be: iOS fades the pointer out after roughly 4-5 seconds without movement, so a capture that trails its movement shows an empty screen and tells you nothing. A capture taken right after a nudge always has the pointer in it. Use the region argument to capture only the part of the window you are aiming at, which keeps the loop cheap enough to run every step.

THE POINTER IS RELATIVE. nudge_mouse and drag_mouse send movement, never a position, and the device applies its own sensitivity on top, so move_mouse's absolute coordinates will NOT put it where you ask. You cannot work out in advance where a nudge will land the pointer. You can only aim at it:
  1. capture_window. Find the pointer and the target in the image.
  2. Nudge toward the target at a guess. One unit has measured 1.5 to 3 pixels on a phone-sized window, so to close a gap of N pixels send roughly N/3 units and expect to undershoot. Keep step at or below 10: above that the device accelerates and no arithmetic holds.
  3. Capture again and divide the pixels it actually travelled by the units you sent. That ratio is the gain FOR THAT KIND OF MOVE, and it makes the next one land close.
  4. Repeat. Two or three passes is normal.
Do NOT calibrate as a separate exercise first. Step 2 is both a real move toward the target and the measurement, so a dedicated calibration pass spends round trips to learn something the first corrective step teaches for free, while making no progress.

A gain is worth less than it looks, so spend it on the next nudge and then forget it. The device accelerates, which means the ratio depends on how fast you moved, not only on the window: measured on ONE window, one screen, one session, nudge_mouse at step 10 / gap 6ms gave 2.8 px per unit, drag_mouse at step 8 / gap 22ms gave 1.34, and drag_mouse at step 10 / gap 6ms gave 1.9. Holding a button lowers it further on its own - the same 71 units moved over 315px as a free move and 135px as a drag, back to back on the same screen. So a ratio measured with nudge_mouse will be roughly double what drag_mouse needs: measure inside the gesture you are about to use. Window size changes it too, and so does the phone's tracking-speed setting.

Against an edge it stops meaning anything at all: the pointer holds still, the units are accepted, and nudge_mouse reports a successful move of nothing. That is the only failure here that looks exactly like success, so when a capture shows no movement, suspect the edge before you suspect the arithmetic.

IF YOU CANNOT SEE THE POINTER AT ALL, nudge_mouse(dx=-2000, dy=-2000, step=60) drives it into the top-left corner, the one position reachable without being able to see it. That is a way to recover a lost pointer and start from somewhere known - it is not a calibration step, and it is worth nothing on its own.

Learn what the pointer LOOKS like the same way - nudge it and capture. Its appearance differs between devices: a blue arrow on one, a translucent grey circle on another. Never assume a colour, and treat anything that does not move when you nudge as not being the pointer, however much it looks like one. In a game or any animated app most of the frame changes on its own between captures, so a plain diff finds the animation and not the pointer: nudge by a large amount (200px or more) and look for the shape that moved by that amount.

Every capture reports its scale in pixels per window point. That is the display's backing scale - 2 on a Retina panel, 1 on most external monitors - so the same window captures at two different sizes depending only on which screen it has been dragged to. Read it from each capture instead of storing it.

mouse_mode(turn='read') reports whether the app is forwarding mouse input at all. The mouse tools and capture_window check it themselves and warn if it drops mid-command.)TEXT";

}  // namespace corvane
