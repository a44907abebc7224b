// linsuan-cli: the calculations of 霖算 from the command line, on the same core, the same packaged
// catalogue and the same custom files beside the executable as the window. This file holds the
// help, the command table and the dispatch; each command group has a file of its own.
#include "catalogue/name_resolution.h"
#include "cli/cli_command.h"
#include "cli/cli_drawing.h"
#include "cli/cli_fit.h"
#include "cli/cli_signals.h"
#include "common/app_error.h"
#include "common/app_folders.h"
#include "shell/program_version.h"

#include <QCoreApplication>
#include <algorithm>
#include <memory>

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
                  [--allow-extrapolation]
  linsuan-cli calc PROVINCE CITY --type 1|2|3 [--formula K] [--main-only] [--P P] [--t T] [--F AREA_M2] [--psi PSI]
                  [--k K] [--n N] [--slope PERMILLE] [--slope2 PERMILLE] [--material NAME] [--inner|--no-inner]
                  [--width B] [--roughness N] [--side-slope M] [--check]
                  [--pdf OUT.pdf [--project NAME] [--designer NAME]]
  linsuan-cli picture PROVINCE CITY OUT.png|OUT.jpg|OUT.bmp [--formula K] [--main-only] [--P P] [--t T]
  linsuan-cli network FILE [--initial] [--province PROVINCE --city CITY] [--main-only] [--check] [--export OUT.xlsx]
                  [--pdf OUT.pdf [--project NAME] [--designer NAME]]
                  [--profile OUT.pdf|OUT.svg|OUT.dxf [--scale-h 1:1000] [--scale-v 1:100]]
                  [--swmm OUT.inp [--swmm-P P] [--swmm-duration T] [--allow-extrapolation]]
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
              / list the city's formulas: entry, display text, condition, tab-separated;
              自动选择公式的城市最后一行为“自动选择”及选用方式 / a city that chooses by P and t
              ends with a line "自动选择" saying how
  intensity   按 P、t 计算暴雨强度 q、i / the intensity for P and t
  table       暴雨强度表，每行一个 t，每列一个 P / intensity table, one row per t, one column per P
              --unit q (L/(s·ha), 默认/default), mmmin, mmh, mm (降雨量/rainfall depth = i × t)
              --digits 小数位数 / decimals (默认/default 3); --csv 逗号分隔 / comma-separated
  storm       芝加哥雨型 / Chicago design storm: PROVINCE CITY --P P --duration T --step DT
              [--peak R] [--formula K] [--main-only] [--format table|csv|swmm] [--allow-extrapolation]
              表格：时段末时间(分钟)、雨强mm/h、降雨量mm、累计mm / table: step end (min), mm/h, mm, cumulative mm
              不给 --peak 时取城市公布的该历时雨峰位置系数 r，没有则 0.4 / without --peak: the city's
              published r for the duration, else 0.4; T 超出该城市所有公式的适用范围时拒绝，
              --allow-extrapolation 仍按公式外推 / a T beyond every formula's range is refused unless
              --allow-extrapolation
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
  --profile OUT.pdf|OUT.svg|OUT.dxf  network 另画纵断面图（A3 横向，按扩展名写 PDF、SVG 或 DXF）
                                / network also draws the longitudinal profile (A3 landscape) as PDF, SVG or DXF
  --scale-h --scale-v           纵断面图的横向、竖向比例（如 1:1000、1:100；默认自动选取）
                                / the profile's horizontal and vertical scales (default: chosen to fit)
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
软件说明书 / user manual: /usr/share/linsuan/软件说明书.pdf（或 前缀/share/linsuan/；窗口中 帮助 → 帮助、F1）
)";

const char *usageLine = "用法 / usage: linsuan-cli "
                        "provinces|catalogue|cities|formulas|intensity|table|storm|calc|picture|"
                        "pipe|ditch|network ... (linsuan-cli --help)";

// The province and the city as the user typed them become the names of the lists: the name
// itself, the start of one, or the start of its pinyin initials, when exactly one is meant.
void resolveNames(CliSession &session, Parsed &p) {
  if (p.positional.size() < 2)
    return;
  const NameResolution province = resolveName(session.provinces(), p.positional[1]);
  if (!province.found())
    throw InputError{Messages::ErrorPrefix +
                     unresolvedProvinceText(p.positional[1], province.candidates)};
  p.positional[1] = province.name;
  if (p.positional.size() < 3)
    return;
  const NameResolution city = resolveName(session.cities(province.name), p.positional[2]);
  if (!city.found())
    throw InputError{Messages::ErrorPrefix +
                     unresolvedCityText(province.name, p.positional[2], city.candidates)};
  p.positional[2] = city.name;
}

// Every command, group by group.
QList<Command> commands() {
  QList<Command> table;
  table += catalogueCommands();
  table += intensityCommands();
  table += calcCommands();
  table += pictureCommands();
  table += toolCommands();
  table += networkCommands();
  return table;
}

} // namespace

int main(int argc, char *argv[]) {
  // Before anything creates the temporary database.
  removeTemporaryFilesOnTerminationSignals();
  // Only the picture, the PDFs of calc and network and the report of fit measure and draw text:
  // they alone load the drawing module, and with it QtGui and the fonts.
  std::unique_ptr<QCoreApplication> app;
  if (Drawing::wanted(argc, argv)) {
    try {
      app = Drawing::makeApplication(argc, argv);
    } catch (const InputError &e) {
      err(e.message + u'\n');
      return 1;
    }
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (argc >= 2 && std::strcmp(argv[1], "fit") == 0)
    return runFitCommand();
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
    Parsed p = parseArguments(args, command->words, command->valueOptions, command->flagOptions);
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
