#include "platform/ui/UIResponder.h"

#include "platform/ui/ClassRegistry.h"

namespace {

UIResponder* g_firstResponder = nullptr;

}

ORVALO_REGISTER_CLASS(UIResponder, NSObject) {}

UIResponder::~UIResponder() {
    if (g_firstResponder == this) g_firstResponder = nullptr;
}

void UIResponder::touchesBegan(const UITouchSet& touches, const UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesBegan(touches, event);
}

void UIResponder::touchesMoved(const UITouchSet& touches, const UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesMoved(touches, event);
}

void UIResponder::touchesEnded(const UITouchSet& touches, const UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesEnded(touches, event);
}

void UIResponder::touchesCancelled(const UITouchSet& touches, const UIEvent* event) {
    if (UIResponder* next = nextResponder()) next->touchesCancelled(touches, event);
}

bool UIResponder::becomeFirstResponder() {
    if (g_firstResponder == this) return true;
    if (!canBecomeFirstResponder()) return false;
    if (g_firstResponder && !g_firstResponder->resignFirstResponder()) return false;
    g_firstResponder = this;
    return true;
}

bool UIResponder::resignFirstResponder() {
    if (g_firstResponder != this) return true;
    if (!canResignFirstResponder()) return false;
    g_firstResponder = nullptr;
    return true;
}

bool UIResponder::isFirstResponder() const {
    return g_firstResponder == this;
}

UIResponder* UIResponder::currentFirstResponder() {
    return g_firstResponder;
}
