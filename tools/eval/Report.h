#pragma once

#include "tools/eval/Scoring.h"

#include <vector>

namespace zolv::eval
{
/** One row of a drum's table: a configuration and its runs summed. */
struct ReportRow
{
    juce::String kit;   // "GMRockKit", ..., or what a summary sums over
    juce::String mode;  // "Kick", "Snare", "Toms"
    juce::String label; // the configuration
    Aggregate scores;
};

/** The rows of one mode as an aligned text table under the title. The column of quiet
    hits is there when a row has some. */
juce::String formatTable (const juce::String& title, const std::vector<ReportRow>& rows);

/** Per row, the bleed events that opened the gate by the instrument that started them:
    "Snare 3/12 (1)" is 3 of 12 judged, 1 of them held open. */
juce::String formatBleedBySource (const std::vector<ReportRow>& rows);

/** What the columns mean, printed once under the tables. */
juce::String columnLegend();

/** Every row of every mode as CSV, one header line. */
juce::String formatCsv (const std::vector<ReportRow>& rows);
} // namespace zolv::eval
