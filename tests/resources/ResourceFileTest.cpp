#include "platform/resources/ResourceFile.h"

#include "platform/resources/ObjectBuilder.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIViewController.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// A screen with one outlet and one action, for wiring checks.
class ResourceTestScreen : public UIViewController {
    ORVALO_CLASS(ResourceTestScreen)
public:
    std::weak_ptr<UILabel> lblTitle;
    int taps = 0;
    void btnGoAction(const std::shared_ptr<NSObject>&) { ++taps; }
};

} // namespace

ORVALO_REGISTER_CLASS(ResourceTestScreen, UIViewController) {
    c.outlet("lblTitle", &ResourceTestScreen::lblTitle);
    c.action("btnGoAction:", &ResourceTestScreen::btnGoAction);
}

namespace {

std::string storyboardError(const std::string& body) {
    ResourceError error;
    auto file = parseResourceText("<storyboard name=\"Test\">\n" + body + "\n</storyboard>\n",
                                  "Test.storyboard", ResourceKind::Storyboard, error);
    return file ? std::string() : error.text();
}

TEST(ResourceFile, MalformedFilesNameTheFileTheLineAndTheFault) {
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label frame=\"1 2 3\"/></view></scene>",
         "Test.storyboard:2: frame: expected 4 numbers (x y width height)"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\">\n<view>\n<label "
         "textColor=\"#GG0000\"/></view></scene>",
         "Test.storyboard:4: textColor:"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label sparkle=\"yes\"/></view></scene>",
         "Test.storyboard:2: unknown property 'sparkle' for UILabel"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><gadget/></view></scene>",
         "Test.storyboard:2: unknown element <gadget>"},
        {"<scene identifier=\"A\" class=\"NoSuchScreen\"><view/></scene>",
         "Test.storyboard:2: unknown class 'NoSuchScreen'"},
        {"<scene identifier=\"A\" class=\"UILabel\"><view/></scene>", "is not a view controller"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "class=\"UIButton\"/></view></scene>",
         "class 'UIButton' is not a kind of UILabel"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "outlet=\"lblMissing\"/></view></scene>",
         "no object here has an outlet 'lblMissing'"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><button "
         "action=\"btnStopAction:\"/></view></scene>",
         "ResourceTestScreen has no action 'btnStopAction:'"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label "
         "action=\"btnGoAction:\"/></view></scene>",
         "an action needs a control"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><button tag=\"x1\"/></view></scene>",
         "tag: expected a whole number"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view/></scene>\n<scene identifier=\"A\" "
         "class=\"ResourceTestScreen\"><view/></scene>",
         "Test.storyboard:3: scene 'A' is defined twice"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><prototype "
         "identifier=\"C\"/></view></scene>",
         "a cell prototype must be inside a <tableView>"},
        {"<scene identifier=\"A\" class=\"ResourceTestScreen\"><view><label></view></scene>",
         "Test.storyboard:2: malformed XML"},
    };
    for (const Case& c : cases) {
        std::string error = storyboardError(c.body);
        EXPECT_NE(error.find(c.error), std::string::npos) << "for " << c.body << "\ngot: " << error;
    }
}

TEST(ResourceFile, WellFormedSceneWiresOutletsActionsAndProperties) {
    ResourceError error;
    auto file = parseResourceText(R"(<storyboard name="Test">
  <scene identifier="Screen" class="ResourceTestScreen">
    <view backgroundColor="#000000">
      <label outlet="lblTitle" text="Hello" frame="10 20 100 30" tag="7"/>
      <button title="Go" action="btnGoAction:" frame="10 60 100 44"/>
    </view>
  </scene>
</storyboard>)",
                                  "Test.storyboard", ResourceKind::Storyboard, error);
    ASSERT_TRUE(file) << error.text();
    auto screen = std::make_shared<ResourceTestScreen>();
    ObjectBuilder builder(file, screen);
    auto root = std::dynamic_pointer_cast<UIView>(builder.build(*file->scene("Screen")->rootView));
    builder.connect();
    ASSERT_TRUE(root);
    auto label = screen->lblTitle.lock();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Hello");
    EXPECT_EQ(label->tag(), 7);
    EXPECT_EQ(label->frame(), CGRect(10, 20, 100, 30));
    EXPECT_EQ(label->outletName(), "lblTitle");

    auto button = std::dynamic_pointer_cast<UIButton>(root->subviews().at(1));
    ASSERT_TRUE(button);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(screen->taps, 1);
}

} // namespace
