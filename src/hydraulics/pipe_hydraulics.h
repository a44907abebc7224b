#pragma once
// Circular pipes by Manning's formula, and the three searches over a material's catalogue
// diameters. Units: diameters in mm, slopes in ‰, fill ratio h/D as a fraction (exactly 1 means
// running full), flows in m³/s, velocities in m/s.
//
// The searches return a PipeSizing value: what was asked (material, slope, fill, flow) and what
// was found, with `found` saying whether the search succeeded. None of them throws. The older
// forms with an output parameter and a success flag remain for callers that fill their own
// records; after a failure their output may hold partial values.
//
// The searches take the material by name (PipeCatalogue::GetPipeRecord, once per search) or as a
// record already looked up. A record whose data was found unusable (dataProblem) makes every
// search fail; the caller shows that reason instead of a capacity.
#include "hydraulics/flow.h"
#include "hydraulics/pipe_catalogue.h"

#include <QString>

struct CircularPipeFlow {
  double area = 0;            // m²
  double wettedPerimeter = 0; // m
  double hydraulicRadius = 0; // m
  double velocity = 0;        // m/s
  double flow = 0;            // m³/s
};

// False on any arithmetic fault: a fill ratio outside (0, 1], a zero diameter or roughness, a
// negative slope, a non-finite input.
bool calcCircularPipe(double diameterMm, double fillRatio, double slopePermille, double roughness,
                      CircularPipeFlow &out) noexcept;

// One pipe sized: the capacity running at `fillRatio`, at `slope`, of the diameter found.
struct PipeSizing {
  bool found = false;      // the search succeeded; else the values describe the last size tried
  double flow = 0;         // capacity, m³/s
  double velocity = 0;     // m/s
  double diameter = 0;     // nominal diameter, mm (what result texts show after the prefix)
  double calcDiameter = 0; // the diameter computed with: inner or nominal, mm
  double slope = 0;        // ‰: the slope asked for, or the one the slope search found
  double fillRatio = 1;    // h/D it was computed at
  bool byInner = false;    // computed with the inner diameter
  QString prefix;
  Flow capacity() const { return Flow::cubicMetresPerSecond(flow); }
};

// What a pipe search is asked: the flow to carry and the conditions it is sized under. The
// diameter search reads the slope; the slope search and the capacity read the diameter.
struct PipeRequest {
  Flow flow;
  bool byInner = false;
  double fillRatio = 1;
  double slopePermille = 0;
  double diameterMm = 0; // nominal
};

// The first catalogue diameter, in stored order, that carries the flow at the slope.
PipeSizing smallestPipe(const PipeRecord &record, const PipeRequest &request) noexcept;
// The smallest whole-‰ slope at which the diameter carries the flow (see findPipeSlope).
PipeSizing flattestSlope(const PipeRecord &record, const PipeRequest &request) noexcept;
// The capacity of the diameter at the slope (see calcPipeByDiameter); the flow is not read.
PipeSizing pipeCapacity(const PipeRecord &record, const PipeRequest &request) noexcept;

// The first catalogue diameter, in stored order, whose capacity at `slopePermille` reaches
// `targetFlow`. On failure the outputs describe the last diameter tried.
bool findPipeDiameter(const PipeRecord &record, bool byInner, double slopePermille,
                      double fillRatio, double targetFlow, PipeSizing &out) noexcept;
bool findPipeDiameter(PipeCatalogue &pipes, const QString &material, bool byInner,
                      double slopePermille, double fillRatio, double targetFlow,
                      PipeSizing &out) noexcept;

// The smallest whole-‰ slope from 2‰ up (at most 10000 steps) at which the diameter carries
// `targetFlow` within the material's velocity limit (10 m/s for 钢管 and 铸铁管, 5 m/s for every
// other type). Fails for a diameter that is not one of the material's nominal diameters (0 when
// none was chosen, too), at the velocity limit, and when the steps run out before the flow is
// reached.
bool findPipeSlope(const PipeRecord &record, bool byInner, double diameterMm, double fillRatio,
                   double targetFlow, PipeSizing &out) noexcept;
bool findPipeSlope(PipeCatalogue &pipes, const QString &material, bool byInner, double diameterMm,
                   double fillRatio, double targetFlow, PipeSizing &out) noexcept;

// The capacity of one nominal diameter at `slopePermille`. Fails only when the diameter is not
// one of the material's nominal diameters (or a list entry cannot be read); a fault inside the
// pipe formula still counts as success, with the flow and velocity it left.
bool calcPipeByDiameter(const PipeRecord &record, bool byInner, double diameterMm, double fillRatio,
                        double slopePermille, PipeSizing &out) noexcept;
bool calcPipeByDiameter(PipeCatalogue &pipes, const QString &material, bool byInner,
                        double diameterMm, double fillRatio, double slopePermille,
                        PipeSizing &out) noexcept;

// The velocity a pipe type may reach in the slope search, m/s.
double pipeVelocityLimit(const QString &pipeType);
