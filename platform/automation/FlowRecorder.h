#pragma once

// Records what a person does in the window as a flow file that `orvalo flow` replays: each tap
// as tapOn with the best selector for what it lands on (an outlet or an action, then a tag,
// then a text; an index only when the others match more than one view), a backdrop tap as
// tapBackground, a tab as selectTab, a drag as swipe (setSlider on a slider), a long press as
// longPressOn, typed text as inputText, keys that something took as pressKey, and the time
// between them as wait. Every step is written out as it happens, so the file is a valid flow
// whenever the app stops. When the window closes, the screen and its texts are asserted, so that
// a replay checks it ends where the recording did.

#include "platform/host/WindowObserver.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class UIView;

namespace platform {

class FlowRecorder : public WindowObserver {
public:
    // Opens the file for writing, its header naming the user's locale and time zone and the
    // wall-clock time the recording starts at; nothing, with the reason in error, when it cannot.
    static std::shared_ptr<FlowRecorder> create(const std::filesystem::path& path, double wallStart,
                                                std::string& error);
    ~FlowRecorder() override;
    FlowRecorder(const FlowRecorder&) = delete;
    FlowRecorder& operator=(const FlowRecorder&) = delete;

    void touchWillBegin(UIWindow& window, CGPoint point, double time) override;
    void touchWillEnd(UIWindow& window, CGPoint point, double time, bool cancelled) override;
    void textWillBeTyped(UIWindow& window, const std::string& text, double time) override;
    void keyWasPressed(UIWindow& window, const UIKey& key, bool taken, double time) override;
    void windowWillClose(UIWindow& window, double time) override;

    // The step a tap at point would be, as the window stands now; nothing when no selector
    // reaches what it lands on.
    static std::optional<std::string> tapStep(UIWindow& window, CGPoint point);
    // A selector, as a flow writes it, whose tap lands on view on the screen that receives
    // touches; nothing when none does.
    static std::optional<std::string> selectorText(UIWindow& window, UIView& view);

private:
    struct Touch;

    explicit FlowRecorder(std::FILE* file);
    void write(const std::string& line);
    // Writes the wait since the last step, if there was one worth writing.
    void waitUntil(double time);
    void noteScreen(UIWindow& window);

    std::FILE* m_file;
    std::optional<double> m_lastStep;
    std::unique_ptr<Touch> m_touch;
    std::string m_screen; // the screen the last step saw, to note changes as comments
};

} // namespace platform
