// The program's resources as a storage: RT_RCDATA entries by name, read in place from the module image.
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

}  // namespace

IStorageFile* CResourceStorage::OpenFile(const std::string& name) {
  HRSRC info = FindResourceA(m_hModule, name.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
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
