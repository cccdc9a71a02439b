// The settings dialog: every setting of the show in one modal dialog, saved to the registry on OK.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Settings.h"
#include "MonitorList.h"
#include "SaverResources.h"
#include "Ui/DialogImpl.h"

class CSettingsDlg : public CDialogImpl<CSettingsDlg> {
 public:
  enum { IDD = IDD_SETTINGS };

  CSettingsDlg();
  ~CSettingsDlg() override;

  BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                            DWORD mapId = 0) override;
  // Whether a device may run the scene; every device may.
  virtual bool ConfirmDevice(const D3DCAPS9& caps, DWORD vertexProcessing, D3DFORMAT format);

  // What the dialog does once its monitors are listed: SendSettingsDialogAnalytics unless a test
  // records the call instead (the real event writes the machine-wide client id and session count).
  typedef std::function<void(const std::vector<MonitorEntry>&)> AnalyticsEvent;
  void SetAnalyticsEvent(const AnalyticsEvent& event) { m_SendAnalytics = event; }

  Settings& GetSettings() { return m_Settings; }
  const std::vector<MonitorEntry>& GetMonitors() const { return m_Monitors; }

 private:
  BOOL OnInitDialog();
  void InitAppState();
  bool BuildMonitorList();
  void FillMonitorCombo();
  void FillLanguageCombo();
  void OnMonitorSelChange();
  void OnHScroll(HWND trackbar);
  void OnOK();
  void OnMusicClicked();
  void OnSoundsClicked();
  void OnLookAroundClicked();
  void OnLanguageSelChange();
  void OnAutostartWallpaperClicked();
  void OnVisitWebsite();
  void ShowAutostartState();
  void UpdateQualityControls();
  void UpdateAntialiasingLabel();
  void UpdateCameraSpeedLabel();
  void UpdateVolumeLabels(bool music);
  void SetLabel(int id, const std::string& text);
  void SetTrackbar(int id, int low, int high, int position);
  int TrackbarPosition(int id) const;
  int Value(const char* name) { return m_Settings[name].GetInt(); }
  void ShowError(const char* text);
  DeviceConfirmation Confirmation();

  std::vector<AdapterEntry> m_Adapters;
  std::vector<MonitorEntry> m_Monitors;
  D3DCAPS9 m_PrimaryCaps;
  Settings m_Settings;
  int m_nSavedAntialiasingLevel = 0;
  HICON m_hIcon = nullptr;
  AnalyticsEvent m_SendAnalytics;
};
