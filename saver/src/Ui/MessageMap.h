// The message-map interface of the module's windows and dialogs: each class answers the messages it
// handles and leaves the rest to the default processing.
#pragma once

#include <windows.h>

class CMessageMap {
 public:
  virtual ~CMessageMap() = default;
  // True when the message was handled; `result` is then its result. Only map id 0 is used.
  virtual BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    DWORD mapId = 0) = 0;
};
