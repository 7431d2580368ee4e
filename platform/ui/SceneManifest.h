#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The application's scene configurations, as the resource loader reads them from the scene
// manifest: for each configuration name, the class of the scene delegate and the storyboard
// whose initial controller becomes the window's root (either may be empty).
struct SceneManifest {
    struct Configuration {
        std::string name;
        std::string delegateClassName;
        std::string storyboardName;
        std::string role = "UIWindowSceneSessionRoleApplication";
        // Where the manifest gives it, "FILE:LINE", for diagnostics; empty when made in code.
        std::string origin{};
    };
    std::vector<Configuration> configurations;

    const Configuration* find(std::string_view name) const {
        auto it = std::find_if(configurations.begin(), configurations.end(),
                               [&](auto& c) { return c.name == name; });
        return it == configurations.end() ? nullptr : &*it;
    }
    const Configuration* firstForRole(std::string_view role) const {
        auto it = std::find_if(configurations.begin(), configurations.end(),
                               [&](auto& c) { return c.role == role; });
        return it == configurations.end() ? nullptr : &*it;
    }
};

} // namespace platform
