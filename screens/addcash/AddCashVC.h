#pragma once

// The add-cash sheet: five presets that raise the balance at once and open the loader, and a
// custom choice that opens the keypad sheet. It hands its forwarder to whatever it opens, so a
// finished flow reaches the home screen's completion through it.

#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>

class AddCashVC : public UIViewController {
    ORVALO_CLASS(AddCashVC)
public:
    std::function<void()> completion;

    void viewDidLoad() override;
    void btnAmmountAction(const std::shared_ptr<NSObject>& sender);
    void btnBarAction(const std::shared_ptr<NSObject>& sender);
    void btnAddAction(const std::shared_ptr<NSObject>& sender);
    void touchesBegan(const UITouchSet& touches, const UIEvent* event) override;

    static constexpr long customTag = 5;

private:
    std::function<void()> forwarder();
};
