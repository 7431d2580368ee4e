#include "platform/graphics/NSAttributedString.h"

NSAttributedString::NSAttributedString(std::string text, Attributes attributes) : m_text(std::move(text)) {
    if (!m_text.empty() && attributes != Attributes{})
        m_runs.push_back({0, m_text.size(), std::move(attributes)});
}
void NSAttributedString::addAttributes(const Attributes&, std::size_t, std::size_t) {}
void NSAttributedString::addAttributesForUTF16Range(const Attributes&, std::size_t, std::size_t) {}
void NSAttributedString::append(const NSAttributedString&) {}
