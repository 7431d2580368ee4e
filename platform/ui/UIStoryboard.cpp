/*
 * Hands requests for storyboards and interface files to functions installed at run time, one of
 * each kind per process. setProvider and setLoader must run before the first request, which is
 * fatal otherwise.
 */
#include "platform/ui/UIStoryboard.h"

#include "platform/foundation/Fatal.h"

namespace {

UIStoryboard::Provider& provider() {
    // Built on first use, so it can be set during static initialisation, whatever order the source
    // files are initialised in.
    static UIStoryboard::Provider instance;
    return instance;
}

UINib::Loader& nibLoader() {
    static UINib::Loader instance;
    return instance;
}

} // namespace

std::shared_ptr<UIStoryboard> UIStoryboard::storyboardWithName(std::string_view name) {
    if (!provider())
        platform::fatal("no storyboard provider is installed to open '" + std::string(name) + "'");
    return provider()(name);
}

void UIStoryboard::setProvider(Provider p) {
    provider() = std::move(p);
}

std::vector<std::shared_ptr<NSObject>> UINib::loadNibNamed(std::string_view name,
                                                           const std::shared_ptr<NSObject>& owner) {
    if (!nibLoader())
        platform::fatal("no interface file loader is installed to open '" + std::string(name) + "'");
    return nibLoader()(name, owner);
}

void UINib::setLoader(Loader loader) {
    nibLoader() = std::move(loader);
}
