/*
 * Brings the application up to one active window scene. Control alternates between this code and
 * the delegates: the application delegate finishes launching, then chooses a configuration, which
 * is completed from the manifest and decides whether a scene delegate and a storyboard are used.
 * The order of the steps matters, since each callback may rely on the objects set up before it.
 */
#include "platform/ui/ApplicationLaunch.h"

#include "platform/foundation/Fatal.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIApplicationDelegate.h"
#include "platform/ui/UISceneConfiguration.h"
#include "platform/ui/UISceneSession.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/UIWindowScene.h"
#include "platform/ui/UIWindowSceneDelegate.h"

#include <string>

namespace platform {

namespace {

// where: the manifest's "FILE:LINE" that names the class, empty when code names it.
template <typename Protocol>
std::shared_ptr<Protocol> createDelegate(std::string_view className, std::string_view what,
                                         std::string_view protocol, std::string_view where = {}) {
    // An empty name, an unregistered class and an object of the wrong type are each fatal with
    // their own message, so the result is never null.
    if (className.empty()) fatalAt(where, "no " + std::string(what) + " class is named");
    const ClassInfo* info = ClassRegistry::shared().find(className);
    if (!info) fatalAt(where, "unknown " + std::string(what) + " class '" + std::string(className) + "'");
    auto delegate = std::dynamic_pointer_cast<Protocol>(info->create());
    if (!delegate)
        fatalAt(where, "class '" + std::string(className) + "' does not adopt " + std::string(protocol));
    return delegate;
}

// The delegate's answer, completed from the manifest's configuration of the same name.
std::shared_ptr<UISceneConfiguration> resolvedConfiguration(std::shared_ptr<UISceneConfiguration> answer,
                                                            const UISceneSession& session,
                                                            const SceneManifest& manifest) {
    // With an answer, the entry is looked up by the answer's name; without one, the manifest's
    // first entry for the session's role is used. If the delegate returns null and that entry is
    // "Default Configuration" with SceneDelegate and Main, the result carries all three. An answer
    // whose name the manifest lacks is returned unchanged.
    const SceneManifest::Configuration* entry =
        answer ? manifest.find(answer->name()) : manifest.firstForRole(session.role());
    if (!answer) {
        if (!entry) return UISceneConfiguration::configurationWithName("", session.role());
        answer = UISceneConfiguration::configurationWithName(entry->name, session.role());
    }
    // Fills only what the delegate left empty, field by field, so a class or storyboard chosen in
    // code wins over the manifest. The delegate's own object is modified, not a copy.
    if (entry && answer->delegateClassName().empty()) answer->setDelegateClassName(entry->delegateClassName);
    if (entry && answer->storyboardName().empty()) answer->setStoryboardName(entry->storyboardName);
    return answer;
}

} // namespace

std::shared_ptr<UIApplication> ApplicationLaunch(std::string_view delegateClassName,
                                                 const SceneManifest& manifest) {
    auto application = std::make_shared<UIApplication>();
    // Set before the delegate is created, so that its constructor and launch callback can already
    // reach the shared application.
    UIApplication::setSharedApplication(application);
    auto delegate = createDelegate<UIApplicationDelegate>(delegateClassName, "application delegate",
                                                          "UIApplicationDelegate");
    application->setDelegate(delegate);
    delegate->applicationDidFinishLaunchingWithOptions(*application, {});

    auto session = std::make_shared<UISceneSession>(UIWindowSceneSessionRoleApplication, "scene-1");
    UISceneConnectionOptions options;
    auto configuration = resolvedConfiguration(
        delegate->configurationForConnectingSceneSession(*application, *session, options), *session,
        manifest);
    session->setConfiguration(configuration);

    auto scene = std::make_shared<UIWindowScene>(session);
    session->setScene(scene);
    application->connectScene(scene);
    auto window = std::make_shared<UIWindow>();
    window->setWindowScene(scene);
    std::shared_ptr<UIWindowSceneDelegate> sceneDelegate;
    if (!configuration->delegateClassName().empty()) {
        const SceneManifest::Configuration* entry = manifest.find(configuration->name());
        // Decides whom to blame for a bad class. If the manifest says SceneDelegate and the
        // configuration ends up with another class, the name came from code and the error carries
        // no manifest line.
        bool fromManifest = entry && entry->delegateClassName == configuration->delegateClassName();
        sceneDelegate =
            createDelegate<UIWindowSceneDelegate>(configuration->delegateClassName(), "scene delegate",
                                                  "UIWindowSceneDelegate", fromManifest ? entry->origin : "");
        scene->setDelegate(sceneDelegate);
        // The window is handed over before the connect callback, so the scene delegate can fill it
        // there.
        sceneDelegate->setWindow(window);
        sceneDelegate->sceneWillConnectToSession(*scene, *session, options);
    }
    if (!configuration->storyboardName().empty()) {
        auto storyboard = UIStoryboard::storyboardWithName(configuration->storyboardName());
        // Runs after the scene delegate's callback, so an initial controller replaces any root set
        // there; when the storyboard gives none, that root stays.
        if (auto initial = storyboard->instantiateInitialViewController())
            window->setRootViewController(initial);
        // Reached only when a storyboard is named; otherwise showing the window is left to the
        // scene delegate.
        window->makeKeyAndVisible();
    }
    // Comes last, so the scene turns active with its delegate connected and its window set up.
    scene->transitionTo(UISceneActivationState::ForegroundActive);
    return application;
}

} // namespace platform
