#include "chain/chain_profile_source.h"

#include "chain/chain_elevation.h"
#include "common/app_error.h"

ChainProfile chainProfileOf(const DetailCalcState &chain) {
  if (!hasElevationData(chain.DetailCalcList, chain.elevation))
    throw AppError(ProfileMessages::NoElevations);
  ChainElevation elevation = computeChainElevation(chain.DetailCalcList, chain.elevation);
  if (!elevation.computed())
    throw AppError(ProfileMessages::NoElevations + QStringLiteral("：") + elevation.missing);
  return std::move(elevation.profile);
}
