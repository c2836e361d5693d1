// zolv-eval: how often ZOLV's drum modes open on bleed, measured on close-mic
// scenarios built from real kit samples with known ground truth.

#include "tools/common/OfflineRender.h"
#include "tools/common/Utf8Arguments.h"
#include "tools/eval/FloorCheck.h"
#include "tools/eval/GateRuns.h"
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

constexpr int usageError = 2;
constexpr int runError = 1;
constexpr int floorsNotMet = 3;

const char* const usage =
    "usage: zolv-eval [options]\n"
    "\n"
    "Measures how well ZOLV's drum modes keep bleed out. For each drum (kick, snare, a\n"
    "tom) it builds close-mic grooves from the GMRockKit samples (apt-get install\n"
    "hydrogen-data) at several tempos and seeds: the mic's own drum near -3 dBFS, the\n"
    "other drums and the cymbals 8 to 28 dB lower, 0.5 to 4 ms late and low-passed, pink\n"
    "room noise at -60 dBFS, and every fourth bar without the mic's own drum. It renders\n"
    "each through ZOLV with the drum's factory \"Starting Point\" program in LIVE and\n"
    "MIXING, with and without LEARN (learned on the same track), at a fixed threshold,\n"
    "in \"Basic\" mode, and through the LSP mono gate when --lsp-host is given, and\n"
    "prints one table per drum, summed over tempos and seeds. Deterministic.\n"
    "\n"
    "The whole evaluation, LSP included: bash scripts/eval.sh\n"
    "\n"
    "options:\n"
    "  --mode M        kick, snare, toms or all (default all)\n"
    "  --quick         one seed at 120 BPM, 8 bars per track (what CTest runs)\n"
    "  --seeds N       seeds 1..N per tempo (default 3: each tom mic once)\n"
    "  --tempos LIST   tempos in BPM, comma-separated (default 90,120,160)\n"
    "  --bars N        bars per track (default 12)\n"
    "  --rate R        sample rate: 44100, 48000 (default) or 96000\n"
    "  --lsp-host EXE  also run the LSP mono gate (lsp-plugins-lv2) through this\n"
    "                  zolv-host, at the same threshold with a band-pass side chain\n"
    "  --csv FILE      also write every row as CSV\n"
    "  --write-wav DIR write each scenario (input, ground truth as CSV) and each\n"
    "                  configuration's output and gain as WAVs into DIR; best with\n"
    "                  --quick or a narrow --mode/--seeds/--tempos\n"
    "  --per-scenario  also print one line per scenario and configuration\n"
    "  --by-source     also print, per configuration, the bleed events that opened the\n"
    "                  gate by the instrument that started them\n"
    "  --threshold DB  run every row (LSP included) at this threshold instead of the\n"
    "                  preset's, to compare the gates at the same setting\n"
    "  --check-floors  compare with the floors of tools/eval/Floors.h; exits with 3\n"
    "                  when one is not met\n"
    "  --help          show this text\n";

struct Failure
{
    juce::String message;
    int exitCode;
};

struct Options
{
    std::vector<Drum> drums { Drum::kick, Drum::snare, Drum::toms };
    std::vector<double> tempos { 90.0, 120.0, 160.0 };
    int seeds = 3;
    int bars = 12;
    double sampleRate = 48000.0;
    juce::File lspHost, csv, wavFolder;
    bool perScenario = false;
    bool bySource = false;
    bool checkFloors = false;
    float thresholdDb = 0.0f; // 0: each row's own
};

std::optional<Failure> parse (const juce::StringArray& arguments, Options& options)
{
    const auto fail = [] (const juce::String& message) { return Failure { message + " (see zolv-eval --help)", usageError }; };
    const auto wholeNumber = [] (const juce::String& text, int low, int high, int& value) {
        const auto t = text.trim();
        if (t.isEmpty() || ! t.containsOnly ("0123456789") || t.length() > 6 || t.getIntValue() < low || t.getIntValue() > high)
            return false;
        value = t.getIntValue();
        return true;
    };
    bool seedsGiven = false, temposGiven = false, barsGiven = false, quick = false;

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
        else if (argument == "--mode" || argument == "--seeds" || argument == "--tempos" || argument == "--bars" || argument == "--rate"
                 || argument == "--threshold" || argument == "--lsp-host" || argument == "--csv" || argument == "--write-wav")
        {
            if (i + 1 >= arguments.size())
                return fail (argument + " needs a value");
            const auto value = arguments[++i];
            if (argument == "--mode")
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
                if (! wholeNumber (value, 0, 1000000, rate) || (rate != 44100 && rate != 48000 && rate != 96000))
                    return fail ("--rate is 44100, 48000 or 96000, not \"" + value + "\"");
                options.sampleRate = rate;
            }
            else if (argument == "--threshold")
            {
                const auto level = value.trim();
                if (! level.containsOnly ("-.0123456789") || level.getFloatValue() >= 0.0f || level.getFloatValue() < -60.0f)
                    return fail ("--threshold is a level in dB from -60 to below 0, not \"" + value + "\"");
                options.thresholdDb = level.getFloatValue();
            }
            else
            {
                const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (value);
                (argument == "--lsp-host" ? options.lspHost : argument == "--csv" ? options.csv : options.wavFolder) = file;
            }
        }
        else
        {
            return fail ("unknown argument \"" + argument + "\"");
        }
    }

    if (quick)
    {
        if (! seedsGiven)
            options.seeds = 1;
        if (! temposGiven)
            options.tempos = { 120.0 };
        if (! barsGiven)
            options.bars = 8;
    }
    if (options.checkFloors && options.thresholdDb != 0.0f)
        return fail ("--check-floors holds the presets' own thresholds; leave out --threshold");
    if (options.lspHost != juce::File() && ! options.lspHost.existsAsFile())
        return Failure { "--lsp-host: no such file " + options.lspHost.getFullPathName(), usageError };
    return std::nullopt;
}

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
    juce::String name;
    for (auto c : label.toLowerCase())
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            name << c;
        else if (name.isNotEmpty() && ! name.endsWith ("-") && c == ' ')
            name << "-";
    return name;
}

std::optional<Failure> writeScenario (const juce::File& folder, const Scenario& scenario)
{
    if (auto written = zolv::tools::writeFloatWav (folder.getChildFile (scenario.name() + "-input.wav"), scenario.audio, scenario.spec.sampleRate);
        written.failed())
        return Failure { written.getErrorMessage(), runError };
    const auto& truth = scenario.truth;
    juce::String csv = "kind,start_sample,end_sample,source\n";
    for (const auto onset : truth.targetOnsets)
        csv << "target," << onset << ",," << scenario.microphone << "\n";
    for (size_t e = 0; e < truth.bleedEvents.size(); ++e)
        csv << "bleed," << truth.bleedEvents[e] << ",," << (e < truth.bleedSources.size() ? truth.bleedSources[e] : juce::String()) << "\n";
    for (const auto passage : truth.restPassages)
        csv << "rest," << passage.getStart() << "," << passage.getEnd() << ",\n";
    if (! folder.getChildFile (scenario.name() + "-truth.csv").replaceWithText (csv))
        return Failure { "cannot write into " + folder.getFullPathName(), runError };
    return std::nullopt;
}

std::optional<Failure> writeRun (const juce::File& folder, const Scenario& scenario, const Configuration& configuration, const GateRun& run)
{
    const auto stem = scenario.name() + "-" + fileSafe (configuration.label);
    juce::AudioBuffer<float> gain (1, (int) run.gain.size());
    gain.copyFrom (0, 0, run.gain.data(), (int) run.gain.size());
    for (const auto& [file, audio] : { std::pair { stem + ".wav", &run.output }, { stem + "-gain.wav", &gain } })
        if (auto written = zolv::tools::writeFloatWav (folder.getChildFile (file), *audio, scenario.spec.sampleRate); written.failed())
            return Failure { written.getErrorMessage(), runError };
    return std::nullopt;
}

std::optional<Failure> evaluate (const Options& options)
{
    zolv::tools::DrumKit kit (zolv::tools::defaultKitFolder(), options.sampleRate);
    if (auto available = kit.checkAvailable(); available.failed())
        return Failure { available.getErrorMessage(), runError };

    const auto withLsp = options.lspHost != juce::File();
    if (withLsp && ! isLspGateInstalled())
        return Failure { "--lsp-host: the LSP gate is not installed (apt-get install lsp-plugins-lv2)", runError };
    if (options.wavFolder != juce::File())
        if (auto created = options.wavFolder.createDirectory(); created.failed())
            return Failure { "cannot create " + options.wavFolder.getFullPathName(), runError };
    // The LSP gate's input and output files, removed at the end.
    const auto lspFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("zolv-eval-lsp", "", false);
    if (withLsp)
        if (auto created = lspFolder.createDirectory(); created.failed())
            return Failure { "cannot create " + lspFolder.getFullPathName(), runError };
    const struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { withLsp ? lspFolder : juce::File() };

    ScoringRules rules;
    rules.sampleRate = options.sampleRate;
    std::vector<ReportRow> allRows;
    juce::String tables;

    std::cout << "zolv-eval: " << options.tempos.size() << " tempo(s) x " << options.seeds << " seed(s), " << options.bars
              << " bars per track, " << juce::roundToInt (options.sampleRate) << " Hz" << (withLsp ? ", with the LSP gate" : "") << "\n";

    for (const auto drum : options.drums)
    {
        const auto configurations = configurationsFor (drum, withLsp, options.thresholdDb);
        std::vector<ReportRow> rows;
        for (const auto& configuration : configurations)
            rows.push_back ({ modeNameOf (drum), configuration.label, {} });
        juce::StringArray microphones;

        for (const auto tempo : options.tempos)
            for (int seed = 1; seed <= options.seeds; ++seed)
            {
                Scenario scenario;
                if (auto built = buildScenario (kit, { drum, tempo, seed, options.bars, options.sampleRate }, scenario); built.failed())
                    return Failure { built.getErrorMessage(), runError };
                microphones.addIfNotAlreadyThere (scenario.microphone);
                if (options.wavFolder != juce::File())
                    if (auto failure = writeScenario (options.wavFolder, scenario))
                        return failure;

                for (size_t c = 0; c < configurations.size(); ++c)
                {
                    const auto& configuration = configurations[c];
                    GateRun run;
                    const auto ran = configuration.gate == Configuration::Gate::lsp
                                         ? runLsp (scenario, options.lspHost, lspFolder, configuration.thresholdDb != 0.0f ? configuration.thresholdDb : -24.0f, run)
                                         : runZolv (scenario, configuration, run);
                    if (ran.failed())
                        return Failure { scenario.name() + ", " + configuration.label + ": " + ran.getErrorMessage(), runError };

                    const auto scores = scoreRun (scenario.truth, scenario.audio.getReadPointer (0), run.output.getReadPointer (0),
                                                  run.gain.data(), scenario.audio.getNumSamples(), rules);
                    rows[c].scores.add (scores);
                    if (options.wavFolder != juce::File())
                        if (auto failure = writeRun (options.wavFolder, scenario, configuration, run))
                            return failure;
                    if (options.perScenario)
                    {
                        Aggregate one;
                        one.add (scores);
                        std::cout << "  " << scenario.name().paddedRight (' ', 30) << configuration.label.paddedRight (' ', 24)
                                  << " hits " << one.passed << "/" << one.targets << "  bleed opens " << one.bleedOpened << "/" << one.bleedJudged
                                  << "  rest " << juce::String (one.restMeanDb(), 1) << " dB  attack " << juce::String (one.attackMeanDb(), 1)
                                  << " dB  open " << juce::String (one.openPercent(), 1) << " %"
                                  << (configuration.learn ? "  learned " + juce::String (run.learnedHits) + " hits" + (run.learnValid ? "" : " (not applied)") : juce::String())
                                  << "\n";
                    }
                }
            }

        const auto title = modeNameOf (drum) + " mode on the " + microphones.joinIntoString ("/") + " mic ("
                           + juce::String (rows.front().scores.runs) + " tracks)";
        const auto table = formatTable (title, rows);
        std::cout << "\n" << table << std::flush;
        if (options.bySource)
            std::cout << "\n" << formatBleedBySource (rows) << std::flush;
        allRows.insert (allRows.end(), rows.begin(), rows.end());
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
        juce::String report;
        const auto failures = checkFloors (allRows, report);
        std::cout << "\n" << report;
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

    const auto arguments = zolv::tools::utf8Arguments (argc, argv, "zolv-eval");
    if (! arguments.has_value())
        return usageError;
    if (arguments->contains ("--help") || arguments->contains ("-h"))
    {
        std::cout << usage;
        return 0;
    }

    Options options;
    auto failure = parse (*arguments, options);
    if (! failure)
        failure = evaluate (options);
    if (failure)
    {
        std::cerr << "zolv-eval: " << failure->message.replaceCharacters ("\r\n", "  ") << std::endl;
        return failure->exitCode;
    }
    return 0;
}
