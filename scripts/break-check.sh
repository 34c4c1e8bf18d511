#!/usr/bin/env bash
# scripts/break-check.sh [--list] [NAME...]
# Breaks the drawing code on purpose, one fault at a time, and checks that
# the linux32 tests catch each. A break is one text of one source file
# replaced by another (the text must occur exactly once); for each: apply,
# build build/linux32, run its whole ctest, restore the file. A break is
# caught when every test it names is among the failures. With names, only
# those breaks run. Ends with every file restored and the build brought up
# to date; fails when a break no longer applies, does not build, or is not
# caught.
#
# Not listed, since no test can see it: the clip plane left on when the 2D
# state is set (mfSet2DState of either backend). The plane is enabled only
# by mfSetupView for a view behind a portal; every such view is followed by
# mfRenderWarpZone setting up its outer view again (the plane off unless
# that view is itself behind a portal), the frame's own view is never
# behind one, and the 2D state is set only by the lock and after the
# frame's own view: the plane is already off each time.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=build/linux32
JOBS=${JOBS:-8}
CORVANE=Scenes/CCorvaneStandinScenes.Draws
MIRAXEL=Scenes/CMiraxelScenes.Draws

NAMES=() FILES=() TESTS=() OLDS=() NEWS=()
# brk NAME FILE "TEST..." OLD NEW
brk() { NAMES+=("$1"); FILES+=("$2"); TESTS+=("$3"); OLDS+=("$4"); NEWS+=("$5"); }

D3D=RenderDll/Corvane_dll GL=RenderDll/Miraxo_dll COMMON=RenderDll/Common

brk sky-side-order-corvane $D3D/D3DSky.cpp "$CORVANE/SkyBoxSides" \
    'SIDE_TEXTURE[6] = {0, 2, 1, 3, 4, 5}' 'SIDE_TEXTURE[6] = {0, 1, 2, 3, 4, 5}'
brk sky-side-order-miraxel $GL/GLSky.cpp "$MIRAXEL/SkyBoxSides" \
    'kSideTexture[6] = {0, 2, 1, 3, 4, 5}' 'kSideTexture[6] = {0, 1, 2, 3, 4, 5}'
brk cloud-state-corvane $D3D/D3DSky.cpp "$CORVANE/CloudLayers" \
    $'            mfState(Layer.mnState);\n            fDrawCloudLayer' '            fDrawCloudLayer'
brk cloud-state-miraxel $GL/GLSky.cpp "$MIRAXEL/CloudLayers" \
    $'        Rd.mfState(Layer.mnState);\n        const bool bSmooth' '        const bool bSmooth'
brk portal-layer-state-corvane $D3D/D3DRenderFuncs.cpp "$CORVANE/Mirror $CORVANE/PortalsOfTwoObjects" \
    'pRd->mfState(pLayer->mnPortalState);' 'pRd->mfState(pLayer->mnState);'
brk portal-layer-state-miraxel $GL/GLRenderFuncs.cpp "$MIRAXEL/Mirror $MIRAXEL/PortalsOfTwoObjects" \
    'gRenderOGL->mfState(pLayer->mnPortalState);' 'gRenderOGL->mfState(pLayer->mnState);'
brk screen-vertex-white-corvane $D3D/D3DRenderFuncs.cpp "$CORVANE/ScreenEffectorColours" \
    'V.mnDiffuse = fDeviceColor(gRBOutColors[i]);' 'V.mnDiffuse = 0xFFFFFFFFu;'
brk screen-quad-white-corvane $D3D/D3DDraw2D.cpp "$CORVANE/ScreenEffectorColours" \
    $'    const uint32_t nColor = fD3DPackClientColor(pColor);\n    float Verts[4][6];\n    fSetQuadVertex(Verts[0], nX, nY' \
    $'    const uint32_t nColor = 0xFFFFFFFFu;\n    float Verts[4][6];\n    fSetQuadVertex(Verts[0], nX, nY'
brk screen-quad-white-miraxel $GL/GL2D.cpp "$MIRAXEL/ScreenEffectorColours" \
    'fAddEffectorQuad(*this, pEf, Dest, fColorBytes(pColor), ST);' 'fAddEffectorQuad(*this, pEf, Dest, 0xFFFFFFFFu, ST);'
brk stage-colour-op-unset-corvane $D3D/D3DRenderFuncs.cpp \
    "D3DRenderFuncsTest.SingleStageSetsTheColourOperationOnceAndDrawsTheTriangles $CORVANE/EnvironmentAfterBlendDiffuseAlpha" \
    $'    pRd->mfSetColorOp(pLayer->mStages[0].mnColorOp, 0);\n' ''
brk stage-environment-unset-miraxel $GL/GLRenderFuncs.cpp "$MIRAXEL/EnvironmentAfterBlendDiffuseAlpha" \
    $'    Rd.mfSetTexEnv(Stage.mnColorOp);\n' ''
brk unit0-environment-kept-miraxel $GL/GLRenderFuncs.cpp "$MIRAXEL/EnvironmentAfterBlendDiffuseAlpha" \
    $'    Renderer.mfSetTexEnv(ECO_Modulate);\n    fDrawBatchOrCommands(bCommands);' '    fDrawBatchOrCommands(bCommands);'
brk unit1-coordinates-corvane $D3D/D3DRenderFuncsMT.cpp "$CORVANE/MultitextureCoordinates" \
    'gRBStrided.textureCoords[1].lpvData = gRBOutTexCoords[0];' 'gRBStrided.textureCoords[1].lpvData = gRBOutTexCoords[1];'
brk unit1-coordinates-miraxel $GL/GLRenderFuncs.cpp "$MIRAXEL/MultitextureCoordinates" \
    'fPointUnitTexCoords(Renderer, 1, 0);' 'fPointUnitTexCoords(Renderer, 1, 1);'
brk lightmap-unbound-corvane $D3D/D3DStageBind.cpp "$CORVANE/LightmapUnderTexture $CORVANE/LightmapsOfTwoEffectors" \
    $'    pRenderer->mfBindTexture(pTex->mnBind, nFormat);\n    return 1;' \
    $'    if (!mnLightmapStage)\n        pRenderer->mfBindTexture(pTex->mnBind, nFormat);\n    return 1;'
brk lightmap-unbound-miraxel $GL/GLTexBind.cpp "$MIRAXEL/LightmapsOfTwoEffectors" \
    $'    GL_Bind(pTex->mnBind);\n    return 1;\n    GUARDED_END' \
    $'    if (!mnLightmapStage)\n        GL_Bind(pTex->mnBind);\n    return 1;\n    GUARDED_END'
brk lightmap-unbound-after-empty-style-miraxel $GL/GLTexBind.cpp "$MIRAXEL/EmptyLightStyleRectangle" \
    $'        if (!bBound)\n            GL_Bind(pTex->mnBind);' '        (void)bBound;'
brk portal-object-matrix-corvane $D3D/D3DPortals.cpp "$CORVANE/PortalsOfTwoObjects" \
    $'    mfPortalObjectView(pPortal);\n    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);' \
    '    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);'
brk portal-object-rotation-corvane $D3D/D3DPortals.cpp "$CORVANE/PortalsOfTwoObjects" \
    $'        RotateForObject(pObject->mOrigin, pObject->mAxes);\n        pModelView = gCurTransform.mModelView;' \
    '        (void)pObject;'
brk portal-object-matrix-miraxel $GL/GLPortals.cpp "$MIRAXEL/PortalsOfTwoObjects" \
    $'        mfSetupView(0);\n        pglLoadMatrixf(gCurTransform.mModelView);\n' $'        mfSetupView(0);\n'
brk portal-rect-object-matrix-miraxel $GL/GLPortals.cpp "$MIRAXEL/PortalsOfTwoObjects" \
    $'        RotateForObject(pObject->mOrigin, pObject->mAxes);\n        pglLoadMatrixf(gCurTransform.mModelView);\n    }\n    else\n        pglLoadMatrixf(gCurView.mTransform.mModelView);' \
    $'        (void)pObject;\n    }\n    pglLoadMatrixf(gCurView.mTransform.mModelView);'
brk nested-portal-clip-plane-kept-corvane $D3D/D3DPortals.cpp "$CORVANE/MirrorInMirror" \
    $'    mfPortalObjectView(pPortal);\n    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CLIPPLANEENABLE, 0);' \
    '    mfPortalObjectView(pPortal);'
brk outer-portal-view-whole-viewport-corvane $D3D/D3DPortals.cpp "$CORVANE/MirrorInMirror" \
    $'    if (gCurView.mbPortal)\n        fNarrowViewportToRect(Viewport, gCurView.mClipRect);\n' ''
brk portal-view-whole-screen-corvane $D3D/D3DFrameRender.cpp "$CORVANE/PortalsOfTwoObjects" \
    'if (gCurView.mbPortal && fNarrowToPortalRect(' 'if (!pView && fNarrowToPortalRect('
brk portal-view-whole-screen-miraxel $GL/GLView.cpp "$MIRAXEL/PortalsOfTwoObjects" \
    $'    const int16_t* pRect = gCurView.mClipRect;\n    pglScissor' $'    const int16_t* pRect = gCurView.mViewport;\n    pglScissor'
brk main-view-overwritten $COMMON/View/ViewFrame.cpp "$CORVANE/DistanceScaledGlowInMirror $MIRAXEL/DistanceScaledGlowInMirror" \
    $'    if (!pView->mbPortal)\n        gMainView = *pView;' '    gMainView = *pView;'
brk light-split-at-node $COMMON/View/ViewVisibility.cpp "$CORVANE/DynamicLightAtANode $MIRAXEL/DynamicLightAtANode" \
    $'                if (fD < pLight[3])\n                    nBack |= nBit;' \
    $'                else if (fD < pLight[3])\n                    nBack |= nBit;'
brk portals-of-two-objects-merged $COMMON/View/ViewPortals.cpp "$CORVANE/PortalsOfTwoObjects $MIRAXEL/PortalsOfTwoObjects" \
    'if (pEntries[i].mpPlane == pPlane && pEntries[i].mnObject == Candidate.mnObject)' 'if (pEntries[i].mpPlane == pPlane)'
brk portal-camera-left-axis $COMMON/View/ViewPortals.cpp "$CORVANE/PortalsOfTwoObjects $MIRAXEL/PortalsOfTwoObjects" \
    'pCamera->mAxes[1][k] = -Right[k];' 'pCamera->mAxes[1][k] = Right[k];'
brk flare-fade-kept-after-unseen-frame $COMMON/Elements/REFlareVisible.cpp "$CORVANE/CoronaFade $MIRAXEL/CoronaFade" \
    'if (Slot.mnFrame != gFrameCounter - 1)' 'if (false)'
brk flare-fade-restarted-every-frame $COMMON/Elements/REFlareVisible.cpp "$CORVANE/CoronaFade $MIRAXEL/CoronaFade" \
    'if (Slot.mnFrame != gFrameCounter - 1)' 'if (true)'
brk blend-up-not-flipped-in-mirror $COMMON/Elements/REPolyBlend.cpp "$CORVANE/BlendedPolygonInMirror $MIRAXEL/BlendedPolygonInMirror" \
    'const float fUp = gCurView.mbMirror ? -1.0f : 1.0f;' 'const float fUp = 1.0f;'
brk item-model-not-current-corvane $D3D/D3DDrawAll.cpp "$CORVANE/TwoMotionModels" \
    $'                    gRBCurModel = pObject->mnModel < CModel::mModels.mnUse ? CModel::mModels.mpData[pObject->mnModel]\n                                                                          : nullptr;\n' ''
brk item-model-not-current-miraxel $GL/GLRenderItems.cpp "$MIRAXEL/TwoMotionModels" \
    $'                    gRBCurModel = pObject->mnModel < CModel::mModels.mnUse ? CModel::mModels.mpData[pObject->mnModel]\n                                                                          : nullptr;\n' ''

brk depth-equal-kept-corvane $D3D/D3DState.cpp "CD3DStateTest.ClearedBitsSetTheirDefaultStatesBack" \
    'D3DCMP_EQUAL : D3DCMP_LESSEQUAL' 'D3DCMP_EQUAL : D3DCMP_LESS'
brk depth-equal-kept-miraxel $GL/GLState.cpp "CMiraxelStateTest.AppliesOnlyWhatChanged" \
    'GL_EQUAL : GL_LEQUAL' 'GL_EQUAL : GL_LESS'
brk light-pass-depth-miraxel $GL/GLDynLight.cpp "CGLFlushTest.ALightPassTestsForTheWallsDepthWithoutWritingIt" \
    'STATE_LIGHT = 0x100023' 'STATE_LIGHT = 0x000023'
brk cloud-zone-colours-corvane $D3D/D3DSky.cpp "$CORVANE/SmoothCloudZones" \
    $'gEfManager.mSkySmoothCornerColors1[k],\n                               gEfManager.mSkySmoothCornerColors0[k]' \
    $'gEfManager.mSkySmoothCornerColors0[k],\n                               gEfManager.mSkySmoothCornerColors1[k]'
brk cloud-zone-colours-miraxel $GL/GLSky.cpp "$MIRAXEL/SmoothCloudZones" \
    $'M.mSkySmoothCornerColors1[k],\n                                        M.mSkySmoothCornerColors0[k]' \
    $'M.mSkySmoothCornerColors0[k],\n                                        M.mSkySmoothCornerColors1[k]'
brk picture-edge-miraxel $GL/GL2D.cpp "$MIRAXEL/PictureEdges" \
    $'    pglTexCoord2i(1, 0);\n    pglVertex2i(nX + nWidth, nY);' $'    pglTexCoord2i(1, 0);\n    pglVertex2i(nX + nWidth - 1, nY);'
brk effector-quad-edge-corvane $D3D/D3DDraw2D.cpp "$CORVANE/PictureEdges" \
    $'    fSetQuadVertex(Verts[2], nX + nWidth, nY + nHeight, nColor, 1.0f, 1.0f);\n    fSetQuadVertex(Verts[3], nX, nY + nHeight, nColor, 0.0f, 1.0f);\n    mfAddPolygon(pEffector->mnId' \
    $'    fSetQuadVertex(Verts[2], nX + nWidth, nY + nHeight - 1, nColor, 1.0f, 1.0f);\n    fSetQuadVertex(Verts[3], nX, nY + nHeight - 1, nColor, 0.0f, 1.0f);\n    mfAddPolygon(pEffector->mnId'
brk effector-quad-edge-miraxel $GL/GL2D.cpp "$MIRAXEL/PictureEdges" \
    'const float x1 = x0 + pDest[2], y1 = y0 + pDest[3];' 'const float x1 = x0 + pDest[2] - 1, y1 = y0 + pDest[3];'
brk fog-end-miraxel $GL/GLFrame.cpp "CGLFrameCycleTest.FogSetUpReachesTheContext" \
    'pglFogf(GL_FOG_END, mFogDensity * 10000.0f)' 'pglFogf(GL_FOG_END, mFogDensity * 1000.0f)'
brk particle-colour-miraxel $GL/GLParticles.cpp "CGLFrameCycleTest.ParticlesArePointsOrLinesFromTheirTrail" \
    $'            pglColor4fv(p->mColor);\n            pglVertex3fv(p->mPos);' $'            pglColor4fv(p->mPrevColor);\n            pglVertex3fv(p->mPos);'
brk animation-colour-op-kept-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.AnimationLayersModulateAfterAnotherColourOperation" \
    $'    pRd->mfSetColorOp(ECO_Modulate, 0);\n    gRBStrided.diffuse.lpvData = gRBOutColors;' '    gRBStrided.diffuse.lpvData = gRBOutColors;'
brk command-array-state-unset-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.EachKindAppliesItsLayersStateWord" \
    $'    pRd->mfState(pLayer->mnState);\n    fRBDrawCommands' '    fRBDrawCommands'
brk command-array-state-unset-miraxel $GL/GLRenderFuncs.cpp "CGLFlushTest.EachKindAppliesItsLayersStateWord" \
    $'    gRenderOGL->mfState(pLayer->mnState);\n    GL_DrawCommands' '    GL_DrawCommands'
brk screen-points-white-miraxel $GL/GL2D.cpp "CGLFrameCycleTest.ScreenPointsAndLinesTakeTheCallersColour" \
    $'    pglColor4fv(pColor);\n    pglBegin(nMode);' $'    pglColor4f(1, 1, 1, 1);\n    pglBegin(nMode);'
brk corona-weights-even-corvane $D3D/D3DFlares.cpp "CD3DFlaresTest.CoronaCoverageWeighsItsSamples" \
    'CORONA_WEIGHTS[3][3] = {{1, 2, 1}, {2, 3, 2}, {1, 2, 1}}' 'CORONA_WEIGHTS[3][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}'
brk light-falloff-miraxel $GL/GLDynLight.cpp "CGLLightPassTest.APassAddsTheWallTimesTheDotTheColourAndTheFalloff" \
    'return a < r * 0.5f ? 1.0f : 2.0f * (r - a) / r;' 'return a < r * 0.5f ? 1.0f : (r - a) / r;'
brk light-falloff-one-side-miraxel $GL/GLDynLight.cpp "CGLLightPassTest.APassAddsTheWallTimesTheDotTheColourAndTheFalloff" \
    'const float a = dz < 0 ? -dz : dz;' 'const float a = dz;'
brk light-dot-unbound-miraxel $GL/GLDynLight.cpp \
    "CGLLightPassTest.APassAddsTheWallTimesTheDotTheColourAndTheFalloff CGLLightPassTest.OnlyTheLightsOfTheBatchsMaskAdd" \
    $'    if (Rd.mpDotTexture)\n        GL_Bind(fGLTex(Rd.mpDotTexture)->mnBind);\n    Rd.mfState(STATE_LIGHT);' '    Rd.mfState(STATE_LIGHT);'
brk light-mask-ignored-miraxel $GL/GLDynLight.cpp "CGLLightPassTest.OnlyTheLightsOfTheBatchsMaskAdd" \
    'if (!(gRBLightMask & (1u << i)) || !gViewLights[i])' 'if (!gViewLights[i])'
brk sun-flare-texture-transposed-miraxel $GL/GLFlares.cpp "CGLFrameCycleTest.SunFlaresAddTheirUprightTextureOverAllTheViewDrew" \
    'kST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}}' 'kST[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}}'
brk sun-flare-depth-tested-miraxel $GL/GLFlares.cpp "CGLFrameCycleTest.SunFlaresAddTheirUprightTextureOverAllTheViewDrew" \
    'SUN_FLARE_STATE = 0x10022' 'SUN_FLARE_STATE = 0x22'
brk particle-point-size-kept-miraxel $GL/GLParticles.cpp "CGLFrameCycleTest.ASprayLeavesPointsAndLinesOnePixelWide" \
    $'        else\n            pglPointSize(1.0f);\n    }' '    }'
brk particle-line-width-kept-miraxel $GL/GLParticles.cpp "CGLFrameCycleTest.ASprayLeavesPointsAndLinesOnePixelWide" \
    $'        if (bLines)\n            pglLineWidth(1.0f);\n        else\n            pglPointSize(1.0f);' '        pglPointSize(1.0f);'
brk particle-state-unset-miraxel $GL/GLParticles.cpp "CGLFrameCycleTest.SprayParticlesTakeTheTextureAndStateOfTheirBatchsLayer" \
    $'        mfState(gRBLayerArray[0].mnState);\n' ''
brk particle-texture-unbound-miraxel $GL/GLParticles.cpp "CGLFrameCycleTest.SprayParticlesTakeTheTextureAndStateOfTheirBatchsLayer" \
    $'        gRBLayerArray[0].mStages[0].mfBindTexture(0, -1);\n' ''
brk screen-read-gamma-skipped-miraxel $GL/GLScreenRead.cpp "CGLFrameCycleTest.ScreenReadShowsTheFrameThroughTheHardwareGamma" \
    $'    if (mbHWGamma)\n        for' $'    if (false)\n        for'
brk light-falloff-plateau-corvane $D3D/D3DDynLight.cpp "CDynLightFixture.LightsDrawOnlyWhatTheirSquareTouches" \
    'if (a < r * 0.5f)' 'if (a < r * 0.25f)'
brk light-triangle-two-corners-corvane $D3D/D3DDynLight.cpp "CDynLightFixture.TrianglesAreLeftOutOnlyBeyondOneSideOfTheSquare" \
    'if (gClipCodes[pTri[0]] & gClipCodes[pTri[1]] & gClipCodes[pTri[2]])' 'if (gClipCodes[pTri[0]] & gClipCodes[pTri[1]])'
brk light-square-side-code-corvane $D3D/D3DDynLight.cpp "CDynLightFixture.TrianglesAreLeftOutOnlyBeyondOneSideOfTheSquare" \
    $'    if (v < 0.0f)\n        n |= 4;' $'    if (v < 0.0f)\n        n |= 1;'
brk screen-points-y-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.PointsLinesAndClears" \
    'pVerts[i].y = pXYZ[3 * i + 1];' 'pVerts[i].y = pXYZ[3 * i];'
brk picture-unbound-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.WholePicturesAreOpaqueWhiteOverTheUnitSquare" \
    $'    if (pTex)\n        mfBindTexture(fD3DTex(pTex)->mnBind, 0);' '    (void)pTex;'
brk picture-source-far-edge-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.PicturesDrawOneFanWithTheirCoordinatesColourAndState" \
    '(pSource[1] + pSource[3]) / fH};' 'pSource[3] / fH};'
brk effector-picture-lightmap-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.PartialEffectorMeasuresTheFirstUsedPicture" \
    'if (Stage.mpTexture && !Stage.mnLightmapStage)' 'if (Stage.mpTexture)'
brk effector-picture-unused-layer-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.PartialEffectorMeasuresTheFirstUsedPicture" \
    $'        if (!Layer.mnInUse)\n            continue;\n        for (SEfTexture& Stage' '        for (SEfTexture& Stage'
brk polygon-offset-unset-miraxel $GL/GLRenderBuffer.cpp "CGLFlushTest.APolygonOffsetBatchIsPulledNearerDuringItsFlushOnly" \
    $'            pglEnable(GL_POLYGON_OFFSET_FILL);\n' ''
brk polygon-offset-swapped-miraxel $GL/GLRenderBuffer.cpp "CGLFlushTest.APolygonOffsetBatchIsPulledNearerDuringItsFlushOnly" \
    'pglPolygonOffset(gl_OffsetFactor.mfValue, gl_OffsetUnits.mfValue);' 'pglPolygonOffset(gl_OffsetUnits.mfValue, gl_OffsetFactor.mfValue);'
brk polygon-offset-kept-miraxel $GL/GLRenderBuffer.cpp "CGLFlushTest.APolygonOffsetBatchIsPulledNearerDuringItsFlushOnly" \
    $'        if (bOffset)\n            pglDisable(GL_POLYGON_OFFSET_FILL);\n' ''
SKY=CD3DSkyTest
brk cloud-scroll-direction-corvane $D3D/D3DSky.cpp "$SKY.CloudLayerIsOneScrolledQuadAboveTheEye" \
    'pOut->tv = (t + 1.0f) * gCloudScale - fFrac;' 'pOut->tv = (t + 1.0f) * gCloudScale + fFrac;'
brk cloud-speed-corvane $D3D/D3DSky.cpp "$SKY.CloudLayerIsOneScrolledQuadAboveTheEye" \
    'gCloudScroll = gTime * 0.05f * Layer.mfCloudsSpeed;' 'gCloudScroll = gTime * 0.5f * Layer.mfCloudsSpeed;'
brk cloud-height-not-over-eye-corvane $D3D/D3DSky.cpp "$SKY.CloudLayerIsOneScrolledQuadAboveTheEye" \
    'pOut->z = gCurView.mOrigin[2] + gCloudHeight;' 'pOut->z = gCloudHeight;'
brk sky-top-under-clouds-corvane $D3D/D3DSky.cpp "$SKY.CloudLayerIsOneScrolledQuadAboveTheEye" \
    'if ((nSide == 4 && nClouds) || !pTex || pTex == mpNoTexture)' 'if (!pTex || pTex == mpNoTexture)'
brk sky-box-edge-heights-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    'pOut->z = gCurView.mOrigin[2] + (z < 0.0f ? -4096.0f : 12288.0f);' 'pOut->z = gCurView.mOrigin[2] + z;'
brk sky-box-t-unflipped-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    'pOut->tv = 1.0f - fClampST((t + 1.0f) / 2.0f);' 'pOut->tv = fClampST((t + 1.0f) / 2.0f);'
brk sky-box-edges-unclamped-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    'float fClampST(float f) { return f < 0.0125f ? 0.0125f : (f > 0.9875f ? 0.9875f : f); }' 'float fClampST(float f) { return f; }'
brk sky-box-side-mirrored-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    '    case 3: x = -b[0]; y = -b[2]; z = b[1]; break;' '    case 3: x = b[0]; y = -b[2]; z = b[1]; break;'
brk sky-border-alpha-unset-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    '            pColor[0] = pColor[1] = pColor[2] = pColor[3] = 1.0f;' '            pColor[0] = pColor[1] = pColor[2] = 1.0f;'
brk sky-cull-mode-kept-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    $'    mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);\n    const float fFlash' '    const float fFlash'
brk sky-box-state-unset-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    $'    mfState(SKY_BOX_STATE);\n' ''
brk sky-end-state-unset-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    $'    mfState(SKY_END_STATE);\n' ''
brk sky-side-behind-drawn-corvane $D3D/D3DSky.cpp "$SKY.BoxSidesStandAroundTheEyeBlendedWithoutCulling" \
    $'        if (CullBox(Bounds, Bounds + 3))\n            continue;\n' ''
brk sky-flash-ignored-corvane $D3D/D3DSky.cpp "$SKY.FlashBrightensTheBorderColourButNotItsAlpha" \
    'const float fFlash = (gViewDef.mnFlags & VIEW_FLASH_SHOWING) ? FLASH_FACTOR : 0.0f;' 'const float fFlash = 0.0f;'
brk sky-flash-alpha-corvane $D3D/D3DSky.cpp "$SKY.FlashBrightensTheBorderColourButNotItsAlpha" \
    'pColor[2] * fFlash, pColor[3]);' 'pColor[2] * fFlash, pColor[3] * fFlash);'
brk fog-start-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.FogModeNamesSelectTableModes" \
    'D3DRENDERSTATE_FOGSTART, fFogFloatBits(1.0f)' 'D3DRENDERSTATE_FOGSTART, fFogFloatBits(0.0f)'
brk fog-hardware-off-ignored-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.FogModeNamesSelectTableModes" \
    'if (d3d_NoHWfog.mnValue || !mnFogMode)' 'if (!mnFogMode)'
brk lock-2d-world-kept-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.LockSetsThe2DStateOverAViewsState" \
    'pDevice->SetTransform(D3DTRANSFORMSTATE_WORLD, &Identity);' '(void)Identity;'
brk lock-2d-depth-bias-kept-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.LockSetsThe2DStateOverAViewsState" \
    $'    pDevice->SetRenderState(D3DRENDERSTATE_ZBIAS, 0);\n' ''
brk lock-2d-opaque-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.LockSetsThe2DStateOverAViewsState" \
    'mfState(STATE_WORD_2D);' 'mfState(STATE_WORD_2D_OPAQUE);'
brk lock-2d-clip-height-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.LockSetsThe2DStateOverAViewsState" \
    'Clip.maxy = static_cast<float>(mnScreenHeight);' 'Clip.maxy = static_cast<float>(mnScreenWidth);'
PICS=CGL2DPicturesTest
brk picture-part-far-edge-by-width-miraxel $GL/GL2D.cpp "$PICS.APartOfAPictureShowsItsSourceRectangleInTexels" \
    't1 = (pSource[1] + pSource[3]) / H;' 't1 = (pSource[1] + pSource[3]) / W;'
brk picture-part-whole-height-by-width-miraxel $GL/GL2D.cpp "$PICS.APartOfAPictureShowsItsSourceRectangleInTexels" \
    $'    if (pSource[3] < 0)\n        pSource[3] = pRecord->mnSrcHeight;\n    const float s0' \
    $'    if (pSource[3] < 0)\n        pSource[3] = pRecord->mnSrcWidth;\n    const float s0'
brk picture-part-always-tinted-miraxel $GL/GL2D.cpp "$PICS.APartsFlagsChooseBlendAndTintForItself" \
    $'        if (nFlags & 2)\n            pglColor4fv(pColor);\n        else\n            pglColor4f(1, 1, 1, 1);' '        pglColor4fv(pColor);'
brk picture-part-tint-kept-miraxel $GL/GL2D.cpp "$PICS.APartsFlagsChooseBlendAndTintForItself" \
    $'    if (nFlags & 2)\n        pglColor4f(1, 1, 1, 1);\n    return 1;' '    return 1;'
brk picture-part-always-blended-miraxel $GL/GL2D.cpp "$PICS.APartOfAPictureShowsItsSourceRectangleInTexels $PICS.APartsFlagsChooseBlendAndTintForItself" \
    'nWord = (nFlags & 1) ? STATE_2D : STATE_NO_DEPTH_TEST;' 'nWord = STATE_2D;'
brk effector-part-far-edge-by-width-miraxel $GL/GL2D.cpp "$PICS.APartOfAnEffectorsPictureByTexelsOrByScales" \
    'ST[3] = (pSource[1] + pSource[3]) / H;' 'ST[3] = (pSource[1] + pSource[3]) / W;'
brk effector-part-t-by-s-scale-miraxel $GL/GL2D.cpp "$PICS.APartOfAnEffectorsPictureByTexelsOrByScales" \
    'ST[3] = (pSource[1] + pSource[3]) * fTScale;' 'ST[3] = (pSource[1] + pSource[3]) * fSScale;'
brk effector-part-default-height-miraxel $GL/GL2D.cpp "$PICS.APartOfAnEffectorsPictureByTexelsOrByScales" \
    'pSource[3] = static_cast<int>(1.0f / fTScale);' 'pSource[3] = static_cast<int>(1.0f / fSScale);'
SKY=CGLSkyTest.TheSideAheadShowsItsPictureUprightTintedByTheBorderAndTheFlash
brk sky-picture-upside-down-miraxel $GL/GLSky.cpp "$SKY" 'pOut[4] = 1 - fT;' 'pOut[4] = fT;'
brk sky-border-ignored-miraxel $GL/GLSky.cpp "$SKY" \
    'float Color[4] = {C[0], C[1], C[2], C[3]};' 'float Color[4] = {1, 1, 1, 1};'
brk sky-flash-ignored-miraxel $GL/GLSky.cpp "$SKY" 'VIEW_FLASH_SHOWING) ? 1.5f : 0.0f;' 'VIEW_FLASH_SHOWING) ? 1.0f : 0.0f;'
brk bump-wave-cosine-corvane $D3D/D3DRenderFuncsMT.cpp "D3DBumpEnvTest.MatrixFollowsTheBumpEvalMode" \
    'M.m11 = gCosTable[i] * W.mfAmp + W.mfLevel;' 'M.m11 = gSinTable[i] * W.mfAmp + W.mfLevel;'
brk bump-wave-sign-corvane $D3D/D3DRenderFuncsMT.cpp "D3DBumpEnvTest.MatrixFollowsTheBumpEvalMode" \
    'M.m01 = -s;' 'M.m01 = s;'
brk bump-third-stage-argument-corvane $D3D/D3DRenderFuncsMT.cpp "D3DBumpEnvTest.SetUpAndRestoreTheThreeStages" \
    'SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);' 'SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_DIFFUSE);'
brk bump-third-stage-coordinates-corvane $D3D/D3DRenderFuncsMT.cpp "D3DBumpEnvTest.BumpLayerDrawsTheThirdStagesCoordinatesSecond" \
    'gRBStrided.textureCoords[1].lpvData = gRBOutTexCoords[2];' 'gRBStrided.textureCoords[1].lpvData = gRBOutTexCoords[1];'
brk sun-flare-texture-turned-corvane $D3D/D3DFlares.cpp "CD3DFlaresTest.SunFlaresLieOnTheLineToTheSunWhenItIsAhead" \
    'const float UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};' 'const float UV[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};'
brk corona-rows-from-top-corvane $D3D/D3DFlares.cpp "CD3DFlaresTest.CoronaSamplesTheRowsOfItsHeightFromTheBottom" \
    '> 0 ? mnScreenHeight - Slot.mnScreenY - CORONA_STEP' '> 0 ? Slot.mnScreenY - CORONA_STEP'
brk screen-last-triangle-dropped-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.ScreenBatchesDrawAtMost1024PretransformedVertices" \
    'for (int n = 0; n + 2 < gRBNumIndices; n += 3)' 'for (int n = 0; n + 3 < gRBNumIndices; n += 3)'
brk portal-lightmap-layer-drawn-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.LayersThatDrawNothing" \
    'if (fRBSkipFogLayer(pLayer) || pLayer->mStages[0].mnLightmapStage || !pRd->mDirect3DDevice7)' \
    'if (fRBSkipFogLayer(pLayer) || !pRd->mDirect3DDevice7)'
brk finished-spray-drawn-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.LayersThatDrawNothing" \
    'if (gRBCurEffector->mpClientEffect && gRBCurObject && gRBCurObject->mnFinished == 1)' 'if (false)'
brk hardware-fog-switch-ignored-miraxel $GL/GLFrame.cpp "CGLFrameCycleTest.NoHardwareFogLeavesTheContextsFogOff" \
    'if (gl_NoHWfog.mnValue || !mnFogMode)' 'if (!mnFogMode)'
GLOW=CGLFrameCycleTest.SmoothLightsGlowAddedOverTheFrame
brk light-glow-radius-miraxel $GL/GLView.cpp "$GLOW" \
    'const float r = pLight->mfRadius * 0.35f;' 'const float r = pLight->mfRadius * 0.5f;'
brk light-glow-green-of-red-miraxel $GL/GLView.cpp "$GLOW" \
    'pglColor3f(pLight->mColor[0] * 0.2f, pLight->mColor[1] * 0.2f' 'pglColor3f(pLight->mColor[0] * 0.2f, pLight->mColor[0] * 0.2f'
brk light-glow-alpha-blended-miraxel $GL/GLView.cpp "$GLOW" 'STATE_GLOW = 0x22;' 'STATE_GLOW = 0x65;'
brk light-glow-texture-left-off-miraxel $GL/GLView.cpp "$GLOW" \
    $'        pglColor3f(1, 1, 1);\n        pglEnable(GL_TEXTURE_2D);' '        pglColor3f(1, 1, 1);'
brk blend-source-alpha-factors-swapped-miraxel $GL/GLState.cpp "CMiraxelStateTest.EachBlendCodeNamesItsFactor" \
    'GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE};' 'GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_SRC_ALPHA_SATURATE};'
brk procedures-switch-ignored-corvane $D3D/D3DStageBind.cpp "CCorvaneProcedureLayerTest.AWaterLayerUploadsChangingTexels" \
    'if (mpProcedure && r_TexProcedures.mnValue)' 'if (mpProcedure)'
brk view-depth-range-kept-corvane $D3D/D3DView.cpp "CD3DViewTest.ViewStateReplacesWhatTheDeviceWasLeftWith" \
    $'    Viewport.dvMaxZ = 1.0f;\n' ''
brk view-depth-bias-kept-corvane $D3D/D3DView.cpp "CD3DViewTest.ViewStateReplacesWhatTheDeviceWasLeftWith" \
    $'    mnZBias = 0;\n' ''
brk view-clip-extents-from-zero-corvane $D3D/D3DView.cpp "CD3DViewTest.ViewStateReplacesWhatTheDeviceWasLeftWith" \
    $'    Clip.miny = pClip[1];\n    Clip.maxy = static_cast<float>(pClip[1] + pClip[3]);' \
    $'    Clip.miny = 0;\n    Clip.maxy = static_cast<float>(pClip[3]);'
brk first-view-fog-unset-corvane $D3D/D3DView.cpp "CD3DViewTest.FirstViewSetsUpTheFog" \
    $'        mfSetupFog();\n' ''
SPRAYQ=CParticleQuadTest
brk spray-quad-coordinates-transposed $COMMON/Elements/REParticleSprayDraw.cpp "$SPRAYQ.AQuadFacesTheViewAndTurnsOverInAMirror" \
    'kQuadST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};' 'kQuadST[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};'
brk spray-quad-up-kept-in-mirror $COMMON/Elements/REParticleSprayDraw.cpp "$SPRAYQ.AQuadFacesTheViewAndTurnsOverInAMirror" \
    'const float fUpSign = gCurView.mbMirror ? -1.0f : 1.0f;' 'const float fUpSign = 1.0f;'
brk spray-segments-unbounded $COMMON/Elements/REParticleSprayDraw.cpp "$SPRAYQ.SegmentsStepFromTheTrailTowardsTheParticle" \
    $'                    if (nCount > P.mnSegmsMax)\n                        nCount = P.mnSegmsMax;\n' ''
brk spray-spark-parameters-ignored $COMMON/Elements/REParticleSprayDraw.cpp "$SPRAYQ.SegmentsStepFromTheTrailTowardsTheParticle" \
    'const SParticleParams& P = p->mbSpark ? mInfo.mSpark : mInfo.mParticle;' 'const SParticleParams& P = mInfo.mParticle;'
brk spray-segments-truncated $COMMON/Elements/REParticleSprayDraw.cpp "$SPRAYQ.SegmentsStepFromTheTrailTowardsTheParticle" \
    'nCount = int(std::trunc(n + 0.5f));' 'nCount = int(std::trunc(n));'
brk bump-filler-order-corvane $D3D/D3DFillers.cpp "CD3DPoolBindTest.EachClassTakesTheBestFillerOfTheFormatsPresent" \
    'gTexFillers[PF_BumpU8V8] ? gTexFillers[PF_BumpU8V8] : gTexFillers[PF_BumpU5V5L6]' \
    'gTexFillers[PF_BumpU5V5L6] ? gTexFillers[PF_BumpU5V5L6] : gTexFillers[PF_BumpU8V8]'
brk bump-cache-flag-ignored-corvane $D3D/D3DFillers.cpp "CD3DPoolBindTest.ABumpTextureFlaggedNotToCacheKeepsNoConversion" \
    'bool bCaching = !(mfBump() && (Mip.mnFlags & TEXF_NOBUMPCACHE));' 'bool bCaching = true;'
PBLEND=CPolyBlendTest
brk blend-fixed-orient-faces-back $COMMON/Elements/REPolyBlend.cpp "$PBLEND.AFixedOrientSpansItsOwnAxes" \
    'pNormal[a] = -pOrient->mAxisZ[a];' 'pNormal[a] = pOrient->mAxisZ[a];'
brk blend-beam-end-width-of-start $COMMON/Elements/REPolyBlend.cpp "$PBLEND.ABeamRunsFromTheSourceToTheOriginAsWideAsItsScalesAtEachEnd" \
    'pVerts[2].mXYZ[a] = E[a] - fSY * Side[a];' 'pVerts[2].mXYZ[a] = E[a] - fSX * Side[a];'
brk blend-beam-side-reversed $COMMON/Elements/REPolyBlend.cpp "$PBLEND.ABeamRunsFromTheSourceToTheOriginAsWideAsItsScalesAtEachEnd" \
    'fCross(Dir, U, Side);' 'fCross(U, Dir, Side);'
brk blend-relative-to-view-y-dropped $COMMON/Elements/REPolyBlend.cpp "$PBLEND.ABlendStandsByItsObjectsFlagsAndTakesItsLightStyle" \
    'pPos[1] = gViewOrigin[1] + pObject->mOrigin[1];' 'pPos[1] = pObject->mOrigin[1];'
brk blend-light-style-fourth-word-dropped $COMMON/Elements/REPolyBlend.cpp "$PBLEND.ABlendStandsByItsObjectsFlagsAndTakesItsLightStyle" \
    'memcpy(pColor, &Style, 4 * sizeof(float));' 'memcpy(pColor, &Style, 3 * sizeof(float));'
brk finished-client-effect-drawn-miraxel $GL/GLRenderFuncs.cpp "CGLFlushTest.AClientEffectOfAFinishedObjectDrawsNothing" \
    'if (gRBCurEffector->mpClientEffect && gRBCurObject && gRBCurObject->mnFinished == 1)' 'if (false)'
brk view-depth-range-kept-miraxel $GL/GLView.cpp "CGLFrameCycleTest.AViewsSetUpRestoresTheWholeDepthRange" \
    $'    pglDepthRange(0, 1);\n    mfState(STATE_DEFAULT_3D);' '    mfState(STATE_DEFAULT_3D);'
brk procedures-switch-ignored-miraxel $GL/GLTexBind.cpp "CGLFrameCycleTest.WithoutProceduresAWaterWallStaysStill" \
    'if (mpProcedure && r_TexProcedures.mnValue)' 'if (mpProcedure)'
DRAWALL=CD3DFrameRenderTest.DrawAllGivesViewModelsTheNearDepthRangeAndRestoresTheView
brk view-model-depth-range-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    'constexpr float VIEW_MODEL_DEPTH = 0.3f;' 'constexpr float VIEW_MODEL_DEPTH = 1.0f;'
brk view-model-range-kept-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    'Viewport.dvMaxZ = bViewModel ? VIEW_MODEL_DEPTH : mDepthFar;' 'Viewport.dvMaxZ = VIEW_MODEL_DEPTH;'
brk world-space-view-model-missed-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    'if (nItemObject >= 0 && (gRBObjects[nItemObject]->mnFlags & COF_VIEWMODEL))' 'if (false)'
brk lit-items-batched-with-unlit-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    'if (pEffector != pCurrent || pFog != pCurFog || nLit != nCurLit)' 'if (pEffector != pCurrent || pFog != pCurFog)'
brk draw-all-depth-range-kept-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    $'            Viewport.dvMaxZ = mDepthFar;\n            mDirect3DDevice7->SetViewport(&Viewport);' \
    '            mDirect3DDevice7->SetViewport(&Viewport);'
brk draw-all-cull-mode-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    'SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);' 'SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);'
brk draw-all-object-not-given-back-corvane $D3D/D3DDrawAll.cpp "$DRAWALL" \
    $'        gRBCurObject = pSavedObject;\n' ''
BOLT=CD3DSkyTest.LightningStrikesThenShowsItsBoltAcrossTheView
brk lightning-strike-unmarked-corvane $D3D/D3DSky.cpp "$BOLT" \
    'gViewDef.mnFlags |= VIEW_FLASH_FIRED;' '(void)0;'
brk lightning-bolt-one-sided-corvane $D3D/D3DSky.cpp "$BOLT" \
    'B[i] = F[i] + h * gCurView.mLeft[i];' 'B[i] = F[i] - h * gCurView.mLeft[i];'
brk lightning-bolt-height-corvane $D3D/D3DSky.cpp "$BOLT" \
    'const float H = gCloudHeight * 5.0f, z = gCurView.mOrigin[2];' 'const float H = gCloudHeight, z = gCurView.mOrigin[2];'
brk lightning-bolt-twisted-corvane $D3D/D3DSky.cpp "$BOLT" \
    '{B[0], B[1], z - H, 2}, {A[0], A[1], z - H, 3}};' '{B[0], B[1], z - H, 2}, {A[0], A[1], z + H, 3}};'
brk lightning-bolt-texture-turned-corvane $D3D/D3DSky.cpp "$BOLT" \
    'const float UV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};' 'const float UV[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};'
DETAIL=CGLLightPassTest.DetailLevelsAddTheDetailTextureInShrinkingSquares
brk detail-square-shrinks-by-half-miraxel $GL/GLDynLight.cpp "$DETAIL" 'r *= 0.25f, fScale *= 4.0f' 'r *= 0.5f, fScale *= 4.0f'
brk detail-vertex-grey-white-miraxel $GL/GLDynLight.cpp "$DETAIL" '{{127, 127, 127, static_cast' '{{255, 255, 255, static_cast'
brk detail-multitexture-left-on-miraxel $GL/GLDynLight.cpp "$DETAIL" $'    }\n    Rd.mfEnableMultitexture(0);\n}' $'    }\n}'
brk lines-overlay-of-commands-by-indices-miraxel $GL/GLRenderBuffer.cpp "CGLFlushTest.TheLinesOverlayOfCommandArraysFollowsTheCommands" \
    $'    if (gRBExtIndices)\n        GL_DrawCommands(gRBExtIndices);\n    else\n        GL_DrawIndices' '    GL_DrawIndices'
brk frame-light-vector-stale-corvane $D3D/D3DFrameRender.cpp "CD3DFrameRenderTest.AFrameStartsFromTheWorldsLightAndTheOuterPortalLevel" \
    $'    std::memcpy(gLightVector, WORLD_LIGHT_VECTOR, sizeof gLightVector);\n' ''
brk view-light-vector-unset-corvane $D3D/D3DView.cpp "CD3DFrameRenderTest.AFrameStartsFromTheWorldsLightAndTheOuterPortalLevel" \
    $'        T.mLightVector[i] = gLightVector[i];\n' ''
brk view-border-undrawn-corvane $D3D/D3DFrameRender.cpp "CD3DFrameRenderTest.ANarrowViewIsFramedByFourBorderPieces" \
    $'    mfDrawViewBorder();\n' ''
brk shadow-stencil-uncleared-miraxel $GL/GLView.cpp "CGLFrameCycleTest.TheFirstViewClearsTheStencilForShadowsOnly" \
    'if (r_MeasureOverdraw.mnValue || r_Shadows.mnValue)' 'if (r_MeasureOverdraw.mnValue)'
brk portal-last-vertex-unmeasured-corvane $D3D/D3DPortals.cpp "CD3DPortalsTest.ScreenRectangleTakesEveryVertexAndTheLowestY" \
    'D3DVOP_TRANSFORM | D3DVOP_CLIP | D3DVOP_EXTENTS, 0, n,' 'D3DVOP_TRANSFORM | D3DVOP_CLIP | D3DVOP_EXTENTS, 0, n - 1,'
brk portal-rect-y-from-x-corvane $D3D/D3DPortals.cpp "CD3DPortalsTest.ScreenRectangleTakesEveryVertexAndTheLowestY" \
    'fPortalScreenRect(Clip.minx, Clip.maxx, Clip.miny, Clip.maxy,' 'fPortalScreenRect(Clip.minx, Clip.maxx, Clip.minx, Clip.maxy,'
brk portal-buffer-end-discarded-corvane $D3D/D3DPortals.cpp "CD3DPortalsTest.ScreenRectangleGrowsFromTheOriginAndRejectsPortalsOffScreen" \
    'const bool bAppend = VB.VertPos + n <= VB_NUM_VERTS;' 'const bool bAppend = VB.VertPos + n < VB_NUM_VERTS;'
brk window-present-at-screen-origin-corvane $D3D/D3DFrameLock.cpp "CD3DFrameTest.UnlockEndsSceneAndPresents" \
    'RECT Dest = {Origin.x, Origin.y, Origin.x + mnScreenWidth, Origin.y + mnScreenHeight};' \
    'RECT Dest = {0, 0, mnScreenWidth, mnScreenHeight};'
brk lock-gamma-change-ignored-corvane $D3D/D3DFrameLock.cpp "CD3DFrameTest.ChangedGammaIsAppliedAtTheNextLock" \
    $'    if (fTakeModified(gHost.mpfFindVar("vid_gamma")))\n        mfSetGamma();\n' ''
brk overlay-white-unbound-corvane $D3D/D3DOverlays.cpp "D3DOverlayFrameTest.OverlaysFollowEveryBatchAsTheVariablesAsk" \
    $'    if (mpWhiteTexture)\n        mfBindTexture(fD3DTex(mpWhiteTexture)->mnBind, 0);\n' ''
brk normal-lines-uncoloured-corvane $D3D/D3DOverlays.cpp "D3DOverlayFrameTest.OverlaysFollowEveryBatchAsTheVariablesAsk" \
    $'    V.color = OVERLAY_COLOR;\n' ''
brk anim-group-state-unset-corvane $D3D/D3DRenderFuncs.cpp "CD3DAnimBlendTest.TextureGroupsDrawWithTheLayersBlending" \
    $'            pRd->mfState(pLayer->mnState);\n            return true;' '            return true;'
brk oversize-upload-level-0-corvane $D3D/D3DPoolsUpload.cpp "CD3DPoolBindTest.OversizeTexturesStartAtAFittingLevel" \
    'pResident->FirstMip + j, pTex->mnFlags' 'j, pTex->mnFlags'
brk screen-read-third-byte-dropped-corvane $D3D/D3DScreenRead.cpp "CD3DTrueColourReadTest.TwentyFourBitPixelsReadAllThreeBytes" \
    '    if (nBytes >= 3)' '    if (nBytes > 3)'
brk cloud-scroll-direction-miraxel $GL/GLSky.cpp "CGLSkyTest.CloudsScrollTheirPictureBackAlongT" \
    '(t + 1) * gCloudScale - gCloudScroll' '(t + 1) * gCloudScale + gCloudScroll'
GLTEX=CGLTexTest
brk mip-level-averages-one-row-miraxel $GL/GLTexUpload.cpp "$GLTEX.EachLevelAveragesTheSquaresAboveItAndUpdatesRunTheWholeChain" \
    'std::min(2 * y + 1, h - 1) * w' 'std::min(2 * y, h - 1) * w'
brk mip-update-stops-at-a-side-of-one-miraxel $GL/GLTexUpload.cpp "$GLTEX.EachLevelAveragesTheSquaresAboveItAndUpdatesRunTheWholeChain" \
    $'    for (int k = 1; nWidth > 1 || nHeight > 1; ++k)\n    {\n        fHalveLevel(pTexels, nWidth, nHeight);\n        pglTexSubImage2D' \
    $'    for (int k = 1; nWidth > 1 && nHeight > 1; ++k)\n    {\n        fHalveLevel(pTexels, nWidth, nHeight);\n        pglTexSubImage2D'
brk texture-16-bits-alpha-dropped-miraxel $GL/GLTexUpload.cpp "$GLTEX.TextureBitsChooseTheDepthAndAlphaKeepsItsBits" \
    'case 16: return bAlpha ? GL_RGBA4 : GL_RGB5;' 'case 16: return GL_RGB5;'
brk texture-32-bits-alpha-dropped-miraxel $GL/GLTexUpload.cpp "$GLTEX.TextureBitsChooseTheDepthAndAlphaKeepsItsBits" \
    'case 32: return bAlpha ? GL_RGBA8 : GL_RGB8;' 'case 32: return GL_RGB8;'
brk square-textures-shorter-side-miraxel $GL/GLTexUpload.cpp "$GLTEX.SquareTexturesTakeTheLongerSide" \
    'w = h = std::max(w, h);' 'w = h = std::min(w, h);'
brk rgba-level-mipmap-filter-miraxel $GL/GLTexUpload.cpp "$GLTEX.OneLevelTexturesMinifyWithinTheirLevel" \
    'nFlags & (GLTEXF_NOMIP | GLTEXF_RGBA_LEVEL);' 'nFlags & GLTEXF_NOMIP;'
SKIPPED=CGLFlushTest.LayersOfFogAlreadyAppliedOrOfALightmapInAPortalDrawNothing
brk fog-layer-drawn-after-fog-miraxel $GL/GLRenderFuncs.cpp "$SKIPPED" \
    'return !pLayer->mnInUse || (pLayer->mnFogLayer && gRBFogModulated);' 'return !pLayer->mnInUse;'
brk command-fog-layer-drawn-after-fog-miraxel $GL/GLRenderFuncs.cpp "$SKIPPED" \
    'if (fSkipLayer(pLayer) || !gRBExtIndices)' 'if (!pLayer->mnInUse || !gRBExtIndices)'
brk anim-fog-layer-drawn-after-fog-miraxel $GL/GLRenderFuncs.cpp "$SKIPPED" \
    $'    if (fSkipLayer(pLayer))\n        return;\n    pglColorPointer' $'    if (!pLayer->mnInUse)\n        return;\n    pglColorPointer'
brk portal-lightmap-layer-drawn-miraxel $GL/GLRenderFuncs.cpp "$SKIPPED" \
    'if (!pLayer->mnInUse || pLayer->mStages[0].mnLightmapStage)' 'if (!pLayer->mnInUse)'
brk light-style-list-kept-after-update-miraxel $GL/GLTexBind.cpp "CGLTexBindTest.ALightmapStageTakesItsBlocksPendingStylesOnce" \
    $'        gDynLightLists[nBlock] = nullptr;\n' ''
brk cloud-scroll-along-s-dropped-miraxel $GL/GLSky.cpp "CGLSkyTest.CloudsScrollTheirPictureOnAlongS" \
    '(s + 1) * gCloudScale + gCloudScroll,' '(s + 1) * gCloudScale,'
brk sky-side-of-no-texture-drawn-miraxel $GL/GLSky.cpp "CGLSkyTest.TheTopOfTheBoxShowsOnlyWithoutCloudLayers" \
    '|| !pTex || pTex == Rd.mpNoTexture)' '|| !pTex)'
brk sky-flash-brightens-alpha-miraxel $GL/GLSky.cpp "CGLSkyTest.TheSideAheadShowsItsPictureUprightTintedByTheBorderAndTheFlash" \
    $'            for (int c = 0; c < 3; ++c)\n                Color[c] *= fFlash;' $'            for (int c = 0; c < 4; ++c)\n                Color[c] *= fFlash;'
brk corona-row-from-top-miraxel $GL/GLFlares.cpp "CMiraxelFrameTest.ACoronaTestsTheDepthAtItsRowFromTheBottom" \
    'pglReadPixels(Slot.mnScreenX, Slot.mnScreenY, 1, 1' 'pglReadPixels(Slot.mnScreenX, mnScreenHeight - Slot.mnScreenY, 1, 1'
brk particle-smoothing-kept-miraxel $GL/GLParticles.cpp "CGLFrameCycleTest.ASprayLeavesPointsAndLinesOnePixelWide" \
    $'    if (bSmooth)\n        pglDisable(nSmooth);\n' ''
brk particle-line-width-ignored-miraxel $GL/GLParticles.cpp "CMiraxelFrameTest.SprayParticlesAreDrawnAsPointsOrLines" \
    $'        pglLineWidth(fSize);\n    else' $'        pglLineWidth(1.0f);\n    else'
brk screen-points-flags-word-ignored-miraxel $GL/GL2D.cpp "CGL2DPicturesTest.PointsAndLinesDrawUnderTheirFlagsStateWord" \
    '(static_cast<unsigned int>(nState) | STATE_NO_DEPTH_TEST);' 'STATE_NO_DEPTH_TEST;'
brk picture-texture-left-bound-miraxel $GL/GL2D.cpp "CGL2DPicturesTest.APictureLeavesNoTextureForThePointsAfterIt" \
    $'    pglEnd();\n    GL_Bind(0);\n    return 1;' $'    pglEnd();\n    return 1;'
brk picture-part-texture-left-bound-miraxel $GL/GL2D.cpp "CGL2DPicturesTest.APictureLeavesNoTextureForThePointsAfterIt" \
    $'    if (mnBoundTexture[mnCurUnit])\n        GL_Bind(0);\n' ''
brk effector-part-default-width-miraxel $GL/GL2D.cpp "CGL2DPicturesTest.APartOfAnEffectorsPictureByTexelsOrByScales" \
    $'            pSource[2] = pRecord->mnSrcWidth;\n        if (pSource[3] < 0)\n            pSource[3] = pRecord->mnSrcHeight;\n        ST[0]' \
    $'            pSource[2] = pRecord->mnSrcHeight;\n        if (pSource[3] < 0)\n            pSource[3] = pRecord->mnSrcHeight;\n        ST[0]'
brk clear-colour-clears-depth-miraxel $GL/GL2D.cpp "CGLFlushTest.AClearTakesTheColourOrTheDepthItsFlagsName" \
    $'    if (nFlags & 2)\n        nMask |= GL_DEPTH_BUFFER_BIT;' $'    if (nFlags & 3)\n        nMask |= GL_DEPTH_BUFFER_BIT;'
brk clear-alpha-ignored-miraxel $GL/GL2D.cpp "CGLFlushTest.AClearTakesTheColourOrTheDepthItsFlagsName" \
    'pglClearColor(fRed, fGreen, fBlue, fAlpha);' 'pglClearColor(fRed, fGreen, fBlue, 1.0f);'
brk light-glow-centre-at-the-light-miraxel $GL/GLView.cpp "CGLFrameCycleTest.SmoothLightsGlowAddedOverTheFrame" \
    'pglVertex3f(O[0] - r * F[0], O[1] - r * F[1], O[2] - r * F[2]);' 'pglVertex3f(O[0], O[1], O[2]);'
brk view-viewport-at-the-corner-miraxel $GL/GLView.cpp "CGLFrameCycleTest.AViewDrawsInItsRectangleOfTheWindow" \
    'pglViewport(pRect[0], pRect[1], pRect[2], pRect[3]);' 'pglViewport(0, 0, pRect[2], pRect[3]);'
brk screen-scissor-kept-from-the-view-miraxel $GL/GLFrame.cpp "CGLFrameCycleTest.AViewDrawsInItsRectangleOfTheWindow" \
    $'    pglScissor(0, 0, mnScreenWidth, mnScreenHeight);\n    pglMatrixMode(GL_PROJECTION);' '    pglMatrixMode(GL_PROJECTION);'
brk screen-viewport-kept-from-the-view-miraxel $GL/GLFrame.cpp "CGLFrameCycleTest.AViewDrawsInItsRectangleOfTheWindow" \
    $'    pglViewport(0, 0, mnScreenWidth, mnScreenHeight);\n    pglScissor(0, 0' '    pglScissor(0, 0'
brk lock-clear-switch-ignored-miraxel $GL/GLFrame.cpp "CGLFrameCycleTest.GLClearClearsTheColourAtTheLock" \
    $'    if (gl_Clear.mnValue)\n        pglClear(GL_COLOR_BUFFER_BIT);\n' ''
brk light-pass-first-light-only-miraxel $GL/GLDynLight.cpp "CGLLightPassTest.OnlyTheLightsOfTheBatchsMaskAdd" \
    'for (int i = 0; i < gNumViewLights && i < 32; ++i)' 'for (int i = 0; i < gNumViewLights && i < 1; ++i)'
brk detail-light-by-any-detail-bit-miraxel $GL/GLDynLight.cpp "CGLLightPassTest.OnlyTheLightsOfTheBatchsMaskAdd" \
    'if (Light.mnDetail & 1)' 'if (Light.mnDetail)'
brk two-stage-layer-state-kept-miraxel $GL/GLRenderFuncs.cpp "CGLFlushTest.ALayerOfTwoStagesDrawsOpaque" \
    $'    Renderer.mfState(STATE_OPAQUE);\n    Renderer.mfEnableMultitexture(1);' '    Renderer.mfEnableMultitexture(1);'
brk combination-without-combiner-miraxel $GL/GLRenderFuncs.cpp "CGLFlushTest.WithoutTheCombinerExtensionCombinationsModulate" \
    '|| !gbSupportTexEnvCombine4)' ')'
NOTEX=CGLFlushTest.ALayerWithoutATextureDrawsNothing
brk untextured-layer-drawn-miraxel $GL/GLRenderFuncs.cpp "$NOTEX" \
    $'    if (!Stage.mfBindTexture(0, -1))\n        return;\n    Rd.mfState' $'    Stage.mfBindTexture(0, -1);\n    Rd.mfState'
brk untextured-portal-layer-drawn-miraxel $GL/GLRenderFuncs.cpp "$NOTEX" \
    $'    if (!pLayer->mStages[0].mfBindTexture(0, -1))\n        return;\n    gRenderOGL->mfState(pLayer->mnPortalState);' \
    $'    pLayer->mStages[0].mfBindTexture(0, -1);\n    gRenderOGL->mfState(pLayer->mnPortalState);'
brk untextured-command-layer-drawn-miraxel $GL/GLRenderFuncs.cpp "$NOTEX" \
    $'    if (!pLayer->mStages[0].mfBindTexture(0, -1))\n        return;\n    gRenderOGL->mfState(pLayer->mnState);\n    GL_DrawCommands' \
    $'    pLayer->mStages[0].mfBindTexture(0, -1);\n    gRenderOGL->mfState(pLayer->mnState);\n    GL_DrawCommands'
brk untextured-anim-layer-drawn-miraxel $GL/GLRenderFuncs.cpp "$NOTEX" \
    $'    if (!pLayer->mStages[0].mfBindTexture(0, -1))\n        return;\n    gRenderOGL->mfState(pLayer->mnState);\n    fDrawBatch();' \
    $'    pLayer->mStages[0].mfBindTexture(0, -1);\n    gRenderOGL->mfState(pLayer->mnState);\n    fDrawBatch();'
brk screen-triangle-middle-corner-kept-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.ScreenBatchesDrawAtMost1024PretransformedVertices" \
    'if (pTri[0] >= nVerts || pTri[1] >= nVerts || pTri[2] >= nVerts)' 'if (pTri[0] >= nVerts || pTri[2] >= nVerts)'
brk anim-coordinates-stale-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.LayersAfterATwoStagePassDrawTheirBaseCoordinates" \
    $'    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];\n    if (pLayer->mnState & RB_STATE_TEXGROUPS)' \
    '    if (pLayer->mnState & RB_STATE_TEXGROUPS)'
brk portal-coordinates-stale-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.LayersAfterATwoStagePassDrawTheirBaseCoordinates" \
    $'    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];\n    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnPortalState, -1))' \
    '    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnPortalState, -1))'
brk command-coordinates-stale-corvane $D3D/D3DRenderFuncs.cpp "D3DRenderFuncsTest.LayersAfterATwoStagePassDrawTheirBaseCoordinates" \
    $'    fRBPassTexCoords();\n    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1))\n        return;\n    pRd->mfState(pLayer->mnState);\n    fRBDrawCommands' \
    $'    if (!pLayer->mStages[0].mfBindTexture(pLayer->mnState, -1))\n        return;\n    pRd->mfState(pLayer->mnState);\n    fRBDrawCommands'
DYNLM=CDynLightFixture
brk light-clip-code-beyond-v-1-as-u-corvane $D3D/D3DDynLight.cpp "$DYNLM.TrianglesAreLeftOutOnlyBeyondOneSideOfTheSquare" \
    $'    else if (v > 1.0f)\n        n |= 8;' $'    else if (v > 1.0f)\n        n |= 2;'
brk light-clip-code-u-sides-alike-corvane $D3D/D3DDynLight.cpp "$DYNLM.TrianglesAreLeftOutOnlyBeyondOneSideOfTheSquare" \
    'u < 0.0f ? 1 : (u > 1.0f ? 2 : 0)' 'u < 0.0f ? 1 : (u > 1.0f ? 1 : 0)'
brk light-without-radius-drawn-corvane $D3D/D3DDynLight.cpp "$DYNLM.LightsDrawOnlyWhatTheirSquareTouches" \
    'pLight->mfRadius <= 0.0f)' 'pLight->mfRadius < 0.0f)'
brk light-32-left-out-corvane $D3D/D3DDynLight.cpp "$DYNLM.TheLastOfThirtyTwoLightsIsDrawn" \
    'i < gNumViewLights && i < 32;' 'i < gNumViewLights && i < 31;'
brk light-dot-unbound-corvane $D3D/D3DDynLight.cpp "$DYNLM.LightPassReachesVerticesPastTheFirst1023" \
    'pRd->mfBindTexture(pRd->mpDotTexture ? fD3DTex(pRd->mpDotTexture)->mnBind : 0, 0);' 'pRd->mfBindTexture(0, 0);'

brk sky-top-drawn-over-clouds-miraxel $GL/GLSky.cpp "CGLSkyTest.TheTopOfTheBoxShowsOnlyWithoutCloudLayers" \
    'if ((k == 4 && nCloudLayers) || !pTex' 'if (!pTex'
brk particle-white-unbound-corvane $D3D/D3DFlares.cpp "CD3DParticleTextureTest.ParticlesDrawWithTheWhiteTexture" \
    $'    if (mpWhiteTexture)\n        mfBindTexture(fD3DTex(mpWhiteTexture)->mnBind, 0);\n    const bool bLines' '    const bool bLines'
brk particle-line-from-position-corvane $D3D/D3DFlares.cpp "CD3DFlaresTest.ParticlesArePointsOrLinesFromTheirTrail" \
    'fSetVertex(gParticleVerts[n++], p->mTrail[0],' 'fSetVertex(gParticleVerts[n++], p->mPos,'
brk first-view-stencil-for-shadows-uncleared-corvane $D3D/D3DView.cpp "CD3DViewTest.FirstViewClearsTheStencilForOverdrawOrShadows" \
    'if (r_MeasureOverdraw.mnValue || d3d_StencilShadows.mnValue)' 'if (r_MeasureOverdraw.mnValue)'
brk view-diffuse-light-unset-corvane $D3D/D3DView.cpp "CD3DViewTest.WorldMatrixCarriesTheWorldsDiffuseLightDirection" \
    $'    std::memcpy(T.mDiffuseLightDir, gDiffuseLightWorld, sizeof T.mDiffuseLightDir);\n' ''
brk whole-picture-state-kept-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.WholePicturesAreOpaqueWhiteOverTheUnitSquare" \
    $'    mfState(STATE_WORD_2D_OPAQUE);\n    fDrawPicture(' '    fDrawPicture('
brk effector-picture-lightmap-fallback-dropped-corvane $D3D/D3DDraw2D.cpp "CD3DDraw2DTest.PartialEffectorMeasuresTheFirstUsedPicture" \
    $'    return pEffector->mLayers[0].mStages[0].mpTexture;\n}' $'    return nullptr;\n}'
brk lock-2d-depth-range-kept-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.LockSetsThe2DStateOverAViewsState" \
    'static_cast<DWORD>(mnScreenHeight), 0.0f, 1.0f};' 'static_cast<DWORD>(mnScreenHeight), 0.0f, 0.5f};'
ZONES=CD3DSkyTest.SmoothCloudZonesTileTheLayerAroundTheTessPoint
brk cloud-zone-radii-swapped-corvane $D3D/D3DSky.cpp "$ZONES" \
    'const float Radii[2] = {R1, R2};' 'const float Radii[2] = {R2, R1};'
brk cloud-zone-unclamped-corvane $D3D/D3DSky.cpp "$ZONES" \
    'gZones[1 + r][1] = fZone(fMin(P[0] + Radii[r], CLOUD_HALF));' 'gZones[1 + r][1] = fZone(P[0] + Radii[r]);'
brk cloud-zone-t-of-s-corvane $D3D/D3DSky.cpp "$ZONES" \
    'gZones[1 + r][2] = fZone(fMax(P[1] - Radii[r], -CLOUD_HALF));' 'gZones[1 + r][2] = fZone(fMax(P[0] - Radii[r], -CLOUD_HALF));'
brk cloud-zone-centre-t-of-s-corvane $D3D/D3DSky.cpp "$ZONES" \
    'gZones[3][1] = fZone(P[1]);' 'gZones[3][1] = fZone(P[0]);'
brk cloud-fan-corner-flipped-corvane $D3D/D3DSky.cpp "$ZONES" \
    '{4, {{1, 0, 1, 2, 1}, {1, 0, 0, 2, 0}, {0, 0, 0, 2, 0}, {1, 0, 1, 3, 1}}},' \
    '{4, {{1, 0, 1, 2, 1}, {1, 0, 0, 2, 0}, {0, 0, 0, 3, 0}, {1, 0, 1, 3, 1}}},'
brk portal-piece-from-surface-start-corvane $D3D/D3DPortals.cpp "CD3DPortalsTest.SurfacesLongerThanTheVertexBufferAreMeasuredInPieces" \
    'pOut[i].y = pPoly->mpVerts[nDone + i].mXYZ[1];' 'pOut[i].y = pPoly->mpVerts[i].mXYZ[1];'
brk portal-piece-whole-buffer-corvane $D3D/D3DPortals.cpp "CD3DPortalsTest.SurfacesLongerThanTheVertexBufferAreMeasuredInPieces" \
    'const int n = pPoly->mnNumVerts - nDone < VB_NUM_VERTS ? pPoly->mnNumVerts - nDone : VB_NUM_VERTS;' \
    'const int n = pPoly->mnNumVerts < VB_NUM_VERTS ? pPoly->mnNumVerts : VB_NUM_VERTS;'
brk portal-viewport-right-unclipped-corvane $D3D/D3DPortals.cpp "D3DPortalViewportTest.NarrowingKeepsTheOverlapWithTheRectangle" \
    'const int nRight = std::min<int>(pRect[0] + pRect[2], static_cast<int>(Viewport.dwX + Viewport.dwWidth));' \
    'const int nRight = pRect[0] + pRect[2];'
brk portal-viewport-empty-kept-corvane $D3D/D3DPortals.cpp "D3DPortalViewportTest.NarrowingKeepsTheOverlapWithTheRectangle" \
    'if (nRight <= nLeft || nBottom <= nTop)' 'if (nRight < nLeft || nBottom < nTop)'
brk fog-change-keeps-textures-corvane $D3D/D3DFrameState.cpp "CD3DFrameTest.FogModeNamesSelectTableModes" \
    $'    mfFlush();\n    GUARDED_END("CRender3DD3D::mfSetFog")' '    GUARDED_END("CRender3DD3D::mfSetFog")'

if [ "${1:-}" = --list ]; then
    for i in "${!NAMES[@]}"; do printf '%-40s %s\n' "${NAMES[$i]}" "${FILES[$i]}"; done
    exit 0
fi
[ -d "$BUILD" ] || { echo "no $BUILD: configure it first (cmake --preset linux32)" >&2; exit 1; }

WORK=$(mktemp -d)
CURRENT=""
restore() {
    [ -n "$CURRENT" ] && cp "$WORK/original" "$CURRENT"
    CURRENT=""
}
trap 'restore; rm -rf "$WORK"' EXIT
trap 'exit 130' INT TERM

# Replaces the one occurrence of OLD in FILE by NEW.
apply() {
    local file=$1 old=$2 new=$3 text rest
    text=$(<"$file")
    rest=${text//"$old"/}
    [ $(( (${#text} - ${#rest}) / ${#old} )) -eq 1 ] || return 1
    printf '%s\n' "${text/"$old"/"$new"}" >"$file"
}

selected() {
    [ $# -eq 1 ] && return 0
    local name=$1 want; shift
    for want in "$@"; do [ "$want" = "$name" ] && return 0; done
    return 1
}

nBad=0 nRun=0
for i in "${!NAMES[@]}"; do
    name=${NAMES[$i]} file=${FILES[$i]}
    selected "$name" "$@" || continue
    nRun=$((nRun + 1))
    cp "$file" "$WORK/original"
    CURRENT=$file
    if ! apply "$file" "${OLDS[$i]}" "${NEWS[$i]}"; then
        restore
        echo "NOT APPLIED  $name: its text is not once in $file"
        nBad=$((nBad + 1))
        continue
    fi
    if ! cmake --build "$BUILD" -j"$JOBS" >"$WORK/build.log" 2>&1; then
        restore
        echo "NO BUILD     $name ($file)"
        nBad=$((nBad + 1))
        continue
    fi
    ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure >"$WORK/ctest.log" 2>&1
    restore
    failed=$(grep -oE '^\[  FAILED  \] [A-Za-z][^ ,]*' "$WORK/ctest.log" | cut -c14- | sort -u)
    missing=""
    for test in ${TESTS[$i]}; do
        grep -qxF "$test" <<<"$failed" || missing="$missing $test"
    done
    if [ -n "$missing" ]; then
        echo "NOT CAUGHT   $name ($file): passing:$missing"
        nBad=$((nBad + 1))
    else
        echo "caught       $name: $(tr '\n' ' ' <<<"$failed")"
    fi
done
cmake --build "$BUILD" -j"$JOBS" >"$WORK/build.log" 2>&1 || { echo "the restored tree does not build" >&2; exit 1; }
echo "$nRun breaks, $nBad not caught"
[ "$nBad" -eq 0 ]
