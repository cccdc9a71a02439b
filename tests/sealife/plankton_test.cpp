// Plankton: emission bounds (the one-second burst, no positive appear time, the particle budget), the
// fade, the window wrap with its mirror and edge fade, and the vertex and index fill.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Engine/Object.h"
#include "Engine/TuningControl.h"
#include "Particles/PlanktonParticleEmitter.h"
#include "Particles/PlanktonParticleRenderer.h"

namespace {

// The shipped plankton tuning.
const char* const kShipped =
    "Plankton.ParticleLifeTimeFrom 20\nPlankton.ParticleLifeTimeTo 40\nPlankton.ParticleStartTransparenceTime 5\n"
    "Plankton.ParticleEndTransparenceTime 5\nPlankton.ParticleMaxTransparence 0.1\n"
    "Plankton.ParticleAppearTimeFrom 0.01\nPlankton.ParticleAppearTimeTo 0.02\nPlankton.ParticleStartSizeFrom 0.3\n"
    "Plankton.ParticleStartSizeTo 0.5\nPlankton.ParticleStartAngleFrom 0.4\nPlankton.ParticleStartAngleTo 0.8\n"
    "Plankton.ParticleAngleSpeedFrom -1\nPlankton.ParticleAngleSpeedTo 1\nPlankton.ParticleMoveSpeedTo 1\n"
    "Plankton.ParticleNoiseMoveStrength_x 50\nPlankton.ParticleNoiseMoveStrength_y 50\n"
    "Plankton.ParticleNoiseMoveFrequency 0.05\nPlankton.WindowWidth 200\nPlankton.EmitterAreaRadius 100\n"
    "Plankton.EmitterDispersionRadius 4\n";

TEST(Plankton, OneSecondSpawnsFiftyToAHundredAndDropsTheRest) {
  srand(1);
  TuningControl tuning;
  ASSERT_TRUE(tuning.LoadFromText(kShipped));
  CPlanktonParticleEmitter emitter;
  emitter.RegisterTuning(tuning, "Plankton");
  EXPECT_FLOAT_EQ(emitter.GetOptions().WindowWidth, 200);
  EXPECT_FLOAT_EQ(emitter.m_fEmitterAreaRadius, 100);
  for (int run = 0; run < 5; ++run) {
    const size_t before = emitter.GetCount();
    emitter.Update(1.0f);
    const size_t spawned = emitter.GetCount() - before;
    EXPECT_GE(spawned, 50u);
    EXPECT_LE(spawned, 101u);
  }
  emitter.Update(0.001f);  // the remainder was dropped: a short step spawns at most one
  for (int i = 0; i < 15; ++i) emitter.Update(1.0f);
  EXPECT_GT(emitter.GetCount(), 1000u);  // the pre-warmed sea
}

TEST(Plankton, NoPositiveAppearTimeSpawnsNothingAndTheBudgetBoundsTheCount) {
  CPlanktonParticleEmitter idle;  // every option 0, as before the tuning sets them
  idle.Update(1.0f);              // must return
  EXPECT_EQ(idle.GetCount(), 0u);

  CPlanktonParticleEmitter flood;
  flood.GetOptions().ParticleAppearTimeFrom = 1e-7f;
  flood.GetOptions().ParticleAppearTimeTo = 1e-7f;
  flood.GetOptions().ParticleLifeTimeFrom = flood.GetOptions().ParticleLifeTimeTo = 100;
  for (int i = 0; i < 3; ++i) flood.Update(1.0f);
  EXPECT_EQ(flood.GetCount(), CPlanktonParticleEmitter::kMaxParticles);
}

TEST(Plankton, TheFadeRisesHoldsAndFalls) {
  TPlanktonParticleOptions o;
  o.ParticleMaxTransparence = 0.5f;
  struct Case {
    float age, fadeIn, fadeOut, alpha;
  } cases[] = {{1, 4, 4, 0.125f}, {10, 4, 4, 0.5f}, {18, 4, 4, 0.25f}, {10, 0, 0, 0.5f}, {20.5f, 0, 0, 0}};
  for (const Case& c : cases) {
    PlanktonParticle p;
    p.lifeTime = 20;
    p.fadeIn = c.fadeIn;
    p.fadeOut = c.fadeOut;
    CPlanktonParticleEmitter::StepParticle(p, c.age, D3DXVECTOR3(0, 0, 0), o);
    EXPECT_NEAR(p.alpha, c.alpha, 1e-5f) << c.age;
    EXPECT_EQ(p.dead, c.age > 20);
  }
}

TEST(Plankton, SpecksWrapRoundTheCameraStayUnderWaterAndFadeAtTheWindowFaces) {
  TPlanktonParticleOptions o;
  o.WindowWidth = 200;
  o.ParticleMaxTransparence = 1;
  const D3DXVECTOR3 camera(1000, 0, -50);
  PlanktonParticle p;
  p.lifeTime = 100;
  p.position = D3DXVECTOR3(1350, 10, -20);  // 350 to the camera's right: wrapped into its window
  CPlanktonParticleEmitter::StepParticle(p, 1, camera, o);
  EXPECT_NEAR(p.renderPosition.x, 1000 + 350 - 400, 1e-2f);
  EXPECT_NEAR(p.alpha, 1, 1e-5f);

  PlanktonParticle high = p;
  high.position = D3DXVECTOR3(1000, 0, 30);  // above the water plane after the wrap
  CPlanktonParticleEmitter::StepParticle(high, 1, camera, o);
  EXPECT_NEAR(high.renderPosition.z, -30, 1e-2f);

  PlanktonParticle edge = p;
  edge.position = D3DXVECTOR3(1000 - 100 + 5, 0, -50);  // 5 from the window's face: half of the 10 band
  CPlanktonParticleEmitter::StepParticle(edge, 1, camera, o);
  EXPECT_NEAR(edge.alpha, 0.5f, 1e-3f);

  TPlanktonParticleOptions noWindow;  // a window width of 0: no wrap, no division by it
  PlanktonParticle loose = p;
  CPlanktonParticleEmitter::StepParticle(loose, 1, camera, noWindow);
  EXPECT_TRUE(std::isfinite(loose.renderPosition.x));
  EXPECT_FLOAT_EQ(loose.renderPosition.x, loose.position.x);
}

TEST(Plankton, VerticesCarryTheAlphaByteAndTheQuadsAreBounded) {
  CPlanktonParticleEmitter emitter;
  emitter.GetOptions().ParticleAppearTimeFrom = emitter.GetOptions().ParticleAppearTimeTo = 1e-7f;
  emitter.GetOptions().ParticleLifeTimeFrom = emitter.GetOptions().ParticleLifeTimeTo = 100;
  emitter.Update(1.0f);
  ASSERT_EQ(emitter.GetCount(), CPlanktonParticleEmitter::kMaxParticles);
  auto& list = emitter.GetParticles();
  list.front().alpha = 0.5f;
  list.front().size = 2;
  list.front().angle = 0;
  list.back().dead = true;
  std::vector<TParticleVertex> vertices(size_t(4 * CPlanktonParticleRenderer::kMaxQuads));
  const int quads = CPlanktonParticleRenderer::FillVertices(emitter, vertices.data(), 3);
  EXPECT_EQ(quads, 3);
  EXPECT_EQ(vertices[0].color, 0x7FFFFFFFu);
  EXPECT_NEAR(vertices[0].dx, 2, 1e-3f);  // corner 0 at the angle, corner 1 a quarter turn on
  EXPECT_NEAR(vertices[1].dy, 2, 1e-3f);
  EXPECT_EQ(vertices[2].u, 1);
  EXPECT_EQ(emitter.GetCount(), CPlanktonParticleEmitter::kMaxParticles - 1);  // the dead one is gone
  EXPECT_EQ(CPlanktonParticleRenderer::FillVertices(emitter, vertices.data(), CPlanktonParticleRenderer::kMaxQuads),
            CPlanktonParticleRenderer::kMaxQuads - 1);

  std::vector<uint16_t> indices(12);
  CPlanktonParticleRenderer::FillIndices(indices.data(), 2);
  const std::vector<uint16_t> expected = {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7};
  EXPECT_EQ(indices, expected);
}

}  // namespace
