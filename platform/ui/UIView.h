#pragma once

// Views: a tree of rectangles that draw, lay out their subviews and take touches. Each view
// is backed by a layer (CALayer) that holds its geometry and appearance; the view is the
// layer's delegate and draws its own content into it.

#include "platform/animation/CALayer.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIAccessibility.h"
#include "platform/ui/UIResponder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class UIViewController;
class UIWindow;

enum UIViewAutoresizing : std::uint32_t {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class UIViewContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
};

enum class UIUserInterfaceStyle { Unspecified = 0, Light = 1, Dark = 2 };

class UIView : public UIResponder, public UIAccessibility, protected CALayerDelegate {
    ORVALO_CLASS(UIView)
public:
    UIView();
    explicit UIView(const CGRect& frame);
    ~UIView() override;

    template <typename T = UIView> static std::shared_ptr<T> create(const CGRect& frame = {}) {
        auto view = std::make_shared<T>();
        view->setFrame(frame);
        return view;
    }

    CALayer& layer() const { return *m_layer; }
    const std::shared_ptr<CALayer>& layerPointer() const { return m_layer; }

    // Geometry, in the superview's coordinates (frame, center) or the view's own (bounds).
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    CGRect bounds() const;
    void setBounds(const CGRect& bounds);
    CGPoint center() const;
    void setCenter(const CGPoint& center);
    // Applied to this view's frame when its superview's size changes.
    std::uint32_t autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(std::uint32_t mask) { m_autoresizingMask = mask; }
    void setAutoresizesSubviews(bool value) { m_autoresizesSubviews = value; }

    // Tree.
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    UIView* superview() const { return m_superview; }
    std::shared_ptr<UIView> superviewPointer() const;
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, size_t index);
    void insertSubviewBelow(const std::shared_ptr<UIView>& view, const UIView* sibling);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    std::shared_ptr<UIView> viewWithTag(long tag);
    virtual UIWindow* window() const;

    // Appearance.
    bool isHidden() const;
    void setHidden(bool hidden);
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    std::optional<UIColor> backgroundColor() const;
    virtual void setBackgroundColor(std::optional<UIColor> colour);
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode mode);
    // The inherited tint: the view's own, else its superview's, else the system blue.
    UIColor tintColor() const;
    void setTintColor(std::optional<UIColor> colour);
    // Called when the tint the view inherits or sets changes. A view that draws with its tint
    // redraws; the base draws nothing with it, so it does nothing.
    virtual void tintColorDidChange() {}
    UIUserInterfaceStyle overrideUserInterfaceStyle() const { return m_interfaceStyle; }
    void setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) { m_interfaceStyle = style; }

    // Layer properties that resource files set on any view.
    CGFloat cornerRadius() const { return layer().cornerRadius(); }
    void setCornerRadius(CGFloat value) { layer().setCornerRadius(value); }
    CGFloat borderWidth() const { return layer().borderWidth(); }
    void setBorderWidth(CGFloat value) { layer().setBorderWidth(value); }
    std::optional<UIColor> borderColor() const { return layer().borderColor(); }
    void setBorderColor(std::optional<UIColor> colour) { layer().setBorderColor(colour); }
    CGFloat shadowRadius() const { return layer().shadowRadius(); }
    void setShadowRadius(CGFloat value) { layer().setShadowRadius(value); }
    float shadowOpacity() const { return layer().shadowOpacity(); }
    void setShadowOpacity(float value) { layer().setShadowOpacity(value); }
    CGSize shadowOffset() const { return layer().shadowOffset(); }
    void setShadowOffset(CGSize value) { layer().setShadowOffset(value); }
    std::optional<UIColor> shadowColor() const { return layer().shadowColor(); }
    void setShadowColor(std::optional<UIColor> colour) { layer().setShadowColor(colour); }

    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }

    // Drawing and layout.
    void setNeedsDisplay();
    void setNeedsLayout();
    // Lays out this view if it needs it, then every view below it that does.
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual void draw(platform::GraphicsContext& context, const CGRect& rect);
    // Draws this view and every view below it as they show now, laid out, in this view's bounds
    // coordinates (its own frame and transform not applied): a snapshot, such as an image made
    // from a view.
    void drawHierarchy(platform::GraphicsContext& context);
    virtual CGSize sizeThatFits(CGSize size) const { return size; }

    // Visibility. A view below this alpha counts as not drawn at all: touches pass through it
    // and automation does not see it.
    static constexpr CGFloat kMinimumVisibleAlpha = 0.01;
    // Neither hidden nor nearly transparent.
    bool isVisible() const;
    // Visible, and so is every view above it.
    bool isShown() const;

    // Hit-testing and coordinates.
    // point is in this view's own coordinates. Views that are not visible or not interactive
    // are skipped with everything inside them; subviews are tried from the front.
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
    virtual bool pointInside(CGPoint point, const UIEvent* event) const;
    // Whether hit-testing can reach this view: it is shown, and neither it nor an ancestor is
    // non-interactive.
    bool canReceiveTouches() const;
    // A null view means the coordinates of the topmost view of this tree (the window's).
    CGPoint convertPointToView(CGPoint point, const UIView* view) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* view) const;
    CGRect convertRectToView(const CGRect& rect, const UIView* view) const;

    // Responder chain. A controller's root view answers with its controller.
    UIResponder* nextResponder() const override;
    // The controller whose root view this is, if any.
    UIViewController* viewController() const { return m_viewController; }
    // Called by the controller with itself; a template so that this header needs no
    // controller definition to see it as a responder.
    template <typename Controller> void setViewController(Controller* controller) {
        m_viewController = controller;
        m_controllerResponder = controller;
    }
    void setViewController(std::nullptr_t) {
        m_viewController = nullptr;
        m_controllerResponder = nullptr;
    }

    // Accessibility. The view's bounds in window points.
    CGRect accessibilityFrame() const override;
    // Does what a tap in the view's centre does, for a key or an assistive tool: the tap goes
    // through hit-testing like a finger's, when it lands on this view or inside it. Returns
    // whether it did.
    bool accessibilityActivate() override;
    // The elements inside a view that is no element itself and draws them without subviews (a
    // tab bar's items); empty for a view whose subviews are what it shows.
    virtual std::vector<std::shared_ptr<NSObject>> accessibilityElements() const { return {}; }

    // Lifecycle hooks.
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    virtual void willMoveToWindow(UIWindow*) {}
    virtual void awakeFromNib() {}

protected:
    void drawLayer(CALayer& layer, platform::GraphicsContext& context) override;
    void notifyWindowChange(UIWindow* oldWindow, UIWindow* newWindow);

    std::shared_ptr<UIView> sharedView() { return std::static_pointer_cast<UIView>(shared_from_this()); }

private:
    void resizeSubviews(const CGSize& oldSize);
    void placeSubview(const std::shared_ptr<UIView>& view, const UIView* before);
    void eraseSubview(const UIView* view);
    void notifyWillMoveToWindow(UIWindow* newWindow);
    void notifyTintChange();
    // Notifies a tint change after a move when the tint the view inherits is not before.
    void tintMayHaveChanged(const UIColor& before);
    void resignFirstResponderInTree();
    CGAffineTransform transformToTop() const;

    std::shared_ptr<CALayer> m_layer;
    std::vector<std::shared_ptr<UIView>> m_subviews;
    UIView* m_superview = nullptr;
    UIViewController* m_viewController = nullptr;
    UIResponder* m_controllerResponder = nullptr;
    std::optional<UIColor> m_tintColor;
    std::uint32_t m_autoresizingMask = UIViewAutoresizingNone;
    bool m_autoresizesSubviews = true;
    bool m_userInteractionEnabled = true;
    bool m_needsLayout = true;
    // This view or one inside it needs layout; a view marked has its ancestors marked, so
    // layoutIfNeeded passes over a subtree that has nothing to do.
    bool m_subtreeNeedsLayout = true;
    UIViewContentMode m_contentMode = UIViewContentMode::ScaleToFill;
    UIUserInterfaceStyle m_interfaceStyle = UIUserInterfaceStyle::Unspecified;
    long m_tag = 0;
};
