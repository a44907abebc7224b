#include "shell/calc_type_defaults.h"

CalcTypeDefaults DefaultsForCalcType(CalcType type) {
  CalcTypeDefaults d;
  d.ditchWidth = DesignTexts::DitchWidth;
  d.ditchRoughness = DesignTexts::DitchRoughness;
  switch (type) {
  case CalcType::RoofSingle:
  case CalcType::RoofMulti:
    d.repeatYear = QStringLiteral("5");
    d.stormTime = QStringLiteral("5");
    d.runoffCoefficient = QStringLiteral("1.00");
    d.slope = QStringLiteral("10.0");
    d.suspendedSlope = type == CalcType::RoofMulti ? QStringLiteral("10.0") : QString();
    d.pipeNum = QStringLiteral("1");
    d.flowK = QStringLiteral("1.0");
    d.materialPosition = 4;
    d.ditchKindsOffered = false;
    break;
  case CalcType::OutdoorEstimate:
    d.repeatYear = QStringLiteral("3");
    d.stormTime = QStringLiteral("20");
    d.runoffCoefficient = QStringLiteral("0.65");
    d.slope = QStringLiteral("5.0");
    d.pipeNum = QStringLiteral("1");
    d.materialPosition = 8;
    d.ditchKindsOffered = true;
    break;
  case CalcType::OutdoorDetail:
    d.repeatYear = QStringLiteral("3");
    d.stormTime = QStringLiteral("10");
    d.runoffCoefficient = QStringLiteral("0.65");
    d.slope = QStringLiteral("3.0");
    d.materialPosition = 8;
    d.ditchKindsOffered = true;
    // The ditch roughness keeps what the edit holds in this type.
    d.ditchRoughness.clear();
    break;
  }
  return d;
}

QString SlopeCaption(CalcType type, bool ditch) {
  switch (type) {
  case CalcType::RoofSingle:
  case CalcType::RoofMulti:
    return QStringLiteral("排出管坡度(‰)：");
  case CalcType::OutdoorEstimate:
    return ditch ? QStringLiteral("沟渠坡度(‰)：") : QStringLiteral("坡度(‰)：");
  case CalcType::OutdoorDetail:
    return ditch ? QStringLiteral("沟渠坡度(‰)：") : QStringLiteral("默认坡度(‰)：");
  }
  return {};
}

QString StormTimeCaption(CalcType type) {
  return type == CalcType::OutdoorDetail ? QStringLiteral("地面集水t1(分钟)：")
                                         : QStringLiteral("降雨历时t(分钟)：");
}

QString PipeNumCaption(CalcType type, bool ditch) {
  return type == CalcType::OutdoorEstimate && ditch ? QStringLiteral("沟渠数量n：")
                                                    : QStringLiteral("管道数量n：");
}
