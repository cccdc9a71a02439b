// Running a piece of work in a single-threaded COM apartment while the calling thread's windows go on.
#pragma once

#include <functional>

// Runs `work` on a thread of its own that joins a single-threaded apartment (the Shell's dialogs and
// ShellExecute need one, while the module's dialog thread is in the multithreaded apartment), and waits
// for it while dispatching this thread's messages: the work's windows may be owned by this thread's
// windows, which must go on answering. True when the thread ran.
bool RunInSingleThreadedApartment(const std::function<void()>& work);
