#pragma once

// The cash-out sheet: a slider picks how much of the balance to cash out, in steps of ten
// dollars, with the whole balance offered at its whole-dollar part. Confirming hands the chosen
// amount text to the deposit speed popup; the balance is lowered there, not here.

#include "platform/ui/UILabel.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

class SetSlideAmmountVC : public UIViewController {
    ORVALO_CLASS(SetSlideAmmountVC)
public:
    std::weak_ptr<UISlider> slider;
    std::weak_ptr<UILabel> lblAmmount;
    std::weak_ptr<UILabel> lblavailable;
    std::function<void()> completion;

    // The slider snaps to whole multiples of this many dollars.
    static constexpr double step = 10;

    void viewDidLoad() override;
    void sliderChange(const std::shared_ptr<NSObject>& sender);
    void btnAddAction(const std::shared_ptr<NSObject>& sender);
    void btnBarAction(const std::shared_ptr<NSObject>& sender);
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;
};
