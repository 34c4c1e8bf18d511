// Records the host exchanges with the driver besides its service table.
// They are laid out by the host: every field keeps its offset, and the bytes
// the driver does not interpret are kept as padding. Vectors are float[3].
#pragma once

#include <cstddef>
#include <cstdint>

struct SEffector;
class CRendElement;
class CCObject;
struct SLightStyleValue;
struct SSpriteDef;
struct SDynLight;

#pragma pack(push, 4)

// One 3D view, the argument of the renderer's frame rendering.
struct SViewDef
{
    int32_t mnX;                        // 0x00 viewport left, pixels
    int32_t mnY;                        // 0x04 viewport top, from the window top
    int32_t mnWidth;                    // 0x08
    int32_t mnHeight;                   // 0x0C
    uint8_t mUnused10[4];               // 0x10
    float mfFovX;                       // 0x14 degrees
    float mfFovY;                       // 0x18 degrees
    float mOrigin[3];                   // 0x1C eye point
    float mAngles[3];                   // 0x28 pitch, yaw, roll in degrees
    uint8_t mUnused34[68];              // 0x34
    float mfTime;                       // 0x78 seconds
    uint32_t mnFlags;                   // 0x7C written back (VDF_...)
    uint8_t* mpAreaBits;                // 0x80 bit a of byte a/8: area a visible
    SLightStyleValue* mpLightStyles;    // 0x84 indexed by style number
    uint8_t mUnused88[4];               // 0x88
    int32_t mnNumObjects;               // 0x8C
    CCObject** mppObjects;              // 0x90
    int32_t mnNumSprites;               // 0x94
    SSpriteDef** mppSprites;            // 0x98
    int32_t mnNumLights;                // 0x9C
    SDynLight* mpLights;                // 0xA0
    int32_t mnVisFrame;                 // 0xA4 written back
};

enum
{
    VDF_NOWORLD = 0x2,          // no world occlusion and no light level at the eye
    VDF_SKYDRAWN = 0x4,         // set on the driver's copy once the sky box is drawn
    VDF_FORCELEAFMARKS = 0x100, // rebuild the leaf marks even in the same cluster
    VDF_NOSPECULARALPHA = 0x1000,
};

constexpr int HOST_ANIM_STATE_SIZE = 436;

// One thing in the world: a host entity, or an object the driver makes for
// its flares and the head of its motion-model part objects.
class CCObject
{
public:
    uint8_t mUnused00[4];               // 0x000
    float mSourcePoint[3];              // 0x004 particle source; portal camera origin
    float mCameraAngles[3];             // 0x010 portal camera angles
    uint8_t mUnused1C[4];               // 0x01C
    uint32_t mnFlags;                   // 0x020 COF_...
    uint8_t mColor[4];                  // 0x024 R, G, B, A
    uint8_t mUnused28[12];              // 0x028
    int32_t mnFinished;                 // 0x034 1 once a particle spray's life is over
    uint8_t mUnused38[84];              // 0x038
    uint8_t mGroupSkins[4];             // 0x08C one byte per alias group
    uint8_t mGroupDamage[4];            // 0x090 one byte per alias group
    uint8_t mnModel;                    // 0x094 model registry index
    uint8_t mUnused95[1];               // 0x095
    uint8_t mnSkin;                     // 0x096
    uint8_t mnBaseSkin;                 // 0x097
    uint8_t mUnused98[2];               // 0x098
    uint8_t mnObjectByte;               // 0x09A returned by a model slot
    uint8_t mnLightStyle;               // 0x09B colours the blended polygons
    uint8_t mUnused9C[32];              // 0x09C
    void* mpEntity;                     // 0x0BC the host's entity record
    uint8_t mUnusedC0[152];             // 0x0C0
    float mOrigin[3];                   // 0x158 world position
    float mAxes[3][3];                  // 0x164 rows forward, right, up
    float mExtraAngles[3];              // 0x188 degrees
    alignas(4) uint8_t mAnimState[HOST_ANIM_STATE_SIZE];  // 0x194 the model's animation code
    uint32_t mnObjFlags;                // 0x348 COBF_...
    SEffector* mpClientEffect;          // 0x34C effector of the object's client effect
    CRendElement* mpOwner;              // 0x350 element owning a driver-made object
    float mfSpawnTime;                  // 0x354 seconds
    uint8_t mUnused358[88];             // 0x358
    int16_t mnAttachBone;               // 0x3B0
    int16_t mnAttachedModel;            // 0x3B2
    CCObject* mpParticleSource;         // 0x3B4 its origin is the particle source
    int32_t mnParticleCount;            // 0x3B8 particles emitted so far
    int32_t mnPortalRotation;           // 0x3BC portal camera rotation speed
    uint8_t mUnused3C0[32];             // 0x3C0
};

// Flags at 0x20 of a CCObject.
enum
{
    COF_PORTALCAMERA = 0x20,
    COF_SUN = 0x40,
    COF_RELATIVETOVIEW = 0x80,
    COF_VIEWMODEL = 0x800,
    COF_ATTACHED = 0x1000,
    COF_VIEWENTITY = 0x2000,
    COF_WEAPONFLASH = 0x4000,
    COF_VIEWENTITY2 = 0x8000000,
};

// Object flags at 0x348 of a CCObject.
enum
{
    COBF_FLARE = 0x80,
};

// The result of a host trace.
struct STraceResult
{
    uint8_t mUnused00[8];               // 0x00
    float mfFraction;                   // 0x08 0..1 of the segment travelled
    float mEndPos[3];                   // 0x0C
    float mNormal[3];                   // 0x18 plane normal at the hit
    uint8_t mUnused24[8];               // 0x24
    void* mpSurface;                    // 0x2C the host's surface record (SHostSurface)
    uint8_t mUnused30[4];               // 0x30
    int32_t mnBone;                     // 0x34 hit bone of a bone trace, -1 for none
    uint8_t mUnused38[4];               // 0x38
};

// The part of the host's surface record that the driver reads.
struct SHostSurface
{
    uint8_t mUnused00[0x24];
    uint32_t mnSurfFlags;               // 0x24 HSURF_...
};

enum
{
    HSURF_SKY = 0x4,
};

constexpr int HOST_MATERIAL_NAME_SIZE = 64;

// The host's material; the driver fills type, sounds and friction.
struct SHostMaterial
{
    uint8_t mUnused00[4];                   // 0x00
    char mszName[HOST_MATERIAL_NAME_SIZE];  // 0x04
    int32_t mnType;                         // 0x44 MATERIAL_...
    int32_t mnFootSound;                    // 0x48
    int32_t mnRFootSound;                   // 0x4C
    int32_t mnHitSound;                     // 0x50
    int32_t mnExplodeSound;                 // 0x54
    int32_t mnAmbientSound;                 // 0x58
    float mfFriction;                       // 0x5C
};

enum
{
    MATERIAL_STONE = 1,
    MATERIAL_GLASS = 2,
    MATERIAL_WOOD = 3,
    MATERIAL_WATER = 4,
    MATERIAL_HOTLAVA = 5,
    MATERIAL_METAL = 6,
    MATERIAL_POISON = 7,
    MATERIAL_SOFT = 8,
};

// What the eye is pointing at.
struct SHostHit
{
    uint8_t mUnused00[0x28];            // 0x00
    const char* mszEffectorName;        // 0x28
    SEffector* mpEffector;              // 0x2C null when no effector is hit
};

// One dynamic light of the view.
struct SDynLight
{
    float mOrigin[3];                   // 0x00 world space
    float mColor[3];                    // 0x0C r, g, b
    float mfRadius;                     // 0x18
    uint8_t mUnused1C[12];              // 0x1C
    float mObjOrigin[3];                // 0x28 written by the driver
    int32_t mnDetail;                   // 0x34 non-zero on the driver's detail light
};

// A sprite or beam of the view, turned into quads.
struct SSpriteDef
{
    uint32_t mnFlags;                   // 0x00 SPRF_...
    float mfAngle;                      // 0x04 roll in degrees
    float mfSize;                       // 0x08 half size of the quad
    float mOrigin[3];                   // 0x0C
    float mEnd[3];                      // 0x18 beam end point
    uint32_t mnStartColor;              // 0x24 packed RGBA
    uint32_t mnEndColor;                // 0x28 packed RGBA
    int16_t mnEffector;                 // 0x2C effector registry index
    int16_t mnCapEffector;              // 0x2E
    uint32_t mnBeam;                    // 0x30 non-zero for a beam
};

enum
{
    SPRF_BEAM = 0x4000,  // tested for beams
};

// Entries of the view's light-style array: style numbers are bytes where
// the host's records carry them.
constexpr int MAX_LIGHT_STYLES = 256;

// The element of the view's light-style array.
struct SLightStyleValue
{
    float mColor[3];                    // 0x00 r, g, b
    uint32_t mnExtra;                   // 0x0C copied with the colour
};

// The argument of the renderer's fog operation.
struct SFogDef
{
    const char* mszMode;                // 0x00 "None", "Linear", "Exp" or "Exp2"
    float mColor[3];                    // 0x04 r, g, b
    float mfDensity;                    // 0x10
};

#pragma pack(pop)

static_assert(sizeof(SViewDef) == 168);
static_assert(offsetof(SViewDef, mnX) == 0x00);
static_assert(offsetof(SViewDef, mnY) == 0x04);
static_assert(offsetof(SViewDef, mnWidth) == 0x08);
static_assert(offsetof(SViewDef, mnHeight) == 0x0C);
static_assert(offsetof(SViewDef, mfFovX) == 0x14);
static_assert(offsetof(SViewDef, mfFovY) == 0x18);
static_assert(offsetof(SViewDef, mOrigin) == 0x1C);
static_assert(offsetof(SViewDef, mAngles) == 0x28);
static_assert(offsetof(SViewDef, mfTime) == 0x78);
static_assert(offsetof(SViewDef, mnFlags) == 0x7C);
static_assert(offsetof(SViewDef, mpAreaBits) == 0x80);
static_assert(offsetof(SViewDef, mpLightStyles) == 0x84);
static_assert(offsetof(SViewDef, mnNumObjects) == 0x8C);
static_assert(offsetof(SViewDef, mppObjects) == 0x90);
static_assert(offsetof(SViewDef, mnNumSprites) == 0x94);
static_assert(offsetof(SViewDef, mppSprites) == 0x98);
static_assert(offsetof(SViewDef, mnNumLights) == 0x9C);
static_assert(offsetof(SViewDef, mpLights) == 0xA0);
static_assert(offsetof(SViewDef, mnVisFrame) == 0xA4);

static_assert(sizeof(CCObject) == 992);
static_assert(offsetof(CCObject, mSourcePoint) == 0x04);
static_assert(offsetof(CCObject, mCameraAngles) == 0x10);
static_assert(offsetof(CCObject, mnFlags) == 0x20);
static_assert(offsetof(CCObject, mColor) == 0x24);
static_assert(offsetof(CCObject, mnFinished) == 0x34);
static_assert(offsetof(CCObject, mGroupSkins) == 0x8C);
static_assert(offsetof(CCObject, mGroupDamage) == 0x90);
static_assert(offsetof(CCObject, mnModel) == 0x94);
static_assert(offsetof(CCObject, mnSkin) == 0x96);
static_assert(offsetof(CCObject, mnBaseSkin) == 0x97);
static_assert(offsetof(CCObject, mnObjectByte) == 0x9A);
static_assert(offsetof(CCObject, mnLightStyle) == 0x9B);
static_assert(offsetof(CCObject, mpEntity) == 0xBC);
static_assert(offsetof(CCObject, mOrigin) == 0x158);
static_assert(offsetof(CCObject, mAxes) == 0x164);
static_assert(offsetof(CCObject, mExtraAngles) == 0x188);
static_assert(offsetof(CCObject, mAnimState) == 0x194);
static_assert(offsetof(CCObject, mnObjFlags) == 0x348);
static_assert(offsetof(CCObject, mpClientEffect) == 0x34C);
static_assert(offsetof(CCObject, mpOwner) == 0x350);
static_assert(offsetof(CCObject, mfSpawnTime) == 0x354);
static_assert(offsetof(CCObject, mnAttachBone) == 0x3B0);
static_assert(offsetof(CCObject, mnAttachedModel) == 0x3B2);
static_assert(offsetof(CCObject, mpParticleSource) == 0x3B4);
static_assert(offsetof(CCObject, mnParticleCount) == 0x3B8);
static_assert(offsetof(CCObject, mnPortalRotation) == 0x3BC);
static_assert(offsetof(CCObject, mUnused3C0) == 0x3C0);

static_assert(sizeof(STraceResult) == 60);
static_assert(offsetof(STraceResult, mfFraction) == 0x08);
static_assert(offsetof(STraceResult, mEndPos) == 0x0C);
static_assert(offsetof(STraceResult, mNormal) == 0x18);
static_assert(offsetof(STraceResult, mpSurface) == 0x2C);
static_assert(offsetof(STraceResult, mnBone) == 0x34);

static_assert(offsetof(SHostSurface, mnSurfFlags) == 0x24);

static_assert(sizeof(SHostMaterial) == 0x60);
static_assert(offsetof(SHostMaterial, mszName) == 0x04);
static_assert(offsetof(SHostMaterial, mnType) == 0x44);
static_assert(offsetof(SHostMaterial, mnFootSound) == 0x48);
static_assert(offsetof(SHostMaterial, mnRFootSound) == 0x4C);
static_assert(offsetof(SHostMaterial, mnHitSound) == 0x50);
static_assert(offsetof(SHostMaterial, mnExplodeSound) == 0x54);
static_assert(offsetof(SHostMaterial, mnAmbientSound) == 0x58);
static_assert(offsetof(SHostMaterial, mfFriction) == 0x5C);

static_assert(offsetof(SHostHit, mszEffectorName) == 0x28);
static_assert(offsetof(SHostHit, mpEffector) == 0x2C);

static_assert(sizeof(SDynLight) == 56);
static_assert(offsetof(SDynLight, mColor) == 0x0C);
static_assert(offsetof(SDynLight, mfRadius) == 0x18);
static_assert(offsetof(SDynLight, mObjOrigin) == 0x28);
static_assert(offsetof(SDynLight, mnDetail) == 0x34);

static_assert(sizeof(SSpriteDef) == 52);
static_assert(offsetof(SSpriteDef, mfAngle) == 0x04);
static_assert(offsetof(SSpriteDef, mfSize) == 0x08);
static_assert(offsetof(SSpriteDef, mOrigin) == 0x0C);
static_assert(offsetof(SSpriteDef, mEnd) == 0x18);
static_assert(offsetof(SSpriteDef, mnStartColor) == 0x24);
static_assert(offsetof(SSpriteDef, mnEndColor) == 0x28);
static_assert(offsetof(SSpriteDef, mnEffector) == 0x2C);
static_assert(offsetof(SSpriteDef, mnCapEffector) == 0x2E);
static_assert(offsetof(SSpriteDef, mnBeam) == 0x30);

static_assert(sizeof(SLightStyleValue) == 16);
static_assert(offsetof(SLightStyleValue, mnExtra) == 0x0C);

static_assert(sizeof(SFogDef) == 20);
static_assert(offsetof(SFogDef, mColor) == 0x04);
static_assert(offsetof(SFogDef, mfDensity) == 0x10);
