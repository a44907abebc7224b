#pragma once
// A project of several chains (管网): the main chain first, then branch chains whose last segment
// discharges into a manhole of another chain (a junction). Each chain keeps its own segments,
// named "k-(k+1)" within it, and its own totals; the junction says where its flow goes on.
//
// calcChainNetwork computes every chain by the rational method as one chain is computed: the
// chains upstream first; at a junction the duration going on is the largest t1 + Σt2 of the
// paths arriving there, and the areas and flows of all of them add up (chain/chain_network.h).
#include "chain/chain_calc_data.h"
#include "chain/chain_network.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class CalcSession;

// Where a chain's last segment discharges: manhole `node` of chain `chain` (its index in the
// network), node 1 being the upstream end of that chain's first segment.
struct ChainJunction {
  int chain = 0;
  int node = 1;
  bool operator==(const ChainJunction &) const = default;
};

struct NetworkChain {
  QString name;
  DetailCalcState state;
  std::optional<ChainJunction> junction; // none: the chain ends at an outfall
};

namespace NetworkTexts {
// The name a chain gets when it has none: the main chain, then the branches by letter.
inline const QString MainChain = QStringLiteral("主线");
QString branchName(int index); // "支线A" for 1, "支线B" for 2 … "支线27" beyond Z
// How the calculation text states the rule at junctions.
inline const QString JunctionRule =
    QStringLiteral("接入点的设计降雨历时取各条到达该检查井的路径中t1+Σt2的最大值，"
                   "汇水面积和设计流量为其上游全部管段之和。");
} // namespace NetworkTexts

class ChainNetwork {
public:
  std::vector<NetworkChain> chains; // chains[0] is the main chain

  // One chain that discharges nowhere else: a project as the program always had it.
  bool isSingleChain() const { return chains.size() == 1 && !chains.front().junction; }
  int segmentCount() const;
  double totalPipeLength() const; // m, every chain
  double totalArea() const;       // ha, every chain
  bool computed() const;          // every chain computed since its last change

  // Why the network cannot be computed or saved as it stands (a chain without a name, two chains
  // of one name, a junction into no chain or manhole that exists, junctions in a circle); empty
  // when it can.
  QString problem() const;
  // The index of the chain of that name, or -1.
  int indexOf(const QString &name) const;
  // "支线A → 主线 3" for a chain with a junction; its name alone otherwise.
  QString junctionText(int chain) const;
  // The chains joining manhole `node` of `chain`.
  std::vector<int> arrivalsAt(int chain, int node) const;
  // The chains in the order they are shown: the main chain, then after each chain the branches
  // joining it, by the manhole they join (downstream last) and then by their order here.
  std::vector<int> displayOrder() const;

  // The parts a calculation runs on, pointing into this network.
  std::vector<ChainRunPart> runParts();
};

// 初算 or 复算 of every chain. A network that has a problem() fails at once, changing nothing.
DetailNetworkOutcome calcChainNetwork(CalcSession &session, ChainNetwork &network,
                                      CalcInputs inputs, ChainPass pass);
