#pragma once

// The clipboard that copy, cut and paste use. The toolkit knows no window system, so the text
// lives in a store that the host installs: the window host's reads and writes the system
// clipboard; without a host (tests, flows) an in-memory store keeps it for the process.

#include <memory>
#include <optional>
#include <string>

namespace platform {

class PasteboardStore {
public:
    virtual ~PasteboardStore() = default;
    // Nothing when the clipboard holds no text. The bytes are as the clipboard gave them and may
    // not be valid UTF-8.
    virtual std::optional<std::string> string() const = 0;
    virtual void setString(const std::string& text) = 0;
};

} // namespace platform

class UIPasteboard {
public:
    static UIPasteboard& generalPasteboard();

    std::optional<std::string> string() const;
    void setString(const std::string& text);

    // Installs the store behind the pasteboard; null restores an empty in-memory one.
    void setStore(std::shared_ptr<platform::PasteboardStore> store);

private:
    UIPasteboard();
    std::shared_ptr<platform::PasteboardStore> m_store;
};
