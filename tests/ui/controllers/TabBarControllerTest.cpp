/*
 * Checks how a tab bar controller keeps its tab list, selection, bar and view tree in step. The
 * ControllerTest fixture supplies the window, the controller tabs and its two screens, home and
 * other. Selection changes by two routes: directly through setSelectedIndex, or by a touch sent to
 * the window at an item's centre, which the delegate may refuse. The last two tests pin the bar's
 * geometry in points.
 */
#include "ControllerTest.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UITabBarItem.h"

#include <string>

namespace {

std::vector<std::shared_ptr<UIViewController>> screens(size_t count) {
    std::vector<std::shared_ptr<UIViewController>> result;
    for (size_t i = 0; i < count; ++i)
        result.push_back(std::make_shared<RecordingController>());
    return result;
}

std::shared_ptr<UIImage> imageOfSize(CGSize size) {
    return UIImage::fromSurface(platform::Bitmap::create(size, 1));
}

TEST_F(ControllerTest, ReplacingTheTabsKeepsTheSelectedIndexOnlyWhenTheCountIsTheSame) {
    // A list of equal length keeps the index. Any other length resets it to 0, even where the old
    // index would still fit: with 2 tabs going to 5, index 1 exists in both lists and is dropped
    // all the same.
    const struct {
        size_t before, selected, after, expected;
    } cases[] = {{5, 3, 5, 3}, {5, 3, 4, 0}, {2, 1, 5, 0}, {5, 4, 5, 4}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " → " + std::to_string(c.after));
        tabs->setViewControllers(screens(c.before));
        tabs->setSelectedIndex(c.selected);
        // Holding the outgoing controller keeps it alive past the replacement, so its links to the
        // old tree can be checked below.
        auto replaced = tabs->selectedViewController();

        auto next = screens(c.after);
        tabs->setViewControllers(next);
        EXPECT_EQ(tabs->selectedIndex(), c.expected);
        EXPECT_EQ(tabs->selectedViewController(), next[c.expected]);
        EXPECT_EQ(next[c.expected]->view()->superview(), tabs->view().get());
        EXPECT_EQ(replaced->view()->superview(), nullptr);
        EXPECT_EQ(replaced->parentViewController(), nullptr);
        EXPECT_EQ(tabs->tabBar().selectedIndex(), c.expected);
    }
}

TEST_F(ControllerTest, SelectingAnIndexPastTheLastIsIgnored) {
    tabs->setSelectedIndex(1);
    // The fixture has two tabs, so 2 is the first index out of range; the earlier selection of 1
    // must survive.
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
}

// Overrides nothing, so the interface's own default answer is what gets tested.
class Delegate : public UITabBarControllerDelegate {};

class RefusingDelegate : public UITabBarControllerDelegate {
public:
    bool shouldSelectViewController(UITabBarController&, const std::shared_ptr<UIViewController>&) override {
        return false;
    }
};

TEST_F(ControllerTest, ATapOnAnItemSelectsItUnlessTheDelegateRefuses) {
    const struct {
        const char* name;
        std::shared_ptr<UITabBarControllerDelegate> delegate;
        size_t expected;
    } cases[] = {{"no delegate", nullptr, 1},
                 {"a delegate answering nothing", std::make_shared<Delegate>(), 1},
                 {"a refusing delegate", std::make_shared<RefusingDelegate>(), 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->setSelectedIndex(0);
        tabs->setDelegate(c.delegate);
        auto frames = tabs->tabBar().itemFrames();
        ASSERT_EQ(frames.size(), 2u);
        // Item frames are in window coordinates, so a centre can be sent as it is; the second
        // item's is (292.5, 785.5).
        window->sendTouchBegan(frames[1].center(), 0);
        window->sendTouchEnded(frames[1].center(), 0);
        EXPECT_EQ(tabs->selectedIndex(), c.expected);
        EXPECT_EQ(window->topViewController(), c.expected == 1 ? other : home);
    }
}

TEST_F(ControllerTest, TheTabBarLiesAtTheBottomWithOneSlotPerItem) {
    auto frames = tabs->tabBar().itemFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The bar's top is at 844 - 83 = 761. Its slots take the upper 49 points, leaving 34 beneath
    // them, and split the width of 390 in two.
    EXPECT_EQ(frames[0], CGRect(0, 844 - 83, 195, 49));
    EXPECT_EQ(frames[1], CGRect(195, 844 - 83, 195, 49));
    EXPECT_EQ(home->view()->convertRectToView(home->view()->bounds(), nullptr).maxY(), 844 - 83)
        << "the content area runs under the bar";
}

TEST_F(ControllerTest, AnItemShowsItsSelectedImageWhenSelectedFittedIntoItsInsetSlot) {
    auto item = home->tabBarItem();
    auto normal = imageOfSize({30, 30});
    auto selected = imageOfSize({60, 60});
    item->setImage(normal);
    item->setSelectedImage(selected);
    item->setImageInsets(UIEdgeInsets{8, 0, 8, 0});
    UITabBar& bar = tabs->tabBar();
    EXPECT_EQ(tabs->viewControllers()[0]->tabBarItem(), item)
        << "the navigation controller hid its root's item";

    EXPECT_EQ(bar.currentImage(0), selected);
    // The slot's height of 49 less insets of 8 and 8 leaves 33, so the image becomes 33 × 33 at x
    // = (195 - 33) / 2 = 81.
    EXPECT_EQ(bar.imageFrame(0), CGRect(81, 8, 33, 33))
        << "a large image shrinks to its slot less the insets";
    tabs->setSelectedIndex(1);
    EXPECT_EQ(bar.currentImage(0), normal);
    // Nothing is enlarged: x = (195 - 30) / 2 = 82.5 and y = 8 + (33 - 30) / 2 = 9.5.
    EXPECT_EQ(bar.imageFrame(0), CGRect(82.5, 9.5, 30, 30)) << "a small image keeps its size, centred";
}

} // namespace
