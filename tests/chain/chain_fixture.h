#pragma once
// A calculation session for the outdoor chain: one city with the sample formula
// q = 2011(1+0.811 lg P)/(t+8)^0.711 L/(s·ha), and one pipe material 测试钢管
// (DN300 … DN1000, inner diameters beside them, n = 0.013).
#include "chain/chain_calc_data.h"
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"
#include "test_catalogue.h"
#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace DetailTest {

inline const QString Province = QStringLiteral("广东");
inline const QString City = QStringLiteral("测试市");
inline const QString Pipe = QStringLiteral("测试钢管");

inline TestCatalogue::Catalogue catalogue() {
  TestCatalogue::Catalogue cat;
  cat.storm << TestCatalogue::storm(
      QStringLiteral("1"), Province, City,
      FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10,
      QStringLiteral("2011"), QStringLiteral("0.811"), QString(), QStringLiteral("8"),
      QStringLiteral("0.711"), QStringLiteral("总公式"));
  PipeRow pipe;
  pipe.pipeName = Pipe;
  pipe.pipeType = QStringLiteral("钢管");
  pipe.diameter = QStringLiteral("300|400|500|600|800|1000");
  pipe.innerDiameter = QStringLiteral("285.2|380|480|570|760|950");
  pipe.prefix = QStringLiteral("DN");
  pipe.crudeRadio = 0.013;
  cat.pipe << pipe;
  return cat;
}

class Fixture {
  QTemporaryDir m_dir;

  CalcSession::Sources sources() {
    if (!m_dir.isValid())
      throw AppError(QStringLiteral("no temporary folder"));
    return TestCatalogue::sessionSources(m_dir.path(), catalogue());
  }

public:
  Fixture() : session(sources()) {
    session.openOrThrow();
    session.listCity(Province, City, false);
    inputs = designInputs();
    inputs.calcType = CalcType::OutdoorDetail;
    inputs.province = Province;
    inputs.city = City;
    inputs.EditStormTime = QStringLiteral("10");
    inputs.EditHengGuanPoDu = QStringLiteral("5");
  }

  CalcSession session;
  DetailCalcState detail;
  CalcInputs inputs;
};

// A pipe segment of `areaHa` at runoff coefficient 0.65, 100 m long, P = 2 years, slope 5‰.
inline TDetailCalcData pipeSegment(double areaHa = 1, const QString &material = Pipe) {
  TDetailCalcData d;
  initDetailCalcData(d);
  d.D_管段长度_m = 100;
  d.D_本段汇水面积_ha = areaHa;
  d.D_本段径流系数 = 0.65;
  d.D_重现期_y = 2;
  d.D_坡度千分之 = 5;
  d.D_管道材质 = material;
  return d;
}

} // namespace DetailTest
