// The network command: the outdoor chain of a data file, its grid, totals, checks, workbook and
// PDF sheet.
#include "catalogue/name_resolution.h"
#include "chain/calc_workbook.h"
#include "chain/chain_checks.h"
#include "chain/chain_data_file.h"
#include "chain/chain_grid.h"
#include "chain/chain_network.h"
#include "cli/cli_command.h"
#include "cli/cli_drawing.h"
#include "common/app_error.h"

namespace {

// The grid of the outdoor chain as the window shows it: the header row, then columns 0 to 23 of
// every segment, tab-separated.
QStringList networkGrid(const DetailCalcState &detail, bool calcByInner) {
  QStringList rows{detailGridHeaders(detail.HasBranchArea()).join(u'\t')};
  for (int k = 0; k < static_cast<int>(detail.DetailCalcList.size()); ++k)
    rows << segmentName(k) + u'\t' +
                detailGridRowTexts(detail.DetailCalcList[size_t(k)], calcByInner).join(u'\t');
  return rows;
}

// --export: the calculated chain's workbook, as the window's 输出结果 writes it.
void exportNetworkWorkbook(CliSession &session, const DetailCalcState &detail, const CalcInputs &in,
                           const QString &chosen) {
  CalcWorkbookData data =
      calcWorkbookDataOf(detail, in.calcByInner, sessionPipeTypes(session.session()));
  data.defaultMaterial = in.pipeMaterial;
  QString message = checkCalcWorkbookChain(detail);
  if (message.isEmpty())
    message = exportCalcWorkbook(data, calcWorkbookTargetName(chosen));
  if (!message.isEmpty())
    throw InputError{Messages::ErrorPrefix + message};
}

// A place name of --province or --city, resolved as the other commands resolve theirs.
QString resolvedPlace(const QStringList &names, const QString &typed, const QString &province) {
  const NameResolution r = resolveName(names, typed);
  if (r.found())
    return r.name;
  throw InputError{Messages::ErrorPrefix +
                   (province.isEmpty() ? unresolvedProvinceText(typed, r.candidates)
                                       : unresolvedCityText(province, typed, r.candidates))};
}

// The chain of a data file, loaded as the window's 载入数据 loads it into a window at its first
// start (at the place of --province and --city, if given), then 复算 or 初算 on the session.
int commandNetwork(CliSession &session, const Parsed &p) {
  const bool hasProvince = p.values.contains(QStringLiteral("--province"));
  if (hasProvince != p.values.contains(QStringLiteral("--city")))
    throw UsageError{
        QStringLiteral("--province 与 --city 须一起给出 / give --province with --city")};
  const QString pdfPath = checkedPdfPath(p);
  const DetailFileLoad load = readDetailDataFile(p.positional[1]);
  // One run sees one state of the custom pipe file, looked at once rather than per segment.
  const PipeCatalogue::Hold pipesHeld(session.session().pipes());
  switch (load.status) {
  case DetailFileLoad::Status::NotDataFile:
    throw InputError{DetailFileMessages::NotDataFile};
  case DetailFileLoad::Status::UnknownVersion:
    throw InputError{DetailFileMessages::UnknownVersion};
  case DetailFileLoad::Status::Failed:
    throw InputError{Messages::ErrorPrefix + load.errorText};
  case DetailFileLoad::Status::Loaded:
    break;
  }

  DetailFilePlace place;
  if (hasProvince) {
    place.province = resolvedPlace(session.provinces(), p.values[QStringLiteral("--province")], {});
    place.city = resolvedPlace(session.cities(place.province), p.values[QStringLiteral("--city")],
                               place.province);
  }
  place =
      chooseDetailFilePlace(load, place, session.provinces(), [&session](const QString &province) {
        return session.cities(province);
      });
  if (place.province.isEmpty() || place.city.isEmpty())
    throw InputError{
        Messages::ErrorPrefix +
        QStringLiteral("数据文件没有给出程序中有的省、市，请用 --province 和 --city 给出"
                       " / the file names no listed place: give --province and --city")};
  session.listCity(place.province, place.city, p.flags.contains(QStringLiteral("--main-only")));
  if (!session.warning().isEmpty())
    err(session.warning() + u'\n');

  CalcInputs in = windowInputs(session, CalcType::OutdoorDetail, QString());
  applyDetailFileInputs(load, session.pipeNames(CalcType::OutdoorDetail), in);
  in.province = place.province;
  in.city = place.city;
  in.showMainFOnly = session.mainOnly();

  DetailCalcState detail;
  detail.DetailCalcList = load.segments;
  // The grid as the load showed it stays when the calculation ends in an error.
  QStringList grid = networkGrid(detail, in.calcByInner);
  session.state().AllData.A_是复算 = !p.flags.contains(QStringLiteral("--initial"));
  const DetailNetworkOutcome outcome = calcDetailNetwork(session.session(), detail, in);
  if (outcome.refreshGrid)
    grid = networkGrid(detail, in.calcByInner);
  out(grid.join(u'\n') + u'\n');
  out(QStringLiteral("管(沟)总长(不含支管)\t") + detail.TotalPipeLength + u'\n');
  out(QStringLiteral("总汇水面积\t") + detail.TotalAreaNum + u'\n');
  if (outcome.balloonEdit)
    throw InputError{outcome.balloonText};
  if (!outcome.messageText.isEmpty()) {
    // A chain that stopped part-way has rows that belong to no calculation: no workbook of it.
    if (p.values.contains(QStringLiteral("--export")) || !pdfPath.isEmpty())
      err(QStringLiteral("计算未完成，未输出计算书 / the calculation stopped: nothing written\n"));
    throw InputError{outcome.messageText};
  }
  QString checks;
  if (p.flags.contains(QStringLiteral("--check"))) {
    checks = detailCheckBlock(detail, sessionPipeTypes(session.session()));
    out(QString(checks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  if (p.values.contains(QStringLiteral("--export")))
    exportNetworkWorkbook(session, detail, in, p.values[QStringLiteral("--export")]);
  if (!pdfPath.isEmpty())
    Drawing::writeChainSheetPdf(pdfPath, pdfTitle(p), detail, in.calcByInner, checks);
  return 0;
}

} // namespace

QList<Command> networkCommands() {
  return {
      {QStringLiteral("network"),
       2,
       {"--province", "--city", "--export", "--pdf", "--project", "--designer"},
       {"--initial", "--main-only", "--check"},
       commandNetwork},
  };
}
