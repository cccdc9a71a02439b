// Binding the optional BASS library by name, from the program's own folder.
#include "Sound/BassLibrary.h"

namespace Bass {

namespace {

template <class F>
void Bind(HMODULE library, const char* name, F& function) {
  function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

bool Functions::IsComplete() const {
  return Init && Free && SetConfig && GetConfig && GetVersion && StreamCreateFile && StreamFree && ChannelPlay &&
         ChannelStop && ChannelIsActive && ChannelFlags && ChannelGetPosition && ChannelBytes2Seconds &&
         ChannelGetLength;
}

std::string ProgramFolderPath(const std::string& name) {
  char path[MAX_PATH + 1] = {};
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, n < MAX_PATH ? n : 0);
  const size_t slash = folder.find_last_of("\\/");
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  return folder + name;
}

HMODULE LoadLibraryFromProgramFolder(const std::string& name) {
  // A bare name would also be looked for in the working folder and along the path, where anybody may
  // have put a library of that name.
  return LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

Functions BindFunctions(HMODULE library) {
  Functions f;
  if (!library) return f;
  Bind(library, "BASS_Init", f.Init);
  Bind(library, "BASS_Free", f.Free);
  Bind(library, "BASS_SetConfig", f.SetConfig);
  Bind(library, "BASS_GetConfig", f.GetConfig);
  Bind(library, "BASS_GetVersion", f.GetVersion);
  Bind(library, "BASS_StreamCreateFile", f.StreamCreateFile);
  Bind(library, "BASS_StreamFree", f.StreamFree);
  Bind(library, "BASS_ChannelPlay", f.ChannelPlay);
  Bind(library, "BASS_ChannelStop", f.ChannelStop);
  Bind(library, "BASS_ErrorGetCode", f.ErrorGetCode);
  Bind(library, "BASS_ChannelIsActive", f.ChannelIsActive);
  Bind(library, "BASS_ChannelFlags", f.ChannelFlags);
  Bind(library, "BASS_PluginLoad", f.PluginLoad);
  Bind(library, "BASS_ChannelGetPosition", f.ChannelGetPosition);
  Bind(library, "BASS_ChannelBytes2Seconds", f.ChannelBytes2Seconds);
  Bind(library, "BASS_ChannelGetLength", f.ChannelGetLength);
  return f;
}

}  // namespace Bass
