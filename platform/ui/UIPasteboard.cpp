/*
 * Passes pasteboard reads and writes to the current store, which is never null: the constructor
 * and setStore both fall back to a fresh MemoryStore.
 */
#include "platform/ui/UIPasteboard.h"

namespace {

class MemoryStore final : public platform::PasteboardStore {
public:
    std::optional<std::string> string() const override { return m_text; }
    void setString(const std::string& text) override { m_text = text; }

private:
    std::optional<std::string> m_text;
};

} // namespace

UIPasteboard::UIPasteboard() : m_store(std::make_shared<MemoryStore>()) {}

UIPasteboard& UIPasteboard::generalPasteboard() {
    static UIPasteboard pasteboard;
    return pasteboard;
}

std::optional<std::string> UIPasteboard::string() const {
    return m_store->string();
}

void UIPasteboard::setString(const std::string& text) {
    m_store->setString(text);
}

void UIPasteboard::setStore(std::shared_ptr<platform::PasteboardStore> store) {
    // Text is not carried over, so what the old store held can no longer be read here.
    m_store = store ? std::move(store) : std::make_shared<MemoryStore>();
}
