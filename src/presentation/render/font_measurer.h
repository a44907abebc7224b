#pragma once
// Text widths in a real font, for the aligned lines of the calculation texts (padToWidth). The core
// takes any TextWidthMeasurer; the window hands it this one, built on the font its memo shows the
// text in, so the columns line up on the screen.
#include "common/number_format.h"

#include <QFont>
#include <functional>

// Measures each text in the font `font` returns at that moment, so a measurer handed out once
// keeps following the font of the widget it measures for. Needs a QGuiApplication.
TextWidthMeasurer fontWidthMeasurer(std::function<QFont()> font);
