// The search for the wallpaper's host window against scripted desktops: Windows 8 and later, older
// systems, no desktop shell, no worker windows (the layered fallback), worker windows that come late.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Engine/DesktopWindows.h"

namespace {

// A desktop of numbered windows: 1 the program manager, the top-level worker windows in z-order, each
// with or without the icon view.
class ScriptedDesktop : public IDesktopWindows {
 public:
  // Workers stand in the vector from top to bottom. One whose time has not come is passed over by
  // NextTopLevel, as if it did not exist yet.
  struct Worker {
    bool icons;
    DWORD appearsAt;  // ms after the start
  };

  explicit ScriptedDesktop(std::vector<Worker> workerWindows = {}) : workers(std::move(workerWindows)) {}

  HWND FindProgramManager() override { return hasProgramManager ? Handle(1) : nullptr; }
  // Only the parameters are kept, in sending order; the target window is not recorded.
  void SendDesktopMessage(HWND, WPARAM wParam, LPARAM lParam) override { messages.emplace_back(wParam, lParam); }
  HWND NextTopLevel(HWND after, const char* className) override {
    if (std::string(className) != "WorkerW") return nullptr;
    // Worker i has the handle 100 + i, so the search resumes one past the given window: after
    // handle 101 it starts at index 2, and after null at index 0.
    size_t index = after ? size_t(reinterpret_cast<INT_PTR>(after)) - 100 + 1 : 0;
    for (; index < workers.size(); ++index)
      if (workers[index].appearsAt <= now) return Handle(100 + index);
    return nullptr;
  }
  HWND FindChild(HWND parent, const char* className) override {
    // For a handle below 100, such as the program manager's 1, the subtraction wraps to a huge
    // index, and the size check below turns that into no child.
    const size_t index = size_t(reinterpret_cast<INT_PTR>(parent)) - 100;
    return std::string(className) == "SHELLDLL_DefView" && index < workers.size() && workers[index].icons
               ? Handle(500)
               : nullptr;
  }
  void Hide(HWND window) override { hidden.push_back(window); }
  bool IsWindows8OrLater() override { return windows8; }
  DWORD GetTickCount() override { return now; }
  // Sleeping only moves the scripted clock, so a search of 5000 ms ends at once. Code that waits
  // without calling Sleep would never see time pass.
  void Sleep(DWORD milliseconds) override { now += milliseconds; }

  // The handles are plain numbers to compare and must never reach a real window function.
  static HWND Handle(size_t n) { return reinterpret_cast<HWND>(INT_PTR(n)); }

  bool hasProgramManager = true;
  bool windows8 = true;
  std::vector<Worker> workers;
  DWORD now = 0;
  std::vector<std::pair<WPARAM, LPARAM>> messages;
  std::vector<HWND> hidden;
};

// The two messages of one attempt to attach, in the order they must be sent.
const std::vector<std::pair<WPARAM, LPARAM>> kAttachMessages = {{13, 0}, {13, 1}};

TEST(DesktopWorker, OnWindows8TheWorkerAfterTheIconsHostsTheWallpaper) {
  // The icons are in worker 101, so 102 is the host. The workers at 100 and 103 also lack icons
  // and catch a search that takes the first or the last such window.
  ScriptedDesktop desktop(std::vector<ScriptedDesktop::Worker>{{false, 0}, {true, 0}, {false, 0}, {false, 0}});
  bool layered = false;
  EXPECT_EQ(FindDesktopWorkerW(desktop, false, &layered), ScriptedDesktop::Handle(102));
  EXPECT_FALSE(layered);
  EXPECT_EQ(desktop.messages, kAttachMessages);
  EXPECT_TRUE(desktop.hidden.empty());
}

TEST(DesktopWorker, BeforeWindows8TheWorkerIsHiddenAndTheProgramManagerHosts) {
  ScriptedDesktop desktop;
  desktop.windows8 = false;
  desktop.workers = {{true, 0}, {false, 0}};
  bool layered = false;
  EXPECT_EQ(FindDesktopWorkerW(desktop, false, &layered), ScriptedDesktop::Handle(1));
  // Worker 101, the one after the icons, would be the host on Windows 8; here it is hidden
  // instead.
  EXPECT_EQ(desktop.hidden, std::vector<HWND>{ScriptedDesktop::Handle(101)});
  EXPECT_FALSE(layered);
}

TEST(DesktopWorker, WithoutTheDesktopShellThereIsNoHostAndNothingIsSent) {
  ScriptedDesktop desktop;
  desktop.hasProgramManager = false;
  bool layered = false;
  EXPECT_EQ(FindDesktopWorkerW(desktop, false, &layered), nullptr);
  EXPECT_TRUE(desktop.messages.empty());
}

TEST(DesktopWorker, WithoutAWorkerBehindTheIconsTheProgramManagerTakesALayeredChild) {
  struct Case {
    std::vector<ScriptedDesktop::Worker> workers;
    const char* why;
  } cases[] = {
      {{}, "no worker windows at all"},
      {{{false, 0}, {true, 0}}, "the icons' worker is the last one"},
      {{{false, 0}, {false, 0}}, "no worker holds the icons"},
  };
  for (const Case& c : cases) {
    ScriptedDesktop desktop(c.workers);
    bool layered = false;
    EXPECT_EQ(FindDesktopWorkerW(desktop, false, &layered), ScriptedDesktop::Handle(1)) << c.why;
    EXPECT_TRUE(layered) << c.why;
    // The time is the scripted clock's. Both attempts together must fit in the 5000 ms, with less
    // than 100 ms left over for the last wait.
    EXPECT_GE(desktop.now, 5000u) << c.why << ": the search gave up before its 5000 ms";
    EXPECT_LT(desktop.now, 5100u) << c.why;
    // Two attempts of two messages each.
    EXPECT_EQ(desktop.messages.size(), 4u) << c.why << ": the second attempt asks the desktop again";
  }
}

TEST(DesktopWorker, AskedForALayeredChildItSearchesNothing) {
  ScriptedDesktop desktop(std::vector<ScriptedDesktop::Worker>{{true, 0}, {false, 0}});
  bool layered = false;
  EXPECT_EQ(FindDesktopWorkerW(desktop, true, &layered), ScriptedDesktop::Handle(1));
  EXPECT_TRUE(layered);
  // Worker 101 would have been a valid host, so both the result and the clock still at 0 show that
  // no search or wait took place.
  EXPECT_EQ(desktop.now, 0u);
}

TEST(DesktopWorker, WorkerWindowsThatComeLateAreFound) {
  // Between 300 and 700 ms the icons' worker is there with nothing behind it. The search has to go
  // on through that state and not settle for the layered fallback.
  ScriptedDesktop desktop(std::vector<ScriptedDesktop::Worker>{{true, 300}, {false, 700}});
  bool layered = false;
  EXPECT_EQ(FindDesktopWorkerW(desktop, false, &layered), ScriptedDesktop::Handle(101));
  EXPECT_GE(desktop.now, 700u);
  // Leaves under 300 ms between the second worker's arrival and its discovery, which limits how
  // long the search may sleep between looks.
  EXPECT_LT(desktop.now, 1000u);
  EXPECT_FALSE(layered);
}

TEST(DesktopWorker, GivingTheDesktopBackSendsItsRedraw) {
  ScriptedDesktop desktop;
  RestoreDesktop(desktop);
  // Just the second message of the attaching pair is sent, and without a program manager, as
  // below, none.
  EXPECT_EQ(desktop.messages, (std::vector<std::pair<WPARAM, LPARAM>>{{13, 1}}));
  ScriptedDesktop none;
  none.hasProgramManager = false;
  RestoreDesktop(none);
  EXPECT_TRUE(none.messages.empty());
}

}  // namespace
