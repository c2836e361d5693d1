#pragma once

#include "tools/eval/Report.h"

namespace zolv::eval
{
/** Compares the rows with the floors (Floors.h) and the goals, prints one line per
    floor, and returns the number of floors not met. Floors whose mode was not run are
    skipped. */
int checkFloors (const std::vector<ReportRow>& rows, juce::String& report);
} // namespace zolv::eval
