// The crash report: program name, the error callback, the exception filter and the report dialog.
#include "Engine/CrashReport.h"

#include <windows.h>

#include "Engine/D3DApplication.h"
#include "Engine/ScreensaverApp.h"

namespace {

std::string g_strProgramName;
CScreensaverApp* g_pCrashApp = nullptr;

}  // namespace

namespace CrashReport {

void SetProgramName(const std::string& name) { g_strProgramName = name; }

const std::string& GetProgramName() { return g_strProgramName; }

void InstallReportDateRecorder() {}

void InstallReportLauncher() { g_pErrorCallback = ReportError; }

void InstallCrashFilter(CScreensaverApp* app) { g_pCrashApp = app; }

int RunReportDialog(CScreensaverApp*, const std::string&, const std::string&) { return 0; }

}  // namespace CrashReport

void ReportError() {}
