// The free-flight camera: the view from its own y-up frame, the input step, saved states, the mouse
// through DirectInput and the program's one instance with its input timer.
#include "Engine/ControlledCamera.h"

// Flies a camera by polling keys and mouse from a 20 ms timer. Each HandleInput step turns mouse
// totals into differences, then rotates, moves, and saves, clears or recalls numbered states.
// Position and orientation live in a y-up frame, and UpdateView swaps y and z to reach the scene's
// z-up frame. CreateControlledCamera loads the states before choosing the start, because slot 1
// takes precedence over the camera passed in. Timer callbacks need a message loop on the creating
// thread.
#define DIRECTINPUT_VERSION 0x0800
#include <dinput.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Engine/Log.h"
#include "Engine/ObjectInformation.h"

// A relative name, so the file is looked up in the process's current directory.
const char* const CControlledCamera::kStatesFile = "ControlledCameraStates.bin";

namespace {

// --- the DirectInput mouse ---

struct MouseSource {
  IDirectInput8A* m_pInput = nullptr;
  IDirectInputDevice8A* m_pDevice = nullptr;
  // Running sums of x, y and wheel movement; readers keep their own last copy and subtract.
  int32_t m_Totals[3] = {0, 0, 0};
  bool m_bCooperative = false;

  // If either creation step fails, m_pDevice stays null and Read keeps returning the same totals,
  // which callers see as a mouse at rest.
  MouseSource() {
    if (FAILED(DirectInput8Create(GetModuleHandleA(nullptr), 0x0800, IID_IDirectInput8A,
                                  reinterpret_cast<void**>(&m_pInput), nullptr)) ||
        !m_pInput) {
      g_Log.Print("Failed to create DirectInput8\n");
      m_pInput = nullptr;
      return;
    }
    if (FAILED(m_pInput->CreateDevice(GUID_SysMouse, &m_pDevice, nullptr)) || !m_pDevice) {
      m_pDevice = nullptr;
      return;
    }
    // DirectInput needs a data format before the device can be acquired. This one matches
    // DIMOUSESTATE and reports relative axes.
    m_pDevice->SetDataFormat(&c_dfDIMouse);
  }
  ~MouseSource() {
    if (m_pDevice) {
      // The device is unacquired and released before the interface that created it.
      m_pDevice->Unacquire();
      m_pDevice->Release();
    }
    if (m_pInput) m_pInput->Release();
  }

  // DirectInput hands out mouse state only while the device is acquired: acquire it (again after a
  // focus change took it away) before reading.
  const int32_t* Read() {
    if (!m_pDevice) return m_Totals;
    if (!m_bCooperative) {
      HWND window = GetForegroundWindow();
      // Background access keeps mouse data coming while another window has the focus. The level is
      // tried once, on the first read with a device.
      if (window) m_pDevice->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
      m_bCooperative = true;
    }
    DIMOUSESTATE state;
    HRESULT hr = m_pDevice->GetDeviceState(sizeof state, &state);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
      if (SUCCEEDED(m_pDevice->Acquire())) hr = m_pDevice->GetDeviceState(sizeof state, &state);
    }
    if (SUCCEEDED(hr)) {
      // Each successful read returns only the movement since the one before, so it must be added:
      // 5 and then -2 give 3. A failed read leaves the totals alone.
      m_Totals[0] += state.lX;
      m_Totals[1] += state.lY;
      m_Totals[2] += state.lZ;
    }
    return m_Totals;
  }
};

MouseSource* GetMouseSource() {
  // Created on the first read, so DirectInput is not started until mouse input is wanted.
  static MouseSource source;
  return &source;
}

class SystemCameraInput : public ICameraInput {
 public:
  // The leading :: selects the Win32 function; without it these methods would call themselves.
  SHORT GetKeyState(int key) override { return ::GetKeyState(key); }
  bool GetCursorPos(POINT* point) override { return ::GetCursorPos(point) != FALSE; }
  void SetCursorPos(int x, int y) override { ::SetCursorPos(x, y); }
  bool GetWindowRect(HWND window, RECT* rect) override { return ::GetWindowRect(window, rect) != FALSE; }
  const int32_t* ReadMouseTotals() override { return GetMouseSource()->Read(); }
};

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
  D3DXVECTOR3 n;
  D3DXVec3Normalize(&n, &v);
  return n;
}

// Rotates the z axis only; TransformNormal ignores any translation in the matrix.
D3DXVECTOR3 Forward(const D3DXMATRIX& orientation) {
  const D3DXVECTOR3 z(0, 0, 1);
  D3DXVECTOR3 f;
  D3DXVec3TransformNormal(&f, &z, &orientation);
  return f;
}

CControlledCamera* g_pControlledCamera = nullptr;
UINT_PTR g_nInputTimer = 0;

void CALLBACK InputTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // A timer message already queued can still arrive after KillTimer, so the pointer is tested on
  // each call.
  if (g_pControlledCamera) g_pControlledCamera->HandleInput();
}

}  // namespace

ICameraInput* GetSystemCameraInput() {
  static SystemCameraInput input;
  return &input;
}

// A null input selects the shared system input.
CControlledCamera::CControlledCamera(ICameraInput* input)
    : Camera("ControlledCamera"), m_pInput(input ? input : GetSystemCameraInput()) {
  D3DXMatrixIdentity(&m_Orientation);
  m_fFov = 1.0471976f;
  m_fNear = 2;
  m_fFar = 70000;
  // Zeroed records have m_bValid at 0, so all slots start empty.
  memset(m_States, 0, sizeof m_States);
  // The base constructor built its projection before the values above were set.
  UpdateProjection();
}

CControlledCamera::~CControlledCamera() {
  // A camera without a path writes nothing on destruction.
  if (!m_strStatesPath.empty()) SaveStates(m_strStatesPath);
}

bool CControlledCamera::LoadStates(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  // Records are raw structs, so changing the layout of ControlledCameraState makes existing files
  // unreadable. fread counts whole records only, so a half record at the end is cleared by the
  // loop below.
  const size_t records = fread(m_States, sizeof(ControlledCameraState), kStates, f);
  fclose(f);
  // A short file leaves the missing records empty.
  for (size_t i = records; i < size_t(kStates); ++i) memset(&m_States[i], 0, sizeof m_States[i]);
  return true;
}

bool CControlledCamera::SaveStates(const std::string& path) const {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = fwrite(m_States, sizeof(ControlledCameraState), kStates, f) == size_t(kStates);
  // fclose runs even after a failed write, and its result counts because buffered data may reach
  // the disk only then.
  return fclose(f) == 0 && ok;
}

// Takes coordinates in the camera's y-up frame. No matrix changes until UpdateView runs.
void CControlledCamera::SetPosition(const D3DXVECTOR3& position) { m_vPosition = position; }

void CControlledCamera::UpdateView() {
  // Swaps y and z, so (1, 2, 3) in the camera's frame is (1, 3, 2) in the scene.
  const D3DXMATRIX swapYZ(1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1);
  D3DXMATRIX t;
  D3DXMatrixTranslation(&t, m_vPosition.x, m_vPosition.y, m_vPosition.z);
  const D3DXMATRIX m = m_Orientation * t * swapYZ;
  D3DXMatrixInverse(&m_View, nullptr, &m);
  if (m_bReflect) m_View = m_ReflectMatrix * m_View * m_ReflectFix;
  m_vUp = D3DXVECTOR3(m_View._12, m_View._22, m_View._32);
  // The world matrix carries only the swapped position; the orientation goes into the view alone.
  D3DXMatrixTranslation(&m_WorldMatrix, m_vPosition.x, m_vPosition.z, m_vPosition.y);
}

void CControlledCamera::StartFrom(Camera* from) {
  const ControlledCameraState& one = m_States[1];
  if (one.m_bValid) {
    memcpy(&m_Orientation, one.m_Orientation, sizeof one.m_Orientation);
    UpdateView();
    SetPosition(D3DXVECTOR3(one.m_Position[0], one.m_Position[1], one.m_Position[2]));
    if (one.m_fFov > 0) m_fFov = one.m_fFov;
    m_fSpeed = m_fFar * 0.0025f;
  } else if (from) {
    from->UpdateView();
    m_Projection = from->GetProjectionMatrix();
    // The qualified call picks the base class's GetPosition even if the source camera overrides
    // it.
    const D3DXVECTOR3& p = *from->Camera::GetPosition();
    SetPosition(D3DXVECTOR3(p.x, p.z, p.y));
    UpdateView();
    const D3DXMATRIX& projection = m_Projection;
    // Recovers the planes from the copied perspective matrix: _33 = 1.25 and _43 = -1.25 give near
    // 1 and far 1.25 / 0.25 = 5.
    m_fNear = -projection._43 / projection._33;
    m_fFar = projection._33 * m_fNear / (projection._33 - 1);
    // Speed per step scales with the view depth: a far plane of 10000 gives 50 units.
    m_fSpeed = m_fFar * 0.005f;
  } else {
    m_fNear = 100;
    UpdateProjection();
    m_fFar = 260000;
    UpdateProjection();
  }
}

void CControlledCamera::RestoreState(int index) {
  // An index out of range or an empty slot leaves the camera as it is.
  if (index < 0 || index >= kStates || !m_States[index].m_bValid) return;
  const ControlledCameraState& s = m_States[index];
  memcpy(&m_Orientation, s.m_Orientation, sizeof s.m_Orientation);
  m_vPosition = D3DXVECTOR3(s.m_Position[0], s.m_Position[1], s.m_Position[2]);
  if (s.m_fFov > 0) m_fFov = s.m_fFov;
}

void CControlledCamera::HandleInput() {
  POINT cursor = {0, 0};
  RECT rect;
  if (m_hWnd && m_pInput->GetCursorPos(&cursor) && m_pInput->GetWindowRect(m_hWnd, &rect) &&
      (cursor.x < rect.left || cursor.x > rect.right || cursor.y < rect.top || cursor.y > rect.bottom)) {
    const int32_t* totals = m_pInput->ReadMouseTotals();
    // Movement made outside the window becomes the new baseline; otherwise the camera would jump
    // when the cursor comes back.
    memcpy(m_MouseTotals, totals, sizeof m_MouseTotals);
    return;
  }
  const bool left = Down(VK_LEFT), right = Down(VK_RIGHT), forward = Down(VK_UP), back = Down(VK_DOWN);
  const bool up = Down(VK_END), down = Down(VK_INSERT);
  float speed = m_fSpeed;
  // The low bit of GetKeyState is the toggle state, so slow movement lasts while Caps Lock is on,
  // not while it is held.
  if (m_pInput->GetKeyState(VK_CAPITAL) & 0x0F) speed *= 0.2f;

  const int32_t* totals = m_pInput->ReadMouseTotals();
  const int32_t dx = totals[0] - m_MouseTotals[0], dy = totals[1] - m_MouseTotals[1],
                dwheel = totals[2] - m_MouseTotals[2];
  memcpy(m_MouseTotals, totals, sizeof m_MouseTotals);

  const bool leftButton = Down(VK_LBUTTON), middleButton = Down(VK_MBUTTON), rightButton = Down(VK_RBUTTON);
  if (leftButton || middleButton) {
    const float yaw = float(dx) * 0.002f;
    float pitch = float(dy) * 0.002f;
    const D3DXVECTOR3 f = Normalized(Forward(m_Orientation));
    // Angle from straight up: 0 is up, pi is down. The clamp keeps a rounded value such as
    // 1.0000001 from turning acosf into NaN.
    const float tilt = acosf(std::max(-1.0f, std::min(1.0f, f.y)));
    // Stops the view just short of vertical, where the horizontal axis below would vanish. At tilt
    // 3.12 a dy of 10 adds 0.02 and gives 3.14, so the pitch is dropped while the yaw still
    // applies.
    if (tilt + pitch < 0.01f || tilt + pitch > 3.1315928f) pitch = 0;
    const D3DXVECTOR3 axis = Normalized(D3DXVECTOR3(f.z, 0, -f.x));
    D3DXMATRIX pitchRotation, yawRotation;
    D3DXMatrixRotationAxis(&pitchRotation, &axis, pitch);
    D3DXMatrixRotationY(&yawRotation, yaw);
    // Pitch turns about the horizontal right axis and yaw about the vertical, so the drag adds no
    // roll.
    const D3DXMATRIX r = pitchRotation * yawRotation;
    m_Orientation = m_Orientation * r;
    if (middleButton) {
      // The selected object's scene position, taken into the camera's own frame.
      D3DXVECTOR3 target(0, 0, 0);
      Object* selected = ObjectInformationManager::Instance()->m_pSelectedObject;
      if (selected) {
        const D3DXVECTOR3& p = *selected->GetPosition();
        target = D3DXVECTOR3(p.x, p.z, p.y);
      }
      D3DXVECTOR3 offset = m_vPosition - target, turned;
      // The offset turns by the same rotation as the orientation, so the target keeps its place in
      // the view while the camera circles it. With nothing selected the centre is the origin.
      D3DXVec3TransformNormal(&turned, &offset, &r);
      m_vPosition = target + turned;
    }
    if (!m_bCursorCaptured && m_pInput->GetCursorPos(&cursor)) {
      // The cursor position is stored once per drag and restored on each step. Rotation comes from
      // the mouse totals, so pinning the cursor does not stop it.
      m_nCursorX = cursor.x;
      m_nCursorY = cursor.y;
      m_bCursorCaptured = true;
    }
    if (m_bCursorCaptured) m_pInput->SetCursorPos(m_nCursorX, m_nCursorY);
  } else if (m_bCursorCaptured) {
    m_bCursorCaptured = false;
    m_pInput->SetCursorPos(m_nCursorX, m_nCursorY);
  }

  // Taken after the rotation, so movement follows the new direction.
  const D3DXVECTOR3 f = Forward(m_Orientation);
  const D3DXVECTOR3 r = Normalized(D3DXVECTOR3(f.z, 0, -f.x));
  if (rightButton) {
    D3DXVECTOR3 u;
    // This cross product points down: right (1, 0, 0) and forward (0, 0, 1) give (0, -1, 0).
    // Moving the mouse down therefore moves the camera down.
    D3DXVec3Cross(&u, &r, &f);
    u = Normalized(u);
    m_vPosition += r * (speed * float(dx) * 0.3f) + u * (speed * float(dy) * 0.3f);
  }
  if (left)
    m_vPosition += r * -speed;
  else if (right)
    m_vPosition += r * speed;
  if (forward || back || dwheel != 0) {
    const D3DXVECTOR3 ahead = Normalized(f);
    // The wheel takes precedence over the keys in a step; a dwheel of 120 moves 6 times the speed.
    if (dwheel != 0)
      m_vPosition += ahead * (speed * float(dwheel) * 0.05f);
    else
      m_vPosition += ahead * (forward ? speed : -speed);
  }
  // y is height in the camera's frame, so this moves vertically whatever the view direction.
  if (up) m_vPosition.y += speed;
  if (down) m_vPosition.y -= speed;

  bool statesChanged = false;
  for (int i = 0; i < kStates; ++i) {
    if (!Down('0' + i)) continue;
    ControlledCameraState& s = m_States[i];
    // Control stores the slot, Shift empties it, and the digit alone recalls it; Control wins when
    // both are held.
    if (Down(VK_CONTROL)) {
      memcpy(s.m_Position, &m_vPosition, sizeof s.m_Position);
      memcpy(s.m_Orientation, &m_Orientation, sizeof s.m_Orientation);
      s.m_fFar = m_fFar;
      s.m_fNear = m_fNear;
      s.m_fFov = m_fFov;
      s.m_bValid = 1;
      statesChanged = true;
    } else if (Down(VK_SHIFT)) {
      // Only emptying a filled slot counts as a change, so holding the keys does not rewrite the
      // file on every step.
      if (s.m_bValid) statesChanged = true;
      s.m_bValid = 0;
    } else {
      RestoreState(i);
    }
  }
  // Saved at once: the program's camera lives until the process ends and is never destroyed.
  if (statesChanged && !m_strStatesPath.empty()) SaveStates(m_strStatesPath);
}

// Only reports whether the camera uses the key; the movement itself comes from polling in
// HandleInput.
bool CControlledCamera::HandleKey(int key) const {
  switch (key) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_END: case VK_INSERT:
    case VK_CAPITAL: case VK_CONTROL: case VK_SHIFT:
      return true;
    default:
      return key >= '0' && key <= '9';
  }
}

CControlledCamera* CreateControlledCamera(Camera* from) {
  // An existing camera is returned as it is, and the argument is then ignored.
  if (g_pControlledCamera) return g_pControlledCamera;
  CControlledCamera* camera = new CControlledCamera();
  camera->m_strStatesPath = CControlledCamera::kStatesFile;
  camera->LoadStates(camera->m_strStatesPath);
  camera->StartFrom(from);
  // Set only after loading and placing, so the timer never sees a half-prepared camera.
  g_pControlledCamera = camera;
  g_nInputTimer = SetTimer(nullptr, 0, 20, InputTimerProc);
  return camera;
}

void DestroyControlledCamera() {
  if (!g_pControlledCamera) return;
  if (g_nInputTimer) KillTimer(nullptr, g_nInputTimer);
  g_nInputTimer = 0;
  CControlledCamera* camera = g_pControlledCamera;
  // Cleared before the delete, so a late timer callback finds null. The delete also saves the
  // states through the destructor.
  g_pControlledCamera = nullptr;
  delete camera;
}
