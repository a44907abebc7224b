#pragma once
// The outdoor chain the benchmarks of the chain share: a calculation session on the shipped
// catalogue (no custom files) at 北京, the window's inputs for the chain, and chains of n
// segments — every third an open rectangular ditch, the others the catalogue's first pipe, with
// areas small enough that the flow at the end of 1000 segments still fits the catalogue.
#include "chain/chain_network.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"

#include <QTemporaryDir>
#include <memory>

class BenchChain {
public:
  QTemporaryDir dir; // the executable's folder, without custom files
  std::unique_ptr<CalcSession> session;
  QString pipe;

  BenchChain() {
    CalcSession::Sources sources;
    sources.exeFolder = dir.path();
    sources.measure = [](const QString &text) { return int(text.size()) * 7; };
    session = std::make_unique<CalcSession>(sources);
    session->openOrThrow();
    pipe = session->database().pipes().value(0).pipeName;
    session->listCity(QStringLiteral("北京"), QStringLiteral("北京"), false);
  }

  CalcInputs inputs() const {
    CalcInputs in = defaultInputs(CalcType::OutdoorDetail);
    in.pipeMaterial = pipe;
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    in.EditStormTime = QStringLiteral("10");
    in.EditHengGuanPoDu = QStringLiteral("5");
    return in;
  }

  // The segments as entered, nothing computed yet.
  DetailCalcState chain(int n) const {
    DetailCalcState s;
    for (int k = 0; k < n; ++k) {
      TDetailCalcData d;
      d.D_管段长度_m = 40;
      d.D_本段汇水面积_ha = 0.002;
      d.D_本段径流系数 = 0.65;
      d.D_重现期_y = 3;
      d.D_坡度千分之 = 5;
      if (k % 3 == 2) {
        d.D_管道材质 = QStringLiteral("矩形明沟");
        d.D_沟底宽_m = 1.0;
        d.D_粗糙系数 = 0.015;
      } else {
        d.D_管道材质 = pipe;
      }
      s.DetailCalcList.push_back(d);
    }
    return s;
  }

  // 初算 of the chain; false when it did not finish.
  bool calculate(DetailCalcState &chain) const {
    return calcDetailNetwork(*session, chain, inputs(), ChainPass::Initial).status ==
           DetailNetworkOutcome::Status::Finished;
  }
};
