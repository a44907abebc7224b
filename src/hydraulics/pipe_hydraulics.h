#pragma once
// Circular pipes by Manning's formula, and the three searches over a material's catalogue
// diameters. Units: diameters in mm, slopes in ‰, fill ratio h/D as a fraction (exactly 1 means
// running full), flows in m³/s, velocities in m/s.
//
// Every routine returns a success flag and never throws. The outputs are written as the
// calculation goes, so after a failure they may hold partial values.
//
// The searches take the material by name (PipeCatalogue::GetPipeRecord, once per search) or as a
// record already looked up. A record whose data was found unusable (dataProblem) makes every
// search fail; the caller shows that reason instead of a capacity.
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
bool CalcCircularPipe(double diameterMm, double fillRatio, double slopePermille, double roughness,
                      CircularPipeFlow &out) noexcept;

struct PipeSizing {
  double flow = 0;         // m³/s
  double velocity = 0;     // m/s
  double diameter = 0;     // nominal diameter, mm (what result texts show after the prefix)
  double calcDiameter = 0; // the diameter computed with: inner or nominal, mm
  double slope = 0;        // ‰; set by FindPipeSlope
  QString prefix;
};

// The first catalogue diameter, in stored order, whose capacity at `slopePermille` reaches
// `targetFlow`. On failure the outputs describe the last diameter tried.
bool FindPipeDiameter(const PipeRecord &record, bool byInner, double slopePermille,
                      double fillRatio, double targetFlow, PipeSizing &out) noexcept;
bool FindPipeDiameter(PipeCatalogue &pipes, const QString &material, bool byInner,
                      double slopePermille, double fillRatio, double targetFlow,
                      PipeSizing &out) noexcept;

// The smallest whole-‰ slope from 2‰ up (at most 10000 steps) at which the diameter carries
// `targetFlow` within the material's velocity limit (10 m/s for 钢管 and 铸铁管, 5 m/s for every
// other type). Fails for a diameter that is not one of the material's nominal diameters (0 when
// none was chosen, too), at the velocity limit, and when the steps run out before the flow is
// reached.
bool FindPipeSlope(const PipeRecord &record, bool byInner, double diameterMm, double fillRatio,
                   double targetFlow, PipeSizing &out) noexcept;
bool FindPipeSlope(PipeCatalogue &pipes, const QString &material, bool byInner, double diameterMm,
                   double fillRatio, double targetFlow, PipeSizing &out) noexcept;

// The capacity of one nominal diameter at `slopePermille`. Fails only when the diameter is not
// one of the material's nominal diameters (or a list entry cannot be read); a fault inside the
// pipe formula still counts as success, with the flow and velocity it left.
bool CalcPipeByDiameter(const PipeRecord &record, bool byInner, double diameterMm, double fillRatio,
                        double slopePermille, PipeSizing &out) noexcept;
bool CalcPipeByDiameter(PipeCatalogue &pipes, const QString &material, bool byInner,
                        double diameterMm, double fillRatio, double slopePermille,
                        PipeSizing &out) noexcept;

// The velocity a pipe type may reach in the slope search, m/s.
double PipeVelocityLimit(const QString &pipeType);
