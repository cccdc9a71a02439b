// What the sound tests share: the log lines an action writes, waiting for a condition with a time
// limit, and the program's DirectSound device for a test suite.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace SoundTest {

// The log text written while `action` ran.
std::string Logged(const std::function<void()>& action);
bool Contains(const std::string& text, const std::string& part);
// Polls `condition` every 5 ms for at most `milliseconds`; true once it holds.
bool WaitFor(const std::function<bool()>& condition, DWORD milliseconds);
// Runs `action` on a thread of its own; false when it did not finish within `milliseconds` (a hang).
bool FinishesWithin(const std::function<void()>& action, DWORD milliseconds);
// A hidden window for the device's cooperative level.
HWND TestWindow();

}  // namespace SoundTest
