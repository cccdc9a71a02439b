// The overlay form of the wallpaper, for desktops that cannot host the wallpaper window: each frame is
// packed into YUV and shown in a DirectDraw overlay where the desktop has the key colour, for which the
// user's wallpaper and background colour are replaced and later given back. DirectDraw and the desktop
// settings are reached through seams of their own.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Engine/D3DApplication.h"

enum class OverlayFormat { UYVY, YUY2 };

// Packs one row of X8R8G8B8 pixels (bytes B, G, R, X) into YUV 4:2:2, one 32-bit group for every two
// pixels (an odd last pixel is dropped), in the byte order of the format. Without shader conversion the
// colours are converted here; with it the pixels already carry Y in red, U in blue and V in green.
void PackYuvRow(const uint8_t* source, unsigned width, OverlayFormat format, bool shaderConverted, uint8_t* target);

struct OverlayCaps {
  bool overlay;       // the hardware has overlays
  bool stretch;       // they can be stretched
  bool destColorKey;  // they are shown where the destination has a colour key
};
// Whether the overlay can be used; logs "Bad overlay caps." and the three capabilities when not.
bool CheckOverlayCaps(const OverlayCaps& caps);

// What the overlay renderer asks of DirectDraw.
class IDirectDrawOverlay {
 public:
  virtual ~IDirectDrawOverlay() = default;
  // The DirectDraw object for the desktop (normal cooperative level) and the primary surface; the
  // failures log their own lines.
  virtual HRESULT Create() = 0;
  virtual HRESULT GetCaps(OverlayCaps* caps) = 0;
  // A flipping overlay surface of the size with one back buffer, filled with colour 0.
  virtual HRESULT CreateOverlay(unsigned width, unsigned height, OverlayFormat format) = 0;
  virtual bool IsLost() = 0;
  // Restores the primary surface, the overlay and its back buffer.
  virtual HRESULT Restore() = 0;
  virtual HRESULT LockBackBuffer(uint8_t** bits, long* pitch) = 0;
  virtual void UnlockBackBuffer() = 0;
  virtual HRESULT Flip() = 0;
  // Shows the whole overlay over the whole primary surface where it has the colour key.
  virtual HRESULT Show(COLORREF colorKey) = 0;
};
// DirectDraw itself, "DDRAW.DLL" from the system folder.
std::unique_ptr<IDirectDrawOverlay> CreateSystemDirectDrawOverlay();

class DesktopRenderer {
 public:
  virtual ~DesktopRenderer() = default;
  // One frame of X8R8G8B8 rows into the overlay.
  virtual HRESULT CopyFrame(const uint8_t* pixels, unsigned pitch) = 0;
  virtual HRESULT ShowOverlay(COLORREF colorKey) = 0;
  virtual bool IsInitialized() = 0;
  virtual void SetShaderConversion(bool on) = 0;
};

class OverlayRenderer : public DesktopRenderer {
 public:
  explicit OverlayRenderer(std::unique_ptr<IDirectDrawOverlay> device);
  // DirectDraw, the primary surface and an overlay of the size ("UYVY", else "YUY2").
  HRESULT InitDirectDraw(unsigned width, unsigned height);
  HRESULT CopyFrame(const uint8_t* pixels, unsigned pitch) override;
  HRESULT ShowOverlay(COLORREF colorKey) override;
  bool IsInitialized() override { return m_bInitialized; }
  void SetShaderConversion(bool on) override { m_bShaderConversion = on; }
  OverlayFormat GetFormat() const { return m_Format; }

 private:
  std::unique_ptr<IDirectDrawOverlay> m_pDevice;
  bool m_bInitialized = false;
  bool m_bShaderConversion = false;
  unsigned m_nWidth = 0, m_nHeight = 0;
  OverlayFormat m_Format = OverlayFormat::UYVY;
  COLORREF m_LastColorKey = 0;
};

// The user's desktop settings that the overlay form changes.
class IDesktopSettings {
 public:
  virtual ~IDesktopSettings() = default;
  virtual COLORREF GetBackgroundColor() = 0;
  virtual void SetBackgroundColor(COLORREF color) = 0;
  virtual std::string GetWallpaper() = 0;
  // Sets the desktop wallpaper and tells the programs of the change.
  virtual void SetWallpaper(const std::string& path) = 0;
  // The per-user "WallpaperStyle" of "Control Panel\Desktop".
  virtual std::string ReadWallpaperStyle() = 0;
  virtual void WriteWallpaperStyle(const std::string& style) = 0;
  virtual void InvalidateScreen() = 0;
};
IDesktopSettings& SystemDesktopSettings();

// The controller of the overlay form: the renderer and the user's settings it replaced.
class RenderToDesktop : public IDesktopRenderer {
 public:
  static constexpr COLORREF kKeyColor = 0x100010;

  RenderToDesktop(IDesktopSettings& settings, const std::string& keyWallpaper);
  bool IsReady() const { return m_bReady; }
  // The working renderer; the controller is ready from then on and sets the background colour too.
  void SetRenderer(std::unique_ptr<DesktopRenderer> renderer);
  DesktopRenderer* GetRenderer() const { return m_pRenderer.get(); }

  // Records the background colour, the wallpaper style and the wallpaper.
  void SaveUserWallpaper();
  // Style "2" and the key-colour bitmap as the wallpaper, then the whole screen redrawn.
  void ApplyKeyWallpaper();
  // The overlay shown where the desktop has the key colour, and the background colour set to it.
  void ShowOverlay();
  // Whether someone changed "WallpaperStyle" from the "2" the key wallpaper set.
  bool IsWallpaperStyleChanged();
  // Gives back what the user still has of the key wallpaper: the style while it is still "2", the
  // wallpaper while it is still the key bitmap, the colour while it is still the key colour.
  void RestoreUserWallpaper();

  bool IsSaved() const { return m_bSaved; }
  const std::string& GetSavedWallpaper() const { return m_strSavedWallpaper; }

 private:
  IDesktopSettings& m_Settings;
  bool m_bReady = false;
  std::unique_ptr<DesktopRenderer> m_pRenderer;
  bool m_bSaved = false;
  COLORREF m_SavedBackground = 0;
  std::string m_strSavedWallpaper;
  std::string m_strKeyWallpaper;
  std::string m_strSavedStyle;
  COLORREF m_KeyColor = 0;
  bool m_bSetBackgroundColor = false;
};
