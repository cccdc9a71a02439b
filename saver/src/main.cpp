// quorsaver entry point: one action per process, chosen by the command line.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "Engine/Log.h"
#include "Engine/ProgramLog.h"
#include "LanguageTable.h"
#include "PasswordChange.h"
#include "PreviewWnd.h"
#include "SaverCommandLine.h"
#include "SettingsDlg.h"
#include "ShowLauncher.h"
#include "SystemLibrary.h"
#include "Ui/AppModule.h"

namespace {

// COM, the common controls and the module object, shared by the settings and the preview.
void StartWindowing(HINSTANCE instance) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                       EOAC_NONE, nullptr);
  DefWindowProcA(nullptr, 0, 0, 0);
  // The bar classes are the trackbars; the link and the list view of the two dialogs need their own
  // classes registered too, or the dialogs cannot be created on systems that register them on demand.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES | ICC_LINK_CLASS | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  g_AppModule.Init(instance);
}

void StopWindowing() {
  g_AppModule.Term();
  CoUninitialize();
}

CSettingsDlg& SettingsDialog() {
  static CSettingsDlg dialog;
  return dialog;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // DLLs loaded by name come from the module's own folder or the system folder, never from the current
  // folder or the search path.
  RestrictDllSearch();
  const SaverCommandLine command = ParseSaverCommandLine(GetCommandLineA());
  if (command.mode == kSaverExit) return 0;
  OpenProgramLog("quorsaver");
  if (!g_LanguageTable.GetLoadError().empty())
    g_Log.Print("ERROR: localisation table: %s; texts are shown in English\n", g_LanguageTable.GetLoadError().c_str());
  switch (command.mode) {
    case kSaverSettings:
      StartWindowing(instance);
      SettingsDialog().DoModal(command.window);
      StopWindowing();
      break;
    case kSaverPreview:
      StartWindowing(instance);
      RunPreview(command.window);
      break;
    case kSaverPasswordChange:
      RunPasswordChange();
      break;
    case kSaverRun:
      RunShowProgram();
      break;
    case kSaverExit:
      break;
  }
  return 0;
}
