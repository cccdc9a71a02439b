// The island scene application: its names; the scene hooks are still empty.
#include "Director/QuorvaneApp.h"

CQuorvaneApp::CQuorvaneApp(const std::string& commandLine) : CScreensaverApp(commandLine) {
  SetProductNames("Quorvane", "quorvane", "1.2");
  m_fFieldOfView = 90.0f;
}

CQuorvaneApp::~CQuorvaneApp() = default;

HRESULT CQuorvaneApp::FrameMove() { return S_OK; }

void CQuorvaneApp::InitScene() {}

void CQuorvaneApp::RenderScene() {}

void CQuorvaneApp::ReleaseScene() {}

void CQuorvaneApp::DeclareSettings() { CScreensaverApp::DeclareSettings(); }

void CQuorvaneApp::ReadSettings() { CScreensaverApp::ReadSettings(); }
