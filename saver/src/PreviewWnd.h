// The preview: a still picture of the lagoon in the control panel's miniature screen.
#pragma once

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include "Ui/WindowImpl.h"

class CPreviewWnd : public CWindowImpl<CPreviewWnd> {
 public:
  CPreviewWnd() = default;
  ~CPreviewWnd() override;

  BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId = 0) override;

  // Loads the picture from the module's resource; false (and no picture) when any step fails.
  bool LoadPicture();
  bool HasPicture() const { return m_pPicture != nullptr; }
  SIZE GetPictureSize() const { return SIZE{m_nWidth, m_nHeight}; }  // HIMETRIC

 private:
  void Paint();

  IPicture* m_pPicture = nullptr;
  LONG m_nWidth = 0;
  LONG m_nHeight = 0;
};

// The preview mode: a child window over the whole client area of `parent` showing the picture, until
// that window is destroyed (with its parent). Returns at once when the child cannot be created.
void RunPreview(HWND parent);
