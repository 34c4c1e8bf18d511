// Run-length coding of visibility rows: a non-zero byte stands for itself,
// a zero byte is followed by the count of zero bytes it stands for (1..255).
#pragma once

#include "tools/world/WorldPackWriter.h"

TPackBytes fWorldEncodeVisRow(const TWorldVisRow& Row);
// The SVisibility entry: cluster count, the two row offsets of each cluster
// from the entry's start, then the coded rows.
TPackBytes fWorldEncodeVisibility(const SWorldVisibilityDesc& Desc, bool bSwapBytes = false);
// A row of n clusters with every cluster set.
TWorldVisRow fWorldAllVisibleRow(int nClusters);
