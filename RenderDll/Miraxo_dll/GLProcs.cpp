/*
 * Defines the driver's entry-point pointers and support flags and gathers them into one table of
 * groups. Each name list is expanded twice here, first into pointer definitions and then into
 * entries that pair a pointer's address with its name, so the two cannot drift apart. Code that
 * binds the pointers can walk gGLProcGroups and write through the stored addresses, and
 * fClearGLProcs walks the same table to zero every pointer and flag.
 */
#include "RenderDll/Miraxo_dll/GLProcs.h"

// decltype does not evaluate its operand, so the type comes from the gl.h declaration without
// creating a reference that a GL import library would have to satisfy.
#define GL_DEFINE_GL11_PROC(name) decltype(&::name) p##name;
#define GL_DEFINE_PROC(name) Tf##name p##name;
GL_PROCS_GL11(GL_DEFINE_GL11_PROC)
GL_PROCS_WGL(GL_DEFINE_PROC)
GL_PROCS_PALETTED_TEXTURE(GL_DEFINE_PROC)
GL_PROCS_COMPILED_VERTEX_ARRAY(GL_DEFINE_PROC)
GL_PROCS_SWAP_CONTROL(GL_DEFINE_PROC)
GL_PROCS_ARB_MULTITEXTURE(GL_DEFINE_PROC)
GL_PROCS_SGIS_MULTITEXTURE(GL_DEFINE_PROC)
GL_PROCS_POINT_PARAMETERS(GL_DEFINE_PROC)
GL_PROCS_CULL_VERTEX(GL_DEFINE_PROC)
#undef GL_DEFINE_GL11_PROC
#undef GL_DEFINE_PROC

int gbSupportGL;
int gbSupportPalettedTexture;
int gbSupportS3TC;
int gbSupportCompiledVertexArray;
int gbSupportSwapControl;
int gbSupportARBMultitexture;
int gbSupportSGISMultitexture;
int gbSupportPointParameters;
int gbSupportCullVertex;
int gbSupportTexEnvCombine4;

namespace
{
// The cast to void** gives pointers of different signatures one common type, so a single loop can
// fill or clear them.
#define GL_PROC_ENTRY(name) {reinterpret_cast<void**>(&p##name), #name},
const SGLProcEntry gCoreProcs[] = {GL_PROCS_GL11(GL_PROC_ENTRY) GL_PROCS_WGL(GL_PROC_ENTRY)};
const SGLProcEntry gPalettedTextureProcs[] = {GL_PROCS_PALETTED_TEXTURE(GL_PROC_ENTRY)};
const SGLProcEntry gCompiledVertexArrayProcs[] = {GL_PROCS_COMPILED_VERTEX_ARRAY(GL_PROC_ENTRY)};
const SGLProcEntry gSwapControlProcs[] = {GL_PROCS_SWAP_CONTROL(GL_PROC_ENTRY)};
const SGLProcEntry gARBMultitextureProcs[] = {GL_PROCS_ARB_MULTITEXTURE(GL_PROC_ENTRY)};
const SGLProcEntry gSGISMultitextureProcs[] = {GL_PROCS_SGIS_MULTITEXTURE(GL_PROC_ENTRY)};
const SGLProcEntry gPointParametersProcs[] = {GL_PROCS_POINT_PARAMETERS(GL_PROC_ENTRY)};
const SGLProcEntry gCullVertexProcs[] = {GL_PROCS_CULL_VERTEX(GL_PROC_ENTRY)};
#undef GL_PROC_ENTRY

// Adding a name to the core lists or dropping one stops the build until this count is changed with
// it.
static_assert(sizeof(gCoreProcs) / sizeof(gCoreProcs[0]) == 354, "OpenGL 1.1, WGL and GDI");

// Taking the array by reference lets N be deduced; a plain pointer does not compile here.
template <int N>
constexpr int fCount(const SGLProcEntry (&)[N])
{
    return N;
}
}  // namespace

#define GL_PROC_GROUP(support, test, flag, entries) {support, test, &flag, entries, fCount(entries)}
const SGLProcGroup gGLProcGroups[NUM_GL_PROC_GROUPS] = {
    GL_PROC_GROUP("_GL", "GL", gbSupportGL, gCoreProcs),
    GL_PROC_GROUP("_GL_EXT_paletted_texture", "GL_EXT_paletted_texture", gbSupportPalettedTexture,
                  gPalettedTextureProcs),
    {nullptr, "GL_S3_s3tc", &gbSupportS3TC, nullptr, 0},
    GL_PROC_GROUP("_GL_EXT_compiled_vertex_array", "GL_EXT_compiled_vertex_array", gbSupportCompiledVertexArray,
                  gCompiledVertexArrayProcs),
    GL_PROC_GROUP("_WGL_EXT_swap_control", "WGL_EXT_swap_control", gbSupportSwapControl, gSwapControlProcs),
    GL_PROC_GROUP("_GL_ARB_multitexture", "GL_ARB_multitexture", gbSupportARBMultitexture, gARBMultitextureProcs),
    GL_PROC_GROUP("_GL_SGIS_multitexture", "GL_SGIS_multitexture", gbSupportSGISMultitexture,
                  gSGISMultitextureProcs),
    GL_PROC_GROUP("_EXT_point_parameters", "EXT_point_parameters", gbSupportPointParameters,
                  gPointParametersProcs),
    GL_PROC_GROUP("_SGI_cull_vertex", "SGI_cull_vertex", gbSupportCullVertex, gCullVertexProcs),
    {nullptr, "NV_texture_env_combine4", &gbSupportTexEnvCombine4, nullptr, 0},
};
#undef GL_PROC_GROUP

void fClearGLProcs()
{
    for (const SGLProcGroup& Group : gGLProcGroups)
    {
        *Group.mpnFlag = 0;
        // Flag-only groups have a count of 0, so their null mpEntries is not read.
        for (int i = 0; i < Group.mnEntries; ++i)
            *Group.mpEntries[i].mppEntry = nullptr;
    }
}
