#pragma once

// Storyboards and interface files as the screens see them. The files themselves are read by
// the resource loader (platform/resources), which installs itself as the provider here, so
// this layer never depends on it.

#include "platform/ui/NSObject.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class UIViewController;

class UIStoryboard : public std::enable_shared_from_this<UIStoryboard> {
public:
    virtual ~UIStoryboard() = default;

    // The storyboard of that name from the resources; a missing or malformed one is fatal.
    static std::shared_ptr<UIStoryboard> storyboardWithName(std::string_view name);

    // A new controller of the scene with that identifier, its view not yet loaded. An unknown
    // identifier is fatal.
    virtual std::shared_ptr<UIViewController>
    instantiateViewControllerWithIdentifier(std::string_view identifier) = 0;
    // A new controller of the initial scene, if the storyboard names one.
    virtual std::shared_ptr<UIViewController> instantiateInitialViewController() = 0;
    virtual const std::string& name() const = 0;
    // Where the scene with that identifier is defined, "FILE:LINE", for diagnostics; empty when
    // the storyboard does not know.
    virtual std::string sceneOrigin(std::string_view) const { return {}; }

    using Provider = std::function<std::shared_ptr<UIStoryboard>(std::string_view name)>;
    static void setProvider(Provider provider);
};

// Interface files: a list of top-level objects whose outlets and actions are wired to an owner.
class UINib {
public:
    virtual ~UINib() = default;
    // The top-level objects of the named interface file, in file order; a missing or malformed
    // file is fatal.
    static std::vector<std::shared_ptr<NSObject>> loadNibNamed(std::string_view name,
                                                               const std::shared_ptr<NSObject>& owner);

    using Loader = std::function<std::vector<std::shared_ptr<NSObject>>(
        std::string_view name, const std::shared_ptr<NSObject>& owner)>;
    static void setLoader(Loader loader);
};
