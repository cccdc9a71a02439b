// The module object: the program's instance and the message loop registered for each thread.
#pragma once

#include <windows.h>

#include <map>

class CMessageLoop;

class CAppModule {
 public:
  HRESULT Init(HINSTANCE instance);
  void Term();
  HINSTANCE GetModuleInstance() const { return m_hInstance ? m_hInstance : GetModuleHandleW(nullptr); }

  bool AddMessageLoop(CMessageLoop* loop);  // for the current thread; false when it has one
  bool RemoveMessageLoop();
  CMessageLoop* GetMessageLoop(DWORD threadId = GetCurrentThreadId()) const;

 private:
  HINSTANCE m_hInstance = nullptr;
  std::map<DWORD, CMessageLoop*> m_Loops;
};

extern CAppModule g_AppModule;
