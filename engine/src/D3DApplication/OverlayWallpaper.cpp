// The overlay form's logic: YUV packing, the capability check, the overlay renderer over its DirectDraw
// seam, and the controller that replaces and gives back the user's desktop settings.
#include "Engine/OverlayWallpaper.h"

#include <algorithm>

#include "Engine/Log.h"
#include "Engine/Registry.h"

namespace {

// Limits before narrowing: 270 becomes 255, where a bare cast would wrap to 14.
uint8_t Clamp(int value) { return uint8_t(std::min(255, std::max(0, value))); }

// Integer luma with weights in 128ths, and a quarter for red. Black gives 16; white gives 129 + 25
// + 63 + 16 = 233.
int LumaOf(int r, int g, int b) { return ((65 * g) >> 7) + ((13 * b) >> 7) + (r >> 2) + 16; }

}  // namespace

// Turns each pair of 4-byte pixels, stored blue, green, red, into 4 bytes that hold two lumas and
// one shared chroma pair. The last pixel of an odd width is left out: width 5 writes 8 bytes, for
// pixels 0 to 3.
void PackYuvRow(const uint8_t* source, unsigned width, OverlayFormat format, bool shaderConverted, uint8_t* target) {
  for (unsigned x = 0; x + 1 < width; x += 2) {
    const uint8_t* p0 = source + 4 * x;
    const uint8_t* p1 = p0 + 4;
    const int b0 = p0[0], g0 = p0[1], r0 = p0[2];
    const int b1 = p1[0], g1 = p1[1], r1 = p1[2];
    int y0, y1, u, v;
    // Here the pixels already carry luma in red, U in blue and V in green, so only the chroma of
    // the two pixels is averaged.
    if (shaderConverted) {
      y0 = r0;
      y1 = r1;
      u = (b0 + b1) >> 1;
      v = (g0 + g1) >> 1;
    } else {
      y0 = LumaOf(r0, g0, b0);
      y1 = LumaOf(r1, g1, b1);
      // Both pixels' terms are summed, and the 256 is twice the chroma centre of 128, so the final
      // shift averages and centres at once. Two greys of 128 give 112 - 38 - 74 + 256 = 256,
      // halved to 128, which is no colour.
      u = (((56 * b0) >> 7) + ((56 * b1) >> 7) - ((19 * r0) >> 7) - ((19 * r1) >> 7) - ((37 * g0) >> 7) -
           ((37 * g1) >> 7) + 256) >> 1;
      v = (((56 * r0) >> 7) + ((56 * r1) >> 7) - ((47 * g0) >> 7) - ((47 * g1) >> 7) - ((9 * b0) >> 7) -
           ((9 * b1) >> 7) + 256) >> 1;
    }
    uint8_t* out = target + 2 * x;
    if (format == OverlayFormat::UYVY) {
      out[0] = Clamp(u);
      out[1] = Clamp(y0);
      out[2] = Clamp(v);
      out[3] = Clamp(y1);
    } else {
      out[0] = Clamp(y0);
      out[1] = Clamp(u);
      out[2] = Clamp(y1);
      out[3] = Clamp(v);
    }
  }
}

// All three are required: Show stretches the overlay over the screen and relies on the destination
// colour key to decide where it appears. On refusal each flag is logged, so the log tells which
// one was absent.
bool CheckOverlayCaps(const OverlayCaps& caps) {
  if (caps.overlay && caps.stretch && caps.destColorKey) return true;
  auto text = [](bool on) { return on ? "true" : "false"; };
  g_Log.Print("Bad overlay caps.\n");
  g_Log.Print("Overlay.Enabled (%s).\n", text(caps.overlay));
  g_Log.Print("Overlay.Stretch(%s).\n", text(caps.stretch));
  g_Log.Print("Overlay.DestCKey(%s).\n", text(caps.destColorKey));
  return false;
}

// --- OverlayRenderer ---

OverlayRenderer::OverlayRenderer(std::unique_ptr<IDirectDrawOverlay> device) : m_pDevice(std::move(device)) {}

// m_bInitialized is set only after every step has passed. CopyFrame and ShowOverlay test it, so
// after a failure here they return E_FAIL without touching the device.
HRESULT OverlayRenderer::InitDirectDraw(unsigned width, unsigned height) {
  g_Log.Print("Initializing overlay desktop renderer.\n");
  m_nWidth = width;
  m_nHeight = height;
  if (!m_pDevice) return E_FAIL;
  HRESULT hr = m_pDevice->Create();
  if (FAILED(hr)) return hr;
  g_Log.Print("Direct draw initialized correctly.\n");
  OverlayCaps caps = {};
  hr = m_pDevice->GetCaps(&caps);
  if (FAILED(hr)) {
    g_Log.Print("Failed to get overlay caps.\n");
    return hr;
  }
  if (!CheckOverlayCaps(caps)) return E_FAIL;
  hr = E_FAIL;
  // UYVY is tried first and YUY2 is the fallback. The accepted format is kept because PackYuvRow
  // must write its bytes in that same order.
  for (OverlayFormat format : {OverlayFormat::UYVY, OverlayFormat::YUY2}) {
    hr = m_pDevice->CreateOverlay(width, height, format);
    if (SUCCEEDED(hr)) {
      m_Format = format;
      break;
    }
  }
  if (FAILED(hr)) {
    g_Log.Print("Error while creating overlay no overlay formats support.\n");
    g_Log.Print("Failed to create overaly.\n");
    return E_FAIL;
  }
  g_Log.Print("Overlay initialized correctly.\n");
  m_bInitialized = true;
  return S_OK;
}

HRESULT OverlayRenderer::CopyFrame(const uint8_t* pixels, unsigned pitch) {
  if (!m_bInitialized) return E_FAIL;
  // A lost overlay is no longer displayed, so restoring the surfaces is not enough: it is shown
  // again with the key of the last ShowOverlay call.
  if (m_pDevice->IsLost()) {
    if (FAILED(m_pDevice->Restore())) return E_FAIL;
    ShowOverlay(m_LastColorKey);
  }
  uint8_t* bits = nullptr;
  long targetPitch = 0;
  HRESULT hr = m_pDevice->LockBackBuffer(&bits, &targetPitch);
  if (FAILED(hr)) return hr;
  // Each side advances by its own pitch, since rows may be padded. At a width of 1920 the pixels
  // take 7680 bytes of a source row and 3840 of a target row.
  for (unsigned y = 0; y < m_nHeight; ++y)
    PackYuvRow(pixels + size_t(y) * pitch, m_nWidth, m_Format, m_bShaderConversion, bits + size_t(y) * targetPitch);
  // Unlocking comes first because DirectDraw refuses to flip a locked surface.
  m_pDevice->UnlockBackBuffer();
  return m_pDevice->Flip();
}

// The key is remembered even when showing fails, as CopyFrame reuses it after a surface loss.
HRESULT OverlayRenderer::ShowOverlay(COLORREF colorKey) {
  m_LastColorKey = colorKey;
  return m_bInitialized ? m_pDevice->Show(colorKey) : E_FAIL;
}

// --- RenderToDesktop ---

RenderToDesktop::RenderToDesktop(IDesktopSettings& settings, const std::string& keyWallpaper)
    : m_Settings(settings), m_strKeyWallpaper(keyWallpaper) {}

// Takes ownership. A null renderer clears both flags, and ShowOverlay then leaves the desktop
// colour alone.
void RenderToDesktop::SetRenderer(std::unique_ptr<DesktopRenderer> renderer) {
  m_pRenderer = std::move(renderer);
  m_bReady = m_pRenderer != nullptr;
  m_bSetBackgroundColor = m_bReady;
}

// Has to run before ApplyKeyWallpaper and ShowOverlay; afterwards it would record the key
// wallpaper and key colour as the user's own.
void RenderToDesktop::SaveUserWallpaper() {
  m_SavedBackground = m_Settings.GetBackgroundColor();
  m_strSavedStyle = m_Settings.ReadWallpaperStyle();
  m_strSavedWallpaper = m_Settings.GetWallpaper();
  m_bSaved = true;
}

void RenderToDesktop::ApplyKeyWallpaper() {
  // The style is written first because setting the wallpaper is what makes Windows read it.
  m_Settings.WriteWallpaperStyle("2");
  m_Settings.SetWallpaper(m_strKeyWallpaper);
  m_Settings.InvalidateScreen();
}

// The desktop is painted in the same colour the overlay is keyed to, so the overlay appears where
// the bare background shows.
void RenderToDesktop::ShowOverlay() {
  m_KeyColor = kKeyColor;
  if (m_pRenderer) m_pRenderer->ShowOverlay(m_KeyColor);
  if (m_bSetBackgroundColor) m_Settings.SetBackgroundColor(m_KeyColor);
}

bool RenderToDesktop::IsWallpaperStyleChanged() { return m_Settings.ReadWallpaperStyle() != "2"; }

// Gives back only what is still as this class left it. If the user has picked another picture but
// the style is still "2", the saved style returns and the new picture is set again. If both were
// changed, both stay. Without a prior SaveUserWallpaper nothing happens.
void RenderToDesktop::RestoreUserWallpaper() {
  if (!m_bSaved) return;
  const bool styleKept = !IsWallpaperStyleChanged();
  if (styleKept) m_Settings.WriteWallpaperStyle(m_strSavedStyle);
  const std::string current = m_Settings.GetWallpaper();
  // Windows paths ignore case, so the same file spelled differently still counts as the key
  // wallpaper.
  if (lstrcmpiA(current.c_str(), m_strKeyWallpaper.c_str()) == 0)
    m_Settings.SetWallpaper(m_strSavedWallpaper);
  else if (styleKept)
    m_Settings.SetWallpaper(current);  // so that the restored style applies to the user's new wallpaper
  // A background that no longer equals the key was changed by someone else in the meantime and is
  // kept.
  if (m_bSetBackgroundColor && m_KeyColor && m_Settings.GetBackgroundColor() == m_KeyColor)
    m_Settings.SetBackgroundColor(m_SavedBackground);
}

// --- the system's desktop settings ---

namespace {

class SystemDesktop : public IDesktopSettings {
 public:
  COLORREF GetBackgroundColor() override { return GetSysColor(COLOR_BACKGROUND); }
  // SetSysColors affects the current session only and stores nothing in the user's profile.
  void SetBackgroundColor(COLORREF color) override {
    const INT element = COLOR_BACKGROUND;
    SetSysColors(1, &element, &color);
  }
  std::string GetWallpaper() override {
    char path[MAX_PATH + 1] = {};
    SystemParametersInfoA(SPI_GETDESKWALLPAPER, MAX_PATH, path, 0);
    return path;
  }
  // The flags store the path in the user's profile and tell running programs about the change.
  void SetWallpaper(const std::string& path) override {
    SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                          SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  }
  std::string ReadWallpaperStyle() override {
    std::string style;
    ReadRegistryString(HKEY_CURRENT_USER, "Control Panel\\Desktop", "WallpaperStyle", style);
    return style;
  }
  void WriteWallpaperStyle(const std::string& style) override {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // The length includes the terminating null, as a REG_SZ value requires.
    RegSetValueExA(key, "WallpaperStyle", 0, REG_SZ, reinterpret_cast<const BYTE*>(style.c_str()),
                   DWORD(style.size() + 1));
    RegFlushKey(key);
    RegCloseKey(key);
  }
  void InvalidateScreen() override { InvalidateRect(nullptr, nullptr, TRUE); }
};

}  // namespace

IDesktopSettings& SystemDesktopSettings() {
  static SystemDesktop settings;
  return settings;
}
