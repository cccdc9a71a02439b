// The tuning key check: walks the live tree's requested leaves and looks each up in the shipped text's.
#include "Director/TuningKeyCheck.h"

#include "Engine/TuningControl.h"

namespace {

void Walk(TuningControl::CBranch& branch, const std::string& path, TuningControl& shipped,
          std::vector<std::string>& missing) {
  for (TuningControl::CBranch& child : branch.GetBranches())
    Walk(child, path + child.GetName() + ".", shipped, missing);
  for (TuningControl::CLeaf& leaf : branch.GetLeaves()) {
    bool requested = false;
    for (int i = 0; i < leaf.GetValueCount(); ++i) requested = requested || leaf.GetValue(i).m_bRequested;
    const std::string name = path + leaf.GetName();
    if (requested && !shipped.Exists(name)) missing.push_back(name);
  }
}

}  // namespace

std::vector<std::string> FindRequestedKeysMissingFrom(TuningControl& live, TuningControl& shipped) {
  std::vector<std::string> missing;
  Walk(live.GetRoot(), "", shipped, missing);
  return missing;
}
