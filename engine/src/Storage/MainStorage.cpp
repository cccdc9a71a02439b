// Storages answering as one, and the program-wide main storage with the program's resources first.
#include <algorithm>
#include <memory>

#include "Engine/Storage.h"

namespace Storage {

// Joins several storages into one, asked in list order, so the first that has a name wins.
// m_OpenFiles remembers which storage opened each file, so that CloseFile can return it there.
// Storages are not owned and must stay alive until removed.
void CMetaStorage::AddStorage(IStorage* storage, bool atFront) {
  if (atFront)
    m_Storages.insert(m_Storages.begin(), storage);
  else
    m_Storages.push_back(storage);
}

void CMetaStorage::RemoveStorage(IStorage* storage) {
  for (auto it = m_OpenFiles.begin(); it != m_OpenFiles.end();) {
    if (it->second == storage) {
      // Files still open are closed while their storage is at hand; callers must not use those
      // pointers afterwards.
      storage->CloseFile(it->first);
      it = m_OpenFiles.erase(it);
    } else {
      ++it;
    }
  }
  m_Storages.erase(std::remove(m_Storages.begin(), m_Storages.end(), storage), m_Storages.end());
}

IStorageFile* CMetaStorage::OpenFile(const std::string& name) {
  for (IStorage* s : m_Storages) {
    if (IStorageFile* f = s->OpenFile(name)) {
      m_OpenFiles[f] = s;
      return f;
    }
  }
  return nullptr;
}

void CMetaStorage::CloseFile(IStorageFile* file) {
  auto it = m_OpenFiles.find(file);
  // Unknown files are ignored, such as one already closed by RemoveStorage.
  if (it == m_OpenFiles.end()) return;
  IStorage* owner = it->second;
  m_OpenFiles.erase(it);
  owner->CloseFile(file);
}

bool CMetaStorage::FindFiles(const std::string& pattern, std::vector<std::string>* out) {
  bool any = false;
  // Asks every storage, so a name held by two is listed twice.
  for (IStorage* s : m_Storages)
    if (s->FindFiles(pattern, out)) any = true;
  return any;
}

int64_t CMetaStorage::GetFileTime(const std::string& name) {
  for (IStorage* s : m_Storages)
    if (int64_t t = s->GetFileTime(name)) return t;
  return 0;
}

CMainStorage::CMainStorage() { AddStorage(&m_Resources, false); }

CMainStorage* GetMainStorage() {
  static std::unique_ptr<CMainStorage> storage(new CMainStorage());
  return storage.get();
}

// An empty file succeeds with empty data; any failure returns false, also with empty data.
bool ReadWholeFile(IStorage* storage, const std::string& name, std::string* data) {
  data->clear();
  IStorageFile* f = storage->OpenFile(name);
  if (!f) return false;
  int size = f->GetSize();
  bool ok = size >= 0;
  if (ok && size > 0) {
    data->resize(size_t(size));
    ok = f->Read(&(*data)[0], size) == 1;
    if (!ok) data->clear();
  }
  storage->CloseFile(f);
  return ok;
}

}  // namespace Storage
