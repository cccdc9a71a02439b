// The optional BASS audio library, bound by name at run time: the calls the music player makes, and the
// binding. BASS itself lies outside the program; without it the music plays through the Ogg stream and
// DirectShow.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace Bass {

// Values of the library's interface that the player uses.
const DWORD kConfigStreamVolume = 5;  // the global stream volume, 0..10000
const DWORD kSampleLoop = 4;
const DWORD kActivePlaying = 1;

typedef BOOL(WINAPI* InitFunction)(int device, DWORD frequency, DWORD flags, HWND window, const GUID* classId);
typedef BOOL(WINAPI* FreeFunction)();
typedef BOOL(WINAPI* SetConfigFunction)(DWORD option, DWORD value);
typedef DWORD(WINAPI* GetConfigFunction)(DWORD option);
typedef DWORD(WINAPI* GetVersionFunction)();
typedef DWORD(WINAPI* StreamCreateFileFunction)(BOOL memory, const void* file, uint64_t offset, uint64_t length,
                                                DWORD flags);
typedef BOOL(WINAPI* StreamFreeFunction)(DWORD stream);
typedef BOOL(WINAPI* ChannelPlayFunction)(DWORD channel, BOOL restart);
typedef BOOL(WINAPI* ChannelStopFunction)(DWORD channel);
typedef int(WINAPI* ErrorGetCodeFunction)();
typedef DWORD(WINAPI* ChannelIsActiveFunction)(DWORD channel);
typedef DWORD(WINAPI* ChannelFlagsFunction)(DWORD channel, DWORD flags, DWORD mask);
typedef DWORD(WINAPI* PluginLoadFunction)(const char* file, DWORD flags);
typedef uint64_t(WINAPI* ChannelGetPositionFunction)(DWORD channel, DWORD mode);
typedef double(WINAPI* ChannelBytes2SecondsFunction)(DWORD channel, uint64_t position);
typedef uint64_t(WINAPI* ChannelGetLengthFunction)(DWORD channel, DWORD mode);

// The library's functions; a missing one is null.
struct Functions {
  InitFunction Init = nullptr;
  FreeFunction Free = nullptr;
  SetConfigFunction SetConfig = nullptr;
  GetConfigFunction GetConfig = nullptr;
  GetVersionFunction GetVersion = nullptr;
  StreamCreateFileFunction StreamCreateFile = nullptr;
  StreamFreeFunction StreamFree = nullptr;
  ChannelPlayFunction ChannelPlay = nullptr;
  ChannelStopFunction ChannelStop = nullptr;
  ErrorGetCodeFunction ErrorGetCode = nullptr;
  ChannelIsActiveFunction ChannelIsActive = nullptr;
  ChannelFlagsFunction ChannelFlags = nullptr;
  PluginLoadFunction PluginLoad = nullptr;
  ChannelGetPositionFunction ChannelGetPosition = nullptr;
  ChannelBytes2SecondsFunction ChannelBytes2Seconds = nullptr;
  ChannelGetLengthFunction ChannelGetLength = nullptr;

  // Every function the player needs is there ("BASS_ErrorGetCode" and "BASS_PluginLoad" may be missing).
  bool IsComplete() const;
  // The library's last error code, or -1 when it cannot tell.
  int LastError() const { return ErrorGetCode ? ErrorGetCode() : -1; }
};

// Loads the library `name` from the program's own folder or the system folder only (never from the
// working folder or the path): null when it is not there.
HMODULE LoadLibraryFromProgramFolder(const std::string& name);
// Looks up every function by its name.
Functions BindFunctions(HMODULE library);
// The full path of `name` in the program's own folder.
std::string ProgramFolderPath(const std::string& name);

}  // namespace Bass
