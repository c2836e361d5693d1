#include "look/TransparentButtonLNF.h"

namespace zolv
{
TransparentButtonLNF& transparentButtonLNF()
{
    // Created on first use rather than during static initialisation, when JUCE's
    // colour constants that LookAndFeel_V4 reads may not exist yet.
    static TransparentButtonLNF instance;
    return instance;
}

} // namespace zolv
