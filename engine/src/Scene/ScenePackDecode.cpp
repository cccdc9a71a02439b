// The decoding of scene files ahead of their turn: one thread over the program's resources, its results
// kept until the scene takes them.
#include "Engine/ScenePackDecode.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "Engine/ScenePackFile.h"
#include "Engine/Storage.h"

namespace {

struct DecodeAhead {
  std::vector<std::string> paths;
  std::map<std::string, std::unique_ptr<ScenePack::Scene>> decoded;
  HANDLE thread = nullptr;
  std::mutex lock;
};

// Never destroyed: a thread still decoding when the process ends finds its state in place.
DecodeAhead& State() {
  static DecodeAhead* state = new DecodeAhead();
  return *state;
}

DWORD WINAPI DecodeThread(void*) {
  DecodeAhead& state = State();
  // A file that does not decode whole is read again at its turn, which logs what went wrong there.
  SetProtobufLogQuietOnThisThread(true);
  Storage::CResourceStorage resources;
  for (const std::string& path : state.paths) {
    Storage::IStorageFile* file = resources.OpenFile(path);
    if (!file) continue;
    std::unique_ptr<ScenePack::Scene> scene(new ScenePack::Scene());
    const bool whole = ParseScenePackFile(file, scene.get());
    resources.CloseFile(file);
    if (!whole) continue;
    std::lock_guard<std::mutex> hold(state.lock);
    state.decoded[path] = std::move(scene);
  }
  return 0;
}

}  // namespace

void StartScenePackDecode(const std::vector<std::string>& paths) {
  DecodeAhead& state = State();
  std::lock_guard<std::mutex> hold(state.lock);
  if (state.thread || paths.empty()) return;
  InstallProtobufLogHandler();
  state.paths = paths;
  state.thread = CreateThread(nullptr, 0, DecodeThread, nullptr, 0, nullptr);
}

bool TakeDecodedScenePack(const std::string& path, ScenePack::Scene* scene) {
  DecodeAhead& state = State();
  HANDLE thread = nullptr;
  {
    std::lock_guard<std::mutex> hold(state.lock);
    thread = state.thread;
  }
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  std::lock_guard<std::mutex> hold(state.lock);
  auto found = state.decoded.find(path);
  if (found == state.decoded.end()) return false;
  scene->Swap(found->second.get());
  state.decoded.erase(found);
  return true;
}
