#include "tools/demo/DemoEffectors.h"

#include "tools/effectors/EffectorScriptWriter.h"

namespace
{
const std::string kLightmapLayer = fEfSection("Layer", {"Map = $Lightmap", "Blend (DST_COLOR ZERO)"});

std::string fMapLayer(const std::string& Map, std::initializer_list<std::string> Extra = {})
{
    std::string Statements = "Map = " + Map;
    for (const std::string& Line : Extra)
        Statements += "\n" + Line;
    return fEfSection("Layer", {Statements});
}
}  // namespace

std::string fDemoEffectorScripts(const char* const (&pszFontNames)[3])
{
    CEffectorScript Script;
    for (const char* szName : pszFontNames)
        Script.mfEffector(szName, fEfSection("Layer", {std::string("Map = fonts/") + szName,
                                                       "Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", "NoDepthTest"}));

    Script.mfEffector("textures/level/floor", fMapLayer("level/floor") + kLightmapLayer);
    Script.mfEffector("textures/level/ceiling", fMapLayer("level/ceiling") + kLightmapLayer);
    Script.mfEffector("textures/level/wall", fMapLayer("level/wall") + kLightmapLayer);
    Script.mfEffector("textures/level/door",
                      fMapLayer("level/door", {"tcMod { Scroll { UScroll = 0.5 VScroll = 0 } }"}) + kLightmapLayer);
    Script.mfEffector("textures/level/bump", fMapLayer("level/water", {"Procedure = demo_water"}) +
                                                 fMapLayer("level/bump", {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)",
                                                                          "AlphaGen 'Fixed' (0.35)"}) +
                                                 kLightmapLayer);
    // The crate's texture turns 60 degrees a second.
    Script.mfEffector("textures/level/crate",
                      fMapLayer("level/crate", {"tcMod { Rotate { Angle = 60 } }"}) + kLightmapLayer);
    // The sky: the box's sides, and over the eye (where the cloud planes
    // take the box's top) a still high plane of the zenith's blue under
    // a lower layer of clouds that drifts.
    Script.mfEffector("textures/level/sky",
                      fEfSection("Params", {"SkyBox = sky/demo"}) +
                          fMapLayer("sky/demo_up", {"CloudsDepth = 4000", "CloudsSize = 2", "CloudsSpeed = 0"}) +
                          fMapLayer("level/clouds", {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", "CloudsDepth = 2000",
                                                     "CloudsSize = 16", "CloudsSpeed = 6"}));
    Script.mfEffector("textures/level/mirror",
                      fEfSection("Params", {"Sort = Portal"}) +
                          fMapLayer("level/wall", {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", "AlphaGen 'Fixed' (0.2)"}));
    // The fog volume over the fog room's floor: the fog value of a point
    // grows with its depth below the volume's top (Axis 1) and its distance
    // from the eye, scaled by 2 / Density squared, so that a floor some
    // 300 units away is about half hidden seen from above the volume.
    Script.mfEffector("textures/level/portal",
                      fEfSection("Params", {"Sort = Portal"}) +
                          fMapLayer("level/crate", {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", "AlphaGen 'Fixed' (0.15)"}));
    Script.mfEffector("textures/level/fog",
                      fEfSection("Params",
                                 {"FogOnly", "FogParms { Color (0.55 0.6 0.7 1) Density (160) Axis (1) }"}));
    Script.mfEffector("models/sample", fMapLayer("models/sample/body"));
    Script.mfEffector("models/sample/body", fMapLayer("models/sample/body"));
    Script.mfEffector("pics/demo", fMapLayer("pics/demo", {"Blend (SRC_ALPHA ONE_MINUS_SRC_ALPHA)", "NoDepthTest"}));

    // Sparks thrown up from the floor that fall back onto it (the host's
    // trace finds the floor) and throw off three smaller ones where they land.
    Script.mfEffector("effects/sparks",
                      "  ClientEffect 'ParticleSpray'\n  {\n"
                      "    TotalParticles = 800 Emits = 8 VarEmits = 3\n"
                      "    Particle {\n"
                      "      Yaw = 0 VarYaw = 360 Pitch = 75 VarPitch = 12\n"
                      "      Speed = 3 VarSpeed = 1 Life = 100 VarLife = 10\n"
                      "      StartSize = 3 EndSize = 1 Polygons\n"
                      "      StartColor (1 0.85 0.3 1) EndColor (1 0.2 0 0)\n"
                      "      Force (0 0 -0.09)\n"
                      "    }\n"
                      "    Collide 'True' {\n"
                      "      NumSparks = 3\n"
                      "      Sparks {\n"
                      "        Yaw = 0 VarYaw = 360 Pitch = 45 VarPitch = 20\n"
                      "        Speed = 1.2 VarSpeed = 0.4 Life = 14 VarLife = 4\n"
                      "        StartSize = 2 EndSize = 0.5 Polygons\n"
                      "        StartColor (1 0.95 0.6 1) EndColor (1 0.3 0 0)\n"
                      "        Force (0 0 -0.09)\n"
                      "      }\n"
                      "    }\n  }\n" +
                          fEfSection("Params", {"Cull = None"}) + fMapLayer("effects/spark", {"Blend (ONE ONE)"}));
    // A burst that keeps going off: a quad facing the eye showing the
    // frames of a looping sequence, added over what lies behind.
    Script.mfEffector("effects/burst", "  ClientEffect 'AnimPolyBlend' { Scale = 24 Orients = 0 }\n" +
                                           fEfSection("Params", {"Cull = None"}) +
                                           fEfSection("Layer", {"Sequence { Maps = effects/burst#1-4 Time = 0.15 Loop }",
                                                                "Blend (ONE ONE)"}));
    Script.mfEffector("effects/lamp", "  Flare { Flare = effects/glow RgbStyle 'Fixed' (1 0.9 0.6 1) EmitType = Point }\n");
    // The lamp's corona: a quad facing the eye (orient 0), seen from both
    // sides, drawn over what hides it: the corona test does the depth test.
    Script.mfEffector("effects/glow", "  ClientEffect 'PolyBlend' { Scale = 32 Orients = 0 }\n" +
                                          fEfSection("Params", {"Cull = None"}) +
                                          fMapLayer("flares/halo", {"Blend (ONE ONE)", "NoDepthTest"}));
    Script.mfEffector("SunFlares",
                      "  SunFlares 'Demo'\n  {\n"
                      "    Flare { Name = flares/halo Location = 0 Scale = 0.3 Color (1 0.95 0.8 1) }\n"
                      "    Flare { Name = flares/ring Location = 0.45 Scale = 0.15 Color (0.6 0.8 1 0.6) }\n"
                      "    Flare { Name = flares/dot Location = 0.8 Scale = 0.08 Color (1 0.6 0.3 0.7) }\n"
                      "    Flare { Name = flares/ring Location = 1.3 Scale = 0.1 Color (0.5 1 0.6 0.5) }\n"
                      "  }\n  CurFlare = Demo\n");
    Script.mfEffector("Models/<Default>", fMapLayer("models/sample/body"));
    Script.mfEffector("Materials", fEfSection("DeclareMaterial", {"Type = Stone", "Friction = 0.8"}, "demo_stone"));
    Script.mfEffector("Orients", fEfSection("Orient", {"X (0 0 0)", "Y (0 0 1)", "Origin (0 0 0)"}, "0"));
    Script.mfEffector("LightStyles", fEfSection("LightStyle", {"ValueString = mmnmmommommnonmmonqnmmo"}, "1") +
                                         fEfSection("LightStyle", {"ValueString = abcdefghijklmnopqrstuvwxyzyxwvutsrqponmlkjihgfedcba"}, "2"));
    Script.mfEffector("Procedures",
                      fEfSection("TexProcedure",
                                 {"USize = 64", "VSize = 64", "WaveAmplitude = 255", "FrameRate = 20",
                                  "Drop 'RainDrops' { X = 0 Y = 0 SizeX = 64 SizeY = 64 Depth = 255 }",
                                  "Drop 'Whirly' { X = 32 Y = 32 Size = 20 Depth = 220 Speed = 4 }"},
                                 "Water::demo_water"));
    return Script.mfEnd().mfText();
}
