#include "Room.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>

namespace zolv::eval
{
RoomSpec drawRoom (juce::Random& random)
{
    RoomSpec room;
    room.rt60Seconds = 0.3 + 0.5 * random.nextDouble();
    room.tailCutoffHz = 3000.0 + 4000.0 * random.nextDouble();
    return room;
}

std::vector<float> roomImpulse (const RoomSpec& room, double directToReverbDb, double sampleRate, juce::Random& random)
{
    // Long enough for the tail to fall about 66 dB.
    const auto length = (int) std::ceil (1.1 * room.rt60Seconds * sampleRate) + 1;
    std::vector<float> early ((size_t) length, 0.0f), tail ((size_t) length, 0.0f);

    const auto reflections = 3 + random.nextInt (4);
    for (int r = 0; r < reflections; ++r)
    {
        const auto delay = (int) std::lround ((0.003 + 0.022 * random.nextDouble()) * sampleRate);
        // Walls flip the sign now and then; later reflections have further to travel.
        const auto gain = (0.3 + 0.5 * random.nextDouble()) * 0.003 * sampleRate / std::max (1, delay) * (random.nextBool() ? 1.0 : -1.0);
        early[(size_t) delay] += (float) gain;
    }

    // Decaying noise, faded in over 5 ms from a start 8 to 15 ms after the direct sound.
    const auto tailStart = (int) std::lround ((0.008 + 0.007 * random.nextDouble()) * sampleRate);
    const auto fadeIn = std::max (1.0, 0.005 * sampleRate);
    const auto decayPerSample = std::log (1000.0) / (room.rt60Seconds * sampleRate); // 60 dB in amplitude
    for (int n = tailStart; n < length; ++n)
    {
        const auto t = n - tailStart;
        const auto envelope = std::exp (-decayPerSample * t) * std::min (1.0, t / fadeIn);
        tail[(size_t) n] = (float) ((random.nextDouble() * 2.0 - 1.0) * envelope);
    }
    juce::IIRFilter dark;
    dark.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, std::min (room.tailCutoffHz, 0.45 * sampleRate)));
    dark.processSamples (tail.data(), length);

    const auto energyOf = [] (const std::vector<float>& x) {
        double sum = 0.0;
        for (auto v : x)
            sum += (double) v * v;
        return sum;
    };
    // Reflections carry about a third of the reverberant energy, the tail the rest; where
    // they overlap they add a little, so the sum is scaled to the ratio asked for at the end.
    const auto earlyEnergy = energyOf (early), tailEnergy = energyOf (tail);
    const auto earlyScale = earlyEnergy > 0.0 ? std::sqrt (1.0 / 3.0 / earlyEnergy) : 0.0;
    const auto tailScale = tailEnergy > 0.0 ? std::sqrt ((earlyEnergy > 0.0 ? 2.0 / 3.0 : 1.0) / tailEnergy) : 0.0;
    std::vector<float> impulse ((size_t) length);
    for (size_t n = 0; n < impulse.size(); ++n)
        impulse[n] = (float) (earlyScale * early[n] + tailScale * tail[n]);

    const auto reverbEnergy = energyOf (impulse);
    const auto toRatio = reverbEnergy > 0.0 ? (float) std::sqrt (std::pow (10.0, -directToReverbDb / 10.0) / reverbEnergy) : 0.0f;
    for (auto& x : impulse)
        x *= toRatio;
    impulse[0] += 1.0f;
    return impulse;
}

void applyImpulse (juce::AudioBuffer<float>& audio, const std::vector<float>& impulse)
{
    const auto length = audio.getNumSamples();
    if (length == 0 || impulse.empty())
        return;

    // One transform of the whole track: an offline tool, and tracks last seconds, not hours.
    int order = 1;
    while ((1 << order) < length + (int) impulse.size())
        ++order;
    const auto size = (size_t) 1 << order;
    juce::dsp::FFT fft (order);

    std::vector<float> signal (2 * size, 0.0f), kernel (2 * size, 0.0f);
    std::copy (audio.getReadPointer (0), audio.getReadPointer (0) + length, signal.begin());
    std::copy (impulse.begin(), impulse.end(), kernel.begin());
    fft.performRealOnlyForwardTransform (signal.data(), true);
    fft.performRealOnlyForwardTransform (kernel.data(), true);

    auto* a = reinterpret_cast<std::complex<float>*> (signal.data());
    const auto* b = reinterpret_cast<const std::complex<float>*> (kernel.data());
    for (size_t k = 0; k <= size / 2; ++k)
        a[k] *= b[k];
    fft.performRealOnlyInverseTransform (signal.data());

    std::copy (signal.begin(), signal.begin() + length, audio.getWritePointer (0));
}
} // namespace zolv::eval
