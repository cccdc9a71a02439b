// The cost of applying a typical shader pass and of writing its variables through kept pointers, as a
// material does for every drawn part in every frame.
#include <benchmark/benchmark.h>

#include "EffectFakeDevice.h"
#include "Engine/DeviceStateCache.h"
#include "Engine/EffectFileLoader.h"

namespace {

// One call's share of the 40 ms frame budget (25 frames a second): seconds per call over the budget.
void ReportBudgetShare(benchmark::State& state) {
  // The rate divides by the elapsed time and the inversion turns that into time / (iterations *
  // 0.040). For example, 1000 calls in 0.004 s give 0.004 / 40 = 0.0001 of a frame.
  state.counters["budget_share"] =
      benchmark::Counter(double(state.iterations()) * 0.040, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Mixes constant states with states, textures and shader constants read from variables, so Apply
// goes through both kinds.
const char kEffect[] =
    "<Effect><Name>Bench</Name><Technique><Name>T</Name><Pass>"
    "<Stage><Texture Value=\"Variable:Diffuse\"/>"
    "<SamplerState State=\"AddressU\" Value=\"Variable:DiffuseAddressU\"/>"
    "<SamplerState State=\"MinFilter\" Value=\"Linear\"/></Stage>"
    "<Stage><Texture Value=\"Variable:Light\"/></Stage>"
    "<RenderState State=\"ZEnable\" Value=\"TRUE\"/><RenderState State=\"AlphaRef\" Value=\"Variable:Ref\"/>"
    "<VertexShaderConstant Type=\"Matrix\" Value=\"Variable:WorldViewProjectionMatrix\"/>"
    "<VertexShaderConstant Type=\"Float4\" Value=\"Variable:MaterialDiffuse\"/>"
    "<VertexShaderConstant Type=\"Float4Array\" ArraySize=\"4\" Value=\"Variable:Lights\"/>"
    "<VertexShader><Declaration><Stream><Register Number=\"0\" Type=\"Float3\" Semantics=\"Position\"/>"
    "</Stream></Declaration><Code><![CDATA[vs_1_1\ndcl_position v0\nm4x4 oPos, v0, c0\n]]></Code></VertexShader>"
    "<PixelShader><Code><![CDATA[ps_2_0\nmov oC0, c0\n]]></Code></PixelShader>"
    "</Pass></Technique></Effect>";

void ApplyPass(benchmark::State& state) {
  EffectFakeDevice device;
  // The cache is shared by the process, so it is bound to this device here and released from it
  // after the loop, before the local device is destroyed.
  DeviceStateCache::Instance()->ResetToDefaults(&device);
  Effect effect;
  EffectFileLoader loader;
  loader.Load(kEffect, sizeof kEffect - 1, &effect);
  if (effect.m_Techniques.empty()) {
    state.SkipWithError("the effect did not load");
    return;
  }
  // A copy has variables of its own, so the pointers below must come from this copy; those of the
  // effect's technique would not reach the pass applied here.
  Technique technique = effect.m_Techniques[0];
  EffectVariablePtr wvp = technique.GetVariable("WorldViewProjectionMatrix").m_pVariable;
  EffectVariablePtr ref = technique.GetVariable("Ref").m_pVariable;
  EffectVariablePtr lights = technique.GetVariable("Lights").m_pVariable;
  D3DXVECTOR4 rows[4];
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  int n = 0;
  for (auto _ : state) {
    // Keeps the recorded calls from piling up over the iterations. Its cost is part of the
    // measured time.
    device.ClearCalls();
    wvp->SetMatrix(m);
    // Alternates 0 and 1, so the cache cannot drop the AlphaRef state as unchanged.
    ref->SetInt(n++ & 1);
    lights->SetFloat4Array(rows, 4);
    technique.m_Passes[0].Apply();
  }
  ReportBudgetShare(state);
  DeviceStateCache::Instance()->ResetToDefaults(nullptr);
}
BENCHMARK(ApplyPass);

}  // namespace
