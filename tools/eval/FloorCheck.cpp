/*
 * Turns the evaluation's measured rows into a pass or fail against the floors table. checkFloors
 * walks the table, finds each floor's row by mode and label, and sends the comparisons that can
 * fail through one lambda that both writes the report line and counts the miss. One floor makes
 * several comparisons, so it can add more than one to the result. Missing a goal only leaves out
 * the "(goal met)" remark.
 */
#include "FloorCheck.h"

#include "tools/eval/Floors.h"

namespace zolv::eval
{
namespace
{
    // Gives the first row whose mode and label both match exactly, or null. The pointer leads into
    // rows, so it holds only while that vector stays unchanged.
    const ReportRow* findRow (const std::vector<ReportRow>& rows, const juce::String& mode, const juce::String& label)
    {
        for (const auto& row : rows)
            if (row.mode == mode && row.label == label)
                return &row;
        return nullptr;
    }
} // namespace

int checkFloors (const std::vector<ReportRow>& rows, juce::String& report)
{
    int failures = 0;
    report << "floors (tools/eval/Floors.h) and goals:\n";
    // The caller decides ok and goalMet, because the direction differs: hits must reach their
    // floor, bleed and rest must stay at or under theirs. The decision uses the unrounded value,
    // so 5.04 against a floor of 5.0 prints as 5.0 and still fails.
    const auto line = [&] (const juce::String& what, bool ok, double measured, double floor, double goal, bool goalMet) {
        report << "  " << (ok ? "ok    " : "FAILED") << "  " << what.paddedRight (' ', 52) << "  measured " << juce::String (measured, 1).paddedLeft (' ', 6)
               << "  floor " << juce::String (floor, 1).paddedLeft (' ', 6) << "  goal " << juce::String (goal, 1).paddedLeft (' ', 6)
               << (goalMet ? "  (goal met)" : "") << "\n";
        if (! ok)
            ++failures;
    };

    for (const auto& floor : floors)
    {
        // With the Basic row present and the floor's own row absent, the floor is not skipped but
        // fails below, so a changed label cannot quietly drop its check.
        if (findRow (rows, floor.mode, "Basic MIXING") == nullptr && findRow (rows, floor.mode, floor.configuration) == nullptr)
            continue; // this mode was not run
        const auto* row = findRow (rows, floor.mode, floor.configuration);
        const auto name = juce::String (floor.mode) + " " + floor.configuration;
        if (row == nullptr)
        {
            report << "  FAILED  " << name << ": no such row\n";
            ++failures;
            continue;
        }
        const auto& a = row->scores;
        line (name + ": hits passed %", a.passedPercent() >= floor.minHitsPassedPercent, a.passedPercent(),
              floor.minHitsPassedPercent, Goals::hitsPassedPercent, a.passedPercent() >= Goals::hitsPassedPercent);
        line (name + ": bleed opens %", a.bleedOpenedPercent() <= floor.maxBleedOpenedPercent, a.bleedOpenedPercent(),
              floor.maxBleedOpenedPercent, Goals::bleedOpenedPercent, a.bleedOpenedPercent() <= Goals::bleedOpenedPercent);
        line (name + ": rest dB", a.restMeanDb() <= floor.maxRestMeanDb, a.restMeanDb(), floor.maxRestMeanDb,
              Goals::restAttenuationDb, a.restMeanDb() <= Goals::restAttenuationDb);
        if (const auto* basic = findRow (rows, floor.mode, "Basic MIXING"))
        {
            // A difference in percentage points: 41.2 here against 88.3 for Basic gives -47.1,
            // which meets a limit of 0.0.
            const auto over = a.bleedOpenedPercent() - basic->scores.bleedOpenedPercent();
            line (name + ": bleed opens % over Basic", over <= floor.maxBleedOpenedOverBasic, over,
                  floor.maxBleedOpenedOverBasic, 0.0, over <= 0.0);
        }
        // A learned profile must make things better, never worse: the LEARN rows are held to
        // their own Starting Point row.
        if (juce::String (floor.configuration).startsWith ("+LEARN "))
        {
            // "+LEARN MIXING" keeps "MIXING" and so is compared with "Starting Point MIXING" of
            // the same mode.
            const auto plain = "Starting Point " + juce::String (floor.configuration).fromFirstOccurrenceOf ("+LEARN ", false, false);
            if (const auto* without = findRow (rows, floor.mode, plain))
            {
                const auto over = a.bleedOpenedPercent() - without->scores.bleedOpenedPercent();
                line (name + ": bleed opens % over no LEARN", over <= 0.0, over, 0.0, 0.0, over <= 0.0);
                // Rest levels are negative, so a positive difference means LEARN attenuates less:
                // -78.5 against -78.7 gives 0.2 and fails the 0.1 dB allowance.
                const auto restOver = a.restMeanDb() - without->scores.restMeanDb();
                line (name + ": rest dB over no LEARN", restOver <= 0.1, restOver, 0.1, 0.0, restOver <= 0.0);
            }
        }
        if (const auto* lsp = findRow (rows, floor.mode, "LSP gate"))
        {
            // Not a floor yet: the goal alone, shown so the gap stays in sight.
            const auto over = a.bleedOpenedPercent() - lsp->scores.bleedOpenedPercent();
            report << "  info    " << (name + ": bleed opens % over LSP").paddedRight (' ', 52) << "  measured "
                   << juce::String (over, 1).paddedLeft (' ', 6) << "  goal    0.0" << (over <= 0.0 ? "  (goal met)" : "") << "\n";
        }
    }
    return failures;
}
} // namespace zolv::eval
