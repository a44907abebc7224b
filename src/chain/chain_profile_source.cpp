#include "chain/chain_profile_source.h"

#include "common/app_error.h"

ChainProfile chainProfileOf(const DetailCalcState &chain) {
  // The chain model holds no elevations yet: there is nothing to draw from.
  Q_UNUSED(chain);
  throw AppError(ProfileMessages::NoElevations);
}
