// zolv-eval: how often ZOLV's drum modes open on bleed, measured on close-mic
// scenarios built from real kit samples with known ground truth.

#include "tools/common/OfflineRender.h"
#include "tools/common/Utf8Arguments.h"
#include "tools/eval/FloorCheck.h"
#include "tools/eval/GateRuns.h"
#include "tools/eval/KitCatalogue.h"
#include "tools/eval/LspGate.h"
#include "tools/eval/Report.h"
#include "tools/eval/Scenario.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <optional>
#include <sys/resource.h>

namespace
{
using namespace zolv::eval;

// The process's exit codes. Success and --help give 0, and floorsNotMet is kept apart from
// runError so that a script can tell a measured shortfall from a run that broke off. The help text
// promises the 3.
constexpr int usageError = 2;
constexpr int runError = 1;
constexpr int floorsNotMet = 3;

// The defaults quoted here are written by hand. They repeat the initial values in Options and the
// --quick handling in parse, so a change there needs the same change here.
const char* const usage =
    "usage: zolv-eval [options]\n"
    "\n"
    "Measures how well ZOLV's drum modes keep bleed out. For each drum (kick, snare, a\n"
    "tom) it builds close-mic grooves from acoustic Hydrogen kits (apt-get install\n"
    "hydrogen-data hydrogen-drumkits) at several tempos and seeds: the mic's own drum\n"
    "near -3 dBFS, the other drums and the cymbals 8 to 28 dB lower, 0.5 to 4 ms late and\n"
    "low-passed, pink room noise at -60 dBFS, and every fourth bar without the mic's own\n"
    "drum. It renders each through ZOLV with the drum's factory \"Starting Point\" program\n"
    "in LIVE and MIXING, with and without LEARN (learned on the same track), at a fixed\n"
    "threshold, in \"Basic\" mode, and through the LSP mono gate when --lsp-host is given,\n"
    "and prints one table per kit and drum, summed over tempos and seeds, then one per\n"
    "drum summed over the kits not held out. Deterministic.\n"
    "\n"
    "The whole evaluation, LSP included: bash scripts/eval.sh\n"
    "\n"
    "options:\n"
    "  --mode M        kick, snare, toms or all (default all)\n"
    "  --kit K         a kit: GMRockKit, BJA_Pacific, ColomboAcousticDrumkit,\n"
    "                  ForzeeStereo, Millo_MultiLayered2 (held out: for checking a\n"
    "                  change, not for tuning one), or a part of a name such as\n"
    "                  millo; or all, these five (the default; --quick: GMRockKit).\n"
    "                  \"The Black Pearl 1.0\" can be asked for by name; its drums and\n"
    "                  cymbals are GMRockKit's samples\n"
    "  --room, --no-room\n"
    "                  every source through a synthetic room, RT60 0.3 to 0.8 s: the\n"
    "                  bleed 0 to 6 dB over its reverb, the mic's drum 20 dB or more\n"
    "                  (default on; --quick: off)\n"
    "  --dynamics, --no-dynamics\n"
    "                  soft hits and ghost notes down to 20 dB under the loudest (kept\n"
    "                  above the Starting Point threshold), flams and tom fills on the\n"
    "                  mic's drum, which must pass, and now and then a hit under the\n"
    "                  threshold, counted apart as a quiet hit (default on; --quick: off)\n"
    "  --quick         one seed at 120 BPM, 8 bars per track, GMRockKit, no room, no\n"
    "                  dynamics (what CTest runs)\n"
    "  --seeds N       seeds 1..N per tempo (default 3: each tom mic once)\n"
    "  --tempos LIST   tempos in BPM, comma-separated (default 90,120,160)\n"
    "  --bars N        bars per track (default 12)\n"
    "  --rate R        sample rate: 44100, 48000 (default) or 96000\n"
    "  --lsp-host EXE  also run the LSP mono gate (lsp-plugins-lv2) through this\n"
    "                  zolv-host, at the same threshold with a band-pass side chain\n"
    "  --csv FILE      also write every row as CSV\n"
    "  --write-wav DIR write each scenario (input, ground truth as CSV) and each\n"
    "                  configuration's output and gain as WAVs into DIR; best with\n"
    "                  --quick or a narrow --kit/--mode/--seeds/--tempos\n"
    "  --per-scenario  also print one line per scenario and configuration\n"
    "  --by-source     also print, per configuration, the bleed events that opened the\n"
    "                  gate by the instrument that started them\n"
    "  --threshold DB  run every row (LSP included) at this threshold instead of the\n"
    "                  preset's, to compare the gates at the same setting\n"
    "  --check-floors  compare GMRockKit's rows with the floors of tools/eval/Floors.h\n"
    "                  (set without room and dynamics); exits with 3 when one is not met\n"
    "  --help          show this text\n";

// Travels as std::optional, where an empty optional means success. A test such as "if (auto
// failure = ...)" is therefore true when something went wrong, the reverse of juce::Result::wasOk.
struct Failure
{
    juce::String message;
    int exitCode;
};

// The initial values are those of the full run. parse overwrites them from the command line, and
// evaluate and its helpers then only read them.
struct Options
{
    std::vector<Drum> drums { Drum::kick, Drum::snare, Drum::toms };
    std::vector<double> tempos { 90.0, 120.0, 160.0 };
    // Points into the list behind evaluationKits() and owns nothing. That list must stay in place
    // for the whole run, also because parse compares these addresses to recognise its first entry.
    std::vector<const KitEntry*> kits; // set by parse: all, or GMRockKit for --quick
    bool room = true, dynamics = true; // the full run's; --quick turns them off
    int seeds = 3;
    int bars = 12;
    double sampleRate = 48000.0;
    // A default-constructed File means the option was not given, and the rest of the code tests
    // for exactly that.
    juce::File lspHost, csv, wavFolder;
    bool perScenario = false;
    bool bySource = false;
    bool checkFloors = false;
    // Zero can serve as "not given" because --threshold accepts only levels below 0.
    float thresholdDb = 0.0f; // 0: each row's own
};

// Lists the whole catalogue, including the entries that "all" leaves out, because --kit can also
// pick those by name.
juce::String kitNames()
{
    juce::StringArray names;
    for (const auto& kit : evaluationKits())
        names.add (juce::String (kit.name).quoted());
    return names.joinIntoString (", ");
}

// Reads the arguments in one pass and settles whatever depends on --quick after the loop, so the
// order of the options doesn't matter: "--bars 16 --quick" and "--quick --bars 16" both give 16
// bars. Stops at the first error, which can leave options partly filled, so they are usable only
// when nothing is returned.
std::optional<Failure> parse (const juce::StringArray& arguments, Options& options)
{
    const auto fail = [] (const juce::String& message) { return Failure { message + " (see zolv-eval --help)", usageError }; };
    // Accepts plain digits with optional blanks around them, so "+5", "-5" and "5.0" fail. The
    // limit of six digits is tested before the conversion, so the largest number converted is
    // 999999 and an int cannot overflow. On failure, value stays as it was.
    const auto wholeNumber = [] (const juce::String& text, int low, int high, int& value) {
        const auto t = text.trim();
        if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 6 || t.getIntValue() < low || t.getIntValue() > high)
            return false;
        value = t.getIntValue();
        return true;
    };
    // Record what was given explicitly, so that --quick replaces only the values the user left
    // alone.
    bool seedsGiven = false, temposGiven = false, barsGiven = false, quick = false;
    // Empty until one of the switches appears, which tells "not given" from "off". When both forms
    // are given, the later one wins.
    std::optional<bool> room, dynamics;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        if (argument == "--quick")
            quick = true;
        else if (argument == "--per-scenario")
            options.perScenario = true;
        else if (argument == "--by-source")
            options.bySource = true;
        else if (argument == "--check-floors")
            options.checkFloors = true;
        else if (argument == "--room" || argument == "--no-room")
            room = argument == "--room";
        else if (argument == "--dynamics" || argument == "--no-dynamics")
            dynamics = argument == "--dynamics";
        else if (argument == "--kit" ||argument == "--mode" || argument == "--seeds" || argument == "--tempos" || argument == "--bars" || argument == "--rate"
                 || argument == "--threshold" || argument == "--lsp-host" || argument == "--csv" || argument == "--write-wav")
        {
            // Must come before the read below, which steps past the option's own position.
            if (i + 1 >= arguments.size())
                return fail (argument + " needs a value");
            // Advancing i here consumes the value, so the loop does not go on to treat it as an
            // option of its own.
            const auto value = arguments[++i];
            if (argument == "--kit")
            {
                // Each --kit starts the selection afresh, so a repeated one replaces the earlier
                // choice instead of adding to it.
                options.kits.clear();
                if (value.trim().equalsIgnoreCase ("all"))
                {
                    for (const auto& kit : evaluationKits())
                        if (kit.inAll)
                            options.kits.push_back (&kit);
                }
                else if (const auto* kit = findKit (value))
                    options.kits.push_back (kit);
                else
                    return fail ("--kit is all or one of " + kitNames() + ", not \"" + value + "\"");
            }
            else if (argument == "--mode")
            {
                const auto m = value.trim().toLowerCase();
                if (m == "all")
                    options.drums = { Drum::kick, Drum::snare, Drum::toms };
                else if (m == "kick" || m == "snare" || m == "toms")
                    options.drums = { m == "kick" ? Drum::kick : m == "snare" ? Drum::snare : Drum::toms };
                else
                    return fail ("--mode is kick, snare, toms or all, not \"" + value + "\"");
            }
            else if (argument == "--seeds")
            {
                if (! wholeNumber (value, 1, 1000, options.seeds))
                    return fail ("--seeds needs a whole number from 1 to 1000");
                seedsGiven = true;
            }
            else if (argument == "--bars")
            {
                if (! wholeNumber (value, 4, 1000, options.bars))
                    return fail ("--bars needs a whole number from 4 to 1000");
                barsGiven = true;
            }
            else if (argument == "--tempos")
            {
                // Drops the defaults, or the list of an earlier --tempos. Each entry is trimmed
                // and checked by itself: "90, 120" gives two tempos, while "90,,120" fails on the
                // empty entry in the middle.
                options.tempos.clear();
                for (const auto& t : juce::StringArray::fromTokens (value, ",", ""))
                {
                    int bpm = 0;
                    if (! wholeNumber (t, 40, 300, bpm))
                        return fail ("--tempos needs BPM values from 40 to 300, not \"" + value + "\"");
                    options.tempos.push_back (bpm);
                }
                temposGiven = true;
            }
            else if (argument == "--rate")
            {
                int rate = 0;
                // The range given to wholeNumber is deliberately wide. It serves to reject text
                // that is no number, and the three comparisons then decide which rates are
                // accepted.
                if (! wholeNumber (value, 0, 1000000, rate) || (rate != 44100 && rate != 48000 && rate != 96000))
                    return fail ("--rate is 44100, 48000 or 96000, not \"" + value + "\"");
                options.sampleRate = rate;
            }
            else if (argument == "--threshold")
            {
                // Empty text converts to 0 and is refused with the values at or above 0, so "20"
                // without its minus sign fails too. Exactly -60 is accepted. Zero has to stay out
                // because it means "not given" in thresholdDb.
                const auto level = value.trim();
                if (! level.containsOnly ("-.0123456789") || level.getFloatValue() >= 0.0f || level.getFloatValue() < -60.0f)
                    return fail ("--threshold is a level in dB from -60 to below 0, not \"" + value + "\"");
                options.thresholdDb = level.getFloatValue();
            }
            else
            {
                // A relative path is resolved against the current folder, and an absolute one is
                // taken as it is.
                const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
                (argument == "--lsp-host" ? options.lspHost : argument == "--csv" ? options.csv : options.wavFolder) = file;
            }
        }
        else
        {
            return fail ("unknown argument \"" + argument + "\"");
        }
    }

    // Shrinks only what was not asked for: "--quick --seeds 5" runs five seeds, at 120 BPM and
    // with 8 bars.
    if (quick)
    {
        if (! seedsGiven)
            options.seeds = 1;
        if (! temposGiven)
            options.tempos = { 120.0 };
        if (! barsGiven)
            options.bars = 8;
    }
    // Still empty means that no --kit was given, since an unknown name has already returned an
    // error. --quick takes the first catalogue entry, so the order of the catalogue decides which
    // kit a quick run uses.
    if (options.kits.empty())
    {
        if (quick)
            options.kits.push_back (&evaluationKits().front());
        else
            for (const auto& kit : evaluationKits())
                if (kit.inAll)
                    options.kits.push_back (&kit);
    }
    // An explicit switch wins over --quick: "--quick --room" turns the room on and leaves the
    // dynamics off.
    options.room = room.value_or (! quick);
    options.dynamics = dynamics.value_or (! quick);
    // The floor checks must follow the defaults settled above, because they test the values the
    // run will really use and not just what was typed.
    if (options.checkFloors && options.thresholdDb != 0.0f)
        return fail ("--check-floors holds the presets' own thresholds; leave out --threshold");
    // Looking at the first kit is enough: evaluate passes checkFloors the rows of that catalogue
    // entry alone, so further kits, as with --kit all, do no harm. This relies on that entry also
    // being the first one that "all" selects.
    if (options.checkFloors && (options.room || options.dynamics || options.kits.front() != &evaluationKits().front()))
        return fail ("--check-floors holds GMRockKit's plain grooves; use it with --quick, or with --no-room --no-dynamics "
                     "and --kit all or GMRockKit");
    // Tested here so that a mistyped path ends the program before anything has been rendered.
    if (options.lspHost != juce::File() && ! options.lspHost.existsAsFile())
        return Failure { "--lsp-host: no such file " + options.lspHost.getFullPathName(), usageError };
    return std::nullopt;
}

// Adds user and system time, so 12 s and 500000 microseconds of user time with 1 s of system time
// give 13.5. The struct starts zeroed, which makes a failing getrusage count as 0 s. For
// RUSAGE_CHILDREN the system includes only child processes that have ended and been waited for.
double cpuSeconds (int who)
{
    rusage used {};
    getrusage (who, &used);
    return (double) used.ru_utime.tv_sec + used.ru_utime.tv_usec * 1.0e-6 + (double) used.ru_stime.tv_sec
           + used.ru_stime.tv_usec * 1.0e-6;
}

/** "Threshold -20 dB MIXING" gives "threshold-20db-mixing". */
juce::String fileSafe (const juce::String& label)
{
    // Letters and digits are kept, a space becomes one hyphen, and the rest is dropped. In the
    // example the minus sign disappears and the space before it supplies the hyphen. Labels that
    // differ only in dropped characters would share a name, and the later file would replace the
    // earlier one, so labels need to differ in letters or digits.
    juce::String name;
    for (auto c : label.toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            name << c;
        else if (name.isNotEmpty() && ! name.endsWith ("-") && c == ' ')
            name << "-";
    return name;
}

// Writes the scenario's input and its ground truth under the same name stem, so that the two can
// be laid over each other in an editor. Positions are sample indices into that input WAV.
std::optional<Failure> writeScenario (const juce::File& folder, const Scenario& scenario, const ScoringRules& rules)
{
    if (auto written = zolv::tools::writeFloatWav (folder.getChildFile (scenario.name() + "-input.wav"), scenario.audio, scenario.spec.sampleRate);
        written.failed())
        return Failure { written.getErrorMessage(), runError };
    const auto& truth = scenario.truth;
    // Each line fills four columns. Hits and bleed events have no end and leave that column empty,
    // while passages leave the source empty. A hit at sample 24000, half a second in at 48 kHz,
    // gives "target,24000,," followed by the microphone's name.
    juce::String csv = "kind,start_sample,end_sample,source\n";
    for (const auto onset : truth.targetOnsets)
        csv << "target," << onset << ",," << scenario.microphone << "\n";
    for (const auto onset : truth.quietTargetOnsets)
        csv << "quiet target," << onset << ",," << scenario.microphone << "\n";
    // The list of sources may be shorter than the list of events. The bounds test then leaves the
    // source column empty instead of reading past the end.
    for (size_t e = 0; e < truth.bleedEvents.size(); ++e)
        csv << "bleed," << truth.bleedEvents[e] << ",," << (e < truth.bleedSources.size() ? truth.bleedSources[e] : juce::String()) << "\n";
    for (const auto passage : truth.restPassages)
        csv << "rest," << passage.getStart() << "," << passage.getEnd() << ",\n";
    // These passages are not stored in the truth but worked out here from the rules, so they
    // change when the scoring rules do.
    for (const auto passage : betweenHitPassages (truth, scenario.audio.getNumSamples(), rules))
        csv << "between," << passage.getStart() << "," << passage.getEnd() << ",\n";
    if (! folder.getChildFile (scenario.name() + "-truth.csv").replaceWithText (csv))
        return Failure { "cannot write into " + folder.getFullPathName(), runError };
    return std::nullopt;
}

// The file names join the scenario's name and the configuration's label, so the outputs of one
// scenario sort next to its input and truth files.
std::optional<Failure> writeRun (const juce::File& folder, const Scenario& scenario, const Configuration& configuration, const GateRun& run)
{
    const auto stem = scenario.name() + "-" + fileSafe (configuration.label);
    // The gain is a plain vector, one value per sample. It is copied into a one-channel buffer
    // because writeFloatWav takes an AudioBuffer.
    juce::AudioBuffer<float> gain (1, (int) run.gain.size());
    gain.copyFrom (0, 0, run.gain.data(), (int) run.gain.size());
    // The pairs hold pointers, so the audio itself is not copied. The first write that fails ends
    // the loop, and a file written before it stays.
    for (const auto& [file, audio] : { std::pair { stem + ".wav", &run.output }, { stem + "-gain.wav", &gain } })
        if (auto written = zolv::tools::writeFloatWav (folder.getChildFile (file), *audio, scenario.spec.sampleRate); written.failed())
            return Failure { written.getErrorMessage(), runError };
    return std::nullopt;
}

/** What every scenario's runs share. */
struct Bench
{
    // A reference, so the options must outlive the Bench. evaluate keeps its Bench as a local
    // variable and receives the options from main.
    const Options& options;
    ScoringRules rules;
    bool withLsp = false;
    // Names a folder that exists only when withLsp is set.
    juce::File lspFolder;
};

// Adds the held-out mark wherever a kit is announced. Rows carry the plain name instead, since
// summaryOverKits looks the kit up by it.
juce::String kitTitle (const KitEntry& kit)
{
    return juce::String (kit.name) + (kit.heldOut ? " [held out: for checking, not for tuning]" : "");
}

/** One drum's table on one kit: every configuration over every tempo and seed. */
std::optional<Failure> evaluateDrum (const Bench& bench, const KitEntry& entry, zolv::tools::DrumKit& kit, Drum drum,
                                     std::vector<ReportRow>& rows)
{
    const auto& options = bench.options;
    const auto configurations = configurationsFor (drum, bench.withLsp, options.thresholdDb);
    // Creates one row per configuration, in the same order, so rows[c] belongs to
    // configurations[c] below. This needs rows to be empty on entry, and evaluate passes a fresh
    // vector for each drum.
    for (const auto& configuration : configurations)
        rows.push_back ({ entry.name, modeNameOf (drum), configuration.label, {} });
    juce::StringArray microphones;

    for (const auto tempo : options.tempos)
        for (int seed = 1; seed <= options.seeds; ++seed)
        {
            ScenarioSpec spec { drum, tempo, seed, options.bars, options.sampleRate };
            spec.room = options.room;
            spec.dynamics = options.dynamics;
            // The drum's own Starting Point threshold, even when --threshold is given. The tracks
            // thus stay the same whatever threshold the gates run at, and results at different
            // settings remain comparable.
            spec.thresholdDb = startingPointThresholdDb (drum);
            spec.kitName = entry.name;
            Scenario scenario;
            if (auto built = buildScenario (kit, spec, scenario); built.failed())
                return Failure { built.getErrorMessage(), runError };
            // The microphone can change from seed to seed, as it does for the toms. The distinct
            // names are gathered for the table's title.
            microphones.addIfNotAlreadyThere (scenario.microphone);
            if (options.wavFolder != juce::File())
                if (auto failure = writeScenario (options.wavFolder, scenario, bench.rules))
                    return failure;

            // The same scenario goes through each configuration before the next one is built, so
            // the rows of a table are measured on identical audio.
            for (size_t c = 0; c < configurations.size(); ++c)
            {
                const auto& configuration = configurations[c];
                GateRun run;
                // A configuration threshold of 0 counts as unset here, and the LSP gate then runs
                // at -24 dB.
                const auto ran = configuration.gate == Configuration::Gate::lsp
                                     ? runLsp (scenario, options.lspHost, bench.lspFolder, configuration.thresholdDb != 0.0f ? configuration.thresholdDb : -24.0f, run)
                                     : runZolv (scenario, configuration, run);
                if (ran.failed())
                    return Failure { scenario.name() + ", " + configuration.label + ": " + ran.getErrorMessage(), runError };

                // Three pointers share one sample count, so a gate's output and gain must be as
                // long as the input and aligned with it. Only the first channel is scored.
                const auto scores = scoreRun (scenario.truth, scenario.audio.getReadPointer (0), run.output.getReadPointer (0),
                                              run.gain.data(), scenario.audio.getNumSamples(), bench.rules);
                // Builds up the row across tempos and seeds. The per-track scores are not kept.
                rows[c].scores.add (scores);
                if (options.wavFolder != juce::File())
                    if (auto failure = writeRun (options.wavFolder, scenario, configuration, run))
                        return failure;
                if (options.perScenario)
                {
                    // Wraps a single track's scores, so that its line uses the same formulas for
                    // means and percentages as the tables.
                    Aggregate one;
                    one.add (scores);
                    std::cout << "  " << scenario.name().paddedRight (' ', 40) << configuration.label.paddedRight (' ', 24)
                              << " hits " << one.passed << "/" << one.targets << "  bleed opens " << one.bleedOpened << "/" << one.bleedJudged
                              << "  rest " << juce::String (one.restMeanDb(), 1) << " dB  between " << juce::String (one.betweenMeanDb(), 1)
                              << " dB  attack " << juce::String (one.attackMeanDb(), 1) << " dB  open " << juce::String (one.openPercent(), 1) << " %"
                              << (one.quietTargets > 0 ? "  quiet " + juce::String (one.quietPassed) + "/" + juce::String (one.quietTargets) : juce::String())
                              << (configuration.learn ? "  learned " + juce::String (run.learnedHits) + " hits" + (run.learnValid ? "" : " (not applied)") : juce::String())
                              << "\n";
                }
            }
        }

    // Every row has received one set of scores per track, so the first row's count holds for the
    // whole table: 3 tempos with 3 seeds make 9 tracks.
    const auto title = kitTitle (entry) + ": " + modeNameOf (drum) + " mode on the " + microphones.joinIntoString ("/") + " mic ("
                       + juce::String (rows.front().scores.runs) + " tracks)";
    // Flushed so that a finished table shows at once, even when the output goes to a pipe and the
    // next drum takes long.
    std::cout << "\n" << formatTable (title, rows) << std::flush;
    if (options.bySource)
        std::cout << "\n" << formatBleedBySource (rows) << std::flush;
    return std::nullopt;
}

/** Per drum, each configuration summed over the kits that are not held out. */
std::vector<ReportRow> summaryOverKits (const Options& options, const std::vector<ReportRow>& rows, int& kitsSummed)
{
    // Groups the rows by mode and configuration label, in the order in which they first appear.
    std::vector<ReportRow> summary;
    kitsSummed = 0;
    for (const auto* kit : options.kits)
        kitsSummed += kit->heldOut ? 0 : 1;
    // Goes into the kit field of the summary rows, where it also keeps them apart from the rows of
    // a real kit.
    const auto label = "summary over " + juce::String (kitsSummed) + " kits";
    for (const auto& row : rows)
    {
        const auto* kit = findKit (row.kit);
        if (kit == nullptr || kit->heldOut)
            continue;
        // With three kits, the row for one mode and label is created at the first kit and found
        // again at the other two.
        auto found = std::find_if (summary.begin(), summary.end(), [&] (const ReportRow& s) { return s.mode == row.mode && s.label == row.label; });
        // A new row starts with empty scores, so the first kit is added by the same line as later
        // ones. The iterator returned by insert must be used, because growing the vector
        // invalidates the old one.
        if (found == summary.end())
            found = summary.insert (summary.end(), { label, row.mode, row.label, {} });
        found->scores.add (row.scores);
    }
    return summary;
}

// Checks the requirements and creates the folders first, then renders kit by kit, and writes the
// summary and the CSV after that. The floors come last, so a floor that is not met still leaves
// the tables, the CSV and the WAVs behind.
std::optional<Failure> evaluate (const Options& options)
{
    const auto withLsp = options.lspHost != juce::File();
    if (withLsp && ! isLspGateInstalled())
        return Failure { "--lsp-host: the LSP gate is not installed (apt-get install lsp-plugins-lv2)", runError };
    if (options.wavFolder != juce::File())
        if (auto created = options.wavFolder.createDirectory(); created.failed())
            return Failure { "cannot create " + options.wavFolder.getFullPathName(), runError };
    // The LSP gate's input and output files, removed at the end.
    const auto lspFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zolv-eval-lsp", "", false);
    // The call above only picks an unused name; the folder itself comes into being here.
    if (withLsp)
        if (auto created = lspFolder.createDirectory(); created.failed())
            return Failure { "cannot create " + lspFolder.getFullPathName(), runError };
    // Its destructor removes the folder on each return below, error returns included. Without the
    // LSP gate it holds an empty File, as there is nothing to remove. It must be declared after
    // the folder is created and live until the last run is over.
    const struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { withLsp ? lspFolder : juce::File() };

    Bench bench { options, {}, withLsp, lspFolder };
    // The remaining rules keep their defaults. The rate has to match the one the scenarios are
    // built at, and must be set before the first drum is evaluated.
    bench.rules.sampleRate = options.sampleRate;
    // Gathers the rows of all kits and drums for the summary, the CSV and the floor check.
    std::vector<ReportRow> allRows;

    // Hides the function of the same name for the rest of this body. These are the chosen kits
    // with their held-out marks, not the whole catalogue.
    juce::StringArray kitNames;
    for (const auto* kit : options.kits)
        kitNames.add (kitTitle (*kit));
    std::cout << "zolv-eval: " << options.tempos.size() << " tempo(s) x " << options.seeds << " seed(s), " << options.bars
              << " bars per track, " << juce::roundToInt (options.sampleRate) << " Hz" << (withLsp ? ", with the LSP gate" : "")
              << (options.room ? ", in a room" : "") << (options.dynamics ? ", with dynamics" : "") << "\n"
              << "kits: " << kitNames.joinIntoString (", ") << "\n";

    for (const auto* entry : options.kits)
    {
        // Opened once at the run's sample rate and shared by the kit's drums, then released before
        // the next kit is opened, so one kit is held at a time.
        std::unique_ptr<zolv::tools::DrumKit> kit;
        if (auto opened = openKit (*entry, options.sampleRate, kit); opened.failed())
            return Failure { opened.getErrorMessage(), runError };
        for (const auto drum : options.drums)
        {
            std::vector<ReportRow> rows;
            if (auto failure = evaluateDrum (bench, *entry, *kit, drum, rows))
                return failure;
            allRows.insert (allRows.end(), rows.begin(), rows.end());
        }
    }

    // With a single kit, a summary would merely repeat its tables.
    if (options.kits.size() > 1)
    {
        int kitsSummed = 0;
        const auto summary = summaryOverKits (options, allRows, kitsSummed);
        for (const auto drum : options.drums)
        {
            std::vector<ReportRow> rows;
            std::copy_if (summary.begin(), summary.end(), std::back_inserter (rows), [&] (const ReportRow& r) { return r.mode == modeNameOf (drum); });
            // Guards the call to rows.front() below, which needs at least one row.
            if (! rows.empty())
                std::cout << "\n" << formatTable ("Summary over the " + juce::String (kitsSummed) + " kits not held out: " + modeNameOf (drum)
                                                      + " mode (" + juce::String (rows.front().scores.runs) + " tracks)", rows) << std::flush;
        }
        // Appended only after the summary has been computed, so that it cannot count itself. In
        // the CSV the summary rows therefore come last.
        allRows.insert (allRows.end(), summary.begin(), summary.end());
    }

    std::cout << "\n" << columnLegend();

    if (options.csv != juce::File())
    {
        if (! options.csv.replaceWithText (formatCsv (allRows)))
            return Failure { "cannot write " + options.csv.getFullPathName(), runError };
        std::cout << "\nCSV: " << options.csv.getFullPathName() << "\n";
    }
    if (options.wavFolder != juce::File())
        std::cout << "WAVs: " << options.wavFolder.getFullPathName() << "\n";

    std::cout << "\nCPU time: " << juce::String (cpuSeconds (RUSAGE_SELF), 1) << " s"
              << (withLsp ? " (+ " + juce::String (cpuSeconds (RUSAGE_CHILDREN), 1) + " s in zolv-host)" : juce::String()) << "\n";

    if (options.checkFloors)
    {
        // The floors were set on GMRockKit.
        std::vector<ReportRow> floorRows;
        // Selecting by the kit's name also leaves out the summary rows, whose kit field holds the
        // summary label.
        std::copy_if (allRows.begin(), allRows.end(), std::back_inserter (floorRows),
                      [] (const ReportRow& r) { return r.kit == evaluationKits().front().name; });
        juce::String report;
        const auto failures = checkFloors (floorRows, report);
        std::cout << "\n" << report;
        // The full report has already gone to stdout. This message becomes the single line on
        // stderr, with exit code 3.
        if (failures > 0)
            return Failure { juce::String (failures) + " floor(s) not met", floorsNotMet };
    }
    return std::nullopt;
}
} // namespace

int main (int argc, char** argv)
{
    // The processor posts its latency through the message manager.
    const juce::ScopedJuceInitialiser_GUI juce;

    // On failure utf8Arguments has already printed its own line, so main only returns the code.
    const auto arguments = zolv::tools::utf8Arguments (argc, argv, "zolv-eval");
    if (! arguments.has_value())
        return usageError;
    // Looked for before parsing, so the help appears even when other arguments are wrong.
    if (arguments->contains ("--help") || arguments->contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;
    // The evaluation starts only if parsing returned no failure, and both report through the same
    // variable and the same exit path.
    auto failure = parse (*arguments, options);
    if (! failure)
        failure = evaluate (options);
    if (failure)
    {
        // Line breaks inside a message, for instance from a failed render, become spaces, so an
        // error stays on one line.
        std::cerr << "zolv-eval: " << failure->message.replaceCharacters ("\r\n", "  ") << std::endl;
        return failure->exitCode;
    }
    return 0;
}
