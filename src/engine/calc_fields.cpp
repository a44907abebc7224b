#include "engine/calc_fields.h"

#include "common/common_texts.h"

#include <algorithm>

namespace {

using Column = FieldColumn;

const std::array<CalcFieldInfo, 11> &fieldTable() {
  // clang-format off
  static const std::array<CalcFieldInfo, 11> table{{
      {CalcEdit::EditRepeatYear, "EditRepeatYear", &CalcInputs::EditRepeatYear,
       "btn_RepeatYear", QStringLiteral("重现期P(年)："), 1, true, Column::Left,
       QStringLiteral("[重现期P]"), nullptr, "--P", QStringLiteral("5"), QStringLiteral("重现期P"),
       {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("3")},
       "return period P, years"},
      {CalcEdit::EditStormTime, "EditStormTime", &CalcInputs::EditStormTime,
       "btn_StormTime", CommonTexts::stormTimeCaption, 2, true, Column::Right,
       QString(), &CalcInputs::btn_StormTimeCaption, "--t", QStringLiteral("5"), QStringLiteral("输入暴雨历时t"),
       {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("20"), QStringLiteral("10")},
       "rainfall duration t, minutes (the ground collection time t1 in the detailed calculation)"},
      {CalcEdit::EditFlowK, "EditFlowK", &CalcInputs::EditFlowK,
       "btn_FlowK", QStringLiteral("流量校正系数k："), 3, true, Column::Left,
       QStringLiteral("[流量校正系数k]"), nullptr, "--k", QStringLiteral("1"), QStringLiteral("流量矫正系数k"),
       {QStringLiteral("1.0"), QStringLiteral("1.0"), QString(), QString()},
       "flow correction factor k"},
      {CalcEdit::EditFlowArea, "EditFlowArea", &CalcInputs::EditFlowArea,
       "btn_FlowArea", QStringLiteral("汇水面积F(m²)："), 4, true, Column::Left,
       QStringLiteral("[汇水面积F]"), nullptr, "--F", QStringLiteral("500"), QStringLiteral("汇水面积F"),
       {},
       "catchment area F, m²"},
      {CalcEdit::EditRunoffCoefficient, "EditRunoffCoefficient", &CalcInputs::EditRunoffCoefficient,
       "btn_RunoffCoefficient", QStringLiteral("综合径流系数ψ："), 5, true, Column::Right,
       QStringLiteral("[综合径流系数ψ]"), nullptr, "--psi", QStringLiteral("0.65"), QStringLiteral("综合径流系数ψ"),
       {QStringLiteral("1.00"), QStringLiteral("1.00"), QStringLiteral("0.65"), QStringLiteral("0.65")},
       "composite runoff coefficient ψ"},
      {CalcEdit::EditPipeNum, "EditPipeNum", &CalcInputs::EditPipeNum,
       "btn_CalcAreaNum", QStringLiteral("管道数量n："), 6, true, Column::Right,
       QStringLiteral("[管道数量]"), nullptr, "--n", QStringLiteral("1"), QString(),
       {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QString()},
       "number n of parallel pipes or ditches"},
      {CalcEdit::EditHengGuanPoDu, "EditHengGuanPoDu", &CalcInputs::EditHengGuanPoDu,
       "btn_HengGuanPoDu", QStringLiteral("排出管坡度(‰)："), 7, true, Column::Left,
       QString(), &CalcInputs::btn_HengGuanPoDuCaption, "--slope", QStringLiteral("10"), QString(),
       {QStringLiteral("10.0"), QStringLiteral("10.0"), QStringLiteral("5.0"), QStringLiteral("3.0")},
       "heng guan po du: slope of the horizontal (outfall) pipe or of the ditch, per mille"},
      {CalcEdit::EditXuanDiaoGuanPoDu, "EditXuanDiaoGuanPoDu", &CalcInputs::EditXuanDiaoGuanPoDu,
       "btn_XuanDiaoGuanPoDu", QStringLiteral("悬吊管坡度(‰)："), 7, true, Column::Right,
       QStringLiteral("[悬吊管坡度]"), nullptr, "--slope2", QStringLiteral("10"), QString(),
       {QString(), QStringLiteral("10.0"), QString(), QString()},
       "xuan diao guan po du: slope of the suspended pipe under the roof, per mille"},
      {CalcEdit::EditGouKuan, "EditGouKuan", &CalcInputs::EditGouKuan,
       "btn_GouKuan", QStringLiteral("沟渠底宽(m)："), 9, false, Column::Left,
       QStringLiteral("[%1宽度]"), nullptr, "--width", QStringLiteral("0.40"), QString(),
       {QString(), QString(), QStringLiteral("0.40"), QStringLiteral("0.40")},
       "gou kuan: bottom width B of the ditch, m"},
      {CalcEdit::EditGouCuCaoXiShu, "EditGouCuCaoXiShu", &CalcInputs::EditGouCuCaoXiShu,
       "btn_GouCuCaoXiShu", QStringLiteral("沟渠粗糙系数："), 9, false, Column::Right,
       QStringLiteral("[%1粗糙系数]"), nullptr, "--roughness", QStringLiteral("0.013"), QString(),
       // The detailed calculation keeps the roughness the edit holds.
       {QString(), QString(), QStringLiteral("0.013"), QString()},
       "gou cu cao xi shu: roughness n of the ditch (Manning)"},
      {CalcEdit::EditBianPoXiShu, "EditBianPoXiShu", &CalcInputs::EditBianPoXiShu,
       "btn_BianPoXiShu", QStringLiteral("边坡系数："), 9, true, Column::Right,
       QStringLiteral("[边坡系数]"), nullptr, "--side-slope", QStringLiteral("2.0"), QString(),
       {},
       "bian po xi shu: side slope m of a trapezoid ditch, horizontal per vertical"},
  }};
  // clang-format on
  return table;
}

} // namespace

std::span<const CalcFieldInfo> calcFields() {
  return fieldTable();
}

const CalcFieldInfo &calcField(CalcEdit edit) {
  // The rows stand in the order of CalcEdit.
  return fieldTable()[static_cast<std::size_t>(edit)];
}

const QString &typeDefault(const CalcFieldInfo &field, CalcType type) {
  return field.typeDefaults[static_cast<std::size_t>(type) - 1];
}

int defaultMaterialPosition(CalcType type) {
  return type == CalcType::RoofSingle || type == CalcType::RoofMulti ? 4 : 8;
}

bool offersDitchKinds(CalcType type) {
  return type == CalcType::OutdoorEstimate || type == CalcType::OutdoorDetail;
}

QString slopeCaption(CalcType type, bool ditch) {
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

QString stormTimeCaption(CalcType type) {
  return type == CalcType::OutdoorDetail ? QStringLiteral("地面集水t1(分钟)：")
                                         : CommonTexts::stormTimeCaption;
}

QString pipeNumCaption(CalcType type, bool ditch) {
  return type == CalcType::OutdoorEstimate && ditch ? QStringLiteral("沟渠数量n：")
                                                    : QStringLiteral("管道数量n：");
}

QString pipeCaption(CalcType type) {
  return type == CalcType::OutdoorDetail ? QStringLiteral("默认管道材质：")
                                         : QStringLiteral("管道材质：");
}

CalcInputs designInputs() {
  CalcInputs in;
  for (const CalcFieldInfo &field : calcFields())
    in.*field.text = field.initialText;
  return in;
}

CalcInputs defaultInputs(CalcType type) {
  CalcInputs in = designInputs();
  in.calcType = type;
  for (const CalcFieldInfo &field : calcFields())
    if (const QString &text = typeDefault(field, type); !text.isEmpty())
      in.*field.text = text;
  in.btn_StormTimeCaption = stormTimeCaption(type);
  in.btn_HengGuanPoDuCaption = slopeCaption(type, false);
  return in;
}

QString balloonLabel(CalcEdit edit, const CalcInputs &inputs) {
  const CalcFieldInfo &field = calcField(edit);
  if (field.captionText) {
    const QString &caption = inputs.*field.captionText;
    return QLatin1Char('[') + caption.left(std::max<qsizetype>(0, caption.size() - 1)) +
           QLatin1Char(']');
  }
  if (field.balloonLabel.contains(QLatin1String("%1")))
    return field.balloonLabel.arg(inputs.pipeMaterial.contains(QStringLiteral("明沟"))
                                      ? QStringLiteral("明沟")
                                      : QStringLiteral("暗沟"));
  return field.balloonLabel;
}

QString calcEditObjectName(CalcEdit edit) {
  return QString::fromLatin1(calcField(edit).objectName);
}

QString CalcInputs::text(CalcEdit edit) const {
  return this->*calcField(edit).text;
}

void CalcInputs::setText(CalcEdit edit, const QString &text) {
  this->*calcField(edit).text = text;
}
