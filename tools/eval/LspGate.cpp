/*
 * Runs an external gate plug-in over a scenario by way of files: the audio is written to a WAV, a
 * host process renders it with settings built for the drum, and the result is read back as the
 * run's output and gain. Each step returns its failure at once, so the two WAVs, named after the
 * scenario, are deleted only after full success and otherwise stay in the work folder.
 */
#include "LspGate.h"

#include "tools/common/OfflineRender.h"

namespace zolv::eval
{
namespace
{
    constexpr const char* gateUri = "http://lsp-plug.in/plugins/lv2/gate_mono";
    constexpr int hostTimeoutMs = 120000;
} // namespace

bool isLspGateInstalled()
{
    return juce::File ("/usr/lib/lv2/lsp-plugins.lv2/gate_mono.ttl").existsAsFile();
}

juce::StringArray lspSettings (Drum drum, float thresholdDb)
{
    // The side chain's band: the drum's body, where the other drums and the cymbals say least.
    const auto band = drum == Drum::kick ? juce::Range<int> (40, 120) : drum == Drum::snare ? juce::Range<int> (150, 6000)
                                                                                              : juce::Range<int> (70, 400);
    // The threshold goes out as linear gain with five decimals, so -20 dB becomes "Curve
    // threshold=0.10000".
    return { "Sidechain mode=Peak",
             "Sidechain lookahead=12",
             "High-pass filter mode=24 dB/oct",
             "High-pass filter frequency=" + juce::String (band.getStart()),
             "Low-pass filter mode=24 dB/oct",
             "Low-pass filter frequency=" + juce::String (band.getEnd()),
             "Hysteresis=Off",
             "Attack=1",
             "Release=100",
             "Reduction=0.000251", // -72 dB, its deepest
             "Curve threshold=" + juce::String (juce::Decibels::decibelsToGain (thresholdDb), 5) };
}

juce::Result runLsp (const Scenario& scenario, const juce::File& hostExecutable, const juce::File& workFolder,
                     float thresholdDb, GateRun& run)
{
    const auto sampleRate = scenario.spec.sampleRate;
    const auto input = workFolder.getChildFile (scenario.name() + "-input.wav");
    const auto output = workFolder.getChildFile (scenario.name() + "-lsp.wav");
    if (auto written = tools::writeFloatWav (input, scenario.audio, sampleRate); written.failed())
        return written;

    juce::StringArray command { hostExecutable.getFullPathName(), gateUri, input.getFullPathName(), output.getFullPathName() };
    for (const auto& setting : lspSettings (scenario.spec.drum, thresholdDb))
        command.addArray ({ "--set", setting });

    juce::ChildProcess host;
    if (! host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return juce::Result::fail ("cannot start " + hostExecutable.getFullPathName());
    // Draining the output comes before the wait, since a host blocked on a full pipe would not
    // exit. The text read here also becomes the failure message.
    const auto said = host.readAllProcessOutput();
    if (! host.waitForProcessToFinish (hostTimeoutMs) || host.getExitCode() != 0)
        return juce::Result::fail ("zolv-host failed on the LSP gate: " + said.trim());

    double rate = 0.0;
    if (auto read = tools::readAudioFile (output, run.output, rate); read.failed())
        return read;
    // The lengths have to agree before the gain is worked out: gainFromOutput gets one sample
    // count for both pointers, and a shorter output would be read past its end.
    if (run.output.getNumSamples() != scenario.audio.getNumSamples())
        return juce::Result::fail ("zolv-host returned " + juce::String (run.output.getNumSamples()) + " samples for "
                                   + juce::String (scenario.audio.getNumSamples()));
    run.gain = gainFromOutput (scenario.audio.getReadPointer (0), run.output.getReadPointer (0),
                               scenario.audio.getNumSamples(), sampleRate);
    input.deleteFile();
    output.deleteFile();
    return juce::Result::ok();
}
} // namespace zolv::eval
