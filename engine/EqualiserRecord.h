#pragma once

#include "GateMode.h"
#include "TuningValues.h"

#include <array>

namespace zolv::dsp
{
/** The design of the detector's mode equaliser: a high-pass, four peaking bands and a low-pass. */
struct EqualiserRecord
{
    struct Band
    {
        float hz, q, decibels;
    };

    float highPassHz = 20.0f;
    float lowPassHz = 8000.0f;
    std::array<Band, 4> bands { { { 200.0f, 1.0f, 0.0f }, { 1800.0f, 1.0f, 0.0f },
                                  { 200.0f, 1.0f, 0.0f }, { 350.0f, 1.0f, 0.0f } } };
};

/** Favours the mode's drum and dips its neighbours; the dips are deeper in MIXING,
    where the look-ahead leaves room for steeper filtering. "Basic" is neutral. */
inline EqualiserRecord designEqualiserRecord (GateMode mode, bool mixing, const TuningSnapshot& t) noexcept
{
    EqualiserRecord r;
    auto pick = [mixing, &t] (TuningIndex m, TuningIndex l) { return mixing ? t[m] : t[l]; };

    switch (mode)
    {
        case GateMode::kick:
            r.highPassHz = 30.0f;
            r.lowPassHz = 5000.0f;
            r.bands = { { { t[kBdHz], 1.0f, t[kBdDb] }, { 1800.0f, 1.0f, 0.0f },
                          { t[kSnrHz], 1.0f, pick (kSnrM, kSnrL) }, { t[kTomHz], 0.9f, pick (kTomM, kTomL) } } };
            break;
        case GateMode::snare:
            r.highPassHz = 160.0f;
            r.lowPassHz = 5000.0f;
            r.bands = { { { t[sBdHz], 1.0f, t[sBdDb] }, { t[sCrkHz], 1.0f, t[sCrkDb] },
                          { t[sKikHz], 1.0f, pick (sKikM, sKikL) }, { t[sTomHz], 0.95f, pick (sTomM, sTomL) } } };
            break;
        case GateMode::toms:
            r.highPassHz = 70.0f;
            r.lowPassHz = 5000.0f;
            r.bands = { { { t[tBdHz], 1.0f, t[tBdDb] }, { 1800.0f, 1.0f, 0.0f },
                          { t[tSnrHz], 1.0f, pick (tSnrM, tSnrL) }, { t[tKikHz], 1.0f, pick (tKikM, tKikL) } } };
            break;
        case GateMode::basic:
            break;
    }

    return r;
}
} // namespace zolv::dsp
