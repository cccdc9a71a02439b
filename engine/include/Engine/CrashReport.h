// The crash report of the show program: the unhandled-exception filter that writes "minidump.dmp" and
// gives the user back what the program changed, the once-a-day report start, and the report dialog that
// sends the log and the dump by e-mail after the user agreed.
#pragma once

#include <string>

class CScreensaverApp;

namespace CrashReport {

// The program's name as the report and the analytics give it (the screensaver title).
void SetProgramName(const std::string& name);
const std::string& GetProgramName();
// Makes the frame's error callback record the report date and start the report at most once a day.
void InstallReportDateRecorder();
void InstallReportLauncher();
// Installs the unhandled-exception filter for the application.
void InstallCrashFilter(CScreensaverApp* app);
// Whether a report may start now: none was started within the last day ("LastErrorReportTime", seconds
// since 1970, as text); an unreadable or future time does not hold reports back.
bool IsReportDue(const std::string& lastReportTime, long long now);
// Starts the program again with "/SHOWEXCEPTION" when a report is due, and records the time.
bool LaunchReportIfDue();
// The report dialog of a "/SHOWEXCEPTION" start: asks the user, and only then sends the log and the dump
// by e-mail to the server and address the maker key names. Its result is the process's exit code.
int RunReportDialog(CScreensaverApp* app, const std::string& logPath, const std::string& dumpPath);

}  // namespace CrashReport

// The program-wide error callback: starts the error report at most once a day.
void ReportError();
