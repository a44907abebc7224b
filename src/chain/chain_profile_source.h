#pragma once
// Where the drawings (linsuan-cli network --profile, the window's profile view) get a computed
// chain's longitudinal profile: the elevation calculation (chain/chain_elevation.h) over the
// chain's results and its elevation inputs.
#include "chain/chain_calc_data.h"
#include "chain/chain_profile.h"

#include <QString>

namespace ProfileMessages {
inline const QString NoElevations = QStringLiteral("此管网没有标高数据");
}

// The profile of `chain` as the last 初算 or 复算 left it; throws AppError with
// ProfileMessages::NoElevations when the chain has no elevation data, followed by the reason
// when its elevations cannot be worked out (a segment not computed, a manhole without ground).
ChainProfile chainProfileOf(const DetailCalcState &chain);
