/*
 * Turns rows of summed scores into text: aligned tables, a listing of bleed by source, a legend
 * and CSV. The tables are driven by one array of columns, each with its heading and the function
 * that makes its cell, and all cells exist as text before the widths are measured and the padding
 * is done. The CSV does not use that array; its header and its fields are written out separately
 * and have to be kept in the same order.
 */
#include "Report.h"

#include <algorithm>

namespace zolv::eval
{
namespace
{
    juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

    // A table column as plain function pointers, so its lambdas capture nothing and see only the
    // Aggregate they are handed. One row for which shown is true keeps the column for the whole
    // table.
    struct Column
    {
        const char* heading;
        juce::String (*cell) (const Aggregate&);
        bool (*shown) (const Aggregate&) = nullptr; // for any row; nullptr: always
    };

    // The order here is the order on the page. Counts stand before their percentage, so 3 passed
    // of 4 reads "3/4 75.0%". A row whose betweenRuns is 0 gets "-", as it has no mean to show.
    const Column columns[] = {
        { "hits passed", [] (const Aggregate& a) { return juce::String (a.passed) + "/" + juce::String (a.targets) + " " + fixed (a.passedPercent(), 1) + "%"; } },
        { "attack dB mean/worst", [] (const Aggregate& a) { return fixed (a.attackMeanDb(), 1) + " / " + fixed (a.attackWorstDb, 1); } },
        { "bleed opens (held)", [] (const Aggregate& a) { return juce::String (a.bleedOpened) + "/" + juce::String (a.bleedJudged) + " " + fixed (a.bleedOpenedPercent(), 1) + "% (" + juce::String (a.bleedHeldOpen) + ")"; } },
        { "rest dB mean/worst", [] (const Aggregate& a) { return fixed (a.restMeanDb(), 1) + " / " + fixed (a.restWorstDb, 1); } },
        { "between hits dB mean/worst", [] (const Aggregate& a) { return a.betweenRuns > 0 ? fixed (a.betweenMeanDb(), 1) + " / " + fixed (a.betweenWorstDb, 1) : juce::String ("-"); } },
        { "open % (drum sounds %)", [] (const Aggregate& a) { return fixed (a.openPercent(), 1) + " (" + fixed (a.soundingPercent(), 1) + ")"; } },
        { "quiet hits passed", [] (const Aggregate& a) { return juce::String (a.quietPassed) + "/" + juce::String (a.quietTargets); },
          [] (const Aggregate& a) { return a.quietTargets > 0; } },
    };
} // namespace

juce::String formatTable (const juce::String& title, const std::vector<ReportRow>& rows)
{
    // The columns are chosen over all rows before a cell is made, so the header and every line
    // hold the same cells in the same order. With no rows, any_of is false and the column of quiet
    // hits drops out.
    std::vector<const Column*> shown;
    for (const auto& column : columns)
        if (column.shown == nullptr || std::any_of (rows.begin(), rows.end(), [&] (const ReportRow& r) { return column.shown (r.scores); }))
            shown.push_back (&column);

    std::vector<juce::StringArray> lines;
    juce::StringArray header { "configuration" };
    for (const auto* column : shown)
        header.add (column->heading);
    lines.push_back (header);
    for (const auto& row : rows)
    {
        juce::StringArray line { row.label };
        for (const auto* column : shown)
            line.add (column->cell (row.scores));
        lines.push_back (line);
    }

    // Each width grows to the longest cell of its column, heading included. It is sized from the
    // header, which is enough because no line has more cells than that.
    std::vector<int> widths ((size_t) header.size(), 0);
    for (const auto& line : lines)
        for (int c = 0; c < line.size(); ++c)
            widths[(size_t) c] = std::max (widths[(size_t) c], line[c].length());

    juce::String text = title + "\n";
    for (size_t l = 0; l < lines.size(); ++l)
    {
        juce::String out;
        // The configuration is text and lines up on the left; the figures line up on the right
        // behind a gap of two spaces.
        for (int c = 0; c < lines[l].size(); ++c)
            out << (c == 0 ? lines[l][c].paddedRight (' ', widths[0]) : "  " + lines[l][c].paddedLeft (' ', widths[(size_t) c]));
        text << out.trimEnd() << "\n";
        if (l == 0)
        {
            // The rule is as long as a full line: every width with a gap, less the gap that the
            // first column does not have. Widths 13, 11 and 9 give 15 + 13 + 11 - 2 = 37.
            int total = 0;
            for (auto w : widths)
                total += w + 2;
            text << juce::String::repeatedString ("-", total - 2) << "\n";
        }
    }
    return text;
}

juce::String formatBleedBySource (const std::vector<ReportRow>& rows)
{
    juce::String text;
    for (const auto& row : rows)
    {
        // A label longer than 25 characters is not cut; it pushes its own figures to the right.
        text << row.label.paddedRight (' ', 25);
        for (const auto& [source, tally] : row.scores.bleedBySource)
            text << " " << source << " " << tally.opened << "/" << tally.judged << " (" << tally.heldOpen << ")";
        text << "\n";
    }
    return text;
}

juce::String columnLegend()
{
    // These figures are plain text, not read from the scoring, so a changed limit or window there
    // has to be changed here as well.
    return "hits passed: target hits where the gain reached -1 dB (0.891) within 10 ms of the onset\n"
           "attack dB:   output over input energy in the first 5 ms of each target hit that passed\n"
           "             (0 = nothing lost)\n"
           "bleed opens: isolated bleed events (no target hit within 50 ms after nor 250 ms before, the target\n"
           "             silent for the 60 ms before) where the gain reached -20 dB within -10..+30 ms; held: of\n"
           "             those, the gate was at -20 dB or more all through the 10 ms before already\n"
           "rest dB:     output over input energy where the target rests (per run; worst = least attenuated)\n"
           "between hits dB: the same between the target's hits: from 50 ms after a hit, once it has fallen\n"
           "             40 dB under its peak, to 20 ms before the next, outside the rest bars\n"
           "open %:      time with the gain at -6 dB or more; drum sounds %: time the target rings above -40 dB\n"
           "quiet hits:  target hits peaking under the Starting Point threshold, passed as above; not in\n"
           "             hits passed (a gate may rightly leave them out)\n";
}

juce::String formatCsv (const std::vector<ReportRow>& rows)
{
    // The 22 names match the fields streamed below one for one; a new field needs its place in
    // both.
    juce::String csv = "kit,mode,configuration,runs,targets,passed,passed_percent,attack_mean_db,attack_worst_db,"
                       "bleed_events,bleed_judged,bleed_opened,bleed_held_open,bleed_opened_percent,rest_mean_db,rest_worst_db,"
                       "between_mean_db,between_worst_db,open_percent,target_sounding_percent,quiet_targets,quiet_passed\n";
    for (const auto& row : rows)
    {
        const auto& a = row.scores;
        // The kit and the label are quoted so that a comma inside them does not split the field.
        // Where there are no between-hits runs, a lone comma is written for the pair: two empty
        // fields, which keeps the later ones under their headings.
        csv << row.kit.quoted() << "," << row.mode << "," << row.label.quoted() << "," << a.runs << "," << a.targets << "," << a.passed << ","
            << fixed (a.passedPercent(), 2) << "," << fixed (a.attackMeanDb(), 2) << "," << fixed (a.attackWorstDb, 2) << ","
            << a.bleedEvents << "," << a.bleedJudged << "," << a.bleedOpened << "," << a.bleedHeldOpen << "," << fixed (a.bleedOpenedPercent(), 2) << ","
            << fixed (a.restMeanDb(), 2) << "," << fixed (a.restWorstDb, 2) << ","
            << (a.betweenRuns > 0 ? fixed (a.betweenMeanDb(), 2) + "," + fixed (a.betweenWorstDb, 2) : juce::String (",")) << ","
            << fixed (a.openPercent(), 2) << "," << fixed (a.soundingPercent(), 2) << "," << a.quietTargets << "," << a.quietPassed << "\n";
    }
    return csv;
}
} // namespace zolv::eval
