// The settings dialog: initialisation, its controls' handlers and saving.
#include "SettingsDlg.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstring>

#include "Engine/Log.h"
#include "Engine/Product.h"
#include "LanguageTable.h"
#include "LanguageTag.h"
#include "SaverRegistry.h"
#include "PlaylistDlg.h"
#include "SettingsAnalytics.h"
#include "SettingsLabels.h"
#include "SettingsStorage.h"
#include "TextConversion.h"
#include "WallpaperAutostart.h"
#include "WebSite.h"
#include "Ui/ApartmentThread.h"
#include "Ui/AppModule.h"

namespace {

// Connects the settings dialog's controls to m_Settings, an in-memory copy of the product
// settings. OnInitDialog fills that copy from defaults and stored values, then sets the controls
// from it; ProcessWindowMessage routes each later click, scroll or selection to a handler that
// changes the copy and refreshes dependent labels and enabled states. OnOK alone writes the copy
// back, so Cancel and closing drop the changes. The wallpaper autostart entry is different: it is
// written as soon as its box is clicked.
const char kDialogBlock[] = "Screensaver Settings Dialog";
const char kVersion[] = "1.2";
// The language combo's items in order, with the tag each stands for.
const wchar_t* const kLanguageNames[] = {L"English", L"Deutsch", L"Francais", L"\u0420\u0443\u0441\u0441\u043A\u0438\u0439"};
// Must run parallel to kLanguageNames: the combo index is used directly as an index here. A new
// language also needs the literal 4 changed in ComboIndexOfTag and OnLanguageSelChange.
const char* const kLanguageTags[] = {"en", "de", "fr", "ru"};

// The comparison is exact, so "DE" or an unlisted tag gives 0, the English item.
int ComboIndexOfTag(const std::string& tag) {
  for (int i = 0; i < 4; ++i)
    if (tag == kLanguageTags[i]) return i;
  return 0;
}

}  // namespace

// The sender is held as a member, so it can be replaced or emptied before the dialog opens;
// OnInitDialog skips an empty one.
CSettingsDlg::CSettingsDlg() : m_SendAnalytics(SendSettingsDialogAnalytics) {
  memset(&m_PrimaryCaps, 0, sizeof m_PrimaryCaps);
}

CSettingsDlg::~CSettingsDlg() = default;

bool CSettingsDlg::ConfirmDevice(const D3DCAPS9&, DWORD, D3DFORMAT) { return true; }

// The returned callback captures this dialog by pointer and must not be used after the dialog is
// gone.
DeviceConfirmation CSettingsDlg::Confirmation() {
  return [this](const D3DCAPS9& caps, DWORD processing, D3DFORMAT format) {
    return ConfirmDevice(caps, processing, format);
  };
}

// The English text doubles as the key for the translation, so callers pass it untranslated.
void CSettingsDlg::ShowError(const char* text) {
  MessageBox(g_LanguageTable.TranslateToWide(text), g_LanguageTable.TranslateToWide("Error!"), MB_OK | MB_ICONERROR);
}

void CSettingsDlg::SetLabel(int id, const std::string& text) {
  // Only "Off" is looked up in the language table; other label texts are shown as they are,
  // converted from the ANSI code page.
  SetDlgItemText(id, text == "Off" ? g_LanguageTable.TranslateToWide(text) : CodepageToWide(text, CP_ACP));
}

void CSettingsDlg::SetTrackbar(int id, int low, int high, int position) {
  // The range goes first because a trackbar clamps a new position to its current range. Both
  // limits travel as 16-bit halves of one parameter.
  SendDlgItemMessage(id, TBM_SETRANGE, TRUE, MAKELPARAM(low, high));
  SendDlgItemMessage(id, TBM_SETPOS, TRUE, position);
}

int CSettingsDlg::TrackbarPosition(int id) const { return int(SendDlgItemMessage(id, TBM_GETPOS)); }

// Defaults have to be declared before the load, which then puts stored values over them. They
// depend on the primary adapter's pixel shader version and on the video memory found.
void CSettingsDlg::InitAppState() {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  // Cleared again so that, without a Direct3D object, the shader version below reads as 0 instead
  // of a leftover.
  memset(&m_PrimaryCaps, 0, sizeof m_PrimaryCaps);
  if (d3d) d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_PrimaryCaps);
  const unsigned videoMemory = GetVideoMemorySize(d3d, Confirmation());
  if (d3d) d3d->Release();
  DeclareDefaultSettings(m_Settings, m_PrimaryCaps.PixelShaderVersion, videoMemory);
  if (!LoadProductSettings(m_Settings)) g_Log.Print("No stored settings: the defaults are shown\n");
}

// Returns true only when at least one monitor is listed. m_Adapters and m_Monitors are filled in
// step, so one index serves both; it may differ from the adapter's ordinal, since unusable
// adapters are not in the list.
bool CSettingsDlg::BuildMonitorList() {
  m_Adapters.clear();
  m_Monitors.clear();
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) {
    g_Log.Print("FAILED to create the Direct3D 9 object: no monitor can be listed\n");
    return false;
  }
  d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &m_PrimaryCaps);
  m_Adapters = ListUsableAdapters(d3d, Confirmation());
  for (const AdapterEntry& adapter : m_Adapters) m_Monitors.push_back(DescribeMonitor(d3d->GetAdapterMonitor(adapter.ordinal)));
  d3d->Release();
  if (m_Monitors.empty()) {
    g_Log.Print("No adapter can run the show full-screen\n");
    return false;
  }
  // The cast turns a negative stored number into a huge one, so a single comparison catches both
  // ends: with two monitors, -1 and 2 both fall back to 0.
  if (unsigned(Value("CurMonitor")) >= m_Monitors.size()) m_Settings["CurMonitor"] = 0;
  return true;
}

void CSettingsDlg::FillMonitorCombo() {
  SendDlgItemMessage(IDC_MONITOR_COMBO, CB_RESETCONTENT);
  // With fewer than two monitors there is nothing to choose, but the combo is still filled.
  EnableDlgItem(IDC_MONITOR_COMBO, m_Monitors.size() >= 2);
  const std::vector<MonitorComboItem> items =
      BuildMonitorComboItems(m_Monitors, m_PrimaryCaps.NumberOfAdaptersInGroup, Value("CurMonitor"),
                             Value("EnableMultiMonitorMode"), g_LanguageTable.TranslateToWide("Multi-monitor: %s master"));
  for (const MonitorComboItem& item : items) {
    LRESULT index = SendDlgItemMessage(IDC_MONITOR_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    // CB_ERR and CB_ERRSPACE are negative: an item that could not be added gets no data and no
    // selection.
    if (index < 0) continue;
    // The data, not the position in the list, tells OnMonitorSelChange what the item stands for.
    SendDlgItemMessage(IDC_MONITOR_COMBO, CB_SETITEMDATA, WPARAM(index), item.data);
    if (item.selected) SendDlgItemMessage(IDC_MONITOR_COMBO, CB_SETCURSEL, WPARAM(index));
  }
}

void CSettingsDlg::FillLanguageCombo() {
  SendDlgItemMessage(IDC_LANGUAGE_COMBO, CB_RESETCONTENT);
  for (const wchar_t* name : kLanguageNames)
    SendDlgItemMessage(IDC_LANGUAGE_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  // Selecting by message sends no notification to the dialog, so filling the combo does not change
  // m_Settings.
  SendDlgItemMessage(IDC_LANGUAGE_COMBO, CB_SETCURSEL, WPARAM(ComboIndexOfTag(ReadLanguageTag(MachineHive()))));
}

void CSettingsDlg::ShowAutostartState() {
  // The state is found by comparing the expected command with the stored entry, not taken from
  // m_Settings.
  CheckDlgButton(IDC_AUTOSTART_WALLPAPER, IsAutostartSet(GetExpectedAutostartCommand(), ReadAutostartEntry()));
}

BOOL CSettingsDlg::OnInitDialog() {
  // The language is chosen first, because every text set further down is translated through the
  // table.
  const std::string language = ReadLanguageTag(MachineHive());
  g_LanguageTable.SelectLanguage(language);
  g_LanguageTable.SelectTextBlock(kDialogBlock);
  g_LanguageTable.TranslateWindow(m_hWnd);

  InitAppState();
  // The dialog shows the language ReadLanguageTag makes of the stored value; OK saves that one, so a
  // stored text the dialog does not show ("3: DE", say) is not written back behind the user's back.
  if (m_Settings["Language"].GetString() != language) m_Settings["Language"] = language;

  // Nothing is sent when no monitor could be listed. The rest of the dialog is set up either way.
  if (BuildMonitorList() && m_SendAnalytics) m_SendAnalytics(m_Monitors);

  CheckDlgButton(IDC_EXIT_ON_MOUSE_MOVE, !Value("DisableOnMouseActivate"));
  SetTrackbar(IDC_CAMERA_SPEED, 0, 4, Value("CameraSpeed"));
  UpdateCameraSpeedLabel();
  // Has to be remembered before UpdateQualityControls runs below: at high quality that method
  // copies this member into the setting and would otherwise overwrite the loaded level.
  m_nSavedAntialiasingLevel = Value("AntialisingLevel");
  SetTrackbar(IDC_ANTIALIASING, 0, 3, Value("AntialisingLevel"));
  UpdateAntialiasingLabel();
  CheckDlgButton(IDC_MUSIC, !Value("DisableMusic"));
  SetTrackbar(IDC_MUSIC_VOLUME, 0, 100, Value("MusicVolumePercentage"));
  CheckDlgButton(IDC_SOUNDS, !Value("DisableSound"));
  SetTrackbar(IDC_SOUNDS_VOLUME, 0, 100, Value("SoundsVolumePercentage"));
  CheckDlgButton(IDC_PLAY_MY_MUSIC, Value("UsePlaylist") != 0);
  // From here on controls are only switched off, never on. The playlist button needs both music
  // and the playlist option, so either block may disable it.
  if (!Value("UsePlaylist")) EnableDlgItem(IDC_EDIT_PLAYLIST, false);
  if (Value("DisableSound")) {
    EnableDlgItem(IDC_SOUNDS_VOLUME, false);
    EnableDlgItem(IDC_SOUNDS_LABEL, false);
  }
  if (Value("DisableMusic")) {
    for (int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_PLAY_MY_MUSIC, IDC_EDIT_PLAYLIST}) EnableDlgItem(id, false);
  }
  UpdateVolumeLabels(true);
  UpdateVolumeLabels(false);
  ShowAutostartState();
  // The box stands for the value 4 exactly; any other stored quality shows it unticked, and that
  // value stays until the box is clicked.
  CheckDlgButton(IDC_HIGH_QUALITY, Value("GraphicsQuality") == 4);
  FillMonitorCombo();
  FillLanguageCombo();
  SetWindowTextW(m_hWnd, ReplaceTextFields(g_LanguageTable.TranslateToWide("%s %s Settings"),
                                           CodepageToWide(Product::GetAppName(), CP_ACP), CodepageToWide(kVersion, CP_ACP))
                             .c_str());
  CheckDlgButton(IDC_LOOK_AROUND, Value("LookAround") != 0);
  CheckDlgButton(IDC_FOLLOW_CURSOR, Value("FollowCursor") != 0);
  UpdateQualityControls();
  ShowWindow(m_hWnd, SW_SHOWNORMAL);
  // Loaded without LR_SHARED, so the icon belongs to the dialog, which destroys it in WM_DESTROY.
  m_hIcon = static_cast<HICON>(LoadImageW(g_AppModule.GetModuleInstance(), MAKEINTRESOURCEW(IDI_QUORVANE), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  if (m_hIcon) SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  return TRUE;
}

void CSettingsDlg::UpdateAntialiasingLabel() { SetLabel(IDC_ANTIALIASING_LABEL, AntialiasingLabel(Value("AntialisingLevel"))); }

void CSettingsDlg::UpdateCameraSpeedLabel() { SetLabel(IDC_CAMERA_SPEED_LABEL, CameraSpeedLabel(Value("CameraSpeed"))); }

void CSettingsDlg::UpdateVolumeLabels(bool music) {
  if (music)
    SetLabel(IDC_MUSIC_LABEL, VolumeLabel(Value("MusicVolumePercentage")));
  else
    SetLabel(IDC_SOUNDS_LABEL, VolumeLabel(Value("SoundsVolumePercentage")));
}

// Antialiasing is available only at high quality. Turning quality down parks the level in
// m_nSavedAntialiasingLevel and sets 0; turning it up restores it: level 2 becomes 0, then 2
// again. Call it just once after each change to low, since a second call would park the 0.
void CSettingsDlg::UpdateQualityControls() {
  const bool high = Value("GraphicsQuality") == 4;
  if (high) {
    m_Settings["AntialisingLevel"] = m_nSavedAntialiasingLevel;
  } else {
    m_nSavedAntialiasingLevel = Value("AntialisingLevel");
    m_Settings["AntialisingLevel"] = 0;
  }
  SendDlgItemMessage(IDC_ANTIALIASING, TBM_SETPOS, TRUE, Value("AntialisingLevel"));
  UpdateAntialiasingLabel();
  EnableDlgItem(IDC_ANTIALIASING, high);
  EnableDlgItem(IDC_ANTIALIASING_LABEL, high);
}

void CSettingsDlg::OnHScroll(HWND trackbar) {
  // One message serves all the trackbars, so the sender's control id decides which setting it
  // moves.
  const int id = GetDlgCtrlID(trackbar);
  const int position = TrackbarPosition(id);
  switch (id) {
    case IDC_SOUNDS_VOLUME:
      m_Settings["SoundsVolumePercentage"] = position;
      UpdateVolumeLabels(false);
      break;
    case IDC_MUSIC_VOLUME:
      m_Settings["MusicVolumePercentage"] = position;
      UpdateVolumeLabels(true);
      break;
    case IDC_CAMERA_SPEED:
      m_Settings["CameraSpeed"] = position;
      UpdateCameraSpeedLabel();
      break;
    case IDC_ANTIALIASING:
      // The parked level need not follow here: UpdateQualityControls picks up the current one when
      // high quality is switched off.
      m_Settings["AntialisingLevel"] = position;
      UpdateAntialiasingLabel();
      break;
    default:
      break;
  }
}

void CSettingsDlg::OnOK() {
  // A failed save keeps the dialog open with the user's choices, so nothing is lost without a word.
  if (!SaveProductSettings(m_Settings)) {
    g_Log.Print("FAILED to save the settings to the registry\n");
    ShowError("Error writing to the system registry. Please NOTE: You need to have sufficient administrative rights "
              "to run this program successfully.");
    return;
  }
  EndDialog(0);
}

void CSettingsDlg::OnMusicClicked() {
  // The box says "on" while the setting says "disabled", so the value is inverted: ticked stores
  // 0.
  m_Settings["DisableMusic"] = IsDlgButtonChecked(IDC_MUSIC) ? 0 : 1;
  const bool on = Value("DisableMusic") == 0;
  for (int id : {IDC_MUSIC_VOLUME, IDC_MUSIC_LABEL, IDC_PLAY_MY_MUSIC}) EnableDlgItem(id, on);
  // Turning music back on must not enable the playlist button while the playlist option is off.
  EnableDlgItem(IDC_EDIT_PLAYLIST, on && Value("UsePlaylist") != 0);
}

void CSettingsDlg::OnSoundsClicked() {
  m_Settings["DisableSound"] = IsDlgButtonChecked(IDC_SOUNDS) ? 0 : 1;
  const bool on = Value("DisableSound") == 0;
  EnableDlgItem(IDC_SOUNDS_VOLUME, on);
  EnableDlgItem(IDC_SOUNDS_LABEL, on);
}

void CSettingsDlg::OnLookAroundClicked() {
  m_Settings["LookAround"] = IsDlgButtonChecked(IDC_LOOK_AROUND) ? 1 : 0;
  m_Settings["DisableOnMouseActivate"] = 1;
  CheckDlgButton(IDC_EXIT_ON_MOUSE_MOVE, false);
  EnableDlgItem(IDC_EXIT_ON_MOUSE_MOVE, Value("LookAround") == 0);
}

void CSettingsDlg::OnLanguageSelChange() {
  const LRESULT index = SendDlgItemMessage(IDC_LANGUAGE_COMBO, CB_GETCURSEL);
  // CB_ERR, meaning no selection, is negative and leaves the language as it was. The new choice
  // only goes into m_Settings; the open dialog keeps its texts.
  if (index >= 0 && index < 4) m_Settings["Language"] = std::string(kLanguageTags[index]);
}

void CSettingsDlg::OnMonitorSelChange() {
  const LRESULT index = SendDlgItemMessage(IDC_MONITOR_COMBO, CB_GETCURSEL);
  if (index < 0) return;
  const int data = int(SendDlgItemMessage(IDC_MONITOR_COMBO, CB_GETITEMDATA, WPARAM(index)));
  // One number carries both choices: kMultiMonitorItemBase + 1 means multi-monitor mode with
  // monitor 1 as master, while a plain 1 means monitor 1 alone.
  m_Settings["EnableMultiMonitorMode"] = data >= kMultiMonitorItemBase ? 1 : 0;
  m_Settings["CurMonitor"] = data >= kMultiMonitorItemBase ? data - kMultiMonitorItemBase : data;
}

void CSettingsDlg::OnAutostartWallpaperClicked() {
  const std::string expected = GetExpectedAutostartCommand();
  const bool on = IsDlgButtonChecked(IDC_AUTOSTART_WALLPAPER);
  // Unticking passes an empty command instead of the expected one.
  if (!WriteAutostartEntry(on ? expected : std::string())) {
    g_Log.Print("FAILED to write the wallpaper autostart entry\n");
    ShowError("The animated wallpaper could not be set to start with Windows: writing to the registry failed.");
  }
  // The box shows what is stored now, also when the write failed or there is no installed show program.
  ShowAutostartState();
}

void CSettingsDlg::OnVisitWebsite() {
  // Goes through the client made when the dialog opened; without one the page is still opened.
  SendVisitWebsiteEvent();
  const std::string address = GetWebsiteAddress(g_LanguageTable.GetLanguageTag());
  // ShellExecute may hand the address to Shell extensions, which need a single-threaded apartment.
  RunInSingleThreadedApartment([&] { ShellExecuteA(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL); });
}

BOOL CSettingsDlg::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result, DWORD mapId) {
  if (mapId != 0) return FALSE;
  // Handled messages answer 0 unless a case sets something else, as WM_INITDIALOG does.
  result = 0;
  switch (message) {
    case WM_INITDIALOG:
      result = OnInitDialog();
      return TRUE;
    case WM_HSCROLL:
      OnHScroll(reinterpret_cast<HWND>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      // Other notifications are reported as not handled, so that default processing still sees
      // them.
      if (header->idFrom != IDC_WEBSITE_LINK || header->code != NM_CLICK) return FALSE;
      OnVisitWebsite();
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(0);
      return TRUE;
    case WM_DESTROY:
      if (m_hIcon) DestroyIcon(m_hIcon);
      // Cleared so that a second WM_DESTROY cannot destroy the same icon twice.
      m_hIcon = nullptr;
      PostQuitMessage(0);
      return TRUE;
    case WM_COMMAND:
      break;
    default:
      return FALSE;
  }
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // Tested before the button code because combo and button notifications share WM_COMMAND and
  // differ only in the high word.
  if (code == CBN_SELENDOK) {
    if (id == IDC_MONITOR_COMBO) OnMonitorSelChange();
    else if (id == IDC_LANGUAGE_COMBO) OnLanguageSelChange();
    else return FALSE;
    return TRUE;
  }
  // BN_CLICKED is 0, which is also the code that comes with IDCANCEL when Esc is pressed, so the
  // key reaches the switch too.
  if (code != BN_CLICKED) return FALSE;
  switch (id) {
    case IDCANCEL: EndDialog(0); break;
    case IDOK: OnOK(); break;
    case IDC_EXIT_ON_MOUSE_MOVE: m_Settings["DisableOnMouseActivate"] = IsDlgButtonChecked(id) ? 0 : 1; break;
    case IDC_MUSIC: OnMusicClicked(); break;
    case IDC_PLAY_MY_MUSIC:
      m_Settings["UsePlaylist"] = IsDlgButtonChecked(id) ? 1 : 0;
      EnableDlgItem(IDC_EDIT_PLAYLIST, Value("UsePlaylist") != 0);
      break;
    case IDC_EDIT_PLAYLIST: OpenPlaylistDialog(); break;
    case IDC_AUTOSTART_WALLPAPER: OnAutostartWallpaperClicked(); break;
    case IDC_HIGH_QUALITY:
      // Must be stored before UpdateQualityControls, which reads the quality back from m_Settings.
      m_Settings["GraphicsQuality"] = IsDlgButtonChecked(id) ? 4 : 0;
      UpdateQualityControls();
      break;
    case IDC_SOUNDS: OnSoundsClicked(); break;
    case IDC_LOOK_AROUND: OnLookAroundClicked(); break;
    case IDC_FOLLOW_CURSOR: m_Settings["FollowCursor"] = IsDlgButtonChecked(id) ? 1 : 0; break;
    default: return FALSE;
  }
  return TRUE;
}
