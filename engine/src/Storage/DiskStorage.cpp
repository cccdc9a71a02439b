// Disk folders as storages: files below a root folder, names that would leave it refused.
#include <sys/stat.h>

#include <cstdio>
#include <regex>

#include "Engine/Log.h"
#include "Engine/Storage.h"
#include "FilePattern.h"

namespace Storage {

// Serves files from a root folder on disk. The root is kept with a closing backslash, so a path is
// just root plus name, and names are checked before a file is opened or its time read. An opened
// CDiskFile owns its FILE handle and one data buffer; CloseFile deletes the object and so frees
// both.
void CDiskStorage::SetRoot(const std::string& path) {
  m_strRoot = path;
  if (m_strRoot.empty() || m_strRoot.back() != '\\') m_strRoot += '\\';
}

bool CDiskStorage::IsNameInsideFolder(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return false;  // absolute, or a UNC path
  if (name.find(':') != std::string::npos) return false;  // a drive, or an alternate data stream
  size_t start = 0;
  // Checks each part between slashes of either kind. "a/../b" is refused at its second part, while
  // "a..b" passes because only a whole part equal to ".." counts.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

IStorageFile* CDiskStorage::OpenFile(const std::string& name) {
  if (!IsNameInsideFolder(name)) {
    g_Log.Print("ERROR: refused to open \"%s\": the name leaves the folder \"%s\"\n", name.c_str(), m_strRoot.c_str());
    return nullptr;
  }
  FILE* f = fopen((m_strRoot + name).c_str(), "rb");
  return f ? new CDiskFile(f) : nullptr;
}

void CDiskStorage::CloseFile(IStorageFile* file) { delete file; }

bool CDiskStorage::FindFiles(const std::string& pattern, std::vector<std::string>* out) {
  std::regex re;
  // Compiled before the search handle is opened, so a bad pattern leaves nothing to close.
  if (!CompileFilePattern(pattern, re)) return false;
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA((m_strRoot + "*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  do {
    if (out && std::regex_match(found.cFileName, re)) out->push_back(found.cFileName);
  } while (FindNextFileA(h, &found));
  FindClose(h);
  // True means the folder could be listed, even when no name matched.
  return true;
}

// A refused or missing name gives 0, which CMetaStorage takes as not found.
int64_t CDiskStorage::GetFileTime(const std::string& name) {
  if (!IsNameInsideFolder(name)) return 0;
  struct _stat st;
  if (_stat((m_strRoot + name).c_str(), &st) != 0) return 0;
  return int64_t(int32_t(st.st_mtime));
}

CDiskFile::~CDiskFile() {
  if (m_pFile) fclose(m_pFile);
  delete[] m_pData;
}

// Measures by seeking to the end, then restores the position so that reading can go on.
int CDiskFile::GetSize() {
  long position = ftell(m_pFile);
  fseek(m_pFile, 0, SEEK_END);
  long size = ftell(m_pFile);
  fseek(m_pFile, position, SEEK_SET);
  return int(size);
}

int CDiskFile::Read(void* buffer, int bytes) {
  // fread returns 0 for a block of size 0, so an empty read is reported as success here.
  if (bytes <= 0) return bytes == 0 ? 1 : 0;
  // Reads one block of that size: the result is 1 or 0, not a byte count.
  return int(fread(buffer, size_t(bytes), 1, m_pFile));
}

int CDiskFile::Tell() { return int(ftell(m_pFile)); }

void CDiskFile::Seek(int position) { fseek(m_pFile, position, SEEK_SET); }

// Looks ahead without moving the position. The buffer belongs to the file and lasts until the next
// GetData, ReleaseData or the file's deletion.
const void* CDiskFile::GetData(int bytes) {
  delete[] m_pData;
  m_pData = nullptr;
  if (bytes < 0) return nullptr;
  long position = ftell(m_pFile);
  m_pData = new unsigned char[size_t(bytes) + 1];
  size_t got = fread(m_pData, 1, size_t(bytes), m_pFile);
  fseek(m_pFile, position, SEEK_SET);
  if (got != size_t(bytes)) {  // the file is shorter than asked
    delete[] m_pData;
    m_pData = nullptr;
  }
  return m_pData;
}

void CDiskFile::ReleaseData() {
  delete[] m_pData;
  m_pData = nullptr;
}

}  // namespace Storage
