// Direct3D 7 of the linux32 stand-in: IDirect3D7, IDirect3DDevice7 and
// IDirect3DVertexBuffer7 with every method in the platform's slot order (see
// ddraw.h). The device does not rasterise: it records what it is told
// (StandinDDraw.h).
#pragma once

#include "d3dcaps.h"
#include "d3dtypes.h"
#include "ddraw.h"

// The three interfaces name each other in a circle: CreateDevice hands out a device, GetDirect3D
// hands back the IDirect3D7, and ProcessVertices takes a device. The pointer typedefs need nothing
// but these declared names, so both must stand ahead of the interface bodies.
struct IDirect3D7;
struct IDirect3DDevice7;
struct IDirect3DVertexBuffer7;
typedef IDirect3D7* LPDIRECT3D7;
typedef IDirect3DDevice7* LPDIRECT3DDEVICE7;
typedef IDirect3DVertexBuffer7* LPDIRECT3DVERTEXBUFFER7;

// Declared here without a value, so exactly one source file of the program has to define them.
// They are compared by content through IsEqualGUID, not by address.
extern const IID IID_IDirect3D7;
extern const IID IID_IDirect3DDevice7;
extern const IID IID_IDirect3DVertexBuffer7;
// These name device types and go into the deviceType argument of CreateDevice and
// EnumZBufferFormats. They fit REFCLSID although declared as IID, because both are typedefs of
// GUID.
extern const IID IID_IDirect3DRampDevice;
extern const IID IID_IDirect3DRGBDevice;
extern const IID IID_IDirect3DHALDevice;
extern const IID IID_IDirect3DMMXDevice;
extern const IID IID_IDirect3DRefDevice;
extern const IID IID_IDirect3DNullDevice;
extern const IID IID_IDirect3DTnLHalDevice;

// Shares the DirectDraw success value, so results of both APIs can pass through the same checks.
constexpr HRESULT D3D_OK = DD_OK;

// --- constants ----------------------------------------------------------------
constexpr DWORD D3DDP_WAIT = 0x00000001;
// Each flag is one bit, so a draw call can take several joined with |: D3DDP_DONOTCLIP |
// D3DDP_DONOTLIGHT is 0x04 | 0x10 = 0x14.
constexpr DWORD D3DDP_OUTOFORDER = 0x00000002;
constexpr DWORD D3DDP_DONOTCLIP = 0x00000004;
constexpr DWORD D3DDP_DONOTUPDATEEXTENTS = 0x00000008;
constexpr DWORD D3DDP_DONOTLIGHT = 0x00000010;

// The top bit marks failure, the next part the DirectDraw/Direct3D facility 0x876, and the low 16
// bits the code: here 0x2BC = 700. The literal exceeds a signed 32-bit long, hence the cast, which
// makes it -2005531972, so that FAILED sees a negative number.
constexpr HRESULT D3DERR_BADMAJORVERSION = static_cast<HRESULT>(0x887602BCul);
constexpr HRESULT D3DERR_BADMINORVERSION = static_cast<HRESULT>(0x887602BDul);
constexpr HRESULT D3DERR_INVALID_DEVICE = static_cast<HRESULT>(0x887602C1ul);
constexpr HRESULT D3DERR_INITFAILED = static_cast<HRESULT>(0x887602C2ul);
constexpr HRESULT D3DERR_DEVICEAGGREGATED = static_cast<HRESULT>(0x887602C3ul);
// The execute-buffer codes have no counterpart among the methods below, which draw from vertex
// arrays and vertex buffers instead.
constexpr HRESULT D3DERR_EXECUTE_CREATE_FAILED = static_cast<HRESULT>(0x887602C6ul);
constexpr HRESULT D3DERR_EXECUTE_DESTROY_FAILED = static_cast<HRESULT>(0x887602C7ul);
constexpr HRESULT D3DERR_EXECUTE_LOCK_FAILED = static_cast<HRESULT>(0x887602C8ul);
constexpr HRESULT D3DERR_EXECUTE_UNLOCK_FAILED = static_cast<HRESULT>(0x887602C9ul);
constexpr HRESULT D3DERR_EXECUTE_LOCKED = static_cast<HRESULT>(0x887602CAul);
constexpr HRESULT D3DERR_EXECUTE_NOT_LOCKED = static_cast<HRESULT>(0x887602CBul);
constexpr HRESULT D3DERR_EXECUTE_FAILED = static_cast<HRESULT>(0x887602CCul);
constexpr HRESULT D3DERR_EXECUTE_CLIPPED_FAILED = static_cast<HRESULT>(0x887602CDul);
constexpr HRESULT D3DERR_TEXTURE_NO_SUPPORT = static_cast<HRESULT>(0x887602D0ul);
constexpr HRESULT D3DERR_TEXTURE_CREATE_FAILED = static_cast<HRESULT>(0x887602D1ul);
constexpr HRESULT D3DERR_TEXTURE_DESTROY_FAILED = static_cast<HRESULT>(0x887602D2ul);
constexpr HRESULT D3DERR_TEXTURE_LOCK_FAILED = static_cast<HRESULT>(0x887602D3ul);
constexpr HRESULT D3DERR_TEXTURE_UNLOCK_FAILED = static_cast<HRESULT>(0x887602D4ul);
constexpr HRESULT D3DERR_TEXTURE_LOAD_FAILED = static_cast<HRESULT>(0x887602D5ul);
constexpr HRESULT D3DERR_TEXTURE_SWAP_FAILED = static_cast<HRESULT>(0x887602D6ul);
constexpr HRESULT D3DERR_TEXTURE_LOCKED = static_cast<HRESULT>(0x887602D7ul);
constexpr HRESULT D3DERR_TEXTURE_NOT_LOCKED = static_cast<HRESULT>(0x887602D8ul);
constexpr HRESULT D3DERR_TEXTURE_GETSURF_FAILED = static_cast<HRESULT>(0x887602D9ul);
// These speak of matrix objects that are created and destroyed. The device below has no such
// objects: SetTransform takes a pointer to the matrix itself.
constexpr HRESULT D3DERR_MATRIX_CREATE_FAILED = static_cast<HRESULT>(0x887602DAul);
constexpr HRESULT D3DERR_MATRIX_DESTROY_FAILED = static_cast<HRESULT>(0x887602DBul);
constexpr HRESULT D3DERR_MATRIX_SETDATA_FAILED = static_cast<HRESULT>(0x887602DCul);
constexpr HRESULT D3DERR_MATRIX_GETDATA_FAILED = static_cast<HRESULT>(0x887602DDul);
constexpr HRESULT D3DERR_SETVIEWPORTDATA_FAILED = static_cast<HRESULT>(0x887602DEul);
constexpr HRESULT D3DERR_INVALIDCURRENTVIEWPORT = static_cast<HRESULT>(0x887602DFul);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = static_cast<HRESULT>(0x887602E0ul);
constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = static_cast<HRESULT>(0x887602E1ul);
constexpr HRESULT D3DERR_TEXTURE_BADSIZE = static_cast<HRESULT>(0x887602E2ul);
constexpr HRESULT D3DERR_INVALIDRAMPTEXTURE = static_cast<HRESULT>(0x887602E3ul);
constexpr HRESULT D3DERR_MATERIAL_CREATE_FAILED = static_cast<HRESULT>(0x887602E4ul);
constexpr HRESULT D3DERR_MATERIAL_DESTROY_FAILED = static_cast<HRESULT>(0x887602E5ul);
constexpr HRESULT D3DERR_MATERIAL_SETDATA_FAILED = static_cast<HRESULT>(0x887602E6ul);
constexpr HRESULT D3DERR_MATERIAL_GETDATA_FAILED = static_cast<HRESULT>(0x887602E7ul);
constexpr HRESULT D3DERR_INVALIDPALETTE = static_cast<HRESULT>(0x887602E8ul);
constexpr HRESULT D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY = static_cast<HRESULT>(0x887602E9ul);
constexpr HRESULT D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = static_cast<HRESULT>(0x887602EAul);
constexpr HRESULT D3DERR_SURFACENOTINVIDMEM = static_cast<HRESULT>(0x887602EBul);
// The numbering has gaps (0x2EB is followed by 0x2EE), so the values have to stay written out and
// cannot be turned into a running count.
constexpr HRESULT D3DERR_LIGHT_SET_FAILED = static_cast<HRESULT>(0x887602EEul);
constexpr HRESULT D3DERR_LIGHTHASVIEWPORT = static_cast<HRESULT>(0x887602EFul);
constexpr HRESULT D3DERR_LIGHTNOTINTHISVIEWPORT = static_cast<HRESULT>(0x887602F0ul);
// By the Direct3D contract this answers a BeginScene inside an open scene, and the next code an
// EndScene without one.
constexpr HRESULT D3DERR_SCENE_IN_SCENE = static_cast<HRESULT>(0x887602F8ul);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = static_cast<HRESULT>(0x887602F9ul);
constexpr HRESULT D3DERR_SCENE_BEGIN_FAILED = static_cast<HRESULT>(0x887602FAul);
constexpr HRESULT D3DERR_SCENE_END_FAILED = static_cast<HRESULT>(0x887602FBul);
constexpr HRESULT D3DERR_INBEGIN = static_cast<HRESULT>(0x88760302ul);
constexpr HRESULT D3DERR_NOTINBEGIN = static_cast<HRESULT>(0x88760303ul);
constexpr HRESULT D3DERR_NOVIEWPORTS = static_cast<HRESULT>(0x88760304ul);
constexpr HRESULT D3DERR_VIEWPORTDATANOTSET = static_cast<HRESULT>(0x88760305ul);
constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = static_cast<HRESULT>(0x88760306ul);
constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = static_cast<HRESULT>(0x88760307ul);
// From here the code part restarts at 0x800 = 2048, after 0x307 = 775 on the line before.
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = static_cast<HRESULT>(0x88760800ul);
constexpr HRESULT D3DERR_COLORKEYATTACHED = static_cast<HRESULT>(0x88760802ul);
// Belongs to a vertex buffer that went through Optimize, after which Direct3D no longer lets it be
// locked.
constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = static_cast<HRESULT>(0x8876080Cul);
constexpr HRESULT D3DERR_VBUF_CREATE_FAILED = static_cast<HRESULT>(0x8876080Dul);
constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = static_cast<HRESULT>(0x8876080Eul);
constexpr HRESULT D3DERR_VERTEXBUFFERUNLOCKFAILED = static_cast<HRESULT>(0x8876080Ful);
constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = static_cast<HRESULT>(0x88760816ul);
constexpr HRESULT D3DERR_STENCILBUFFER_NOTPRESENT = static_cast<HRESULT>(0x88760817ul);
// Most codes from here to D3DERR_UNSUPPORTEDTEXTUREFILTER are reasons for ValidateDevice to refuse
// the current texture stage setup. A driver can react to them by choosing a simpler blend.
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818ul);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = static_cast<HRESULT>(0x88760819ul);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = static_cast<HRESULT>(0x8876081Aul);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = static_cast<HRESULT>(0x8876081Bul);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = static_cast<HRESULT>(0x8876081Cul);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = static_cast<HRESULT>(0x8876081Dul);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = static_cast<HRESULT>(0x8876081Eul);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = static_cast<HRESULT>(0x8876081Ful);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = static_cast<HRESULT>(0x88760821ul);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = static_cast<HRESULT>(0x88760822ul);
constexpr HRESULT D3DERR_TOOMANYPRIMITIVES = static_cast<HRESULT>(0x88760823ul);
constexpr HRESULT D3DERR_INVALIDMATRIX = static_cast<HRESULT>(0x88760824ul);
constexpr HRESULT D3DERR_TOOMANYVERTICES = static_cast<HRESULT>(0x88760825ul);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = static_cast<HRESULT>(0x88760826ul);
constexpr HRESULT D3DERR_INVALIDSTATEBLOCK = static_cast<HRESULT>(0x88760834ul);
// State block recording cannot nest: this code is for calls that are not allowed between
// BeginStateBlock and EndStateBlock, the next one for an EndStateBlock without a beginning.
constexpr HRESULT D3DERR_INBEGINSTATEBLOCK = static_cast<HRESULT>(0x88760835ul);
constexpr HRESULT D3DERR_NOTINBEGINSTATEBLOCK = static_cast<HRESULT>(0x88760836ul);

// --- interfaces ---------------------------------------------------------------
struct IDirect3D7 : public IUnknown
{
    // IUnknown fills slots 0 to 2, so this is slot 3, at byte 12 of the table with 4-byte
    // pointers. Inserting or moving a method shifts every later slot, and code built against the
    // old order would call the wrong function.
    virtual HRESULT STDMETHODCALLTYPE EnumDevices(LPD3DENUMDEVICESCALLBACK7 pCallback, LPVOID pContext) = 0;
    // On success the caller owns one reference to the device and gives it back with Release. An
    // injected failure leaves *ppDevice unwritten, so the caller should set it to null beforehand
    // if it tests or releases the pointer afterwards.
    virtual HRESULT STDMETHODCALLTYPE CreateDevice(REFCLSID deviceType, LPDIRECTDRAWSURFACE7 pTarget,
                                                   LPDIRECT3DDEVICE7* ppDevice) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateVertexBuffer(LPD3DVERTEXBUFFERDESC pDesc,
                                                         LPDIRECT3DVERTEXBUFFER7* ppBuffer, DWORD nFlags) = 0;
    // The formats are reported one by one through the callback, which gets pContext back unchanged
    // and decides by its return value whether the enumeration goes on. The answer can differ
    // between device types, so ask with the type that CreateDevice will get.
    virtual HRESULT STDMETHODCALLTYPE EnumZBufferFormats(REFCLSID deviceType, LPD3DENUMPIXELFORMATSCALLBACK pCallback,
                                                         LPVOID pContext) = 0;
    virtual HRESULT STDMETHODCALLTYPE EvictManagedTextures() = 0;
};

// The device holds state that stays set until it is changed, while draw calls bring the geometry.
// A draw therefore depends on every Set call made before it, and the order of the two matters.
struct IDirect3DDevice7 : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetCaps(LPD3DDEVICEDESC7 pDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK pCallback,
                                                         LPVOID pContext) = 0;
    // Opens the scene that the draw calls belong to. Each successful call needs its EndScene, on
    // error paths too, or the next BeginScene meets a scene that is still open.
    virtual HRESULT STDMETHODCALLTYPE BeginScene() = 0;
    virtual HRESULT STDMETHODCALLTYPE EndScene() = 0;
    // By the COM rule for returned interfaces the caller gets its own reference and must release
    // it. The same holds for GetRenderTarget and GetTexture.
    virtual HRESULT STDMETHODCALLTYPE GetDirect3D(LPDIRECT3D7* ppDirect3D) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRenderTarget(LPDIRECTDRAWSURFACE7 pTarget, DWORD nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderTarget(LPDIRECTDRAWSURFACE7* ppTarget) = 0;
    // Zero rectangles with a null pRects means the whole target. nFlags chooses the buffers, so z
    // and nStencil matter just when their buffer is named there.
    virtual HRESULT STDMETHODCALLTYPE Clear(DWORD nRects, LPD3DRECT pRects, DWORD nFlags, D3DCOLOR nColor,
                                            D3DVALUE z, DWORD nStencil) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE eState, LPD3DMATRIX pMatrix) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE eState, LPD3DMATRIX pMatrix) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetViewport(LPD3DVIEWPORT7 pViewport) = 0;
    // Builds on the matrix already set, so repeating it accumulates: scaling by 2 twice gives 4,
    // while two SetTransform calls with that matrix leave 2. Its slot lies between SetViewport and
    // GetViewport and must not be moved next to SetTransform.
    virtual HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE eState, LPD3DMATRIX pMatrix) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetViewport(LPD3DVIEWPORT7 pViewport) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMaterial(LPD3DMATERIAL7 pMaterial) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMaterial(LPD3DMATERIAL7 pMaterial) = 0;
    // Stores the light's properties under the index; whether the light shines is switched
    // separately by LightEnable.
    virtual HRESULT STDMETHODCALLTYPE SetLight(DWORD nIndex, LPD3DLIGHT7 pLight) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLight(DWORD nIndex, LPD3DLIGHT7 pLight) = 0;
    // Every state travels as a DWORD. States of type float are passed by bit pattern, not by
    // conversion: 1.0f goes in as 0x3F800000, whereas a plain cast would pass 1.
    virtual HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE eState, DWORD nValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE eState, LPDWORD pnValue) = 0;
    // Set calls made from here to EndStateBlock are recorded instead of taking effect.
    // EndStateBlock hands out the handle that ApplyStateBlock, CaptureStateBlock and
    // DeleteStateBlock take.
    virtual HRESULT STDMETHODCALLTYPE BeginStateBlock() = 0;
    virtual HRESULT STDMETHODCALLTYPE EndStateBlock(LPDWORD pnBlock) = 0;
    virtual HRESULT STDMETHODCALLTYPE PreLoad(LPDIRECTDRAWSURFACE7 pTexture) = 0;
    // nVertices counts vertices, not primitives: 6 of them make 2 triangles as a list but 4 as a
    // strip. nFVF alone tells the vertex size, for example position and diffuse colour give 12 + 4
    // = 16 bytes, so it must match the memory layout exactly.
    virtual HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE eType, DWORD nFVF, LPVOID pVertices,
                                                    DWORD nVertices, DWORD nFlags) = 0;
    // The indices are 16 bits wide and count vertices from pVertices, so each must be below
    // nVertices and one call cannot reach past vertex 65535.
    virtual HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE eType, DWORD nFVF, LPVOID pVertices,
                                                           DWORD nVertices, LPWORD pIndices, DWORD nIndices,
                                                           DWORD nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClipStatus(LPD3DCLIPSTATUS pStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipStatus(LPD3DCLIPSTATUS pStatus) = 0;
    // Here each vertex component has its own pointer and stride in pData, so separate arrays need
    // no copying together. nFVF then says which components are present.
    virtual HRESULT STDMETHODCALLTYPE DrawPrimitiveStrided(D3DPRIMITIVETYPE eType, DWORD nFVF,
                                                           LPD3DDRAWPRIMITIVESTRIDEDDATA pData, DWORD nVertices,
                                                           DWORD nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveStrided(D3DPRIMITIVETYPE eType, DWORD nFVF,
                                                                  LPD3DDRAWPRIMITIVESTRIDEDDATA pData,
                                                                  DWORD nVertices, LPWORD pIndices, DWORD nIndices,
                                                                  DWORD nFlags) = 0;
    // There is no nFVF argument, because the buffer got its vertex format when it was created.
    virtual HRESULT STDMETHODCALLTYPE DrawPrimitiveVB(D3DPRIMITIVETYPE eType, LPDIRECT3DVERTEXBUFFER7 pBuffer,
                                                      DWORD nStart, DWORD nVertices, DWORD nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveVB(D3DPRIMITIVETYPE eType, LPDIRECT3DVERTEXBUFFER7 pBuffer,
                                                             DWORD nStart, DWORD nVertices, LPWORD pIndices,
                                                             DWORD nIndices, DWORD nFlags) = 0;
    // pCenters, pRadii and pResults are parallel arrays that each need nSpheres entries; result i
    // belongs to sphere i.
    virtual HRESULT STDMETHODCALLTYPE ComputeSphereVisibility(LPD3DVECTOR pCenters, LPD3DVALUE pRadii,
                                                              DWORD nSpheres, DWORD nFlags, LPDWORD pResults) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTexture(DWORD nStage, LPDIRECTDRAWSURFACE7* ppTexture) = 0;
    // A null texture empties the stage. The texture stays bound across draws, so a stage that is
    // no longer wanted has to be cleared explicitly.
    virtual HRESULT STDMETHODCALLTYPE SetTexture(DWORD nStage, LPDIRECTDRAWSURFACE7 pTexture) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState,
                                                           LPDWORD pnValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD nStage, D3DTEXTURESTAGESTATETYPE eState,
                                                           DWORD nValue) = 0;
    // Checks the state as it is now, so the textures and stage states to be tested must be set
    // first. The pass count is meaningful on success.
    virtual HRESULT STDMETHODCALLTYPE ValidateDevice(LPDWORD pnPasses) = 0;
    virtual HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD nBlock) = 0;
    virtual HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD nBlock) = 0;
    virtual HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD nBlock) = 0;
    // Captures the device's current state for the chosen group at once, without the recording that
    // BeginStateBlock starts. The handle lives until DeleteStateBlock.
    virtual HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE eType, LPDWORD pnBlock) = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPDIRECTDRAWSURFACE7 pDest, LPPOINT pDestPoint, LPDIRECTDRAWSURFACE7 pSource,
                                           LPRECT pSourceRect, DWORD nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE LightEnable(DWORD nIndex, BOOL bEnable) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD nIndex, BOOL* pbEnable) = 0;
    // pPlane points to four values A, B, C, D, and points with Ax + By + Cz + D >= 0 are kept: {1,
    // 0, 0, -5} keeps x >= 5.
    virtual HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD nIndex, D3DVALUE* pPlane) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD nIndex, D3DVALUE* pPlane) = 0;
    // nId decides which structure pInfo must point to, and nSize must be the size of that
    // structure.
    virtual HRESULT STDMETHODCALLTYPE GetInfo(DWORD nId, LPVOID pInfo, DWORD nSize) = 0;
};

struct IDirect3DVertexBuffer7 : public IUnknown
{
    // The pointer handed out is good until Unlock; keeping it longer or drawing from the buffer
    // while it is locked breaks the Direct3D contract.
    virtual HRESULT STDMETHODCALLTYPE Lock(DWORD nFlags, LPVOID* ppData, LPDWORD pnSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unlock() = 0;
    // The buffer the method is called on is the destination: nCount vertices are read from pSource
    // at nSourceIndex and written here from nDestIndex. The transforms and lighting come from
    // pDevice, so they must be set before.
    virtual HRESULT STDMETHODCALLTYPE ProcessVertices(DWORD nOperations, DWORD nDestIndex, DWORD nCount,
                                                      LPDIRECT3DVERTEXBUFFER7 pSource, DWORD nSourceIndex,
                                                      LPDIRECT3DDEVICE7 pDevice, DWORD nFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC pDesc) = 0;
    // One-way: an optimized buffer can no longer be locked, so fill it and unlock it first.
    virtual HRESULT STDMETHODCALLTYPE Optimize(LPDIRECT3DDEVICE7 pDevice, DWORD nFlags) = 0;
    // Like ProcessVertices, but the source is separate component arrays, which is why nFVF is
    // needed to describe them and no source index is passed.
    virtual HRESULT STDMETHODCALLTYPE ProcessVerticesStrided(DWORD nOperations, DWORD nDestIndex, DWORD nCount,
                                                             LPD3DDRAWPRIMITIVESTRIDEDDATA pData, DWORD nFVF,
                                                             LPDIRECT3DDEVICE7 pDevice, DWORD nFlags) = 0;
};
