// A user's hands for the end-to-end tests of quorsaver.scr: finds the module's dialogs in its process,
// presses their controls by message, measures whether their texts fit, and hosts the preview in a
// window of its own. Commands run in the order given; each result is one line on standard output.
//
//   saver_driver settings-of <program file name> [command ...]   commands on that program's dialogs:
//     wait            waits for the settings dialog and prints "window x y w h" and "caption <text>"
//     other           waits for the playlist dialog and makes it current, printing the same
//     fit             prints "overflow <id> <text>" for each text wider than what shows of its control
//     click <id>      clicks a button or check box; post <id> the same without waiting for it
//     slide <id> <p>  moves a trackbar; check <id> prints "checked <id> 0|1"
//     box             waits for a message box (run mode), prints "box <caption>|<text>", presses OK
//     gone            waits until the current dialog has closed; the settings dialog is current again
//     pause <ms>      waits
//   saver_driver preview <saver> <width> <height> <out.bmp>   runs "<saver> /p <window>" in a window of
//     that client size, saves what the window shows, closes the window and prints "exit <code>"
#include <windows.h>
#include <commctrl.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring TextOf(HWND w) {
  wchar_t text[2048] = {};
  GetWindowTextW(w, text, 2048);
  return text;
}

struct Search {
  DWORD pid;
  int control;  // the dialog is the one that has a control of this id
  HWND found;
};

BOOL CALLBACK FindDialog(HWND w, LPARAM p) {
  Search* s = reinterpret_cast<Search*>(p);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[32] = {};
  GetClassNameW(w, cls, 32);
  if (pid == s->pid && IsWindowVisible(w) && std::wstring(cls) == L"#32770" && GetDlgItem(w, s->control)) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForDialog(DWORD pid, int control) {
  Search s = {pid, control, nullptr};
  for (int i = 0; i < 1200 && !s.found; ++i) {  // a minute: the module starts slowly on a busy machine
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&s));
    if (!s.found) Sleep(50);
  }
  return s.found;
}

void PrintWindow(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  printf("window %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
  printf("caption %s\n", Utf8(TextOf(w)).c_str());
}

std::wstring WithoutLinkMarkup(std::wstring text) {
  for (const wchar_t* tag : {L"<a>", L"</a>"}) {
    size_t at;
    while ((at = text.find(tag)) != std::wstring::npos) text.erase(at, wcslen(tag));
  }
  return text;
}

// Texts wider than the part of their control that shows inside the dialog. The controls' font handle
// belongs to the module's process, so the dialogs' font ("MS Shell Dlg", 8 points) is made here.
void CheckFit(HWND dialog) {
  RECT client;
  GetClientRect(dialog, &client);
  HDC screen = GetDC(nullptr);
  HFONT font = CreateFontW(-MulDiv(8, GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           L"MS Shell Dlg");
  ReleaseDC(nullptr, screen);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t cls[64] = {};
    GetClassNameW(child, cls, 64);
    const std::wstring kind = cls;
    std::wstring text = TextOf(child);
    if (text.empty() || !(kind == L"Button" || kind == L"Static" || kind == L"SysLink")) continue;
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const LONG visible = (r.right < client.right ? r.right : client.right) - r.left;
    LONG room = visible;
    const LONG type = style & BS_TYPEMASK;
    if (kind == L"Button") {
      if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX || type == BS_AUTORADIOBUTTON)
        room -= GetSystemMetrics(SM_CXMENUCHECK) + 4;
      else if (type == BS_GROUPBOX)
        room -= 12;
      else
        room -= 6;
    }
    if (kind == L"SysLink") text = WithoutLinkMarkup(text);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    if (size.cx > room) printf("overflow %d %s (%ld > %ld)\n", GetDlgCtrlID(child), Utf8(text).c_str(), size.cx, room);
  }
  DeleteObject(font);
}

// The id of the running process of that program file name, waiting for it to start; 0 when none.
DWORD FindProcess(const char* name) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32First(snapshot, &entry); more && !found; more = Process32Next(snapshot, &entry))
      if (lstrcmpiA(entry.szExeFile, name) == 0) found = entry.th32ProcessID;
    CloseHandle(snapshot);
    if (found) return found;
    Sleep(50);
  }
  return 0;
}

int Settings(int argc, char** argv) {
  const DWORD pid = FindProcess(argv[2]);
  if (!pid) return printf("no process %s\n", argv[2]), 1;
  HWND main = nullptr, current = nullptr;
  for (int i = 3; i < argc; ++i) {
    const std::string command = argv[i];
    auto id = [&]() { return i + 1 < argc ? atoi(argv[++i]) : 0; };
    if (command == "wait") {
      main = current = WaitForDialog(pid, 1002);  // the monitor combo
      if (!current) return printf("no dialog\n"), 1;
      PrintWindow(current);
    } else if (command == "other") {
      current = WaitForDialog(pid, 1053);  // the playlist
      if (!current) return printf("no other dialog\n"), 1;
      PrintWindow(current);
    } else if (command == "fit") {
      CheckFit(current);
    } else if (command == "click") {
      SendDlgItemMessageW(current, id(), BM_CLICK, 0, 0);
    } else if (command == "post") {
      const int control = id();
      PostMessageW(current, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED), LPARAM(GetDlgItem(current, control)));
    } else if (command == "slide") {
      const int control = id();
      const int position = id();
      HWND bar = GetDlgItem(current, control);
      SendMessageW(bar, TBM_SETPOS, TRUE, position);
      SendMessageW(current, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position), LPARAM(bar));
    } else if (command == "check") {
      const int control = id();
      printf("checked %d %d\n", control, SendDlgItemMessageW(current, control, BM_GETCHECK, 0, 0) == BST_CHECKED);
    } else if (command == "box") {
      HWND box = WaitForDialog(pid, IDOK);
      if (!box) return printf("no message box\n"), 1;
      std::wstring text;
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t cls[16] = {};
        GetClassNameW(child, cls, 16);
        if (std::wstring(cls) == L"Static") text += TextOf(child);
      }
      printf("box %s|%s\n", Utf8(TextOf(box)).c_str(), Utf8(text).c_str());
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    } else if (command == "gone") {
      for (int n = 0; n < 400 && IsWindow(current) && IsWindowVisible(current); ++n) Sleep(25);
      if (IsWindow(current) && IsWindowVisible(current)) return printf("still open\n"), 1;
      current = main;
    } else if (command == "pause") {
      Sleep(DWORD(id()));
    } else {
      return printf("unknown command %s\n", command.c_str()), 2;
    }
    fflush(stdout);
  }
  return 0;
}

LRESULT CALLBACK HostProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

int Preview(char** argv) {
  const int width = atoi(argv[3]), height = atoi(argv[4]);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));  // what shows where the preview does not
  wc.lpszClassName = L"QuorvanePreviewHost";
  RegisterClassW(&wc);
  RECT r = {0, 0, width, height};
  AdjustWindowRect(&r, WS_POPUP, FALSE);
  HWND host = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"Preview host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  std::string line = std::string("\"") + argv[2] + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(host));
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return printf("cannot start the module\n"), 1;
  HWND child = nullptr;
  for (int i = 0; i < 400 && !child; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    child = GetWindow(host, GW_CHILD);
    if (!child) Sleep(25);
  }
  if (!child) return printf("no preview window\n"), 1;
  RECT cr;
  GetWindowRect(child, &cr);
  printf("child %ld %ld\n", cr.right - cr.left, cr.bottom - cr.top);
  for (int i = 0; i < 40; ++i) {  // let it paint
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(25);
  }
  // What the window shows, as a 24-bit bottom-up bitmap file.
  // From the screen, where the module's child window has painted over the host's client area.
  POINT origin = {0, 0};
  ClientToScreen(host, &origin);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  GdiFlush();
  const DWORD stride = DWORD((width * 3 + 3) & ~3), size = stride * DWORD(height);
  BITMAPFILEHEADER fh = {};
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
  fh.bfSize = fh.bfOffBits + size;
  if (FILE* f = fopen(argv[5], "wb")) {
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    fwrite(bits, 1, size, f);
    fclose(f);
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DestroyWindow(host);  // the control panel closing: the preview must end with it
  const DWORD waited = WaitForSingleObject(pi.hProcess, 15000);
  DWORD code = 259;
  GetExitCodeProcess(pi.hProcess, &code);
  printf(waited == WAIT_OBJECT_0 ? "exit %lu\n" : "still running\n", code);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);  // every line reaches the test, also when the driver gives up
  if (argc >= 3 && std::string(argv[1]) == "settings-of") return Settings(argc, argv);
  if (argc == 6 && std::string(argv[1]) == "preview") return Preview(argv);
  fprintf(stderr, "usage: saver_driver settings-of <pid> commands... | preview <saver> <w> <h> <out.bmp>\n");
  return 2;
}
