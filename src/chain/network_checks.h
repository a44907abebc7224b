#pragma once
// The checks of a network that no single chain can make: at each junction the pipe a branch
// ends with and the pipe of the chain that receives it, by the rule for a pipe that gets smaller
// downstream (only where the slope steepens, by at most two sizes). The capacity of every
// segment against its design flow is a check of its chain, whose design flows already hold all
// that arrives at a junction.
#include "chain/chain_checks.h"
#include "chain/network_model.h"

#include <QString>
#include <optional>

// The finding at the junction of chain `chain` (none when both ends are calculated pipes that
// keep the rule, or either is no calculated pipe).
std::optional<StandardChecks::CheckFinding>
checkJunctionReduction(const ChainNetwork &network, int chain, const PipeTypeLookup &pipeTypeOf);

// The block "[规范校核] 接入点" with one line per junction ("  支线A → 主线 3：支线A 2-3 DN600 接入
// 主线 3-4 DN500：…"); empty for a network without junctions. Lines end with CR LF.
QString networkJunctionCheckBlock(const ChainNetwork &network, const PipeTypeLookup &pipeTypeOf);
