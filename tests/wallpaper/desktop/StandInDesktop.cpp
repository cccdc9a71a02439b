// A stand-in for the desktop shell's windows, which Wine's desktop does not have: the program-manager
// window "Progman" titled "Program Manager" with its icon view "SHELLDLL_DefView", which answers the
// desktop message 0x052C by moving the icons into a worker window and opening a second worker window
// behind it for a wallpaper, as the desktop shell does. It also drives the wallpaper for the tests.
//
//   qv_desktop.exe /run LOGFILE            the desktop, until /quit; received 0x052C messages are logged
//   qv_desktop.exe /quit                   ends the running desktop (its windows go, as at a shell restart)
//   qv_desktop.exe /where                  prints the wallpaper window's host: "<class> <visible>"
//   qv_desktop.exe /list [ask]             prints the worker windows in z-order (after asking the
//                                          desktop for them with 0x052C when "ask" is given)
//   qv_desktop.exe /post MSG WPARAM LPARAM posts a message to the wallpaper window (MSG may be a
//                                          registered message's name, e.g. TaskbarCreated)
//   qv_desktop.exe /setwallpaper PATH      sets the user's desktop wallpaper, as the control panel does
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kWallpaperClass[] = "Direct3D Window";
const COLORREF kDesktopColor = RGB(40, 60, 90);
const COLORREF kIconColor = RGB(250, 220, 40);
// Where the stand-in's "icons" are: two squares near the top left corner.
const RECT kIcons[] = {{16, 16, 64, 64}, {16, 96, 64, 144}};

FILE* g_pLog = nullptr;
HWND g_hProgman = nullptr, g_hIcons = nullptr, g_hIconWorker = nullptr, g_hWallpaperWorker = nullptr;

void Log(const char* format, ...) {
  if (!g_pLog) return;
  va_list args;
  va_start(args, format);
  vfprintf(g_pLog, format, args);
  va_end(args);
  fflush(g_pLog);
}

HRGN IconRegion() {
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : kIcons) {
    HRGN icon = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    CombineRgn(region, region, icon, RGN_OR);
    DeleteObject(icon);
  }
  return region;
}

void Fill(HWND window, COLORREF color) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(window, &paint);
}

// The desktop's answer to 0x052C: the icon view moves into a worker window, and a second worker window
// behind it holds the wallpaper (below both lies the program manager).
void MakeWorkerWindows() {
  // A second 0x052C can arrive while the windows are being made (the sender's wait ran out): it finds
  // them being made and leaves them to it.
  static bool making = false;
  if (g_hIconWorker || making) return;
  making = true;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // A new window comes on top: the wallpaper's worker first, then the icons' worker above it, so that
  // top to bottom they are the icons' worker, the wallpaper's worker, the program manager.
  g_hWallpaperWorker = CreateWindowExA(WS_EX_TOOLWINDOW, "WorkerW", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND icons = CreateWindowExA(WS_EX_TOOLWINDOW, "WorkerW", "", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  SetWindowRgn(icons, IconRegion(), TRUE);
  SetParent(g_hIcons, icons);
  g_hIconWorker = icons;
  SetWindowPos(g_hProgman, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  making = false;
}

LRESULT CALLBACK DesktopProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case 0x052C:
      Log("0x052C %u %u\n", unsigned(wParam), unsigned(lParam));
      if (wParam == 13) {
        MakeWorkerWindows();
        // The desktop draws its own wallpaper again where no wallpaper window covers it.
        if (g_hWallpaperWorker) RedrawWindow(g_hWallpaperWorker, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      return 0;
    case WM_PAINT:
      Fill(window, window == g_hIcons ? kIconColor : kDesktopColor);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      if (window == g_hProgman) {
        Log("quit\n");
        PostQuitMessage(0);
      }
      return 0;
    default:
      return DefWindowProcA(window, msg, wParam, lParam);
  }
}

int RunDesktop(const char* logPath) {
  g_pLog = fopen(logPath, "a");
  HINSTANCE instance = GetModuleHandleA(nullptr);
  for (const char* name : {"Progman", "SHELLDLL_DefView", "WorkerW"}) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DesktopProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
  }
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  g_hProgman = CreateWindowExA(WS_EX_TOOLWINDOW, "Progman", "Program Manager", WS_POPUP | WS_VISIBLE, 0, 0, width,
                               height, nullptr, nullptr, instance, nullptr);
  g_hIcons = CreateWindowExA(0, "SHELLDLL_DefView", "", WS_CHILD | WS_VISIBLE, 0, 0, width, height, g_hProgman,
                             nullptr, instance, nullptr);
  SetWindowPos(g_hProgman, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Log("desktop up\n");
  // The shell tells every program that the notification area is (again) there.
  PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  for (HWND* window : {&g_hWallpaperWorker, &g_hIconWorker, &g_hProgman})
    if (*window) DestroyWindow(*window);
  Log("desktop down\n");
  if (g_pLog) fclose(g_pLog);
  return 0;
}

struct Search {
  HWND found;
};

BOOL CALLBACK FindInChildren(HWND window, LPARAM data) {
  char name[64] = "";
  GetClassNameA(window, name, sizeof name);
  if (strcmp(name, kWallpaperClass) == 0) {
    reinterpret_cast<Search*>(data)->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindInTopLevel(HWND window, LPARAM data) {
  FindInChildren(window, data);
  if (reinterpret_cast<Search*>(data)->found) return FALSE;
  EnumChildWindows(window, FindInChildren, data);
  return reinterpret_cast<Search*>(data)->found ? FALSE : TRUE;
}

// The wallpaper's window: a child of a desktop window, or (before it is attached) a top-level one.
HWND FindWallpaperWindow() {
  Search search = {nullptr};
  EnumWindows(FindInTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

UINT MessageNumber(const char* text) {
  char* end = nullptr;
  const unsigned long value = strtoul(text, &end, 0);
  if (end != text && *end == '\0') return UINT(value);
  return RegisterWindowMessageA(text);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "/run" && argc > 2) return RunDesktop(argv[2]);
  if (command == "/quit") {
    HWND progman = FindWindowA("Progman", "Program Manager");
    if (!progman) return 2;
    PostMessageA(progman, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "/list") {
    if (argc > 2) {
      DWORD_PTR result = 0;
      SendMessageTimeoutA(FindWindowA("Progman", "Program Manager"), 0x052C, 13, 0, SMTO_NORMAL, 1000, &result);
    }
    // The desktop as the wallpaper's search sees it: the worker windows in z-order.
    for (HWND w = FindWindowExA(nullptr, nullptr, "WorkerW", nullptr); w; w = FindWindowExA(nullptr, w, "WorkerW", nullptr))
      printf("WorkerW %p icons=%d visible=%d\n", (void*)w, FindWindowExA(w, nullptr, "SHELLDLL_DefView", nullptr) != nullptr,
             IsWindowVisible(w) ? 1 : 0);
    EnumWindows([](HWND w, LPARAM) -> BOOL {
      char name[64] = "";
      GetClassNameA(w, name, sizeof name);
      printf("top %p %s\n", (void*)w, name);
      return TRUE;
    }, 0);
    return 0;
  }
  if (command == "/where") {
    HWND wallpaper = FindWallpaperWindow();
    if (!wallpaper) {
      printf("none\n");
      return 2;
    }
    HWND parent = GetAncestor(wallpaper, GA_PARENT);
    char name[64] = "";
    if (parent && parent != GetDesktopWindow()) GetClassNameA(parent, name, sizeof name);
    printf("%s %s\n", name[0] ? name : "(top-level)", IsWindowVisible(wallpaper) ? "visible" : "hidden");
    return 0;
  }
  if (command == "/post" && argc > 4) {
    HWND wallpaper = FindWallpaperWindow();
    if (!wallpaper) return 2;
    const UINT msg = MessageNumber(argv[2]);
    PostMessageA(wallpaper, msg, WPARAM(strtoul(argv[3], nullptr, 0)), LPARAM(strtol(argv[4], nullptr, 0)));
    return 0;
  }
  if (command == "/setwallpaper" && argc > 2) {
    return SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, argv[2], SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) ? 0 : 1;
  }
  fprintf(stderr, "usage: qv_desktop /run LOG | /quit | /where | /list [ask] | /post MSG W L | /setwallpaper PATH\n");
  return 2;
}
