// zolv-instance-memory: how much resident memory one more plug-in instance costs, next
// to what JUCE itself needs for a processor of the same shape. Each kind of instance is
// made N times (default 16), in a process of its own, after one of it has warmed up the
// process-wide state; every
// instance is prepared at 48 kHz with 512-sample blocks and processes a second of
// noise, and all stay alive while the growth of the resident set (/proc/self/statm) is
// read. Prints one line per kind: kilobytes per instance.
//
// usage: zolv-instance-memory [N]

#include "processor/ParameterLayout.h"
#include "processor/ZOLVAPAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

long residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    long total = 0, resident = 0;
    statm >> total >> resident;
    return resident * sysconf (_SC_PAGESIZE);
}

/** The buses of the plug-in and nothing else: what JUCE needs for any such processor. */
class BareProcessor : public juce::AudioProcessor
{
public:
    explicit BareProcessor (bool withParameters)
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        if (withParameters)
            parameters = std::make_unique<juce::AudioProcessorValueTreeState> (*this, nullptr, "ZOLVParams",
                                                                               zolv::createParameterLayout());
    }

    const juce::String getName() const override { return "Bare"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    std::unique_ptr<juce::AudioProcessorValueTreeState> parameters;
};

void play (juce::AudioProcessor& processor)
{
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::Random random (1);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    for (int done = 0; done < (int) sampleRate; done += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        processor.processBlock (block, midi);
    }
}

/** Kilobytes of resident memory per instance that make() adds. */
double kilobytesPerInstance (int count, const std::function<std::unique_ptr<juce::AudioProcessor>()>& make)
{
    std::vector<std::unique_ptr<juce::AudioProcessor>> instances;
    instances.push_back (make());   // warms up what the process makes only once

    const auto before = residentBytes();
    for (int i = 0; i < count; ++i)
        instances.push_back (make());
    const auto after = residentBytes();

    return (double) (after - before) / count / 1024.0;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto count = argc > 1 ? std::max (1, std::atoi (argv[1])) : 16;

    struct Kind
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioProcessor>()> make;
    };

    const Kind kinds[] = {
        { "bare JUCE processor, stereo buses", []
          {
              auto p = std::make_unique<BareProcessor> (false);
              play (*p);
              return std::unique_ptr<juce::AudioProcessor> (std::move (p));
          } },
        { "bare JUCE processor with ZOLV's parameter tree", []
          {
              auto p = std::make_unique<BareProcessor> (true);
              play (*p);
              return std::unique_ptr<juce::AudioProcessor> (std::move (p));
          } },
        { "ZOLV, never a window", []
          {
              auto p = std::make_unique<ZOLVAPAudioProcessor>();
              play (*p);
              return std::unique_ptr<juce::AudioProcessor> (std::move (p));
          } },
        { "ZOLV, its window opened and closed again", []
          {
              auto p = std::make_unique<ZOLVAPAudioProcessor>();
              p->editorOpened();
              play (*p);
              p->editorClosed();
              return std::unique_ptr<juce::AudioProcessor> (std::move (p));
          } },
        { "ZOLV, display feed running (window open, window itself not counted)", []
          {
              auto p = std::make_unique<ZOLVAPAudioProcessor>();
              p->editorOpened();
              play (*p);
              return std::unique_ptr<juce::AudioProcessor> (std::move (p));
          } },
    };

    std::printf ("resident memory per instance (%d instances each, 48 kHz, %d-sample blocks):\n", count, blockSize);
    std::fflush (stdout);

    // A process per kind, so that none reuses memory another kind has freed.
    for (const auto& kind : kinds)
    {
        if (const auto child = fork(); child == 0)
        {
            const juce::ScopedJuceInitialiser_GUI juce;
            std::printf ("  %8.0f kB  %s\n", kilobytesPerInstance (count, kind.make), kind.name);
            std::fflush (stdout);
            _exit (0);
        }
        else if (child > 0)
        {
            int status = 0;
            waitpid (child, &status, 0);
        }
    }

    return 0;
}
