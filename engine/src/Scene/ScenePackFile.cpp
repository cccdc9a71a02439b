// Reading scene container files through the virtual file system with the full protobuf runtime.
#include "Engine/ScenePackFile.h"

#include <algorithm>
#include <cstring>

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>

#include "Engine/Log.h"
#include "Engine/ScenePackDecode.h"

StorageFileInputStream::StorageFileInputStream(Storage::IStorageFile* file)
    : m_pFile(file), m_Buffer(new char[kBufferSize]()) {
  int size = file ? file->GetSize() : 0;
  if (size < 0) {
    m_bReadError = true;
    size = 0;
  }
  m_nBytesLeft = size;
}

bool StorageFileInputStream::Next(const void** data, int* size) {
  m_nLastChunk = 0;
  if (m_nBytesLeft <= 0 || m_bReadError) return false;
  int n = int(std::min<int64_t>(kBufferSize, m_nBytesLeft));
  // A storage file reports a short or failed read by a result of 0; the buffer then holds stale bytes
  // that must never reach the parser.
  if (m_pFile->Read(m_Buffer.get(), n) <= 0) {
    m_bReadError = true;
    return false;
  }
  *data = m_Buffer.get();
  *size = n;
  m_nLastChunk = n;
  m_nByteCount += n;
  m_nBytesLeft -= n;
  return true;
}

void StorageFileInputStream::BackUp(int count) {
  count = std::max(0, std::min(count, m_nLastChunk));
  if (count == 0) return;
  m_pFile->Seek(m_pFile->Tell() - count);
  m_nByteCount -= count;
  m_nBytesLeft += count;
  m_nLastChunk -= count;
}

bool StorageFileInputStream::Skip(int count) {
  m_nLastChunk = 0;
  if (count < 0 || count >= m_nBytesLeft) return false;
  m_pFile->Seek(m_pFile->Tell() + count);
  m_nByteCount += count;
  m_nBytesLeft -= count;
  return true;
}

namespace {

thread_local bool t_bQuietProtobufLog = false;

void LogProtobufMessage(google::protobuf::LogLevel, const char*, int, const std::string& message) {
  if (t_bQuietProtobufLog) return;
  g_Log.Print("protobuf: %s\n", message.c_str());
}

}  // namespace

void InstallProtobufLogHandler() {
  static bool s_bLogHandlerSet = false;
  if (!s_bLogHandlerSet) {
    google::protobuf::SetLogHandler(LogProtobufMessage);
    s_bLogHandlerSet = true;
  }
}

void SetProtobufLogQuietOnThisThread(bool quiet) { t_bQuietProtobufLog = quiet; }

bool ParseScenePackFile(Storage::IStorageFile* file, ScenePack::Scene* scene) {
  InstallProtobufLogHandler();
  scene->Clear();
  if (!file) return false;
  const int size = file->GetSize();
  StorageFileInputStream stream(file);
  bool parsed;
  int64_t consumed;
  {
    google::protobuf::io::CodedInputStream coded(&stream);
    coded.SetTotalBytesLimit(kScenePackTotalBytesLimit);
    parsed = scene->ParseFromCodedStream(&coded);
    // The runtime takes a zero tag or an end-group tag at the top level as the end of the message, and a
    // limit reached on a field boundary as the end of the data: a whole file must be consumed.
    parsed = parsed && coded.ConsumedEntireMessage();
    consumed = coded.CurrentPosition();
  }
  return parsed && !stream.HadReadError() && size >= 0 && consumed == size;
}

bool ReadScenePackFile(const std::string& path, ScenePack::Scene* scene, bool* found) {
  if (TakeDecodedScenePack(path, scene)) {
    if (found) *found = true;
    return true;
  }
  Storage::CMainStorage* storage = Storage::GetMainStorage();
  Storage::IStorageFile* file = storage->OpenFile(path);
  if (found) *found = file != nullptr;
  if (!file) {
    scene->Clear();
    return false;
  }
  bool ok = ParseScenePackFile(file, scene);
  storage->CloseFile(file);
  if (!ok) g_Log.Print("FAILED to parse scene file: %s\n", path.c_str());
  return ok;
}

D3DCOLORVALUE ColorFromScenePack(const ScenePack::Color& color) {
  D3DCOLORVALUE value = {color.r(), color.g(), color.b(), color.a()};
  return value;
}

D3DXMATRIX* MatrixFromScenePack(const ScenePack::Matrix& record, D3DXMATRIX* matrix) {
  const int n = std::min(record.values_size(), 16);
  float* elements = static_cast<float*>(*matrix);
  for (int i = 0; i < n; ++i) elements[i] = record.values(i);
  return matrix;
}
