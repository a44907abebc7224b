/*
 * Implements the ChainNetwork queries and the entry point that calculates a whole network. The
 * totals and the computed flag fold over every chain. problem() checks that there are chains, that
 * the main chain has no junction and that trimmed names are filled and unique, then passes the
 * chains as ChainLink records to chainOrder and returns its error text. displayOrder walks the
 * junctions depth first to order chains for display. runParts turns each chain into a ChainRunPart
 * that points at its state, and calcChainNetwork hands those parts to runChains only after
 * problem() comes back empty.
 */
#include "chain/network_model.h"

#include "common/app_error.h"

#include <QSet>
#include <algorithm>
#include <utility>

QString NetworkTexts::branchName(int index) {
  // Indices 1 to 26 take a letter (1 gives 支线A, 26 gives 支线Z). Indices of 27 and above, and zero
  // or negative ones, fall through to the number, so 27 gives 支线27.
  if (index >= 1 && index <= 26)
    return QStringLiteral("支线") + QChar(u'A' + index - 1);
  return QStringLiteral("支线") + QString::number(index);
}

int ChainNetwork::segmentCount() const {
  int n = 0;
  for (const NetworkChain &c : chains)
    n += static_cast<int>(c.state.DetailCalcList.size());
  return n;
}

double ChainNetwork::totalPipeLength() const {
  double total = 0;
  for (const NetworkChain &c : chains)
    total += c.state.totalPipeLength_m;
  return total;
}

double ChainNetwork::totalArea() const {
  double total = 0;
  for (const NetworkChain &c : chains)
    total += c.state.totalArea_ha;
  return total;
}

bool ChainNetwork::computed() const {
  return !chains.empty() && std::all_of(chains.begin(), chains.end(), [](const NetworkChain &c) {
    // A chain without segments counts as computed, so an empty branch does not hold the flag back;
    // an empty network is never computed.
    return c.state.computed || c.state.DetailCalcList.empty();
  });
}

int ChainNetwork::indexOf(const QString &name) const {
  for (size_t i = 0; i < chains.size(); ++i)
    if (chains[i].name == name)
      return static_cast<int>(i);
  return -1;
}

QString ChainNetwork::problem() const {
  if (chains.empty())
    return QStringLiteral("管网中没有管线");
  if (chains.front().junction)
    return QStringLiteral("主线“%1”不能接入其他管线").arg(chains.front().name);
  // Names are compared after trimming, so a name with a trailing space duplicates the same name
  // without it, and a name of spaces alone counts as missing.
  QSet<QString> names;
  for (size_t i = 0; i < chains.size(); ++i) {
    const QString name = chains[i].name.trimmed();
    if (name.isEmpty())
      return QStringLiteral("第%1条管线没有名称").arg(i + 1);
    if (names.contains(name))
      return QStringLiteral("管线名称“%1”重复").arg(name);
    names.insert(name);
  }
  std::vector<ChainLink> links;
  links.reserve(chains.size());
  // Each link carries the chain's segment count and its junction, or chain -1 and node 0 when it
  // has none; the error text chainOrder leaves, empty when it accepts the links, is what problem()
  // returns.
  for (const NetworkChain &c : chains)
    links.push_back({c.name, static_cast<int>(c.state.DetailCalcList.size()),
                     c.junction ? c.junction->chain : -1, c.junction ? c.junction->node : 0});
  QString error;
  chainOrder(links, &error);
  return error;
}

QString ChainNetwork::junctionText(int chain) const {
  // The argument must be a valid chain index, since it is not checked. A junction pointing outside
  // the chains falls back to the bare name, so even a network that fails problem() can be
  // labelled.
  const NetworkChain &c = chains[size_t(chain)];
  if (!c.junction || c.junction->chain < 0 || c.junction->chain >= static_cast<int>(chains.size()))
    return c.name;
  return QStringLiteral("%1 → %2 %3")
      .arg(c.name, chains[size_t(c.junction->chain)].name, QString::number(c.junction->node));
}

std::vector<int> ChainNetwork::arrivalsAt(int chain, int node) const {
  std::vector<int> from;
  // The returned indices keep the order of the chains vector.
  for (size_t i = 0; i < chains.size(); ++i)
    if (chains[i].junction && chains[i].junction->chain == chain &&
        chains[i].junction->node == node)
      from.push_back(static_cast<int>(i));
  return from;
}

std::vector<int> ChainNetwork::displayOrder() const {
  std::vector<int> order;
  std::vector<bool> placed(chains.size(), false);
  // Depth first from the main chain and every chain that discharges nowhere.
  const auto visit = [&](auto &&self, int c) -> void {
    // The placed flag keeps a chain from being listed twice and ends the recursion when junctions
    // form a circle.
    if (placed[size_t(c)])
      return;
    placed[size_t(c)] = true;
    order.push_back(c);
    std::vector<int> branches;
    for (size_t i = 0; i < chains.size(); ++i)
      if (chains[i].junction && chains[i].junction->chain == c)
        branches.push_back(static_cast<int>(i));
    // The sort is stable, so branches joining the same manhole stay in vector order; e.g. branches
    // 3 and 1 both at node 2 come out as 1, 3.
    std::stable_sort(branches.begin(), branches.end(), [this](int a, int b) {
      return chains[size_t(a)].junction->node < chains[size_t(b)].junction->node;
    });
    for (const int b : branches)
      self(self, b);
  };
  // Roots are the chains with no junction. In a network that passes problem(), chain 0 has none,
  // so it starts the order.
  for (size_t i = 0; i < chains.size(); ++i)
    if (!chains[i].junction)
      visit(visit, static_cast<int>(i));
  // Chains in a circle are shown too, after the rest.
  for (size_t i = 0; i < chains.size(); ++i)
    if (!placed[i])
      visit(visit, static_cast<int>(i));
  return order;
}

std::vector<ChainRunPart> ChainNetwork::runParts() {
  std::vector<ChainRunPart> parts;
  parts.reserve(chains.size());
  const bool single = isSingleChain();
  for (NetworkChain &c : chains) {
    ChainRunPart p;
    // The part points into the vector's element, so the parts stay valid only while chains is not
    // resized or moved.
    p.chain = &c.state;
    // A lone chain names its segments as it always did.
    p.name = single ? QString() : c.name;
    if (c.junction) {
      p.toChain = c.junction->chain;
      p.toNode = c.junction->node;
    }
    parts.push_back(std::move(p));
  }
  return parts;
}

DetailNetworkOutcome calcChainNetwork(CalcSession &session, ChainNetwork &network,
                                      CalcInputs inputs, ChainPass pass) {
  const QString problem = network.problem();
  // The check comes first, so a bad network fails before runChains touches the state of any chain.
  if (!problem.isEmpty()) {
    DetailNetworkOutcome out;
    out.status = DetailNetworkOutcome::Status::Failed;
    out.messageText = Messages::withErrorPrefix(problem);
    return out;
  }
  return runChains(session, network.runParts(), std::move(inputs), pass);
}
