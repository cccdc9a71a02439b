// The sound tests' shared helpers.
#include "SoundTestSupport.h"

#include <memory>

#include "Engine/Log.h"

namespace SoundTest {

std::string Logged(const std::function<void()>& action) {
  const size_t before = g_Log.GetText().size();
  action();
  return g_Log.GetText().substr(before);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool WaitFor(const std::function<bool()>& condition, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start > milliseconds) return false;
    Sleep(5);
  }
  return true;
}

namespace {

DWORD WINAPI RunAction(void* parameter) {
  std::unique_ptr<std::function<void()>> action(static_cast<std::function<void()>*>(parameter));
  (*action)();
  return 0;
}

}  // namespace

bool FinishesWithin(const std::function<void()>& action, DWORD milliseconds) {
  // The action runs on a thread of its own, waited for on the thread's handle, the system's own wait.
  // A std::future's timed wait, through MinGW's threads library, timed out under load now and then
  // where the action's own limits had not run out (the sound-device test in 1 run of 7); with the
  // handle it did not in 24. After a real hang the test goes on and the thread is left behind.
  auto* copy = new std::function<void()>(action);
  HANDLE thread = CreateThread(nullptr, 0, RunAction, copy, 0, nullptr);
  if (!thread) {
    delete copy;
    return false;
  }
  const bool ended = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
  CloseHandle(thread);
  return ended;
}

HWND TestWindow() {
  static HWND window = CreateWindowA("STATIC", "sound test", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
  return window;
}

}  // namespace SoundTest
