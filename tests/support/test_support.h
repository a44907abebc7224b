#pragma once
// Small helpers shared by the test programs.
#include "common/number_format.h"

namespace TestSupport {
// A text width measurer for tests: ASCII characters 6 px, every other character 12 px.
TextWidthMeasurer simpleMeasurer();
} // namespace TestSupport
