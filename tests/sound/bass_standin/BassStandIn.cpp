// A stand-in for the BASS audio library, of the project's own: it exports the calls the music player
// makes, records them, and plays nothing. Tests steer it through its StandIn_ functions: a channel
// plays until the test ends it, an initialisation or a stream can be made to fail.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

namespace {

// One line per recorded call, ended by '\n', so a test can match a whole call with its arguments.
// StandIn_Calls hands out a pointer into this string, which goes stale with the next Record or
// reset.
std::string g_Calls;
std::map<DWORD, DWORD> g_Active;  // channel -> 1 playing, 0 stopped
// StandIn_Reset leaves this running, so handles differ from test to test: compare them with the
// handle a track holds, not with 100.
DWORD g_NextHandle = 100;
DWORD g_StreamVolume = 10000;
int g_Error = 0;
bool g_FailInit = false;
int g_FailStreams = 0;

void Record(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // A call longer than 511 characters is cut here; its newline is added afterwards, so the next
  // call still starts its own line.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_Calls += text;
  g_Calls += '\n';
}

}  // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI BASS_Init(int device, DWORD frequency, DWORD flags, HWND window, const GUID* id) {
  Record("Init %d %lu %lu %p %p", device, frequency, flags, static_cast<void*>(window), static_cast<const void*>(id));
  if (g_FailInit) {
    g_Error = 23;
    return FALSE;
  }
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI BASS_Free() {
  Record("Free");
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI BASS_SetConfig(DWORD option, DWORD value) {
  Record("SetConfig %lu %lu", option, value);
  if (option == 5) g_StreamVolume = value;
  return TRUE;
}
__declspec(dllexport) DWORD WINAPI BASS_GetConfig(DWORD option) { return option == 5 ? g_StreamVolume : 0; }
__declspec(dllexport) DWORD WINAPI BASS_GetVersion() { return 0x02041100; }
__declspec(dllexport) DWORD WINAPI BASS_StreamCreateFile(BOOL memory, const void* file, uint64_t offset,
                                                         uint64_t length, DWORD flags) {
  // The flag decides what the pointer is: only a file call may print it as a string, a memory call
  // prints the address.
  if (memory)
    Record("StreamCreateFile memory %p %llu %llu %lu", file, static_cast<unsigned long long>(offset),
           static_cast<unsigned long long>(length), flags);
  else
    Record("StreamCreateFile file %s %llu %llu %lu", static_cast<const char*>(file),
           static_cast<unsigned long long>(offset), static_cast<unsigned long long>(length), flags);
  // A count, not a switch: with 2, two calls return 0 and the third gets a handle. A failed call
  // uses up no handle.
  if (g_FailStreams > 0) {
    --g_FailStreams;
    g_Error = 41;
    return 0;
  }
  const DWORD handle = g_NextHandle++;
  g_Active[handle] = 0;
  return handle;
}
__declspec(dllexport) BOOL WINAPI BASS_StreamFree(DWORD stream) {
  Record("StreamFree %lu", stream);
  // A freed handle is then reported as 0, the same as a stopped one.
  g_Active.erase(stream);
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI BASS_ChannelPlay(DWORD channel, BOOL restart) {
  Record("ChannelPlay %lu %d", channel, restart);
  g_Active[channel] = 1;
  return TRUE;
}
__declspec(dllexport) BOOL WINAPI BASS_ChannelStop(DWORD channel) {
  Record("ChannelStop %lu", channel);
  g_Active[channel] = 0;
  return TRUE;
}
__declspec(dllexport) int WINAPI BASS_ErrorGetCode() { return g_Error; }
__declspec(dllexport) DWORD WINAPI BASS_ChannelIsActive(DWORD channel) {
  auto it = g_Active.find(channel);
  return it == g_Active.end() ? 0 : it->second;
}
#ifndef QV_STANDIN_INCOMPLETE
// Absent from a build that defines QV_STANDIN_INCOMPLETE, which gives a library that lacks one of
// its calls.
__declspec(dllexport) DWORD WINAPI BASS_ChannelFlags(DWORD channel, DWORD flags, DWORD mask) {
  Record("ChannelFlags %lu %lu %lu", channel, flags, mask);
  return flags & mask;
}
#endif
__declspec(dllexport) DWORD WINAPI BASS_PluginLoad(const char* file, DWORD flags) {
  Record("PluginLoad %s %lu", file, flags);
  // No plug-in ever loads; the code is set for a BASS_ErrorGetCode that follows.
  g_Error = 2;
  return 0;
}
__declspec(dllexport) uint64_t WINAPI BASS_ChannelGetPosition(DWORD, DWORD) { return 0; }
__declspec(dllexport) double WINAPI BASS_ChannelBytes2Seconds(DWORD, uint64_t) { return 0; }
__declspec(dllexport) uint64_t WINAPI BASS_ChannelGetLength(DWORD, DWORD) { return 0; }

// --- the test's handles ---
__declspec(dllexport) const char* StandIn_Calls() { return g_Calls.c_str(); }
// Exported without WINAPI, as are the other StandIn_ functions, so the test's pointer types name
// no calling convention. Clearing g_Active makes every channel report that it stopped.
__declspec(dllexport) void StandIn_Reset(BOOL failInit, int failStreams) {
  g_Calls.clear();
  g_Active.clear();
  g_StreamVolume = 10000;
  g_Error = 0;
  g_FailInit = failInit != FALSE;
  g_FailStreams = failStreams;
}
// Not recorded, so the log keeps to the player's own calls.
__declspec(dllexport) void StandIn_EndChannel(DWORD channel) { g_Active[channel] = 0; }

}  // extern "C"
