// The virtual file system: storages that answer file names (program resources, disk folders) and the
// program-wide main storage, which asks its storages in order.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Storage {

class IStorageFile {
 public:
  virtual ~IStorageFile() = default;
  virtual int GetSize() = 0;
  // Copies `bytes` bytes from the current position and moves the position on.
  virtual int Read(void* buffer, int bytes) = 0;
  virtual int Tell() = 0;
  virtual void Seek(int position) = 0;
  // `bytes` bytes from the current position (the position does not move); null when they are not there.
  virtual const void* GetData(int bytes) = 0;
  virtual void ReleaseData() = 0;
};

class IStorage {
 public:
  virtual ~IStorage() = default;
  // A new open file, or null when this storage has no such name.
  virtual IStorageFile* OpenFile(const std::string& name) = 0;
  virtual void CloseFile(IStorageFile* file) = 0;
  // Appends the names that wholly match `pattern` (ECMAScript regular expression, case ignored).
  virtual bool FindFiles(const std::string& pattern, std::vector<std::string>* out) = 0;
  // Modification time in seconds since 1970 (UTC); 0 when unknown.
  virtual int64_t GetFileTime(const std::string&) { return 0; }
};

// A disk folder. Names are relative to the root; a name that would leave it is refused.
class CDiskStorage : public IStorage {
 public:
  void SetRoot(const std::string& path);
  const std::string& GetRoot() const { return m_strRoot; }
  IStorageFile* OpenFile(const std::string& name) override;
  void CloseFile(IStorageFile* file) override;
  bool FindFiles(const std::string& pattern, std::vector<std::string>* out) override;
  int64_t GetFileTime(const std::string& name) override;

  // Whether a name stays inside a mounted folder: no drive, no absolute path, no ".." component.
  static bool IsNameInsideFolder(const std::string& name);

 private:
  std::string m_strRoot;
};

class CDiskFile : public IStorageFile {
 public:
  explicit CDiskFile(FILE* file) : m_pFile(file) {}
  ~CDiskFile() override;
  int GetSize() override;
  int Read(void* buffer, int bytes) override;
  int Tell() override;
  void Seek(int position) override;
  const void* GetData(int bytes) override;
  void ReleaseData() override;

 private:
  FILE* m_pFile;
  unsigned char* m_pData = nullptr;
};

// The RT_RCDATA resources of one module (null: the program itself). Names ignore case.
class CResourceStorage : public IStorage {
 public:
  explicit CResourceStorage(HMODULE module = nullptr) : m_hModule(module) {}
  IStorageFile* OpenFile(const std::string& name) override;
  void CloseFile(IStorageFile* file) override;
  bool FindFiles(const std::string& pattern, std::vector<std::string>* out) override;

 private:
  HMODULE m_hModule;
  std::vector<std::string> m_Names;
};

// An open resource: reads straight from the mapped module image, never past its end.
class CResourceFile : public IStorageFile {
 public:
  CResourceFile(const std::string& name, const void* data, int size, HGLOBAL handle)
      : m_strName(name), m_pData(static_cast<const unsigned char*>(data)), m_nSize(size), m_hResource(handle) {}
  ~CResourceFile() override;
  int GetSize() override { return m_nSize; }
  int Read(void* buffer, int bytes) override;
  int Tell() override { return m_nPosition; }
  void Seek(int position) override { m_nPosition = position; }
  const void* GetData(int bytes) override;
  void ReleaseData() override {}

 private:
  bool Fits(int bytes, const char* what) const;

  std::string m_strName;
  const unsigned char* m_pData;
  int m_nPosition = 0;
  int m_nSize;
  HGLOBAL m_hResource;
};

// Storages answering as one: a name resolves to the first storage that has it.
class CMetaStorage : public IStorage {
 public:
  // Mounts a storage before all others (atFront) or after them. The storage must outlive this one.
  void AddStorage(IStorage* storage, bool atFront);
  // Unmounts a storage: the files still open through it are closed by it and forgotten here.
  void RemoveStorage(IStorage* storage);
  IStorageFile* OpenFile(const std::string& name) override;
  void CloseFile(IStorageFile* file) override;
  bool FindFiles(const std::string& pattern, std::vector<std::string>* out) override;
  int64_t GetFileTime(const std::string& name) override;

 protected:
  std::vector<IStorage*> m_Storages;
  std::map<IStorageFile*, IStorage*> m_OpenFiles;
};

// The program-wide storage: the program's own resources first, then whatever is mounted.
class CMainStorage : public CMetaStorage {
 public:
  CMainStorage();
  ~CMainStorage() override = default;

 private:
  CResourceStorage m_Resources;
};

CMainStorage* GetMainStorage();

// Reads a whole file through a storage; false (and an empty `data`) when it does not exist.
bool ReadWholeFile(IStorage* storage, const std::string& name, std::string* data);

}  // namespace Storage
