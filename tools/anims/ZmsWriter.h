// Writes a description as the text of an animation script (".zms"):
//
//   .StartScript
//   Version (1.0)
//   .Action 'Walk'
//   {
//     Input { Var 'FrameTime' (0.1 FrameTime) }
//     Bone 'Root' { KeyFrame '0' { Rot (0 90 0) Trans (0 0 0) Spline (no) ... } }
//   }
//   Aliases { Alias 'Head' (Head) Group { Alias (Upper) Bone (Spine) ... } }
//   .EndScript
//
// A script's key under construction carries over between keyframes and its
// skin number is ORed: every key is written whole, and a key's skin bits must
// include those of the keys before it in its track.
#pragma once

#include <string>

#include "tools/anims/AnimDesc.h"

std::string fZmsText(const SAnimDesc& Desc);
// A float as a script word that reads back exactly and always holds a '.'.
std::string fZmsFloat(float fValue);
