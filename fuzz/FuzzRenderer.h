// The recording test backend as gRenderer, as the effector and font loaders
// meet a renderer: every slot answers, a white texture and eight lightmap
// pages exist. Its end shuts the effector manager down and deletes the
// renderer, so nothing of either stays live.
#pragma once

#include "tests/support/TestRenderer.h"

class CFuzzRenderer
{
public:
    CFuzzRenderer();
    ~CFuzzRenderer();
    CFuzzRenderer(const CFuzzRenderer&) = delete;
    CFuzzRenderer& operator=(const CFuzzRenderer&) = delete;

    CTestRenderer* operator->() const { return mpRenderer; }
    CTestRenderer& operator*() const { return *mpRenderer; }

private:
    CTestRenderer* mpRenderer;
};
