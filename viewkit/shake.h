#pragma once

// The shake that tells the user an input was refused, as phone keypads do: the view swings
// side to side a few times, dying away, and comes to rest where it stood. It moves the view's
// layer by a translation, so it works wherever the view is placed and leaves its frame alone.

#include "platform/animation/CAAnimation.h"
#include "platform/ui/UIView.h"

#include <memory>

namespace shake {

inline constexpr double duration = 0.4;     // seconds
inline constexpr double amplitude = 10;     // points, the first and widest swing
inline constexpr const char* key = "shake"; // a new shake restarts one under way

} // namespace shake

std::shared_ptr<CAKeyframeAnimation> makeShakeAnimation();

void shakeView(UIView& view);
