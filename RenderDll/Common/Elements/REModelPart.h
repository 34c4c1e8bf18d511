// The render elements of the drawable bones of a motion model: one per bone
// that has vertices or effectors. CREModelPart appends triangle indices,
// CREModelPartDirect hands the bone's strip and fan command list over.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Elements/RendElement.h"

class CREModelPart : public CRendElement
{
public:
    explicit CREModelPart(int nBone);
    ~CREModelPart() = default;
    CREModelPart(const CREModelPart&) = default;
    CREModelPart& operator=(const CREModelPart&) = default;

    CRendElement* mfDestroy(unsigned int nFlags) override;  // 0
    // Appends the bone of the current model with the current object as its part object.
    int mfDraw() override;                                  // 1

    int16_t mnBone;
};

class CREModelPartDirect : public CRendElement
{
public:
    explicit CREModelPartDirect(int nBone);
    ~CREModelPartDirect() = default;
    CREModelPartDirect(const CREModelPartDirect&) = default;
    CREModelPartDirect& operator=(const CREModelPartDirect&) = default;

    CRendElement* mfDestroy(unsigned int nFlags) override;  // 0
    // Appends the bone of the current model with the current object as its part object.
    int mfDraw() override;                                  // 1

    int16_t mnBone;
};

static_assert(sizeof(CREModelPart) == 20, "base element, then the bone number");
static_assert(sizeof(CREModelPartDirect) == 20, "base element, then the bone number");
