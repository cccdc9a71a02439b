// The program's resources as a storage: RT_RCDATA entries by name, read in place from the module image.
#include <cctype>
#include <regex>

#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "FilePattern.h"

namespace Storage {

namespace {

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  auto* names = reinterpret_cast<std::vector<std::string>*>(param);
  names->push_back(IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)) : std::string(name));
  return TRUE;
}

BOOL CALLBACK CollectType(HMODULE module, LPSTR type, LONG_PTR param) {
  EnumResourceNamesA(module, type, CollectName, param);
  return TRUE;
}

bool SameNameIgnoringCase(const IMAGE_RESOURCE_DIR_STRING_U* entry, const std::string& name) {
  if (entry->Length != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const WCHAR c = entry->NameString[i];
    if (c > 127 || toupper(int(c)) != toupper((unsigned char)name[i])) return false;
  }
  return true;
}

// The RT_RCDATA entry of that name, found by walking the module's resource directory. The linker that
// joins the programs' several resource scripts sorts the names by another order than the resource
// compiler ("GRASS_SURFACE01.JPG" before "GRASSTUFT01.PNG"), and FindResource's binary search, which
// relies on the compiler's order, then misses some names next to those with a "_".
HRSRC FindByWalking(HMODULE module, const std::string& name) {
  const BYTE* base = reinterpret_cast<const BYTE*>(module ? module : GetModuleHandleA(nullptr));
  const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& resources = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
  if (!resources.VirtualAddress) return nullptr;
  const BYTE* root = base + resources.VirtualAddress;
  auto entries = [root](DWORD offset, int* count) {
    const IMAGE_RESOURCE_DIRECTORY* directory = reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY*>(root + offset);
    *count = directory->NumberOfNamedEntries + directory->NumberOfIdEntries;
    return reinterpret_cast<const IMAGE_RESOURCE_DIRECTORY_ENTRY*>(directory + 1);
  };
  int types = 0;
  const IMAGE_RESOURCE_DIRECTORY_ENTRY* type = entries(0, &types);
  for (int t = 0; t < types; ++t, ++type) {
    if (type->NameIsString || type->Id != 10 /* RT_RCDATA */ || !type->DataIsDirectory) continue;
    int names = 0;
    const IMAGE_RESOURCE_DIRECTORY_ENTRY* entry = entries(type->OffsetToDirectory, &names);
    for (int n = 0; n < names; ++n, ++entry) {
      if (!entry->NameIsString || !entry->DataIsDirectory) continue;
      if (!SameNameIgnoringCase(reinterpret_cast<const IMAGE_RESOURCE_DIR_STRING_U*>(root + entry->NameOffset), name))
        continue;
      int languages = 0;
      const IMAGE_RESOURCE_DIRECTORY_ENTRY* language = entries(entry->OffsetToDirectory, &languages);
      if (languages < 1 || language->DataIsDirectory) return nullptr;
      // A resource handle is the address of its data entry, on Windows as under Wine.
      return reinterpret_cast<HRSRC>(const_cast<BYTE*>(root + language->OffsetToData));
    }
  }
  return nullptr;
}

}  // namespace

IStorageFile* CResourceStorage::OpenFile(const std::string& name) {
  HRSRC info = FindResourceA(m_hModule, name.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!info && !name.empty()) info = FindByWalking(m_hModule, name);
  if (!info) return nullptr;
  DWORD size = SizeofResource(m_hModule, info);
  HGLOBAL handle = LoadResource(m_hModule, info);
  const void* data = handle ? LockResource(handle) : nullptr;
  if (!data) return nullptr;
  return new CResourceFile(name, data, int(size), handle);
}

void CResourceStorage::CloseFile(IStorageFile* file) { delete file; }

bool CResourceStorage::FindFiles(const std::string& pattern, std::vector<std::string>* out) {
  if (m_Names.empty()) EnumResourceTypesA(m_hModule, CollectType, reinterpret_cast<LONG_PTR>(&m_Names));
  std::regex re;
  if (!CompileFilePattern(pattern, re)) return false;
  bool any = false;
  for (const std::string& n : m_Names) {
    if (!std::regex_match(n, re)) continue;
    if (!out) return true;
    out->push_back(n);
    any = true;
  }
  return any;
}

CResourceFile::~CResourceFile() {
  if (m_hResource) FreeResource(m_hResource);
}

bool CResourceFile::Fits(int bytes, const char* what) const {
  if (bytes >= 0 && m_nPosition >= 0 && m_nPosition <= m_nSize && bytes <= m_nSize - m_nPosition) return true;
  g_Log.Print("ERROR: %s of %d bytes at %d refused: resource \"%s\" has %d bytes\n", what, bytes, m_nPosition,
              m_strName.c_str(), m_nSize);
  return false;
}

int CResourceFile::Read(void* buffer, int bytes) {
  if (!Fits(bytes, "read")) return 0;
  memcpy(buffer, m_pData + m_nPosition, size_t(bytes));
  m_nPosition += bytes;
  return 1;
}

const void* CResourceFile::GetData(int bytes) {
  if (!Fits(bytes, "data access")) return nullptr;
  return m_pData + m_nPosition;
}

}  // namespace Storage
