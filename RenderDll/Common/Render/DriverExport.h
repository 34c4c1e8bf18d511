// The steps of PackageRenderConstructor both drivers share, around the
// making of their own renderer and lightmap manager.
#pragma once

#include "Core/HostTable.h"

// Saves the host's table, builds the square-root table (once) and opens the
// data pack.
void fExportBegin(const SRenderHostTable* pTable);
// Empties the texture table and writes the six outputs into the host's table.
void fExportFinish(SRenderHostTable* pTable);
