// Setting up the palm leaves: the groups of leaf objects that "Leaves.txt" names, the leaf objects made
// of them with their group's wave keys bound, and the leaves effects given to their materials.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Vegetation/Leaves.h"

class GeomObject;
class Scene;

// The groups of the list file's lines. Lines are trimmed and empty ones skipped; "[name]" starts a
// group (a line of one or two characters beginning with "[" is ignored); every other line is a
// whole-name pattern whose matching geometry objects, in the scene's name order, join the current group
// (the first one has an empty name). A group without objects is dropped. A header without its closing
// "]" is logged and skipped with the patterns under it; a pattern the name matcher cannot take (malformed,
// or one that would make a matcher backtrack) is logged and skipped.
std::vector<LeavesGroup> ReadLeavesGroups(const std::vector<std::string>& lines, const std::string& fileName,
                                          Scene& scene);

// Binds the group's wave keys "Leaves.<group>.*" to the leaf object (each handler runs at once).
void BindLeavesWave(TuningControl& tuning, TuningControl::CRegistrations& handlers, Leaves& leaves,
                    const std::string& group);

// Gives every material of the object its leaves effect: "Leaves_MatDiffMix" when its metadata holds
// "diffuseMixMode", "Leaves" otherwise; the material chooses it at its next update.
void ChooseLeavesEffects(GeomObject& object);

// The lines of a list file of the main storage, each ended by a line feed, a carriage return or both; a
// missing file is logged and gives none.
std::vector<std::string> ReadListFileLines(const std::string& fileName);

// The whole set-up from the list file's lines: the manager (lighting on, drawing through the materials'
// effects) keeping the groups, and a leaf object per listed object with its group's keys bound.
std::unique_ptr<LeavesManager> SetUpLeaves(Scene& scene, TuningControl& tuning, const std::vector<std::string>& lines);
