// The crash report: the unhandled-exception filter (dump, the user's state given back, the report
// started), the error callback's once-a-day report, and the report dialog of a "/SHOWEXCEPTION" start,
// which sends the log and the dump only when the user agrees.
#include "Engine/CrashReport.h"

#include <windows.h>
#include <dbghelp.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "Engine/D3DApplication.h"
#include "Engine/ErrorReportMail.h"
#include "Engine/Log.h"
#include "Engine/Platform.h"
#include "Engine/Product.h"
#include "Engine/Registry.h"
#include "Engine/ScreensaverApp.h"
#include "Engine/SystemInfo.h"

namespace {

std::string g_strProgramName;
CScreensaverApp* g_pCrashApp = nullptr;
LONG g_nInFilter = 0;

std::string DumpPath() {
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(MAX_PATH, temp);
  return std::string(temp) + "minidump.dmp";
}

// The dump keeps the failing thread only: the renderer's worker threads add nothing to the report, and
// Wine takes seconds for each of them.
BOOL CALLBACK DumpFilter(PVOID, const PMINIDUMP_CALLBACK_INPUT input, PMINIDUMP_CALLBACK_OUTPUT) {
  if (!input) return TRUE;
  if (input->CallbackType == IncludeThreadCallback) return input->IncludeThread.ThreadId == GetCurrentThreadId();
  return TRUE;
}

// Writes the process's dump; `exception` may be null (an internal error, not a crash).
bool WriteDump(EXCEPTION_POINTERS* exception) {
  // DbgHelp comes from the system folder only, never from the program's or the working folder.
  HMODULE dbghelp = LoadLibraryExA("dbghelp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!dbghelp) return false;
  typedef BOOL(WINAPI * WriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                           PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
  auto write = reinterpret_cast<WriteDumpFunction>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
  bool ok = false;
  HANDLE file = write ? CreateFileA(DumpPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr)
                      : INVALID_HANDLE_VALUE;
  typedef DWORD(WINAPI * SetOptionsFunction)(DWORD);
  typedef BOOL(WINAPI * InitializeFunction)(HANDLE, PCSTR, BOOL);
  auto setOptions = reinterpret_cast<SetOptionsFunction>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymSetOptions")));
  auto initialize = reinterpret_cast<InitializeFunction>(reinterpret_cast<void*>(GetProcAddress(dbghelp, "SymInitialize")));
  // The symbols are the reader's business: loaded here they would only slow the dump down (seconds
  // under Wine, for the debug information of every library).
  if (setOptions) setOptions(SYMOPT_DEFERRED_LOADS);
  if (initialize) initialize(GetCurrentProcess(), nullptr, FALSE);
  if (file != INVALID_HANDLE_VALUE) {
    MINIDUMP_EXCEPTION_INFORMATION info = {GetCurrentThreadId(), exception, FALSE};
    MINIDUMP_CALLBACK_INFORMATION callback = {DumpFilter, nullptr};
    ok = write(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, exception ? &info : nullptr, nullptr,
               &callback) != FALSE;
    CloseHandle(file);
  }
  FreeLibrary(dbghelp);
  return ok;
}

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* exception) {
  // A crash inside the filter ends the process as it is.
  if (InterlockedExchange(&g_nInFilter, 1) != 0) return EXCEPTION_EXECUTE_HANDLER;
  const DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0;
  const void* address = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionAddress : nullptr;
  g_Log.Print("EXCEPTION: unhandled exception 0x%08X at %p\n", unsigned(code), address);
  const bool dumped = WriteDump(exception);
  g_Log.Print(dumped ? "Crash dump written: minidump.dmp\n" : "Crash dump FAILED\n");
  if (g_pCrashApp) g_pCrashApp->RestoreUserState();
  g_Log.Close();
  CrashReport::LaunchReportIfDue();
  return EXCEPTION_EXECUTE_HANDLER;
}

std::string ReportText(const std::string& logPath, const std::string& dumpPath) {
  std::string text = g_strProgramName + " " + Product::GetVersionString() + " (build " + Product::GetBuildHash() +
                     ") stopped because of an error.\r\n\r\n";
  text += "System: " + GetOSDescription() + "\r\n";
  text += "Log: " + logPath + "\r\nDump: " + dumpPath + "\r\n";
  return text;
}

}  // namespace

namespace CrashReport {

void SetProgramName(const std::string& name) { g_strProgramName = name; }

const std::string& GetProgramName() { return g_strProgramName; }

bool IsReportDue(const std::string& lastReportTime, long long now) {
  if (lastReportTime.empty()) return true;
  char* end = nullptr;
  const long long last = strtoll(lastReportTime.c_str(), &end, 10);
  if (end == lastReportTime.c_str() || *end != '\0') return true;
  // A time in the future (a clock set back) does not stop reports for good.
  return now < last || now - last >= 24 * 60 * 60;
}

void InstallReportDateRecorder() {
  // The date of the last report is kept in the maker key ("LastErrorReportTime", seconds since 1970);
  // LaunchReportIfDue reads and writes it.
}

void InstallReportLauncher() { g_pErrorCallback = ReportError; }

void InstallCrashFilter(CScreensaverApp* app) {
  g_pCrashApp = app;
  SetUnhandledExceptionFilter(CrashFilter);
}

bool LaunchReportIfDue() {
  std::string last;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "LastErrorReportTime", last);
  const long long now = (long long)time(nullptr);
  if (!IsReportDue(last, now)) return false;
  WriteRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "LastErrorReportTime", std::to_string(now));
  char module[MAX_PATH * 2] = {};
  GetModuleFileNameA(nullptr, module, sizeof module - 1);
  // The report of a wallpaper run reads the wallpaper's log: the mode switch goes along.
  std::string commandLine = std::string("\"") + module + "\" /SHOWEXCEPTION" + (g_pCrashApp && g_pCrashApp->m_bWallpaper ? " /w" : "");
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(module, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

int RunReportDialog(CScreensaverApp* app, const std::string& logPath, const std::string& dumpPath) {
  const std::string caption = g_strProgramName.empty() ? app->m_strTitle : g_strProgramName;
  const ErrorReportMailSettings mail = ErrorReportMailSettings::FromRegistry();
  if (!mail.IsUsable()) {
    const std::string text =
        app->Translate("The program stopped because of an error. Its log and memory dump are kept here:") + "\n" +
        logPath + "\n" + dumpPath;
    Platform()->ShowMessageBox(nullptr, text.c_str(), caption.c_str(), MB_ICONERROR | MB_OK);
    return 0;
  }
  const std::string question =
      app->Translate("The program stopped because of an error. May we send the developers a report by e-mail? It "
                     "holds the program's log and a memory dump of the program.") +
      "\n\n" + mail.to;
  if (Platform()->ShowMessageBox(nullptr, question.c_str(), caption.c_str(), MB_ICONERROR | MB_YESNO) != IDYES)
    return 0;
  std::string error;
  const std::vector<MailAttachment> attachments = {{logPath, app->m_strName + ".log"}, {dumpPath, "minidump.dmp"}};
  const bool sent = SendErrorReportMail(mail, caption + " error report", ReportText(logPath, dumpPath), attachments,
                                        &error);
  const std::string result = sent ? app->Translate("The report was sent. Thank you.")
                                  : app->Translate("The report could not be sent.") + "\n" + error;
  Platform()->ShowMessageBox(nullptr, result.c_str(), caption.c_str(), sent ? MB_ICONINFORMATION : MB_ICONERROR);
  return sent ? 0 : 1;
}

}  // namespace CrashReport

void ReportError() {
  // An internal error: the report of this run carries a dump of the process as it is now.
  std::string last;
  ReadRegistryString(HKEY_LOCAL_MACHINE, Product::GetMakerKey(), "LastErrorReportTime", last);
  if (!CrashReport::IsReportDue(last, (long long)time(nullptr))) return;
  WriteDump(nullptr);
  g_Log.Print("Starting the error report\n");
  CrashReport::LaunchReportIfDue();
}
