/*
 * Hands control to the platform, naming the delegate class as text.
 */
#include "platform/automation/UIApplicationMain.h"

int main(int argc, char** argv) {
    return UIApplicationMain(argc, argv, nullptr, "AppDelegate");
}
