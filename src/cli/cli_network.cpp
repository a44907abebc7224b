// The network command: the outdoor chain of a data file, its grid, totals, checks, workbook, PDF
// sheet and longitudinal profile drawing.
#include "catalogue/name_resolution.h"
#include "chain/calc_workbook.h"
#include "chain/chain_checks.h"
#include "chain/chain_data_file.h"
#include "chain/chain_elevation_columns.h"
#include "chain/chain_grid.h"
#include "chain/chain_network.h"
#include "chain/chain_profile_source.h"
#include "chain/network_checks.h"
#include "chain/network_data_file.h"
#include "chain/profile_dxf.h"
#include "chain/profile_layout.h"
#include "chain/profile_svg.h"
#include "chain/swmm_export.h"
#include "cli/cli_command.h"
#include "cli/cli_drawing.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "storm/swmm_rain.h"

#include <QFileInfo>
#include <cmath>

#include <optional>

namespace {

// The grid of the outdoor chain as the window shows it: the header row, then columns 0 to 23 of
// every segment, tab-separated; a chain with elevation inputs has its elevation columns after
// them. `line` takes each line in turn.
template <typename Line>
void forEachGridLine(const DetailCalcState &detail, bool calcByInner, Line line) {
  const bool elevations = hasElevationData(detail.DetailCalcList, detail.elevation);
  QStringList header = detailGridHeaders(detail.HasBranchArea());
  if (elevations)
    header += elevationGridHeaders();
  const ElevationTable table = elevations ? elevationTable(detail) : ElevationTable();
  line(header.join(u'\t'));
  for (int k = 0; k < static_cast<int>(detail.DetailCalcList.size()); ++k) {
    QStringList cells = detailGridRowTexts(detail.DetailCalcList[size_t(k)], calcByInner);
    if (elevations)
      cells += table.rows.value(k);
    line(segmentName(k) + u'\t' + cells.join(u'\t'));
  }
}

// Printed a row at a time, so that no copy of it is held.
void printNetworkGrid(const DetailCalcState &detail, bool calcByInner) {
  forEachGridLine(detail, calcByInner, [](const QString &l) { out(l + u'\n'); });
}

// Held as lines, for a network whose chains print after all are computed.
QStringList networkGrid(const DetailCalcState &detail, bool calcByInner) {
  QStringList lines;
  forEachGridLine(detail, calcByInner, [&lines](const QString &l) { lines << l; });
  return lines;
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

// --export for a network: a sheet per chain in the order the window shows them.
void exportNetworkProjectWorkbook(CliSession &session, const ChainNetwork &network,
                                  const CalcInputs &in, const QString &chosen) {
  const PipeTypeLookup types = sessionPipeTypes(session.session());
  std::vector<CalcWorkbookChain> chains;
  for (const int c : network.displayOrder()) {
    const NetworkChain &chain = network.chains[size_t(c)];
    if (const QString refused = checkCalcWorkbookChain(chain.state); !refused.isEmpty())
      throw InputError{Messages::ErrorPrefix + chain.name + QStringLiteral("：") + refused};
    CalcWorkbookData data = calcWorkbookDataOf(chain.state, in.calcByInner, types);
    data.defaultMaterial = in.pipeMaterial;
    chains.push_back({chain.name, network.junctionText(c), std::move(data)});
  }
  const QString message =
      exportNetworkCalcWorkbook(chains, NetworkTexts::JunctionRule, calcWorkbookTargetName(chosen));
  if (!message.isEmpty())
    throw InputError{Messages::ErrorPrefix + message};
}

enum class ProfileFormat { Pdf, Svg, Dxf };

struct ProfileRequest {
  QString path;
  ProfileFormat format = ProfileFormat::Pdf;
  ProfileScales scales;
};

// --profile OUT.pdf|OUT.svg|OUT.dxf with --scale-h and --scale-v, checked before anything is
// computed.
std::optional<ProfileRequest> profileRequest(const Parsed &p) {
  const QString option = QStringLiteral("--profile");
  if (!p.values.contains(option)) {
    for (const char *scale : {"--scale-h", "--scale-v"})
      if (p.values.contains(QLatin1String(scale)))
        throw UsageError{QStringLiteral("%1 须与 --profile 一起使用 / %1 needs --profile")
                             .arg(QLatin1String(scale))};
    return std::nullopt;
  }
  ProfileRequest r;
  r.path = p.values[option];
  const QString suffix = r.path.section(u'.', -1).toLower();
  if (r.path.trimmed().isEmpty() || !r.path.contains(u'.'))
    throw UsageError{QStringLiteral("--profile 须给出 .pdf、.svg 或 .dxf 文件名"
                                    " / --profile needs a .pdf, .svg or .dxf file name")};
  if (suffix == u"pdf")
    r.format = ProfileFormat::Pdf;
  else if (suffix == u"svg")
    r.format = ProfileFormat::Svg;
  else if (suffix == u"dxf")
    r.format = ProfileFormat::Dxf;
  else
    throw UsageError{QStringLiteral("--profile 的文件须以 .pdf、.svg 或 .dxf 结尾：%1"
                                    " / --profile writes .pdf, .svg or .dxf")
                         .arg(r.path)};
  const auto scale = [&p](const char *name) {
    const QString key = QLatin1String(name);
    if (!p.values.contains(key))
      return 0;
    const std::optional<int> value = parseProfileScale(p.values[key]);
    if (!value)
      throw UsageError{QStringLiteral("%1 应为比例如 1:1000（1 至 100000）：%2"
                                      " / %1 takes a scale such as 1:1000")
                           .arg(key, p.values[key])};
    return *value;
  };
  r.scales.horizontal = scale("--scale-h");
  r.scales.vertical = scale("--scale-v");
  return r;
}

void writeProfile(const ProfileRequest &r, const ProfileDrawing &drawing) {
  switch (r.format) {
  case ProfileFormat::Pdf:
    Drawing::writeProfilePdf(r.path, drawing);
    return;
  case ProfileFormat::Svg:
    writeProfileSvg(r.path, drawing);
    return;
  case ProfileFormat::Dxf:
    writeProfileDxf(r.path, drawing);
    return;
  }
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

// The rain of the SWMM model: P of --swmm-P (default the file's 重现期), the duration of
// --swmm-duration (default 120 min).
double swmmNumber(const Parsed &p, const QString &option, double fallback) {
  if (!p.values.contains(option))
    return fallback;
  double v = 0;
  if (!parseNumber(p.values[option], v) || !(v > 0) || !std::isfinite(v))
    throw InputError{Messages::ErrorPrefix + option + QStringLiteral("“") + p.values[option] +
                     QStringLiteral("”应为大于0的数值 / must be a number above 0")};
  return v;
}

// --swmm: the SWMM 5 model of the computed network.
void writeSwmm(CliSession &session, const Parsed &p, const ChainNetwork &network,
               const CalcInputs &in) {
  const QString path = p.values.value(QStringLiteral("--swmm"));
  if (path.isEmpty())
    return;
  double fileP = 0;
  const double P = swmmNumber(p, QStringLiteral("--swmm-P"),
                              parseNumber(in.EditRepeatYear, fileP) && fileP > 0 ? fileP : 2);
  const double duration = swmmNumber(p, QStringLiteral("--swmm-duration"), 120);
  const ModelRain rain = modelDesignRain(
      session.session(), {in.province, in.city, in.showMainFOnly}, P, duration,
      p.flags.contains(QStringLiteral("--allow-extrapolation")) ? Extrapolation::Allow
                                                                : Extrapolation::Refuse);
  SwmmExport model;
  model.network = &network;
  model.profiles = computedProfiles(network);
  model.rain = {rain.gage, rain.sections, rain.description, duration};
  PipeCatalogue &pipes = session.session().pipes();
  model.pipeRoughness = [&pipes](const QString &material) {
    try {
      return pipes.GetPipeRecord(material).roughness;
    } catch (const std::exception &) {
      return 0.0;
    }
  };
  model.title = QFileInfo(p.positional[1]).completeBaseName();
  writeSwmmFile(path, model);
  err(QStringLiteral("已输出SWMM模型 / SWMM model written: ") + path + u'\n');
}

// A network of several chains: every chain computed, then printed in the order the window shows
// them, each under its name and junction; the totals of the network last.
int networkProject(CliSession &session, const Parsed &p, ChainNetwork &network,
                   const CalcInputs &in) {
  if (p.values.contains(QStringLiteral("--pdf")) || p.values.contains(QStringLiteral("--profile")))
    throw InputError{
        Messages::ErrorPrefix +
        QStringLiteral("多条管线的管网还不能输出PDF计算书，请用 --export 或逐条管线保存后输出"
                       " / --pdf takes a single chain")};
  const ChainPass pass =
      p.flags.contains(QStringLiteral("--initial")) ? ChainPass::Initial : ChainPass::Recalc;
  std::vector<QStringList> grids;
  for (const NetworkChain &c : network.chains)
    grids.push_back(networkGrid(c.state, in.calcByInner));
  const DetailNetworkOutcome outcome = calcChainNetwork(session.session(), network, in, pass);
  for (const int c : network.displayOrder()) {
    const DetailCalcState &state = network.chains[size_t(c)].state;
    if (outcome.refreshGrid)
      grids[size_t(c)] = networkGrid(state, in.calcByInner);
    out(QStringLiteral("[管线] ") + network.junctionText(c) + u'\n');
    out(grids[size_t(c)].join(u'\n') + u'\n');
    out(QStringLiteral("管(沟)总长(不含支管)\t") + state.totalPipeLengthText() + u'\n');
    out(QStringLiteral("总汇水面积\t") + state.totalAreaText() + u'\n');
  }
  out(QStringLiteral("[管网] %1条管线，%2个管段\n")
          .arg(network.chains.size())
          .arg(network.segmentCount()));
  out(QStringLiteral("管网管(沟)总长(不含支管)\t") +
      formatSignificant(2, 2, network.totalPipeLength()) + u'\n');
  out(QStringLiteral("管网总汇水面积\t") + formatSignificant(4, 2, network.totalArea()) + u'\n');
  out(QStringLiteral("接入规则\t") + NetworkTexts::JunctionRule + u'\n');
  if (outcome.balloonEdit)
    throw InputError{outcome.balloonText};
  if (!outcome.messageText.isEmpty()) {
    if (p.values.contains(QStringLiteral("--swmm")))
      err(QStringLiteral(
          "计算未完成，未输出SWMM模型 / the calculation stopped: nothing written\n"));
    throw InputError{outcome.messageText};
  }
  if (p.flags.contains(QStringLiteral("--check"))) {
    const PipeTypeLookup types = sessionPipeTypes(session.session());
    for (const int c : network.displayOrder()) {
      out(QStringLiteral("[管线] ") + network.chains[size_t(c)].name + u'\n');
      out(detailCheckBlock(network.chains[size_t(c)].state, types)
              .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    const QString junctions = networkJunctionCheckBlock(network, types);
    if (!junctions.isEmpty())
      out(QString(junctions).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  if (p.values.contains(QStringLiteral("--export")))
    exportNetworkProjectWorkbook(session, network, in, p.values[QStringLiteral("--export")]);
  writeSwmm(session, p, network, in);
  return 0;
}

// The chain of a data file, loaded as the window's 载入数据 loads it into a window at its first
// start (at the place of --province and --city, if given), then 复算 or 初算 on the session.
int commandNetwork(CliSession &session, const Parsed &p) {
  const bool hasProvince = p.values.contains(QStringLiteral("--province"));
  if (hasProvince != p.values.contains(QStringLiteral("--city")))
    throw UsageError{
        QStringLiteral("--province 与 --city 须一起给出 / give --province with --city")};
  const QString pdfPath = checkedPdfPath(p);
  const std::optional<ProfileRequest> profile = profileRequest(p);
  NetworkFileLoad networkLoad = readNetworkDataFile(p.positional[1]);
  const DetailFileLoad &load = networkLoad.file;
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

  if (!networkLoad.network.isSingleChain())
    return networkProject(session, p, networkLoad.network, in);

  DetailCalcState detail;
  detail.DetailCalcList = std::move(networkLoad.network.chains.front().state.DetailCalcList);
  detail.elevation = networkLoad.network.chains.front().state.elevation;
  const ChainPass pass =
      p.flags.contains(QStringLiteral("--initial")) ? ChainPass::Initial : ChainPass::Recalc;
  const DetailNetworkOutcome outcome = calcDetailNetwork(session.session(), detail, in, pass);
  if (outcome.refreshGrid) {
    printNetworkGrid(detail, in.calcByInner);
  } else {
    // The grid as the load showed it stays when the calculation ends in an error. The loaded
    // segments are read again for it rather than held beside the chain through every run; a
    // file that no longer reads as it did leaves the chain's own rows.
    DetailCalcState loaded;
    try {
      DetailFileLoad again = readDetailDataFile(p.positional[1]);
      if (again.status == DetailFileLoad::Status::Loaded &&
          again.segments.size() == detail.DetailCalcList.size()) {
        loaded.DetailCalcList = std::move(again.segments);
        loaded.elevation = again.elevation;
      }
    } catch (const AppError &) {
    }
    printNetworkGrid(loaded.DetailCalcList.empty() ? detail : loaded, in.calcByInner);
  }
  out(QStringLiteral("管(沟)总长(不含支管)\t") + detail.totalPipeLengthText() + u'\n');
  out(QStringLiteral("总汇水面积\t") + detail.totalAreaText() + u'\n');
  if (outcome.messageText.isEmpty() && !outcome.balloonEdit &&
      hasElevationData(detail.DetailCalcList, detail.elevation)) {
    const ChainElevation elevation = computeChainElevation(detail.DetailCalcList, detail.elevation);
    if (!elevation.computed())
      err(QStringLiteral("高程未推算：") + elevation.missing + u'\n');
  }
  for (int k = 0; k < static_cast<int>(detail.DetailCalcList.size()); ++k)
    for (const QString &warning : detail.DetailCalcList[size_t(k)].usedFormula.rangeWarnings)
      err(QStringLiteral("管段") + segmentName(k) + QStringLiteral("：") + warning + u'\n');
  if (outcome.balloonEdit)
    throw InputError{outcome.balloonText};
  if (!outcome.messageText.isEmpty()) {
    // A chain that stopped part-way has rows that belong to no calculation: no workbook of it.
    if (p.values.contains(QStringLiteral("--export")) || !pdfPath.isEmpty() || profile)
      err(QStringLiteral("计算未完成，未输出计算书 / the calculation stopped: nothing written\n"));
    else if (p.values.contains(QStringLiteral("--swmm")))
      err(QStringLiteral(
          "计算未完成，未输出SWMM模型 / the calculation stopped: nothing written\n"));
    throw InputError{outcome.messageText};
  }
  QString checks;
  if (p.flags.contains(QStringLiteral("--check"))) {
    checks = detailCheckBlock(detail, sessionPipeTypes(session.session()));
    out(QString(checks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  // The profile is laid out before anything is written: a chain without elevations, or one that
  // does not fit the scales given, leaves no files behind.
  std::optional<ProfileDrawing> drawing;
  if (profile) {
    try {
      drawing = layoutProfile(chainProfileOf(detail), profile->scales);
    } catch (const AppError &e) {
      throw InputError{Messages::withErrorPrefix(e.message())};
    }
  }
  if (p.values.contains(QStringLiteral("--export")))
    exportNetworkWorkbook(session, detail, in, p.values[QStringLiteral("--export")]);
  if (!pdfPath.isEmpty())
    Drawing::writeChainSheetPdf(pdfPath, pdfTitle(p), detail, in.calcByInner, checks);
  if (p.values.contains(QStringLiteral("--swmm"))) {
    ChainNetwork one;
    one.chains.push_back({NetworkTexts::MainChain, detail, std::nullopt});
    writeSwmm(session, p, one, in);
  }
  if (drawing)
    writeProfile(*profile, *drawing);
  return 0;
}

} // namespace

QList<Command> networkCommands() {
  return {
      {QStringLiteral("network"),
       2,
       {"--province", "--city", "--export", "--pdf", "--project", "--designer", "--swmm",
        "--swmm-P", "--swmm-duration", "--profile", "--scale-h", "--scale-v"},
       {"--initial", "--main-only", "--check", "--allow-extrapolation"},
       commandNetwork},
  };
}
