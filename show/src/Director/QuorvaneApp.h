// CQuorvaneApp: the show program's one application object, the island scene on the shell. Its scene
// hooks set up, update and draw the scene's components.
#pragma once

#include <string>

#include "Engine/ScreensaverApp.h"

class CQuorvaneApp : public CScreensaverApp {
 public:
  explicit CQuorvaneApp(const std::string& commandLine);
  ~CQuorvaneApp() override;

  HRESULT FrameMove() override;
  void InitScene() override;
  void RenderScene() override;
  void ReleaseScene() override;
  void DeclareSettings() override;
  void ReadSettings() override;
};
