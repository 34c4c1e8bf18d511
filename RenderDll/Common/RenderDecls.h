// Types the renderer interface names but other parts of the front end and the
// backends define, and the backend's texture table that common code reads.
#pragma once

class CCObject;
class CModel;
class CRendElement;
struct SEffector;
struct SEfLayer;
struct SEfTexture;
struct SFogDef;
struct SParticleInfo;
struct SPortal;
struct SRenderView;
struct STexPic;
struct SViewDef;
struct SWorldLeaf;

// An effector's render routine: the backend's draw of one working layer of
// the current batch (renderer slot 66 hands them out, slot 77 calls them).
typedef void (*TfRenderRoutine)(SEfLayer* pLayer);

// The backend's texture table: a texture's index is its position here,
// counted from 0; its bind id is the index + 1 unless a loader chose one.
constexpr int MAX_TEXTURES = 4096;
extern STexPic* gTextures[MAX_TEXTURES];
extern int gNumTextures;
