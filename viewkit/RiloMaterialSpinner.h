#pragma once

// The material spinner: a thin circular stroke that, while spinning, grows to three quarters of
// the circle and shrinks back from its start as the whole drawing turns. One endlessly repeating
// animation group on circleLayer does all of it; the view only builds, installs and removes that
// group, so spinning costs the program nothing per frame.

#include "platform/animation/CAShapeLayer.h"
#include "platform/ui/UIView.h"

#include <memory>

class RiloMaterialSpinner : public UIView {
    ORVALO_CLASS(RiloMaterialSpinner)
public:
    // The storyboard creates it through this one.
    RiloMaterialSpinner();
    explicit RiloMaterialSpinner(const CGRect& frame);

    // Hosts restyle it (line width, stroke colour) but never replace it.
    const std::shared_ptr<CAShapeLayer>& circleLayer() const { return m_circleLayer; }

    virtual bool isAnimating() const { return m_isAnimating; }
    virtual double animationDuration() const { return m_animationDuration; }
    // Takes effect with the next group that is built.
    virtual void setAnimationDuration(double duration) { m_animationDuration = duration; }

protected:
    // Runs once, from the constructors.
    virtual void configureLayer();

public:
    virtual void rebuildCirclePath();
    // Always installs a fresh group that starts its cycle now.
    virtual void restartSpinning();
    // Does nothing while already spinning, so the running cycle is not restarted.
    virtual void beginSpinning();
    virtual void endSpinning();

    void layoutSubviews() override;

private:
    const std::shared_ptr<CAShapeLayer> m_circleLayer = CAShapeLayer::layer();
    bool m_isAnimating = false;
    double m_animationDuration = 2.0;
};
