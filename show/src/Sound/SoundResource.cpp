// Where a sound's bytes come from when it is one of the program's own resources.
#include "Sound/SoundRead.h"

SoundResource FindSoundResource(WORD resourceId, const std::string& name, const BYTE** data, DWORD* size) {
  *data = nullptr;
  *size = 0;
  HMODULE module = GetModuleHandleA(nullptr);
  // A name beginning with "#" would be read as a number by the resource functions: it names no resource.
  if (resourceId == 0 && (name.empty() || name[0] == '#')) return SoundResource::kNone;
  HRSRC info = FindResourceA(module, resourceId ? MAKEINTRESOURCEA(resourceId) : name.c_str(), MAKEINTRESOURCEA(10));
  if (!info) return SoundResource::kNone;
  HGLOBAL handle = LoadResource(module, info);
  const void* bytes = handle ? LockResource(handle) : nullptr;
  if (!bytes) return SoundResource::kUnreadable;
  *data = static_cast<const BYTE*>(bytes);
  *size = SizeofResource(module, info);
  return SoundResource::kFound;
}
