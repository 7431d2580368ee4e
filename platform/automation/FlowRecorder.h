#pragma once

// Records what a person does in the window as a flow file that `orvalo flow` replays: each tap
// as the step it would be (tap_steps.h), a drag as swipe (setSlider on a slider; on another
// control, which acts only where the finger lifts, a tap when it lifts inside and a swipe out of
// it when it lifts outside), a long press as longPressOn, typed text as inputText, a paste as the
// clipboard's text and its key, keys that something took as pressKey, and the time between them
// as wait, to the millisecond, so that every step replays at the moment it happened or just
// after, never before. Touches the window drops or cancels (during a screen's movement) and a tab
// released on another tab are left out, as the app ignores them.
//
// Nothing is written until the first step: then the steps go, each as it happens, to a new
// file beside the named one (FILE.XXXXXX), which is a valid flow whenever the app stops. When
// the window closes, the screen and its texts are asserted, so that a replay checks it ends
// where the recording did, and the file takes the named one's place. A session that recorded
// nothing leaves the named file as it was.
//
// What is written stays within what a flow file may hold (Flow.h): a step that would take the
// file past its size or its count of values ends the recording there, with a comment, and then
// nothing is asserted at the end.

#include "platform/host/WindowObserver.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class FlowRecorder : public WindowObserver {
public:
    // A recorder for the file at path, whose header will name the user's locale and time zone and
    // the wall-clock time the recording starts at. Nothing is written yet; nothing is returned,
    // with the reason in error, when the file could not be written (its folder is missing or
    // not writable, or the path is a folder).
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

    // Where the steps go until the window closes: a new file beside path; empty before the first.
    const std::filesystem::path& partialPath() const { return m_partial; }

private:
    struct Touch;

    FlowRecorder(std::filesystem::path path, double wallStart);
    // Writes a step (or a comment) at the session's time: the wait that brings the replay's
    // clock there first, then the line, and then moves the replay's clock on by what the step
    // itself takes. False when the recording has ended or the line did not fit.
    bool step(UIWindow* window, double time, const std::string& line, long replayMilliseconds = 0);
    bool write(const std::string& line);
    bool open();
    void stop(const std::string& why);
    void finish();
    // Notes the screen as a comment when it is not the one the last step saw.
    void noteScreen(UIWindow& window);

    std::filesystem::path m_path, m_partial;
    double m_wallStart;
    std::FILE* m_file = nullptr;
    bool m_stopped = false; // the recording ended early; no assertions at the end
    bool m_finished = false;
    std::uintmax_t m_bytes = 0; // written so far, and the YAML values among them
    long m_values = 0;
    std::optional<double> m_origin; // the session's time of the first step
    long m_replayed = 0;            // milliseconds past the first step that the replay has reached
    std::unique_ptr<Touch> m_touch;
    std::string m_screen;                   // the screen the last step saw, to note changes as comments
    std::optional<std::string> m_clipboard; // what the replay's clipboard holds
};

} // namespace platform
