// Reading scene container files: the protobuf input stream over a storage file, the whole-file parse
// with its limits, and the converters of the file's colour and matrix records.
#pragma once

#include <d3dx9.h>

#include <cstdint>
#include <memory>
#include <string>

#include <google/protobuf/io/zero_copy_stream.h>

#include "Engine/Storage.h"
#include "Scene.pb.h"

// The protobuf stream over one open storage file, read in blocks into a buffer of its own. It does not
// close the file. A read that delivers less than asked ends the stream and is remembered as an error,
// so that a short file can never pass for a complete one.
class StorageFileInputStream : public google::protobuf::io::ZeroCopyInputStream {
 public:
  static constexpr int kBufferSize = 10485760;  // 10 MiB

  explicit StorageFileInputStream(Storage::IStorageFile* file);
  ~StorageFileInputStream() override = default;

  bool Next(const void** data, int* size) override;
  void BackUp(int count) override;
  // Fails, moving nothing, unless fewer than the bytes left are skipped.
  bool Skip(int count) override;
  int64_t ByteCount() const override { return m_nByteCount; }

  bool HadReadError() const { return m_bReadError; }
  int64_t GetBytesLeft() const { return m_nBytesLeft; }

 private:
  Storage::IStorageFile* m_pFile;
  std::unique_ptr<char[]> m_Buffer;
  int64_t m_nByteCount = 0;
  int64_t m_nBytesLeft = 0;
  int m_nLastChunk = 0;  // bytes handed out by the last Next, the most BackUp may return
  bool m_bReadError = false;
};

// The most bytes a scene file may have (640 MiB); larger files fail to parse.
constexpr int kScenePackTotalBytesLimit = 671088640;

// Parses a whole scene file into `scene` (cleared first). False when the data are malformed or
// truncated, a limit is exceeded, a required field is missing anywhere, the file cannot be read to its
// end, or the message ends before the file does; whatever was read before the failure stays in `scene`.
// The protobuf runtime's own messages go to the log.
bool ParseScenePackFile(Storage::IStorageFile* file, ScenePack::Scene* scene);
// The protobuf runtime's messages go to the log from here on (once is enough); on a thread that asked
// for quiet (true) they are dropped.
void InstallProtobufLogHandler();
void SetProtobufLogQuietOnThisThread(bool quiet);

// Opens `path` through the main storage and parses it (or takes it decoded ahead, ScenePackDecode.h).
// False when the file is not there (nothing is
// logged) or fails to parse ("FAILED to parse scene file: %s\n"); `found` tells the two apart.
bool ReadScenePackFile(const std::string& path, ScenePack::Scene* scene, bool* found = nullptr);

// The record's colour as r, g, b, a.
D3DCOLORVALUE ColorFromScenePack(const ScenePack::Color& color);

// Copies the record's values in order into _11, _12, ... _44 (at most 16; elements without a value keep
// theirs) and returns `matrix`.
D3DXMATRIX* MatrixFromScenePack(const ScenePack::Matrix& record, D3DXMATRIX* matrix);
