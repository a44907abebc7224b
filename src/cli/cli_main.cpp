// linsuan-cli: the calculations of 霖算 from the command line, on the same core, the same packaged
// catalogue and the same custom files beside the executable as the window.
#include "catalogue/catalogue_listing.h"
#include "catalogue/name_resolution.h"
#include "cli/cli_arguments.h"
#include "cli/cli_fit.h"
#include "cli/cli_session.h"
#include "cli/cli_signals.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "common/number_format.h"
#include "common/text_file.h"
#include "detail/calc_workbook.h"
#include "detail/detail_checks.h"
#include "detail/detail_data_file.h"
#include "detail/detail_grid.h"
#include "detail/detail_network.h"
#include "engine/calc_fields.h"
#include "engine/calc_messages.h"
#include "extras/design_storm.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_catalogue.h"
#include "presentation/formula_text.h"
#include "presentation/render/formula_picture.h"
#include "sheets/calc_sheet.h"
#include "sheets/render/calc_sheet_pdf.h"
#include "shell/program_version.h"
#include "tools/ditch_tool.h"
#include "tools/pipe_tool.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

namespace {

const char *helpText = R"(霖算命令行 / linsuan-cli

用法 / Usage:
  linsuan-cli provinces
  linsuan-cli catalogue [--csv]
  linsuan-cli cities PROVINCE
  linsuan-cli formulas PROVINCE CITY
  linsuan-cli intensity PROVINCE CITY --P P --t T [--formula K] [--main-only]
  linsuan-cli table PROVINCE CITY --P LIST --t LIST [--unit q|mmmin|mmh|mm] [--formula K] [--main-only] [--digits D] [--csv]
  linsuan-cli storm PROVINCE CITY --P P --duration T --step DT [--peak R] [--formula K] [--main-only] [--format table|csv|swmm]
  linsuan-cli calc PROVINCE CITY --type 1|2|3 [--formula K] [--main-only] [--P P] [--t T] [--F AREA_M2] [--psi PSI]
                  [--k K] [--n N] [--slope PERMILLE] [--slope2 PERMILLE] [--material NAME] [--inner|--no-inner]
                  [--width B] [--roughness N] [--side-slope M] [--check]
                  [--pdf OUT.pdf [--project NAME] [--designer NAME]]
  linsuan-cli picture PROVINCE CITY OUT.png|OUT.jpg|OUT.bmp [--formula K] [--main-only] [--P P] [--t T]
  linsuan-cli network FILE [--initial] [--province PROVINCE --city CITY] [--main-only] [--check] [--export OUT.xlsx]
                  [--pdf OUT.pdf [--project NAME] [--designer NAME]]
  linsuan-cli fit TABLE.csv|TABLE.xlsx [--unit q|mmmin|mmh|mm] [--style 1|2] [--pm]
                  [--check PROVINCE CITY [--formula K] [--main-only]]
                  [--records [--sampling max|multiple] [--periods LIST]] [--report OUT.pdf]
              由查算表（每行一个 t，每列一个 P，与 table --csv 相同；默认单位 q）拟合总公式和单一重现期公式，
              给出误差和结论；--pm 表中 P 为年最大值法 P_M；--check 只核对该城市的公式；--records 由降雨资料
              （每列一个历时，每行一年；默认单位 mm）作频率分析后编表再拟合；--report 另写 PDF 报告
              / fits a storm-intensity formula to a table (or to rainfall records), or checks a formula
  linsuan-cli --version | --help

命令 / Commands:
  provinces   列出省/直辖市 / list the provinces
  catalogue   列出全部可见公式（省、市、名称、公式、适用条件、出处、可信度）
              / every visible formula: province, city, entry, formula, condition, source, confidence
  cities      列出省内城市 / list the cities of a province
  formulas    列出城市的公式（序号名称、公式、适用条件，以制表符分隔）
              / list the city's formulas: entry, display text, condition, tab-separated
  intensity   按 P、t 计算暴雨强度 q、i / the intensity for P and t
  table       暴雨强度表，每行一个 t，每列一个 P / intensity table, one row per t, one column per P
              --unit q (L/(s·ha), 默认/default), mmmin, mmh, mm (降雨量/rainfall depth = i × t)
              --digits 小数位数 / decimals (默认/default 3); --csv 逗号分隔 / comma-separated
  storm       芝加哥雨型 / Chicago design storm: PROVINCE CITY --P P --duration T --step DT
              [--peak R] [--formula K] [--main-only] [--format table|csv|swmm]
              表格：时段末时间(分钟)、雨强mm/h、降雨量mm、累计mm / table: step end (min), mm/h, mm, cumulative mm
  calc        计算书（1 屋面单斗重力流，2 屋面多斗重力流，3 室外估算）
              / the calculation text (1 roof single outlet, 2 roof several outlets, 3 outdoor estimate)
  picture     公式图片，与窗口“保存公式图片”相同（--P、--t 用于自动选择公式的城市）
              / the formula picture the window saves (--P, --t choose the formula where the city chooses it)
  network     室外详算：与窗口“载入数据”相同地读入数据文件（版本号1.00至1.30），复算（--initial 初算），
              输出计算表格（表头和每个管段一行，24列，以制表符分隔，与窗口表格所示相同）和两项合计；
              文件未给出可用的省、市时（版本号1.10及以前）用 --province、--city 给出；
              --export 另存计算书（与窗口“输出结果”相同的 .xlsx 表格）
              / the outdoor chain of a data file, loaded as the window loads it, re-calculated (--initial:
              initial calculation); prints the grid (header, one row per segment, 24 tab-separated cells
              as the window shows them) and the two totals; --province, --city give the place where
              the file names none the catalogue lists; --export also writes the calculation workbook
              (the .xlsx the window's 输出结果 writes)

省、市可写全名、名称开头或拼音首字母（广州中、gzzx）；不唯一时列出可选名称。
PROVINCE and CITY take the full name, its start or its pinyin initials (广州中, gzzx); a name that
fits several lists them.

选项 / Options:
  --formula K   使用第 K 个公式（非自动选择的城市）/ use the K-th formula (cities without automatic choice)
  --main-only   总公式优先，取消自动选择 / main formula first, no automatic choice
  --P, --t      重现期(年)、降雨历时(分钟)；table 中为逗号分隔的列表 / return period, duration; lists in table
  --F --psi --k --n             汇水面积(m²)、综合径流系数、流量校正系数、管道数量
  --slope --slope2              排出管(或管道、沟渠)坡度、悬吊管坡度(‰)
  --material --inner --no-inner 管道材质、按内径计算(默认)/不按内径
  --width --roughness --side-slope  沟渠底宽(m)、粗糙系数、边坡系数
  --check       GB 50014-2021 规范校核：calc 附于计算书之后，network 列于合计之后并写入 PDF
                / the checks against GB 50014-2021: calc below the text, network after the totals and in its PDF
  --pdf OUT.pdf                 calc、network 另将计算书(含图签、公式及出处、页码)写成 PDF
                                / calc, network also write the calculation sheet (title block, formula, pages) as PDF
  --project --designer          PDF 图签中的工程名称、设计人 / project name and designer in the title block
  --help, -h    本说明 / this help
  --version     程序与公式数据库的版本 / the program's and the formula database's versions

小工具 / Tools (与窗口中的雨水管、沟渠计算相同 / as the tool windows compute):
  linsuan-cli pipe --material NAME --flow Q [--flow-unit L/s|m3/s|m3/h] (--slope PERMILLE | --diameter DN)
                  [--inner|--no-inner]
              已知坡度求管径，或已知管径求坡度（满流）/ the diameter for a slope, or the slope for a diameter (full pipe)
  linsuan-cli ditch --kind 矩形明沟|梯形明沟|矩形暗沟|梯形暗沟 --width B --roughness N --gradient I
                  [--side-slope M] (--depth H | --flow Q [--flow-unit L/s|m3/s|m3/h])
              已知水深求流量，或已知流量求有效水深；I 为比值(0.005)，不是‰；梯形边坡系数默认 2.00
              / the flow at a depth, or the depth for a flow; I is a ratio, not ‰; side slope 2.00 by default

退出码 / Exit status: 0 成功/success, 1 计算或输入错误/calculation or input error, 2 用法错误/usage error
)";

const char *usageLine = "用法 / usage: linsuan-cli "
                        "provinces|catalogue|cities|formulas|intensity|table|storm|calc|picture|"
                        "pipe|ditch|network ... (linsuan-cli --help)";

void out(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}
void err(const QString &text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

struct InputError {
  QString message;
};

using CommandFunction = int (*)(CliSession &, const Parsed &);

// One command: its name, how many words it takes (itself included), its options (each at most
// once) and what runs it.
struct Command {
  QString name;
  int words;
  QStringList valueOptions;
  QStringList flagOptions;
  CommandFunction run;
};

Parsed parse(const QStringList &args, const Command &command) {
  return parseArguments(args, command.words, command.valueOptions, command.flagOptions);
}

// The inputs of the window for a type: its defaults and the captions it shows, with no material
// (the intensity alone needs none, and so never reads the custom pipe file).
CalcInputs typeInputs(CalcType type) {
  CalcInputs in = defaultInputs(type);
  // First start of the window: "按内径计算" is checked.
  in.calcByInner = true;
  return in;
}

// The same with the material of the window's list: the one named, or the type's default.
CalcInputs windowInputs(CliSession &session, CalcType type, const QString &material) {
  CalcInputs in = typeInputs(type);
  const QStringList names = session.pipeNames(type);
  if (const QString problem = session.pipeFileProblem(); !problem.isEmpty())
    err(problem + u'\n');
  in.pipeMaterial = material;
  const int position = defaultMaterialPosition(type);
  if (in.pipeMaterial.isEmpty() && position <= names.size())
    in.pipeMaterial = names[position - 1];
  if (!material.isEmpty() && !names.contains(material))
    throw InputError{Messages::ErrorPrefix + QStringLiteral("没有这种管道材质：") + material};
  in.btn_HengGuanPoDuCaption = SlopeCaption(type, IsDitch(in.pipeMaterial));
  return in;
}

// Runs the engine and turns a failed run into the program's own message.
CalcOutcome check(CalcOutcome outcome) {
  switch (outcome.status) {
  case CalcOutcome::Status::InputRejected:
    throw InputError{outcome.balloonText};
  case CalcOutcome::Status::Refused:
  case CalcOutcome::Status::Failed:
    throw InputError{outcome.messageText};
  case CalcOutcome::Status::Skipped:
  case CalcOutcome::Status::Finished:
    break;
  }
  return outcome;
}

void listSession(CliSession &session, const Parsed &p) {
  const bool mainOnly = p.flags.contains(QStringLiteral("--main-only"));
  session.listCity(p.positional[1], p.positional[2], mainOnly);
  if (!session.warning().isEmpty())
    err(session.warning() + u'\n');
  if (p.values.contains(QStringLiteral("--formula")))
    session.selectEntry(optionalInt(p, QStringLiteral("--formula"), 1));
}

CalcInputs intensityInputs(CliSession &session, const Parsed &p, const QString &P,
                           const QString &t) {
  CalcInputs in = typeInputs(CalcType::RoofSingle);
  in.EditRepeatYear = P;
  in.EditStormTime = t;
  in.province = p.positional[1];
  in.city = p.positional[2];
  in.showMainFOnly = session.mainOnly();
  return in;
}

QString entryText(CliSession &session) {
  const CityFormulaList &list = session.state().FormulaList;
  return list.selected >= 0 && list.selected < list.entries.size()
             ? list.entries[list.selected].text
             : QString();
}

int commandProvinces(CliSession &session, const Parsed &) {
  for (const QString &name : session.provinces())
    out(name + u'\n');
  return 0;
}

int commandCatalogue(CliSession &session, const Parsed &p) {
  const QList<CatalogueListingRow> rows =
      BuildCatalogueListing(session.session().database(), session.session().customFormulas().lines,
                            [](TFormulaObject &formula) {
                              BuildFormulaText(formula);
                              return formula.A_显示公式;
                            });
  out(p.flags.contains(QStringLiteral("--csv")) ? CatalogueListingCsv(rows)
                                                : CatalogueListingTable(rows));
  return 0;
}

// The province and the city as the user typed them become the names of the lists: the name
// itself, the start of one, or the start of its pinyin initials, when exactly one is meant.
void resolveNames(CliSession &session, Parsed &p) {
  if (p.positional.size() < 2)
    return;
  const NameResolution province = ResolveName(session.provinces(), p.positional[1]);
  if (!province.found())
    throw InputError{Messages::ErrorPrefix +
                     UnresolvedProvinceText(p.positional[1], province.candidates)};
  p.positional[1] = province.name;
  if (p.positional.size() < 3)
    return;
  const NameResolution city = ResolveName(session.cities(province.name), p.positional[2]);
  if (!city.found())
    throw InputError{Messages::ErrorPrefix +
                     UnresolvedCityText(province.name, p.positional[2], city.candidates)};
  p.positional[2] = city.name;
}

int commandCities(CliSession &session, const Parsed &p) {
  for (const QString &name : session.cities(p.positional[1]))
    out(name + u'\n');
  return 0;
}

int commandFormulas(CliSession &session, const Parsed &p) {
  session.listCity(p.positional[1], p.positional[2], false);
  for (const FormulaListEntry &entry : session.state().FormulaList.entries) {
    QString display, condition;
    if (entry.formula) {
      BuildFormulaText(*entry.formula);
      display = entry.formula->A_显示公式;
      condition = entry.formula->A_condition;
    }
    out(entry.text + u'\t' + display + u'\t' + condition + u'\n');
  }
  return 0;
}

int commandIntensity(CliSession &session, const Parsed &p) {
  if (!p.values.contains(QStringLiteral("--P")) || !p.values.contains(QStringLiteral("--t")))
    throw UsageError{QStringLiteral("intensity 需要 --P 和 --t / intensity needs --P and --t")};
  listSession(session, p);
  const CalcOutcome outcome = check(session.run(
      intensityInputs(session, p, p.values[QStringLiteral("--P")], p.values[QStringLiteral("--t")]),
      false));
  if (!outcome.intensityComputed)
    throw InputError{Messages::ErrorPrefix + QStringLiteral("没有对应的公式")};
  const TAllData &d = session.state().AllData;
  const TFormulaObject *f = session.state().CurrentFormula;
  out(QStringLiteral("q\t") + formatGeneral(d.A_暴雨强度_LSha) + u'\n');
  out(QStringLiteral("i_mmmin\t") + formatGeneral(d.A_暴雨强度_MmMin) + u'\n');
  out(QStringLiteral("i_mmh\t") + formatGeneral(d.A_暴雨强度_MmH) + u'\n');
  out(QStringLiteral("formula\t") + (f ? f->A_显示公式 : QString()) + u'\n');
  out(QStringLiteral("entry\t") + entryText(session) + u'\n');
  return 0;
}

int commandTable(CliSession &session, const Parsed &p) {
  if (!p.values.contains(QStringLiteral("--P")) || !p.values.contains(QStringLiteral("--t")))
    throw UsageError{QStringLiteral("table 需要 --P 和 --t / table needs --P and --t")};
  const QStringList periods = numberList(p.values[QStringLiteral("--P")], QStringLiteral("--P"));
  const QStringList durations = numberList(p.values[QStringLiteral("--t")], QStringLiteral("--t"));
  const QString unit = p.values.value(QStringLiteral("--unit"), QStringLiteral("q"));
  if (!QStringList{"q", "mmmin", "mmh", "mm"}.contains(unit))
    throw UsageError{QStringLiteral("未知单位 / unknown unit: %1").arg(unit)};
  const int digits = optionalInt(p, QStringLiteral("--digits"), 3);
  if (digits < 0 || digits > 15)
    throw UsageError{QStringLiteral("--digits 应在 0 到 15 之间 / --digits must be 0 to 15")};
  const QChar sep = p.flags.contains(QStringLiteral("--csv")) ? u',' : u'\t';
  listSession(session, p);
  const int selected = session.state().FormulaList.selected;

  QString header = QStringLiteral("t");
  for (const QString &P : periods)
    header += sep + P;
  out(header + u'\n');
  for (const QString &t : durations) {
    QString row = t;
    for (const QString &P : periods) {
      // Every cell starts from the list as the window left it after the city change.
      session.state().FormulaList.selected = selected;
      const CalcOutcome outcome = check(session.run(intensityInputs(session, p, P, t), false));
      if (!outcome.intensityComputed)
        throw InputError{Messages::ErrorPrefix +
                         QStringLiteral("没有对应的公式（P=%1，t=%2）").arg(P, t)};
      const TAllData &d = session.state().AllData;
      double value = d.A_暴雨强度_LSha;
      if (unit == QLatin1String("mmmin"))
        value = d.A_暴雨强度_MmMin;
      else if (unit == QLatin1String("mmh"))
        value = d.A_暴雨强度_MmH;
      else if (unit == QLatin1String("mm"))
        value = d.A_暴雨强度_MmMin * d.A_降雨历时;
      row += sep + (value == 0 ? QStringLiteral("0") : FormatSignificant(digits, 0, value));
    }
    out(row + u'\n');
  }
  return 0;
}

// The file of --pdf; --project and --designer only go with it.
QString checkedPdfPath(const Parsed &p) {
  const QString pdfPath = p.values.value(QStringLiteral("--pdf"));
  if (pdfPath.isEmpty() && (p.values.contains(QStringLiteral("--project")) ||
                            p.values.contains(QStringLiteral("--designer"))))
    throw UsageError{QStringLiteral(
        "--project、--designer 须与 --pdf 一起使用 / --project and --designer need --pdf")};
  if (p.values.contains(QStringLiteral("--pdf")) && pdfPath.trimmed().isEmpty())
    throw UsageError{QStringLiteral("缺少 --pdf 的文件名 / --pdf needs a file name")};
  return pdfPath;
}

// The title block of a sheet the command line writes, dated today.
TitleBlock pdfTitle(const Parsed &p) {
  TitleBlock title;
  title.project = p.values.value(QStringLiteral("--project"));
  title.designer = p.values.value(QStringLiteral("--designer"));
  title.date = TodayText();
  return title;
}

int commandCalc(CliSession &session, const Parsed &p) {
  const int typeNumber = optionalInt(p, QStringLiteral("--type"), 0);
  if (typeNumber < 1 || typeNumber > 3)
    throw UsageError{QStringLiteral("calc 需要 --type 1|2|3 / calc needs --type 1|2|3")};
  if (p.flags.contains(QStringLiteral("--inner")) && p.flags.contains(QStringLiteral("--no-inner")))
    throw UsageError{
        QStringLiteral("--inner 与 --no-inner 只能选一个 / choose one of --inner, --no-inner")};
  const CalcType type = CalcType(typeNumber);
  listSession(session, p);
  CalcInputs in = windowInputs(session, type, p.values.value(QStringLiteral("--material")));
  in.province = p.positional[1];
  in.city = p.positional[2];
  in.showMainFOnly = session.mainOnly();
  for (const CalcFieldInfo &field : calcFields())
    if (const QString option = QString::fromLatin1(field.cliOption); p.values.contains(option))
      in.*field.text = p.values[option];
  if (p.flags.contains(QStringLiteral("--no-inner")))
    in.calcByInner = false;
  in.standardChecks = p.flags.contains(QStringLiteral("--check"));
  const QString pdfPath = checkedPdfPath(p);
  const CalcOutcome outcome = session.run(in, true);
  if (outcome.status == CalcOutcome::Status::InputRejected)
    throw InputError{outcome.balloonText};
  // The calculation text as far as it was built goes out first, as the window shows it above
  // its message.
  if (!outcome.memoText.isEmpty()) {
    out(outcome.memoText);
    if (!outcome.memoText.endsWith(u'\n'))
      out(QStringLiteral("\n"));
  }
  if (outcome.status == CalcOutcome::Status::Refused ||
      outcome.status == CalcOutcome::Status::Failed)
    throw InputError{outcome.messageText};
  // A run that found no formula is no success, though nothing failed in it.
  if (!outcome.intensityComputed)
    throw InputError{Messages::ErrorPrefix + CalcMessages::NoFormula};
  if (!pdfPath.isEmpty()) {
    // The text was aligned in terminal columns: the sheet sets it in the monospaced face.
    WriteCalcSheetPdf(pdfPath,
                      TextCalcSheet(pdfTitle(p), TextSheetHeading(type),
                                    SheetFormulaLines(session.state()), outcome.memoText, true));
  }
  return 0;
}

// The formula the window's panel shows after the city change and a calculation with the
// window's defaults (or the P and t given), drawn as its 保存公式图片 draws it.
int commandPicture(CliSession &session, const Parsed &p) {
  const QString path = p.positional[3];
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix != QLatin1String("png") && suffix != QLatin1String("jpg") &&
      suffix != QLatin1String("bmp"))
    throw UsageError{
        QStringLiteral("图片须为 .png、.jpg 或 .bmp / the picture must be .png, .jpg or .bmp")};
  listSession(session, p);
  CalcInputs in = typeInputs(CalcType::RoofSingle);
  in.province = p.positional[1];
  in.city = p.positional[2];
  in.showMainFOnly = session.mainOnly();
  if (p.values.contains(QStringLiteral("--P")))
    in.EditRepeatYear = p.values[QStringLiteral("--P")];
  if (p.values.contains(QStringLiteral("--t")))
    in.EditStormTime = p.values[QStringLiteral("--t")];
  check(session.run(in, false));
  const FormulaPanelState &panel = session.state().Panel;
  if (!panel.formulaVisible || panel.texts.top.isEmpty())
    throw InputError{Messages::ErrorPrefix + CalcMessages::NoFormula};
  if (QString error; !SaveFormulaPicture(panel.texts, path, &error))
    throw InputError{Messages::ErrorPrefix + error};
  return 0;
}

double stormNumber(const Parsed &p, const QString &name, std::optional<double> fallback) {
  if (!p.values.contains(name)) {
    if (!fallback)
      throw UsageError{QStringLiteral("storm 需要 %1 / storm needs %1").arg(name)};
    return *fallback;
  }
  double v = 0;
  if (!parseNumber(p.values[name], v))
    throw UsageError{
        QStringLiteral("%1 的值不是数 / %1: not a number: %2").arg(name, p.values[name])};
  return v;
}

int commandStorm(CliSession &session, const Parsed &p) {
  if (!p.values.contains(QStringLiteral("--P")))
    throw UsageError{QStringLiteral("storm 需要 --P / storm needs --P")};
  const double duration = stormNumber(p, QStringLiteral("--duration"), std::nullopt);
  const double step = stormNumber(p, QStringLiteral("--step"), std::nullopt);
  const double peak = stormNumber(p, QStringLiteral("--peak"), 0.4);
  const QString format = p.values.value(QStringLiteral("--format"), QStringLiteral("table"));
  if (!QStringList{"table", "csv", "swmm"}.contains(format))
    throw UsageError{QStringLiteral("未知格式 / unknown format: %1").arg(format)};
  double P = 0;
  if (!parseNumber(p.values[QStringLiteral("--P")], P))
    throw UsageError{QStringLiteral("--P 的值不是数 / --P: not a number")};
  CheckStormInputs(duration, step, peak);
  listSession(session, p);
  const FormulaSource source{p.positional[1], p.positional[2], session.mainOnly()};
  const DesignStorm storm = BuildDesignStorm(session.session(), source,
                                             p.values[QStringLiteral("--P")], duration, step, peak);
  if (format == QLatin1String("csv"))
    out(DesignStormCsv(storm));
  else if (format == QLatin1String("swmm"))
    out(DesignStormSwmm(storm, QStringLiteral("Chicago_P") + formatGeneral(P)));
  else
    out(DesignStormTable(storm));
  err(QStringLiteral("formula\t%1\t%2\n").arg(storm.shape.formula, storm.shape.formulaSource));
  err(QStringLiteral("A_mmmin\t%1\tb\t%2\tn\t%3\n")
          .arg(formatGeneral(storm.shape.A), formatGeneral(storm.shape.b),
               formatGeneral(storm.shape.n)));
  err(QStringLiteral("total_mm\t%1\n").arg(QString::number(storm.totalDepth, 'f', 3)));
  return 0;
}

// The flow unit of the tools' --flow-unit, L/s when not given.
ToolFlowUnit toolFlowUnit(const Parsed &p) {
  const QString unit = p.values.value(QStringLiteral("--flow-unit"), QStringLiteral("L/s"));
  const qsizetype index = ToolFlowUnitNames().indexOf(unit);
  if (index < 0)
    throw UsageError{QStringLiteral(
        "--flow-unit 只能是 L/s、m3/s 或 m3/h / --flow-unit must be L/s, m3/s or m3/h")};
  return ToolFlowUnit(index);
}

// A value option the command cannot do without.
QString required(const Parsed &p, const QString &name, const QString &command) {
  if (!p.values.contains(name))
    throw UsageError{QStringLiteral("%1 需要 %2 / %1 needs %2").arg(command, name)};
  return p.values[name];
}

// Exactly one of two value options.
bool firstOfTwo(const Parsed &p, const QString &first, const QString &second) {
  const bool a = p.values.contains(first);
  if (a == p.values.contains(second))
    throw UsageError{
        QStringLiteral("%1 与 %2 须给出且只给出一个 / give one of %1, %2").arg(first, second)};
  return a;
}

int commandPipe(CliSession &session, const Parsed &p) {
  if (p.flags.contains(QStringLiteral("--inner")) && p.flags.contains(QStringLiteral("--no-inner")))
    throw UsageError{
        QStringLiteral("--inner 与 --no-inner 只能选一个 / choose one of --inner, --no-inner")};
  PipeToolInputs in;
  in.material = required(p, QStringLiteral("--material"), QStringLiteral("pipe"));
  in.flowText = required(p, QStringLiteral("--flow"), QStringLiteral("pipe"));
  in.flowUnit = toolFlowUnit(p);
  in.bySlope = firstOfTwo(p, QStringLiteral("--slope"), QStringLiteral("--diameter"));
  in.slopeText = p.values.value(QStringLiteral("--slope"));
  in.diameterText = p.values.value(QStringLiteral("--diameter"));
  in.byInner = !p.flags.contains(QStringLiteral("--no-inner"));
  // The tool offers the pipe materials of the list, without the ditch kinds.
  const QStringList materials = session.pipeNames(CalcType::RoofSingle);
  if (const QString problem = session.pipeFileProblem(); !problem.isEmpty())
    err(problem + u'\n');
  if (!materials.contains(in.material))
    throw InputError{Messages::ErrorPrefix +
                     QStringLiteral("没有管道材质“%1”").arg(quotedExcerpt(in.material, 40))};
  const PipeToolOutcome o = CalcPipe(session.pipes(), in);
  switch (o.status) {
  case PipeToolOutcome::Status::InputRejected:
    throw InputError{o.balloonText};
  case PipeToolOutcome::Status::Failed:
    throw InputError{o.messageText};
  case PipeToolOutcome::Status::Done:
    break;
  }
  out(o.resultLine + u'\n');
  return 0;
}

int commandDitch(CliSession &, const Parsed &p) {
  DitchToolInputs in;
  in.kind = required(p, QStringLiteral("--kind"), QStringLiteral("ditch"));
  if (!DitchKinds().contains(in.kind))
    throw UsageError{QStringLiteral("--kind 只能是 %1 / --kind must be one of them")
                         .arg(DitchKinds().join(QStringLiteral("、")))};
  in.widthText = required(p, QStringLiteral("--width"), QStringLiteral("ditch"));
  in.roughnessText = required(p, QStringLiteral("--roughness"), QStringLiteral("ditch"));
  in.gradientText = required(p, QStringLiteral("--gradient"), QStringLiteral("ditch"));
  in.sideSlopeText = p.values.value(QStringLiteral("--side-slope"), in.sideSlopeText);
  in.byDepth = firstOfTwo(p, QStringLiteral("--depth"), QStringLiteral("--flow"));
  if (in.byDepth && p.values.contains(QStringLiteral("--flow-unit")))
    throw UsageError{QStringLiteral("--flow-unit 只用于 --flow / --flow-unit goes with --flow")};
  in.depthText = p.values.value(QStringLiteral("--depth"));
  in.flowText = p.values.value(QStringLiteral("--flow"));
  in.flowUnit = toolFlowUnit(p);
  const DitchToolOutcome o = CalcDitch(in);
  switch (o.status) {
  case DitchToolOutcome::Status::InputRejected:
    throw InputError{o.balloonText};
  case DitchToolOutcome::Status::Failed:
    throw InputError{o.resultLine.isEmpty() ? o.messageText : o.resultLine};
  case DitchToolOutcome::Status::Done:
    break;
  }
  out(o.resultLine + u'\n');
  return 0;
}

// The grid of the outdoor chain as the window shows it: the header row, then columns 0 to 23 of
// every segment, tab-separated.
QStringList networkGrid(const DetailCalcState &detail, bool calcByInner) {
  QStringList rows{DetailGridHeaders(detail.HasBranchArea()).join(u'\t')};
  for (int k = 0; k < static_cast<int>(detail.DetailCalcList.size()); ++k)
    rows << SegmentName(k) + u'\t' +
                DetailGridRowTexts(detail.DetailCalcList[size_t(k)], calcByInner).join(u'\t');
  return rows;
}

// --export: the calculated chain's workbook, as the window's 输出结果 writes it.
void exportNetworkWorkbook(CliSession &session, const DetailCalcState &detail, const CalcInputs &in,
                           const QString &chosen) {
  CalcWorkbookData data =
      CalcWorkbookDataOf(detail, in.calcByInner, SessionPipeTypes(session.session()));
  data.defaultMaterial = in.pipeMaterial;
  QString message = CheckCalcWorkbookChain(detail);
  if (message.isEmpty())
    message = ExportCalcWorkbook(data, CalcWorkbookTargetName(chosen));
  if (!message.isEmpty())
    throw InputError{Messages::ErrorPrefix + message};
}

// A place name of --province or --city, resolved as the other commands resolve theirs.
QString resolvedPlace(const QStringList &names, const QString &typed, const QString &province) {
  const NameResolution r = ResolveName(names, typed);
  if (r.found())
    return r.name;
  throw InputError{Messages::ErrorPrefix +
                   (province.isEmpty() ? UnresolvedProvinceText(typed, r.candidates)
                                       : UnresolvedCityText(province, typed, r.candidates))};
}

// The chain of a data file, loaded as the window's 载入数据 loads it into a window at its first
// start (at the place of --province and --city, if given), then 复算 or 初算 on the session.
int commandNetwork(CliSession &session, const Parsed &p) {
  const bool hasProvince = p.values.contains(QStringLiteral("--province"));
  if (hasProvince != p.values.contains(QStringLiteral("--city")))
    throw UsageError{
        QStringLiteral("--province 与 --city 须一起给出 / give --province with --city")};
  const QString pdfPath = checkedPdfPath(p);
  const DetailFileLoad load = ReadDetailDataFile(p.positional[1]);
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
      ChooseDetailFilePlace(load, place, session.provinces(), [&session](const QString &province) {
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
  ApplyDetailFileInputs(load, session.pipeNames(CalcType::OutdoorDetail), in);
  in.province = place.province;
  in.city = place.city;
  in.showMainFOnly = session.mainOnly();

  DetailCalcState detail;
  detail.DetailCalcList = load.segments;
  // The grid as the load showed it stays when the calculation ends in an error.
  QStringList grid = networkGrid(detail, in.calcByInner);
  session.state().AllData.A_是复算 = !p.flags.contains(QStringLiteral("--initial"));
  const DetailNetworkOutcome outcome = CalcDetailNetwork(session.session(), detail, in);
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
    checks = DetailCheckBlock(detail, SessionPipeTypes(session.session()));
    out(QString(checks).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  }
  if (p.values.contains(QStringLiteral("--export")))
    exportNetworkWorkbook(session, detail, in, p.values[QStringLiteral("--export")]);
  if (!pdfPath.isEmpty())
    WriteChainSheetPdf(pdfPath, pdfTitle(p), detail, in.calcByInner, checks);
  return 0;
}

// Every command with its options; calc takes one option per input field.
QList<Command> commands() {
  QStringList fieldOptions;
  for (const CalcFieldInfo &field : calcFields())
    fieldOptions.append(QString::fromLatin1(field.cliOption));
  return {
      {QStringLiteral("provinces"), 1, {}, {}, commandProvinces},
      {QStringLiteral("catalogue"), 1, {}, {"--csv"}, commandCatalogue},
      {QStringLiteral("cities"), 2, {}, {}, commandCities},
      {QStringLiteral("formulas"), 3, {}, {}, commandFormulas},
      {QStringLiteral("intensity"),
       3,
       {"--P", "--t", "--formula"},
       {"--main-only"},
       commandIntensity},
      {QStringLiteral("table"),
       3,
       {"--P", "--t", "--unit", "--formula", "--digits"},
       {"--main-only", "--csv"},
       commandTable},
      {QStringLiteral("storm"),
       3,
       {"--P", "--duration", "--step", "--peak", "--formula", "--format"},
       {"--main-only"},
       commandStorm},
      {QStringLiteral("calc"),
       3,
       QStringList{"--type", "--formula", "--material", "--pdf", "--project", "--designer"} +
           fieldOptions,
       {"--main-only", "--inner", "--no-inner", "--check"},
       commandCalc},
      {QStringLiteral("picture"), 4, {"--formula", "--P", "--t"}, {"--main-only"}, commandPicture},
      {QStringLiteral("pipe"),
       1,
       {"--material", "--flow", "--flow-unit", "--slope", "--diameter"},
       {"--inner", "--no-inner"},
       commandPipe},
      {QStringLiteral("ditch"),
       1,
       {"--kind", "--width", "--roughness", "--gradient", "--side-slope", "--depth", "--flow",
        "--flow-unit"},
       {},
       commandDitch},
      {QStringLiteral("network"),
       2,
       {"--province", "--city", "--export", "--pdf", "--project", "--designer"},
       {"--initial", "--main-only", "--check"},
       commandNetwork},
  };
}

} // namespace

int main(int argc, char *argv[]) {
  // Before anything creates the temporary database.
  removeTemporaryFilesOnTerminationSignals();
  if (argc >= 2 && std::strcmp(argv[1], "fit") == 0)
    return runFitCommand(argc, argv);
  // Only the picture and the PDFs of calc and network measure and draw text, which needs fonts (no
  // screen).
  const auto drawsText = [argc, argv] {
    if (argc < 2)
      return false;
    if (std::strcmp(argv[1], "picture") == 0)
      return true;
    const std::span<char *> words(argv, std::size_t(argc));
    return (std::strcmp(argv[1], "calc") == 0 || std::strcmp(argv[1], "network") == 0) &&
           std::any_of(words.begin(), words.end(),
                       [](const char *word) { return std::strcmp(word, "--pdf") == 0; });
  };
  std::unique_ptr<QCoreApplication> app;
  if (drawsText()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.isEmpty()) {
    err(QString::fromUtf8(usageLine) + u'\n');
    return 2;
  }
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    out(QString::fromUtf8(helpText));
    return 0;
  }
  if (args.contains(QStringLiteral("--version"))) {
    out(ProgramVersion::versionText(QStringLiteral("linsuan-cli")));
    return 0;
  }
  const QList<Command> table = commands();
  const auto command = std::find_if(table.cbegin(), table.cend(),
                                    [&args](const Command &c) { return c.name == args.front(); });
  if (command == table.cend()) {
    err(QStringLiteral("未知命令 / unknown command: %1\n").arg(args.front()) +
        QString::fromUtf8(usageLine) + u'\n');
    return 2;
  }
  try {
    Parsed p = parse(args, *command);
    CliSession session(AppFolders::exeFolder());
    if (const QString warning = session.customFormulaWarning(); !warning.isEmpty())
      err(warning + u'\n');
    // A data file names its place itself.
    if (command->name != QLatin1String("network"))
      resolveNames(session, p);
    return command->run(session, p);
  } catch (const UsageError &e) {
    err(e.message + u'\n' + QString::fromUtf8(usageLine) + u'\n');
    return 2;
  } catch (const InputError &e) {
    err(e.message + u'\n');
    return 1;
  } catch (const std::exception &e) {
    const QString m = errorMessage(e);
    err((m.startsWith(Messages::ErrorPrefix) ? m : Messages::ErrorPrefix + m) + u'\n');
    return 1;
  }
}
