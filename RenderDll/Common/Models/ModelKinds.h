// Makes the model a registry name asks for, by the name's form.
#pragma once

class CModel;

// A '*' name gives a world submodel, a ".zlv" ending (case ignored) a world,
// ".zmd" a motion model; any other name, or one shorter than four
// characters, gives null. The model comes back unregistered and unnamed.
CModel* fNewModelForName(const char* szName);
// A new motion model, for a level of detail.
CModel* fNewMotionModel();
