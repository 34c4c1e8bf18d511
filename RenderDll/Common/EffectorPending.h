// The client-effect element of an effector, as the manager handles it. The
// element classes come with the render elements; until then no effector
// has one, and these only report that they were reached.
#pragma once

#include "RenderDll/Common/RenderDecls.h"

// The element's own clone (element slot 6).
CRendElement* fEfCopyClientEffect(CRendElement* pElement);
// Deletes the element through its destructor slot.
void fEfDeleteClientEffect(CRendElement* pElement);
// The element's own answer whether an object showing the effector is alive.
int fEfClientEffectIsAlive(CRendElement* pElement, SEffector* pEffector, CCObject* pObject,
                           float fTime);
