// Where the named loaders look for a texture: the pack file and entry of
// its name.
#pragma once

constexpr int GL_PACK_PATH_SIZE = 256;

struct SGLLoadName
{
    char mszPackFile[GL_PACK_PATH_SIZE] = {};  // "T00.ztx"; empty without pack
    char mszPackPath[GL_PACK_PATH_SIZE] = {};  // full path under the textures root
    char mszEntry[GL_PACK_PATH_SIZE] = {};
};

// GL_LoadTexture: the name without extension, split at every '/' and '\';
// the last part is the entry, the parts before joined with ".ztx" the pack
// file ("T00/notex": entry notex of T00.ztx). False for a name too long.
bool fGLSplitLoadName(const char* szName, SGLLoadName& Name);
// GL_LoadProcTexture: the full path of the name without extension, cut at
// its last separator; the part before with ".ztx" is the pack path, the
// part after the entry. False when there is no separator or no pack file name.
bool fGLSplitProcName(const char* szName, SGLLoadName& Name);
