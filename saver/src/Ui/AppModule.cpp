// The module object.
#include "AppModule.h"

CAppModule g_AppModule;

HRESULT CAppModule::Init(HINSTANCE instance) {
  m_hInstance = instance;
  return S_OK;
}

void CAppModule::Term() { m_Loops.clear(); }

bool CAppModule::AddMessageLoop(CMessageLoop* loop) {
  return m_Loops.emplace(GetCurrentThreadId(), loop).second;
}

bool CAppModule::RemoveMessageLoop() { return m_Loops.erase(GetCurrentThreadId()) > 0; }

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const {
  auto it = m_Loops.find(threadId);
  return it == m_Loops.end() ? nullptr : it->second;
}
