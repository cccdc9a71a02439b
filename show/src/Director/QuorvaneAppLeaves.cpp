// CQuorvaneApp's palm leaves: the groups of "Leaves.txt", their wave in the wind, their far-to-near draw
// and the fog they draw in.
#include <algorithm>

#include "Director/QuorvaneApp.h"
#include "Vegetation/Leaves.h"
#include "Vegetation/LeavesSetup.h"

void CQuorvaneApp::InitLeaves() {
  if (!m_pMainScene) return;
  m_pLeaves = SetUpLeaves(*m_pMainScene, m_Tuning, ReadListFileLines("Leaves.txt"));
}

bool CQuorvaneApp::HasLeaves() const { return m_pLeaves != nullptr; }

void CQuorvaneApp::SetLeavesFog(const DXUtil::FogState& fog) {
  if (m_pLeaves) m_pLeaves->SetFog(fog);
}

void CQuorvaneApp::RenderLeaves() {
  if (!m_pLeaves) return;
  std::vector<RenderQueueObjectPart*> parts;
  for (const std::unique_ptr<Leaves>& leaves : m_pLeaves->m_Leaves) {
    leaves->UpdateSortKey();
    parts.push_back(leaves.get());
  }
  // Ascending keys, minus the distances: the farthest leaves first.
  std::sort(parts.begin(), parts.end(), RenderQueue::ComparePartsByOrder);
  for (RenderQueueObjectPart* part : parts) part->Render();
}

void CQuorvaneApp::ReleaseLeaves() { m_pLeaves.reset(); }
