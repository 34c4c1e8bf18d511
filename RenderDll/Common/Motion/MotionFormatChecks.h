// Cross-reference checks of a motion model, on the entries that passed
// their size tests: every range and index that the loader, the part builder
// and the deformation follow is tested against what the file holds and
// against their fixed scratch sizes. Each check logs the first fault it
// finds at level 3 (model name in the line) and gives false; the load stops
// there like after a failed size test.
#pragma once

#include "RenderDll/Common/Motion/MotionFormat.h"

// Per bone: its vertex, face, parent, child and render-command ranges inside
// their entries; its effector bytes inside MBoneEffectors, each naming an
// entry of MNameEffectors; every face corner on a vertex of the bone and an
// existing texture coordinate; every command run inside the bone's words
// (a bone's list ends at a count of 0 or at its last word) with each pair on
// a vertex of the bone and an existing texture coordinate; and its corner
// table inside MOTION_MAX_PART_CORNERS (vertex count plus every face corner;
// that also bounds the index words by MOTION_MAX_PART_INDEXES).
bool fMotionCheckBones(const SMotionFileEntries& Entries, const char* szModel);
// Child and parent words name bones; with bones, the header's root indexes
// MChilds; and from the root no bone is reached twice through the child
// lists (a cycle would recurse forever). A model without bones has no root.
// Follows the bones' child ranges: run after fMotionCheckBones.
bool fMotionCheckHierarchy(const SMotionFileEntries& Entries, const char* szModel);
// At most MOTION_MAX_JOINTS joints; both bones exist; each side's weights
// inside MWeights, each on a vertex of that side's bone. Run after
// fMotionCheckBones, like the two below.
bool fMotionCheckJoints(const SMotionFileEntries& Entries, const char* szModel);
// At most four bones per record, each existing and the vertex inside it.
bool fMotionCheckDepends(const SMotionFileEntries& Entries, const char* szModel);
// A bone that a joint or a dependency deforms has at most
// MOTION_MAX_DEFORM_VERTEXES vertices (the deformation scratch).
bool fMotionCheckDeformedBones(const SMotionFileEntries& Entries, const char* szModel);
// All of the above, in this order.
bool fMotionCheckEntries(const SMotionFileEntries& Entries, const char* szModel);

// A level of detail is drawn with the base model's skeleton, bone i with the
// level's bone i: a level with fewer bones than its model is not usable.
bool fMotionCheckLevelBones(int nModelBones, int nLevelBones, const char* szLevel);
