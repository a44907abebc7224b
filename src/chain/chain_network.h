#pragma once
// The network calculation of the outdoor chain (calcDetailNetwork): areas, mean runoff
// coefficients and durations accumulated down the chain, one intensity run of the session's
// engine per segment with that segment's own P and t, the accumulated design flow, and the pipe
// or ditch that carries it. 初算 chooses pipe diameters and ditch depths for the fixed slopes;
// 复算 keeps them and computes velocity and capacity of the fixed sections.
//
// It changes records of the chain in place (never adds or removes one), the totals and the
// session's AllData, and says what the window shows; it shows nothing itself.
#include "chain/chain_calc_data.h"
#include "engine/storm_calc_state.h"

#include <QString>
#include <optional>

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
  int stoppedAt = -1; // index of the segment a stop or failure happened at
};

// The mode is the session's AllData.A_是复算. `inputs` are the main window's (t1 in
// EditStormTime, the default slope in EditHengGuanPoDu, 按内径计算, province, city, the formula
// choice); the calculation type is taken as the detailed calculation whatever it says.
DetailNetworkOutcome calcDetailNetwork(CalcSession &session, DetailCalcState &detail,
                                       CalcInputs inputs);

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
