// The preview window and the preview mode's message loop.
#include "PreviewWnd.h"

#include <cstring>

#include "Engine/Log.h"
#include "SaverResources.h"
#include "Ui/AppModule.h"
#include "Ui/MessageLoop.h"

// Shows a JPEG resource stretched over a child window and runs the message loop that keeps it
// alive. RunPreview creates the window, loads the picture and enters the loop; WM_PAINT draws from
// the picture and the size LoadPicture stored, and WM_DESTROY posts the quit message that lets the
// loop return. The window owns one reference to the picture.
CPreviewWnd::~CPreviewWnd() {
  if (m_pPicture) m_pPicture->Release();
}

bool CPreviewWnd::LoadPicture() {
  if (m_pPicture) m_pPicture->Release();
  // Cleared at once, so that an early return below leaves no pointer to the released picture.
  m_pPicture = nullptr;
  HMODULE module = g_AppModule.GetModuleInstance();
  HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(IDR_PREVIEW_PICTURE), "JPEGFILE");
  HGLOBAL resource = info ? LoadResource(module, info) : nullptr;
  if (!resource) {
    g_Log.Print("FAILED to find the preview picture resource\n");
    return false;
  }
  const DWORD size = SizeofResource(module, info);
  // CreateStreamOnHGlobal needs a movable global block, which resource memory is not, hence the
  // copy.
  HGLOBAL block = size ? GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
  bool copied = false;
  if (block) {
    void* target = GlobalLock(block);
    const void* data = LockResource(resource);
    if (target && data) {
      memcpy(target, data, size);
      copied = true;
    }
    if (target) GlobalUnlock(block);
  }
  FreeResource(resource);
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, whose final release frees it. Only when no stream was made
  // is the block still ours to free.
  if (!copied || FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
    if (block) GlobalFree(block);
    g_Log.Print("FAILED to read the preview picture resource\n");
    return false;
  }
  HRESULT hr = OleLoadPicture(stream, LONG(size), FALSE, IID_IPicture, reinterpret_cast<void**>(&m_pPicture));
  stream->Release();
  if (FAILED(hr) || !m_pPicture) {
    m_pPicture = nullptr;
    g_Log.Print("FAILED to decode the preview picture: %lx\n", static_cast<unsigned long>(hr));
    return false;
  }
  m_pPicture->get_Width(&m_nWidth);
  m_pPicture->get_Height(&m_nHeight);
  return true;
}

void CPreviewWnd::Paint() {
  PAINTSTRUCT paint;
  // BeginPaint runs even without a picture: it validates the update region, and without that
  // WM_PAINT would keep coming.
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (m_pPicture) {
    RECT client;
    GetClientRect(m_hWnd, &client);
    // HIMETRIC runs upward: starting at the picture's height with a negative extent shows it upright,
    // stretched over the whole client area.
    m_pPicture->Render(dc, 0, 0, client.right - client.left, client.bottom - client.top, 0, m_nHeight, m_nWidth,
                       -m_nHeight, nullptr);
  }
  EndPaint(m_hWnd, &paint);
}

BOOL CPreviewWnd::ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result, DWORD mapId) {
  // Only the main message map is served; other map numbers are reported as not handled.
  if (mapId != 0) return FALSE;
  switch (message) {
    case WM_PAINT:
      Paint();
      result = 0;
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      result = 0;
      return TRUE;
    default:
      return FALSE;
  }
}

void RunPreview(HWND parent) {
  static CPreviewWnd preview;
  CMessageLoop loop;
  g_AppModule.AddMessageLoop(&loop);
  RECT rect = {0, 0, 0, 0};
  GetClientRect(parent, &rect);
  AdjustWindowRect(&rect, WS_CHILD | WS_VISIBLE, FALSE);
  if (!preview.Create(parent, rect, L"", WS_CHILD | WS_VISIBLE, 0, 0)) {
    g_Log.Print("FAILED to create the preview window in window %p\n", static_cast<void*>(parent));
    return;
  }
  // The result is not needed: without a picture the window still runs, and Paint draws nothing.
  preview.LoadPicture();
  ShowWindow(preview, SW_SHOW);
  loop.Run();
  g_AppModule.RemoveMessageLoop();
  g_AppModule.Term();
  CoUninitialize();
}
