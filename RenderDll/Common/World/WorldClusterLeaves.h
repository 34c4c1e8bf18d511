// The leaves of the current world by cluster, so that a view marks the
// leaves of the clusters it sees without walking every leaf. Built when a
// world with visibility has loaded, dropped with it.
#pragma once

#include <cstdint>

class CModelBsp;

void fWorldIndexClusterLeaves(const CModelBsp& World);
void fWorldForgetClusterLeaves(const CModelBsp& World);
// Whether World's leaves are indexed; when not, every leaf has to be looked at.
bool fWorldHasClusterLeaves(const CModelBsp& World);
// The numbers of the leaves of cluster nCluster of World, in leaf order;
// false when World has no index.
bool fWorldClusterLeaves(const CModelBsp& World, int nCluster, const int32_t*& rpLeafs, int& rnCount);
