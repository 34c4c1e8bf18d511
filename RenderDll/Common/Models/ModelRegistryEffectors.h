// What the kept motion models let go of when every effector was freed
// (CModel::mfLetGoOfEffectors): the names of their effectors, until each
// model asks for them again.
#pragma once

class CRModelMotion;

// The effectors the model let go of, asked for again by name as its load
// asked for them; nothing when it let go of none.
void fTakeEffectorsAgain(CRModelMotion& Model);
// Drops the names: the models they belong to are gone.
void fForgetLetGoEffectors();
