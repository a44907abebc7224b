#include "detail/detail_checks.h"

#include "common/common_texts.h"
#include "hydraulics/ditch_hydraulics.h"
#include "session/calc_session.h"

using namespace StandardChecks;

QString DetailGridCheckHeader() {
  return QStringLiteral("规范校核");
}

bool IsDetailSegmentCalculated(const TDetailCalcData &d) {
  if (IsDetailZero(d.D_流速_ms))
    return false;
  return IsDitch(d.D_管道材质.trimmed()) ? !IsDetailZero(d.D_沟深度_m) : !IsDetailZero(d.D_管径mm);
}

ItemCheck CheckDetailSegment(const TDetailCalcData &d, int index, const QString &pipeType) {
  const QString material = d.D_管道材质.trimmed();
  const QString segment = QStringLiteral("管段") + SegmentName(index) + u' ';
  if (IsDitch(material)) {
    const QString subject = segment + ditchSubject(material);
    if (!IsDetailSegmentCalculated(d))
      return notSized(subject);
    return checkDitch(subject, {material, d.D_沟底宽_m, d.D_沟深度_m, d.D_流速_ms});
  }
  if (!IsDetailSegmentCalculated(d))
    return notSized(segment + QStringLiteral("管道"));
  return checkRainPipe(segment + pipeSubject(d.D_管径前缀, d.D_管径mm),
                       {d.D_管径前缀, d.D_管径mm, d.D_坡度千分之, d.D_流速_ms, pipeType});
}

QString DetailSegmentCheckText(const TDetailCalcData &data, int index, const QString &pipeType) {
  return itemText(CheckDetailSegment(data, index, pipeType));
}

DetailCheckCell DetailGridCheckText(const TDetailCalcData &data, int index,
                                    const QString &pipeType) {
  if (!IsDetailSegmentCalculated(data))
    return {};
  const ItemCheck item = CheckDetailSegment(data, index, pipeType);
  DetailCheckCell cell;
  cell.text = item.broken.empty() ? Fulfilled : QStringLiteral("%1项不符").arg(item.broken.size());
  QStringList tip;
  for (const Finding &f : item.broken)
    tip << QStringLiteral("× ") + f.text();
  for (const QString &note : item.notes)
    tip << QStringLiteral("· ") + note;
  cell.tip = tip.join(u'\n');
  return cell;
}

QString DetailCheckBlock(const DetailCalcState &detail, const PipeTypeLookup &pipeTypeOf) {
  QString text =
      Heading + CommonTexts::CRLF + QStringLiteral("  依据 ") + Standard + CommonTexts::CRLF;
  const auto &list = detail.DetailCalcList;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const QString material = list[i].D_管道材质.trimmed();
    const QString pipeType = IsDitch(material) || !pipeTypeOf ? QString() : pipeTypeOf(material);
    text += DetailSegmentCheckText(list[i], i, pipeType);
  }
  return text + CommonTexts::CRLF;
}

PipeTypeLookup SessionPipeTypes(CalcSession &session) {
  return [&session](const QString &material) {
    try {
      return session.pipes().GetPipeRecord(material).pipeType;
    } catch (const std::exception &) {
      return QString();
    }
  };
}
