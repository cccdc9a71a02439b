// The free-flight camera: keyboard, mouse (DirectInput) and ten saved camera states in
// "ControlledCameraStates.bin", driven by a 20 ms input timer.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Engine/Camera.h"

// Where the free camera reads keys, the cursor, its window and the mouse; the program uses the system's,
// tests their own.
class ICameraInput {
 public:
  virtual ~ICameraInput() = default;
  virtual SHORT GetKeyState(int key) = 0;
  virtual bool GetCursorPos(POINT* point) = 0;
  virtual void SetCursorPos(int x, int y) = 0;
  virtual bool GetWindowRect(HWND window, RECT* rect) = 0;
  // The running totals of mouse x, y and wheel movement.
  virtual const int32_t* ReadMouseTotals() = 0;
};

// The system's keys, cursor and windows, and the DirectInput mouse.
ICameraInput* GetSystemCameraInput();

// One saved camera state, as stored in the states file (128 bytes).
#pragma pack(push, 1)
struct ControlledCameraState {
  float m_Position[3];
  uint8_t m_Unused0[24];
  float m_Orientation[16];
  uint8_t m_Unused1[8];
  uint8_t m_bValid;
  uint8_t m_Unused2[3];
  float m_fFar;
  float m_fNear;
  float m_fFov;
  uint8_t m_Unused3[4];
};
#pragma pack(pop)
static_assert(sizeof(ControlledCameraState) == 128, "saved camera states are 128 bytes");

class CControlledCamera : public Camera {
 public:
  static constexpr int kStates = 10;
  static const char* const kStatesFile;

  // Field of view pi / 3, planes 2 and 70000, speed 40, no saved states; `input` null: the system's.
  explicit CControlledCamera(ICameraInput* input = nullptr);
  // Writes the saved states.
  ~CControlledCamera() override;

  // The position in the scene's frame (the camera's own frame has y and z exchanged).
  const D3DXVECTOR3* GetPosition() override { return reinterpret_cast<const D3DXVECTOR3*>(&m_WorldMatrix._41); }
  // Sets the position in the camera's own frame (y up).
  void SetPosition(const D3DXVECTOR3& position) override;
  void UpdateView() override;
  // One input step: turn, orbit, pan, move, and save, clear or restore states.
  virtual void HandleInput();
  // The key handler: true for a key the camera reads in its input steps (the arrows, End and Insert to
  // move, Caps Lock to slow down, 0 to 9 with Ctrl or Shift for its saved states).
  bool HandleKey(int key) const;
  void RestoreState(int index);

  // Reads up to ten states from the file (missing ones stay empty); false when it cannot be opened.
  bool LoadStates(const std::string& path);
  bool SaveStates(const std::string& path) const;
  // The start-up of the program's instance: the saved state of key 1, else the given camera, else wide
  // default planes.
  void StartFrom(Camera* from);
  // The window whose rectangle gates input (none: input is always taken).
  void SetWindow(HWND window) { m_hWnd = window; }

  D3DXVECTOR3 m_vPosition{0, 0, 0};
  D3DXMATRIX m_Orientation;
  float m_fSpeed = 40;
  ControlledCameraState m_States[kStates];
  int32_t m_MouseTotals[3] = {0, 0, 0};
  HWND m_hWnd = nullptr;
  // Where the states are saved; empty: nowhere.
  std::string m_strStatesPath;

 private:
  bool Down(int key) { return (m_pInput->GetKeyState(key) & 0xF000) != 0; }
  ICameraInput* m_pInput;
};

// The program's one free camera, made (and started from `from`) on the first call; its input timer runs
// from then on.
CControlledCamera* CreateControlledCamera(Camera* from);
// Saves the states and destroys the program's free camera, if there is one.
void DestroyControlledCamera();
