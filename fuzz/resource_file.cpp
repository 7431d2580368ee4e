// The storyboard and interface-file parser on any text: each input is parsed as both kinds of
// file. A text is either taken or refused with a "FILE:LINE: what is wrong" message; property
// values are checked on scratch objects of their classes, so those setters see the input too.

#include "platform/resources/ResourceFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = "fuzz.xml";
    for (auto kind : {platform::ResourceKind::Storyboard, platform::ResourceKind::Interface}) {
        platform::ResourceError error;
        auto file = platform::parseResourceText(text, path, kind, error);
        bool located = error.where.rfind(path + ":", 0) == 0 && !error.message.empty();
        if (file ? !error.message.empty() : !located) {
            std::fprintf(stderr, "resource_file: a result and an error disagree: %s\n", error.text().c_str());
            std::abort();
        }
    }
    return 0;
}
