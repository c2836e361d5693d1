#pragma once

#include "OnsetVerdict.h"

namespace zolv::dsp
{
/** What the instrument score and the learn profile say about the current sample in
    the drum modes: whether the sound is the selected drum (weak: enough to start a
    look-ahead scan; strong: enough to open the gate) and whether the learned
    profile vetoes it. The plain level gate ("Basic") ignores it. */
struct TriggerAcceptance
{
    bool weak = false;
    bool strong = false;
    bool veto = false;
    bool learnApplied = false; // a learned profile is in force for this mode
    bool nearOwnHits = false;  // the input rises to within reach of the drum's own recent hits
    bool onsetJudged = false;  // MIXING snare: onsets are judged by their first 10 ms
    OnsetVerdict::State onset = OnsetVerdict::State::none; // and what that says now
    bool nearAfterTurnedAway = false; // while shut: the input rises to within 10 dB of the drum's recent hits
};
} // namespace zolv::dsp
