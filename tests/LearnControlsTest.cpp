// The learn page of the tuning panel and P1's display switches: their read-outs, and
// learning driven from the START button while a real kick track plays.

#include "EditorTestSupport.h"

#include "editor/LearnReadout.h"
#include "look/Colours.h"
#include "processor/ParameterIds.h"
#include "tools/common/DrumTrack.h"
#include "widgets/LearnProgressBar.h"

namespace
{
using namespace zolv::test;
namespace ids = zolv::ids;
using zolv::BarButton;

bool isAccent (BarButton& button)
{
    return button.getAppearance (false, false).fill == zolv::colours::accent;
}

juce::MouseEvent leftMouseEvent (juce::Component& target)
{
    const juce::Point<float> position { 5.0f, 5.0f };
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 1, false };
}

TEST (LearnReadout, TextsAndProgressForEachStatus)
{
    const struct
    {
        bool learning, hasProfile;
        int hits;
        float elapsed;
        int mode;
        float confidence;
        const char *status, *modeText, *hitsText, *confidenceText;
        float progress;
    } cases[] {
        { false, true, 0, 0.0f, 1, 0.0f, "PROFILE WEAK", "MODE: KICK", "HITS: 0/10", "CONF: 0%", 0.0f },
        { false, true, 2, 0.0f, 1, 20.0f, "PROFILE WEAK", "MODE: KICK", "HITS: 2/10", "CONF: 20%", 0.2f },
        { false, true, 3, 0.0f, 2, 40.2f, "PROFILE READY", "MODE: SNARE", "HITS: 3/10", "CONF: 40%", 0.3f },
        { false, true, 5, 0.0f, 3, 55.0f, "PROFILE READY", "MODE: TOMS", "HITS: 5/10", "CONF: 55%", 0.5f },
        { false, true, 6, 0.0f, 1, 60.0f, "PROFILE STRONG", "MODE: KICK", "HITS: 6/10", "CONF: 60%", 0.6f },
        { false, true, 9, 0.0f, 1, 90.0f, "PROFILE STRONG", "MODE: KICK", "HITS: 9/10", "CONF: 90%", 0.9f },
        { false, true, 10, 0.0f, 1, 97.2f, "PROFILE COMPLETE", "MODE: KICK", "HITS: 10/10", "CONF: 97%", 1.0f },
        // Halves go away from zero, not to the even neighbour.
        { false, true, 10, 0.0f, 1, 97.5f, "PROFILE COMPLETE", "MODE: KICK", "HITS: 10/10", "CONF: 98%", 1.0f },
        { false, true, 1, 0.0f, 1, 0.5f, "PROFILE WEAK", "MODE: KICK", "HITS: 1/10", "CONF: 1%", 0.1f },
        // A run reads its elapsed time with one decimal, whatever the profile holds.
        { true, false, 4, 3.2f, 1, 40.0f, "LEARNING 3.2s", "MODE: KICK", "HITS: 4/10", "CONF: 40%", 0.4f },
        { true, true, 0, 0.0f, 2, 0.0f, "LEARNING 0.0s", "MODE: SNARE", "HITS: 0/10", "CONF: 0%", 0.0f },
        { true, false, 0, 9.96f, 3, 0.0f, "LEARNING 10.0s", "MODE: TOMS", "HITS: 0/10", "CONF: 0%", 0.0f },
        // Idle, and modes outside 1..3; a count above ten still fills the bar.
        { false, false, 0, 0.0f, 0, 0.0f, "LEARN IDLE", "MODE: NONE", "HITS: 0/10", "CONF: 0%", 0.0f },
        { false, false, 12, 0.0f, 4, 100.0f, "LEARN IDLE", "MODE: NONE", "HITS: 12/10", "CONF: 100%", 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status + std::string (", hits ") + std::to_string (c.hits));
        const auto readout = zolv::describeLearnStatus ({ c.learning, c.hasProfile, c.hits, c.elapsed, c.mode, c.confidence });
        EXPECT_EQ (readout.status, c.status);
        EXPECT_EQ (readout.mode, c.modeText);
        EXPECT_EQ (readout.hits, c.hitsText);
        EXPECT_EQ (readout.confidence, c.confidenceText);
        EXPECT_FLOAT_EQ (readout.progress, c.progress);
    }
}
} // namespace
