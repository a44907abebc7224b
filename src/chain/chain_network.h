#pragma once
// The network calculation of the outdoor chain (calcDetailNetwork): areas, mean runoff
// coefficients and durations accumulated down the chain, the intensity of each segment at its
// own P and t (engine/intensity.h, the city's formulas and rules as the session lists them), the
// accumulated design flow, and the pipe or ditch that carries it. 初算 chooses pipe diameters
// and ditch depths for the fixed slopes; 复算 keeps them and computes velocity and capacity of the
// fixed sections.
//
// runChains computes several chains joined at junctions (a chain's last segment discharging into
// a manhole of another chain) the same way: the chains upstream first, and at a junction the
// largest duration, all the areas and all the flows arriving there go on downstream.
//
// It changes records of the chains in place (never adds or removes one) and their totals, and
// says what the window shows; it shows nothing itself and leaves the session's state as it was.
#include "chain/chain_calc_data.h"
#include "engine/storm_calc_state.h"

#include <QString>
#include <optional>
#include <vector>

class CalcSession;

struct DetailNetworkOutcome {
  enum class Status {
    Empty,    // no segment: nothing happened
    Finished, // every segment computed
    Stopped,  // a segment could not be sized or got no intensity: messageText
    Failed,   // an error ended the run at once: messageText ("出错：…"), grid not refreshed
    InputRejected, // t1 is no usable number: balloon on EditStormTime
  };
  Status status = Status::Empty;
  QString messageText; // box titled "错误" with the error icon
  std::optional<CalcEdit> balloonEdit;
  QString balloonText;
  // The grid is brought up to date from the records (every row).
  bool refreshGrid = false;
  int stoppedAt = -1;    // index of the segment a stop or failure happened at
  int stoppedChain = -1; // and of its chain (runChains; 0 for a single chain)
};

enum class ChainPass {
  Initial, // 初算: sizes every segment
  Recalc,  // 复算: computes the sections as they are
};

// `inputs` are the main window's (t1 in EditStormTime, the default slope in EditHengGuanPoDu,
// 按内径计算, province, city, the formula choice); the calculation type is taken as the detailed
// calculation whatever it says. The session gives the city's formulas, the formula selected in
// its list and the pipe catalogue; nothing of it is changed.
DetailNetworkOutcome calcDetailNetwork(CalcSession &session, DetailCalcState &detail,
                                       CalcInputs inputs, ChainPass pass);

// One chain of a run of several: its segments, its name for the messages (empty for a lone chain:
// "1-2"; else "支线A 1-2") and where its last segment discharges.
struct ChainRunPart {
  DetailCalcState *chain = nullptr;
  QString name;
  int toChain = -1; // index into the parts; -1: the chain ends at an outfall
  int toNode = 0;   // the manhole of that chain, 1 for the upstream end of its first segment
};

// What the order of a run needs to know of a chain.
struct ChainLink {
  QString name;     // for the messages; empty: "第k条管线"
  int segments = 0; // its segment count
  int toChain = -1;
  int toNode = 0;
};

// The order in which the chains are computed: every chain after all chains discharging into it.
// Empty with `error` set when a junction names no chain or manhole that exists, or the junctions
// run in a circle.
std::vector<int> chainOrder(const std::vector<ChainLink> &chains, QString *error);

// The calculation of every part; a junction that cannot be followed fails the run before anything
// changes.
DetailNetworkOutcome runChains(CalcSession &session, const std::vector<ChainRunPart> &parts,
                               CalcInputs inputs, ChainPass pass);

// The texts of the stops, the segment named as in the grid's first column.
namespace DetailMessages {
QString ditchTooDeep(const QString &segment);
QString ditchDepthMissing(const QString &segment);
QString pipeTooSmall(const QString &segment);
QString noIntensity(const QString &segment);
// The material is in neither the catalogue nor this machine's custom pipes.
QString unknownMaterial(const QString &segment, const QString &material);
// 复算 of a pipe without a diameter, or with one the material does not have.
QString diameterMissing(const QString &segment);
QString diameterNotInSeries(const QString &segment, const QString &material, double diameterMm);
// A value the hydraulics cannot work with: "管段"1-2"的坡度-5‰无效，应大于0".
QString invalidValue(const QString &segment, const QString &field, const QString &value,
                     const QString &rule);
// No area drained so far: neither the mean runoff coefficient nor the flow per hectare exists.
QString noArea(const QString &segment);
// A result that left the range of numbers, with the inputs that lead to it.
QString outOfRange(const QString &segment, const QString &what, const QString &inputs);
// Any other error of the segment's calculation, with its reason.
QString segmentError(const QString &segment, const QString &reason);
} // namespace DetailMessages
