#pragma once
// A SWMM 5 input file (.inp) of a computed network of chains, for the model check of larger
// areas and the 内涝 checks: the rain, one subcatchment per segment, the manholes, the outfall,
// the pipes and ditches with their sections, and coordinates that lay the chains out on the map.
//
// The rules by which the rational method's data become a model:
//  - Ids are ASCII: chain i (1-based, the main chain 1) has manholes Ci_Nk, conduits Ci_Lk
//    (segment k from Ci_Nk to Ci_Nk+1) and subcatchments Ci_Sk; a branch's last conduit ends at
//    the manhole of the chain it joins; a branch area typed by hand is the subcatchment Ci_Bk.
//    The chains' names stand in [TITLE] and in the comments.
//  - A subcatchment drains to the upstream manhole of its segment. Imperviousness from the runoff
//    coefficient ψ, linear between ψ = 0.15 (green land, 0 %) and ψ = 0.90 (roofs and paving,
//    100 %), held to 0–100 %; width = area / segment length (flow length); surface slope 0.5 %;
//    Horton infiltration 76.2 → 3.81 mm/h, decay 4 /h, the usual overland n (0.013 impervious,
//    0.15 pervious) and depression storage (1.27 mm and 5.08 mm, 25 % of the impervious area
//    without).
//  - The additional flow of a segment enters its upstream manhole as a constant inflow; a branch's
//    typed design flow does not (its area is modelled instead, and the rain makes its flow).
//  - Inverts and depths: from the chain's profile when one is given (a manhole's invert the
//    lowest pipe end there, its depth to the ground); otherwise relative to the main chain's
//    outfall invert ±0.00 m, pipes joined invert to invert and falling by their slopes, each
//    manhole 1.0 m deeper than the largest pipe or ditch at it.
//  - Conduits: the segment's length, Manning n of the pipe material (a ditch's own n);
//    CIRCULAR with the diameter the hydraulics used, RECT_OPEN / RECT_CLOSED for rectangular
//    ditches, TRAPEZOIDAL for trapezoidal ones; a section's height is the ditch's water depth,
//    with the 0.2 m freeboard an open ditch must have above it.
#include "chain/chain_profile.h"
#include "chain/network_model.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The rain of the model: the [RAINGAGES] and [TIMESERIES] sections as they stand, the gage's
// name in them, and what it is, for the title ("芝加哥雨型 P=2年 T=120min r=0.4").
struct SwmmRain {
  QString gage;
  QString sections;
  QString description;
  double durationMin = 120; // the simulation runs one hour beyond it
};

struct SwmmExport {
  const ChainNetwork *network = nullptr;
  SwmmRain rain;
  // The profile of chain i where one was calculated (elevations known); missing entries count as
  // none.
  std::vector<std::optional<ChainProfile>> profiles;
  // Manning n of a pipe material; 0 where it is unknown.
  std::function<double(const QString &material)> pipeRoughness;
  QString title; // the project, for [TITLE]
};

// The profiles of the network's chains that have elevation inputs and whose elevations can be
// worked out from their results, in the chains' order; none for the others.
std::vector<std::optional<ChainProfile>> computedProfiles(const ChainNetwork &network);

// The constants of the rules above, for the tests and the manual.
namespace SwmmRules {
inline constexpr double PerviousRunoff = 0.15;   // ψ of 0 % impervious
inline constexpr double ImperviousRunoff = 0.90; // ψ of 100 % impervious
inline constexpr double SurfaceSlopePercent = 0.5;
inline constexpr double ManholeExtraDepth = 1.0;  // m below the ground above the largest pipe
inline constexpr double OpenDitchFreeboard = 0.2; // m above an open ditch's water depth
double imperviousPercent(double runoffCoefficient);
QString nodeId(int chain, int node);       // "C1_N3"; chain and node 1-based
QString conduitId(int chain, int segment); // "C1_L2"
QString subcatchmentId(int chain, int segment);
QString branchAreaId(int chain, int segment);
} // namespace SwmmRules

// The whole input file, lines ending with CR LF. Throws AppError (in Chinese, naming the chain
// and segment) for a network that is not computed or has a problem, or a segment without a
// section (not sized) or a pipe whose material has no n.
QString swmmInputText(const SwmmExport &model);
// Writes it atomically as UTF-8; throws AppError when it cannot be written.
void writeSwmmFile(const QString &path, const SwmmExport &model);
