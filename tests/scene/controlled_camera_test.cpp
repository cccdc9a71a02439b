// The free camera with a scripted input source: turning, orbiting, moving, saved states and their file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "Engine/ControlledCamera.h"
#include "Engine/GeomObject.h"
#include "SceneTestUtil.h"

namespace {

using SceneTest::ExpectMatrixNear;
using SceneTest::ExpectVectorNear;

// Feeds the camera keys, cursor, window and mouse counts from plain fields that a test sets
// between steps. The cursor is shared both ways: what the camera writes through SetCursorPos is
// what its next GetCursorPos reads.
class ScriptedInput : public ICameraInput {
 public:
  // The count check comes first because operator[] on the map would insert an entry for each key
  // asked about.
  SHORT GetKeyState(int key) override { return keys.count(key) ? keys[key] : 0; }
  bool GetCursorPos(POINT* point) override {
    *point = cursor;
    return true;
  }
  void SetCursorPos(int x, int y) override {
    cursor = {x, y};
    ++cursorSets;
  }
  bool GetWindowRect(HWND, RECT* r) override {
    *r = window;
    return true;
  }
  // These are running totals, not movements. The camera remembers the last ones it saw in
  // m_MouseTotals and acts on the difference, so tests add to them.
  const int32_t* ReadMouseTotals() override { return totals; }

  // The high bit means held down. The low bit is the toggle state, which the Caps Lock check below
  // sets by itself.
  void Press(int key) { keys[key] = SHORT(0x8000); }
  void Release(int key) { keys.erase(key); }

  std::map<int, SHORT> keys;
  POINT cursor = {50, 50};
  RECT window = {0, 0, 100, 100};
  int32_t totals[3] = {0, 0, 0};
  int cursorSets = 0;
};

TEST(ControlledCamera, StartsWithItsOwnProjectionAndLooksAlongTheSceneAxes) {
  ScriptedInput input;
  CControlledCamera camera(&input);
  D3DXMATRIX expected;
  D3DXMatrixPerspectiveFovLH(&expected, 1.0471976f, 4.0f / 3, 2, 70000);
  ExpectMatrixNear(camera.GetProjectionMatrix(), expected, 1e-4f);
  camera.SetPosition(D3DXVECTOR3(1, 2, 3));  // its own frame: y up
  camera.UpdateView();
  ExpectVectorNear(*camera.GetPosition(), D3DXVECTOR3(1, 3, 2));  // the scene frame: z up
  // Identity orientation looks along the own frame's +z, which is the scene's +y.
  D3DXVECTOR3 point(1, 13, 2), view;
  // In the camera's own frame the point is (1, 2, 13) and the camera stands at (1, 2, 3), so it
  // must appear 10 units straight ahead.
  D3DXVec3TransformCoord(&view, &point, &camera.GetViewMatrix());
  ExpectVectorNear(view, D3DXVECTOR3(0, 0, 10), 1e-4f);
}

TEST(ControlledCamera, KeysAndWheelMoveByTheSpeedPerStep) {
  ScriptedInput input;
  CControlledCamera camera(&input);
  input.Press(VK_UP);
  camera.HandleInput();
  ExpectVectorNear(camera.m_vPosition, D3DXVECTOR3(0, 0, 40));
  input.Release(VK_UP);
  input.Press(VK_LEFT);
  input.Press(VK_END);
  camera.HandleInput();
  // Two keys in one step each add the full 40. The z of 40 is left over from the first step.
  ExpectVectorNear(camera.m_vPosition, D3DXVECTOR3(-40, 40, 40));
  input.keys.clear();
  input.keys[VK_CAPITAL] = 1;  // toggled: a fifth of the speed
  input.totals[2] = 10;        // the wheel wins over the keys
  input.Press(VK_DOWN);
  camera.HandleInput();
  // 40 / 5 = 8 is the slowed speed, and 8 * 10 * 0.05 = 4 moves z from 40 to 44. Had the down key
  // counted as well, z would have ended lower.
  ExpectVectorNear(camera.m_vPosition, D3DXVECTOR3(-40, 40, 40 + 8 * 10 * 0.05f));
  // Outside the window only the mouse totals are taken.
  camera.SetWindow(reinterpret_cast<HWND>(1));
  input.cursor = {150, 50};
  input.totals[0] = 500;
  const D3DXVECTOR3 before = camera.m_vPosition;
  camera.HandleInput();
  EXPECT_EQ(camera.m_vPosition, before);
  // The 500 counts are taken although nothing moved, so the next step inside the window does not
  // start with one large jump.
  EXPECT_EQ(camera.m_MouseTotals[0], 500);
}

TEST(ControlledCamera, TheLeftButtonTurnsAndTheMiddleOneOrbitsTheSelectionOrTheOrigin) {
  ScriptedInput input;
  CControlledCamera camera(&input);
  camera.m_vPosition = D3DXVECTOR3(0, 0, -10);
  input.Press(VK_MBUTTON);
  input.totals[0] = 785;  // yaw 1.57 rad
  camera.HandleInput();
  // 785 counts at 0.002 rad each give 1.57 rad, nearly a quarter turn about the origin: from (0,
  // 0, -10) to about (-10, 0, 0).
  EXPECT_NEAR(camera.m_vPosition.x, -10 * sinf(1.57f), 1e-3f);
  EXPECT_NEAR(camera.m_vPosition.z, -10 * cosf(1.57f), 1e-3f);
  EXPECT_TRUE(camera.m_bCursorCaptured);
  // Letting go ends the capture and puts the cursor back once more.
  input.Release(VK_MBUTTON);
  input.cursor = {70, 70};
  const int sets = input.cursorSets;
  camera.HandleInput();
  EXPECT_FALSE(camera.m_bCursorCaptured);
  EXPECT_EQ(input.cursorSets, sets + 1);
  EXPECT_EQ(input.cursor.x, 50);

  // Around a selected object at scene (5, 7, 0): own frame (5, 0, 7).
  std::unique_ptr<GeomObject> selected(new GeomObject("Rock"));
  selected->m_WorldMatrix._41 = 5;
  selected->m_WorldMatrix._42 = 7;
  ObjectInformationManager::Instance()->m_pSelectedObject = selected.get();
  CControlledCamera orbiter(&input);
  orbiter.m_vPosition = D3DXVECTOR3(5, 0, 2);
  input.Press(VK_MBUTTON);
  input.totals[0] += 1571;  // pi rad
  // A new camera counts from zero, so without this line the turn would be made from all 2356
  // counts and not from the 1571 just added.
  orbiter.m_MouseTotals[0] = input.totals[0] - 1571;
  orbiter.HandleInput();
  // The camera starts 5 units before the pivot at z = 7, and half a turn puts it 5 units behind,
  // at z = 12. The tolerance allows for 3.142 not being exactly pi.
  ExpectVectorNear(orbiter.m_vPosition, D3DXVECTOR3(5, 0, 12), 5e-3f);
  // The manager outlives this test while the object dies with it, so the pointer must be cleared
  // before the scope ends.
  ObjectInformationManager::Instance()->m_pSelectedObject = nullptr;
}

TEST(ControlledCamera, SavedStatesRestorePlaceAndViewAndLiveInTheStatesFile) {
  remove("states.bin");
  ScriptedInput input;
  {
    CControlledCamera camera(&input);
    camera.m_strStatesPath = "states.bin";
    camera.m_vPosition = D3DXVECTOR3(1, 2, 3);
    D3DXMatrixRotationY(&camera.m_Orientation, 0.5f);
    camera.m_fFov = 0.8f;
    input.Press(VK_CONTROL);
    input.Press('3');
    camera.HandleInput();
    // With Ctrl still held, the next press of 3 would save over the slot and not restore from it.
    input.keys.clear();
    // Saved at once, without waiting for the camera to go.
    FILE* f = fopen("states.bin", "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    // Pins the file's size after a single save, so a change in the size of the stored layout shows
    // up here.
    EXPECT_EQ(ftell(f), 1280);
    fclose(f);

    camera.m_vPosition = D3DXVECTOR3(0, 0, 0);
    D3DXMatrixIdentity(&camera.m_Orientation);
    camera.m_fFov = 1;
    camera.SetFarPlane(5000);
    input.Press('3');
    camera.HandleInput();
    input.keys.clear();
    ExpectVectorNear(camera.m_vPosition, D3DXVECTOR3(1, 2, 3));
    EXPECT_FLOAT_EQ(camera.GetFov(), 0.8f);
    EXPECT_FLOAT_EQ(camera.GetFarPlane(), 5000);  // planes are not restored
    D3DXMATRIX turned;
    D3DXMatrixRotationY(&turned, 0.5f);
    ExpectMatrixNear(camera.m_Orientation, turned);

    // Ctrl+1 fills the slot the next start-up begins from.
    input.Press(VK_CONTROL);
    input.Press('1');
    camera.HandleInput();
    input.keys.clear();
  }
  CControlledCamera restarted(&input);
  ASSERT_TRUE(restarted.LoadStates("states.bin"));
  EXPECT_EQ(restarted.m_States[3].m_bValid, 1);
  EXPECT_FLOAT_EQ(restarted.m_States[3].m_fFar, 70000);
  Camera scene("Scene");
  restarted.StartFrom(&scene);  // state 1 wins over the given camera
  ExpectVectorNear(restarted.m_vPosition, D3DXVECTOR3(1, 2, 3));
  // 175 follows from this camera's own far plane of 70000. The 5000 in force when slot 1 was saved
  // would have given 12.5, so planes are not taken over at start-up either.
  EXPECT_FLOAT_EQ(restarted.m_fSpeed, 70000 * 0.0025f);
  // Shift+3 empties the slot.
  input.Press(VK_SHIFT);
  input.Press('3');
  restarted.HandleInput();
  EXPECT_EQ(restarted.m_States[3].m_bValid, 0);
  remove("states.bin");
}

TEST(ControlledCamera, StartsFromTheGivenCameraWithoutSavedStates) {
  ScriptedInput input;
  Camera scene("Scene");
  scene.m_WorldMatrix._41 = 4;
  scene.m_WorldMatrix._42 = 5;
  scene.m_WorldMatrix._43 = 6;
  CControlledCamera camera(&input);
  camera.StartFrom(&scene);
  // The translation (4, 5, 6) is in the scene frame with z up; the camera's own frame swaps y and
  // z.
  ExpectVectorNear(camera.m_vPosition, D3DXVECTOR3(4, 6, 5));
  EXPECT_NEAR(camera.GetNearPlane(), 10, 1e-3f);
  EXPECT_NEAR(camera.GetFarPlane(), 10000, 1);
  EXPECT_NEAR(camera.m_fSpeed, 50, 0.01f);
  CControlledCamera bare(&input);
  // Without a camera to start from, the planes become 100 and 260000, which differ from the far
  // plane of 70000 that the constructor sets.
  bare.StartFrom(nullptr);
  EXPECT_FLOAT_EQ(bare.GetNearPlane(), 100);
  EXPECT_FLOAT_EQ(bare.GetFarPlane(), 260000);
  EXPECT_FALSE(bare.LoadStates("no such file.bin"));
}

}  // namespace
