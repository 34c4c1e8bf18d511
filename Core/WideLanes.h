// Whether the processor has the wide vector lanes (AVX2) that the files
// built for them use. Each user keeps its own switch, set when the library
// loads.
#pragma once

bool fHasWideLanes();
