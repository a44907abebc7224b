#include "chain/network_checks.h"

#include "common/common_texts.h"
#include "hydraulics/ditch_hydraulics.h"

using namespace StandardChecks;

namespace {

bool isCalculatedPipe(const TDetailCalcData &d) {
  return !isDitchMaterial(d.D_管道材质.trimmed()) && isDetailSegmentCalculated(d);
}

// The branch's last segment and the segment of the receiving chain below the junction manhole.
struct JunctionEnds {
  const TDetailCalcData *upstream = nullptr;
  const TDetailCalcData *downstream = nullptr;
  int downstreamIndex = 0;
};

std::optional<JunctionEnds> endsOf(const ChainNetwork &network, int chain) {
  const NetworkChain &c = network.chains[size_t(chain)];
  if (!c.junction || c.state.DetailCalcList.empty() || c.junction->chain < 0 ||
      c.junction->chain >= static_cast<int>(network.chains.size()))
    return std::nullopt;
  const auto &receiving = network.chains[size_t(c.junction->chain)].state.DetailCalcList;
  const int k = c.junction->node - 1;
  if (k < 0 || k >= static_cast<int>(receiving.size()))
    return std::nullopt;
  return JunctionEnds{&c.state.DetailCalcList.back(), &receiving[size_t(k)], k};
}

} // namespace

std::optional<CheckFinding> checkJunctionReduction(const ChainNetwork &network, int chain,
                                                   const PipeTypeLookup &pipeTypeOf) {
  const std::optional<JunctionEnds> ends = endsOf(network, chain);
  if (!ends || !isCalculatedPipe(*ends->upstream) || !isCalculatedPipe(*ends->downstream))
    return std::nullopt;
  const TDetailCalcData &up = *ends->upstream;
  const TDetailCalcData &down = *ends->downstream;
  const PipeKind kind = pipeTypeOf ? pipeTypeOf(down.D_管道材质.trimmed()) : PipeKind();
  return checkDiameterReduction({up.D_管径前缀, up.D_管径mm, up.D_坡度千分之},
                                {down.D_管径前缀, down.D_管径mm, down.D_坡度千分之},
                                kind.diameters);
}

QString networkJunctionCheckBlock(const ChainNetwork &network, const PipeTypeLookup &pipeTypeOf) {
  QString text;
  for (const int c : network.displayOrder()) {
    const std::optional<JunctionEnds> ends = endsOf(network, c);
    if (!ends)
      continue;
    const NetworkChain &branch = network.chains[size_t(c)];
    const NetworkChain &receiving = network.chains[size_t(branch.junction->chain)];
    const auto subject = [](const TDetailCalcData &d) {
      return isDitchMaterial(d.D_管道材质.trimmed()) ? ditchSubject(d.D_管道材质.trimmed())
                                                     : pipeSubject(d.D_管径前缀, d.D_管径mm);
    };
    QString line = QStringLiteral("  %1：%2 %3 %4 接入 %5 %6 %7：")
                       .arg(network.junctionText(c), branch.name,
                            segmentName(static_cast<int>(branch.state.DetailCalcList.size()) - 1),
                            subject(*ends->upstream), receiving.name,
                            segmentName(ends->downstreamIndex), subject(*ends->downstream));
    if (!isCalculatedPipe(*ends->upstream) || !isCalculatedPipe(*ends->downstream))
      line += QStringLiteral("不是两根已计算的管道，未校核管径减小");
    else if (const auto finding = checkJunctionReduction(network, c, pipeTypeOf))
      line += QStringLiteral("× ") + finding->text();
    else
      line += Fulfilled;
    text += line + CommonTexts::CRLF;
  }
  if (text.isEmpty())
    return text;
  return Heading + QStringLiteral(" 接入点") + CommonTexts::CRLF + text + CommonTexts::CRLF;
}
