// The sound tests' shared helpers.
#include "SoundTestSupport.h"

#include <chrono>
#include <future>
#include <memory>
#include <thread>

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

bool FinishesWithin(const std::function<void()>& action, DWORD milliseconds) {
  // The task is shared with its thread: after a hang the test goes on and the thread is left behind.
  auto task = std::make_shared<std::packaged_task<void()>>(action);
  std::future<void> done = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  return done.wait_for(std::chrono::milliseconds(milliseconds)) == std::future_status::ready;
}

HWND TestWindow() {
  static HWND window = CreateWindowA("STATIC", "sound test", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
  return window;
}

}  // namespace SoundTest
