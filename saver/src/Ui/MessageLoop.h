// The message loop of the module's thread, with idle handlers and message filters as the framework has them.
#pragma once

#include <windows.h>

#include <vector>

class CMessageFilter {
 public:
  virtual ~CMessageFilter() = default;
  // True when the message was dealt with and must not be translated and dispatched.
  virtual BOOL PreTranslateMessage(MSG* message) = 0;
};

class CIdleHandler {
 public:
  virtual ~CIdleHandler() = default;
  // True while there is more idle work to do.
  virtual BOOL OnIdle() = 0;
};

class CMessageLoop {
 public:
  void AddMessageFilter(CMessageFilter* filter) { m_Filters.push_back(filter); }
  void AddIdleHandler(CIdleHandler* handler) { m_IdleHandlers.push_back(handler); }

  // Runs until the quit message; returns its exit code. While idle processing is on and no message is
  // waiting, the idle handlers run (idle processing stops when none has more to do); a failed fetch is
  // skipped; every message that counts as activity turns idle processing on again.
  int Run();

  // Whether a message counts as activity (mouse moves, painting and the caret timer do not).
  static bool IsIdleMessage(const MSG& message);

 private:
  BOOL OnIdle(int idleCount);
  BOOL PreTranslateMessage(MSG* message);

  std::vector<CMessageFilter*> m_Filters;
  std::vector<CIdleHandler*> m_IdleHandlers;
  MSG m_Msg = {};
};
