// The module's message loop.
#include "MessageLoop.h"

bool CMessageLoop::IsIdleMessage(const MSG& message) {
  switch (message.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_PAINT:
    case 0x0118:  // the system timer that blinks the caret
      return false;
    default:
      return true;
  }
}

BOOL CMessageLoop::OnIdle(int /*idleCount*/) {
  BOOL more = FALSE;
  for (CIdleHandler* handler : m_IdleHandlers)
    if (handler && handler->OnIdle()) more = TRUE;
  return more;
}

BOOL CMessageLoop::PreTranslateMessage(MSG* message) {
  for (auto it = m_Filters.rbegin(); it != m_Filters.rend(); ++it)
    if (*it && (*it)->PreTranslateMessage(message)) return TRUE;
  return FALSE;
}

int CMessageLoop::Run() {
  bool doIdle = true;
  int idleCount = 0;
  for (;;) {
    while (doIdle && !PeekMessageW(&m_Msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) doIdle = false;
    }
    BOOL got = GetMessageW(&m_Msg, nullptr, 0, 0);
    if (got == -1) continue;  // an error of the fetch: go on
    if (!got) break;          // WM_QUIT
    if (!PreTranslateMessage(&m_Msg)) {
      TranslateMessage(&m_Msg);
      DispatchMessageW(&m_Msg);
    }
    if (IsIdleMessage(m_Msg)) {
      doIdle = true;
      idleCount = 0;
    }
  }
  return int(m_Msg.wParam);
}
