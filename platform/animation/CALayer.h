#pragma once

// Layers: the tree that is drawn. Every view is backed by one; a view's layer holds its
// geometry, background, border, corner and shadow. Property changes report damage to the
// root layer's damage handler so that only changed areas are redrawn. Animations added to a
// layer are evaluated from the clock when a frame is drawn (presentationValue), never by
// timers of their own.

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class UIImage;
class CAAnimation;

namespace platform {
class GraphicsContext;
}

class CALayer;

// Draws a layer's own content (text, images, custom drawing) between its background and its
// border. Views implement it for their layer.
class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    virtual void drawLayer(CALayer& layer, platform::GraphicsContext& context) = 0;
};

class CALayer : public std::enable_shared_from_this<CALayer> {
public:
    CALayer();
    virtual ~CALayer();
    static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }
    // How many layers have gone since the process started (layers live on the main thread): what
    // keeps something per layer can tell when none has gone since it last looked.
    static std::uint64_t layersGone();

    // Geometry. frame is derived from bounds, position (where the bounds' centre, the anchor,
    // lies in the superlayer) and transform.
    CGRect frame() const;
    void setFrame(const CGRect& frame);
    const CGRect& bounds() const { return m_bounds; }
    void setBounds(const CGRect& bounds);
    const CGPoint& position() const { return m_position; }
    void setPosition(const CGPoint& position);
    void setAffineTransform(const CGAffineTransform& transform);

    // Appearance.
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    float opacity() const { return m_opacity; }
    void setOpacity(float opacity);
    const std::optional<UIColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<UIColor> colour);
    CGFloat cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(CGFloat radius);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat width);
    const std::optional<UIColor>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<UIColor> colour);
    const std::optional<UIColor>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<UIColor> colour);
    float shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(float opacity);
    const CGSize& shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(const CGSize& offset);
    CGFloat shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(CGFloat radius);
    const std::shared_ptr<UIImage>& contents() const { return m_contents; }
    void setContents(std::shared_ptr<UIImage> image);

    // Tree.
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return m_sublayers; }
    CALayer* superlayer() const { return m_superlayer; }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, size_t index);
    void removeFromSuperlayer();
    CALayer* rootLayer();

    CALayerDelegate* delegate() const { return m_delegate; }
    void setDelegate(CALayerDelegate* delegate) { m_delegate = delegate; }

    // Animations, by key. Adding under a key in use replaces the earlier animation. An
    // animation without a begin time starts at the clock's current time.
    void addAnimation(std::shared_ptr<CAAnimation> animation, const std::string& key);
    void removeAnimationForKey(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<CAAnimation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    // Whether this layer or any below it has animations, so the host keeps drawing frames.
    bool treeHasAnimations() const;

    // The value at key path that the layer shows at time t: its own value, overridden by
    // running animations. Numeric key paths: "opacity", "transform.rotation", "position.x",
    // "position.y", "transform.translation.x", "transform.translation.y", and those of
    // subclasses ("strokeStart", "strokeEnd", "lineWidth").
    virtual std::optional<double> modelValue(std::string_view keyPath) const;
    double presentationValue(std::string_view keyPath, double time) const;
    // transformToSuperlayer with the animated position, rotation and translation at time t.
    CGAffineTransform presentationTransformToSuperlayer(double time) const;
    // Drops animations whose removal on completion is due at time t: of this layer, or of it
    // and every layer below it.
    void pruneFinishedAnimations(double time);
    void pruneFinishedAnimationsInTree(double time);
    // The first moment from t on at which what the layer presents may change: t while an
    // animation moves it, a key time of a stepped one, infinity when nothing will.
    double nextPresentationChange(double time) const;
    // Whether every animation only moves the layer (position and translation), so that what it
    // draws stays the same while it moves.
    bool animationsOnlyMove() const;

    // Damage. setNeedsDisplay marks the layer's area (in root coordinates) as needing a redraw,
    // setNeedsDisplayInRect only a part of its bounds, where what it draws changes (all its
    // content is drawn again all the same); the root layer's handler receives the area and the
    // layer that reported it, and whether only its content changed (setNeedsDisplay), which a
    // renderer that kept the content's pixels may damage only where the old or the new ones lie.
    enum class DamageCause { Content, Other };
    void setNeedsDisplay();
    void setNeedsDisplayInRect(const CGRect& rect);
    void setDamageHandler(std::function<void(const CGRect&, const CALayer&, DamageCause)> handler) {
        m_damageHandler = std::move(handler);
    }
    // What a layer says of itself as it comes and goes, for a renderer that remembers where it
    // showed layers away from where they rest, or what the subtree that left a place painted: it
    // is leaving its superlayer (and is still in it), it has arrived in one, or the animations
    // that only moved it have ended. The area is where it rests, in root coordinates. Without
    // this handler on the root, a leaving layer damages where it rests, as if it had been shown
    // there, an arriving one where it arrives, and the end of moving damages nothing.
    struct MovedLayer {
        enum class Change { Leaving, Arriving, StoppedMoving };
        Change change;
        const CALayer* layer;
        CGRect restingArea;
    };
    void setMovedLayerHandler(std::function<void(const MovedLayer&)> handler) {
        m_movedLayerHandler = std::move(handler);
    }
    CGRect convertRectToRoot(const CGRect& rect) const;
    // The transform from this layer's bounds coordinates to the root layer's.
    CGAffineTransform transformToRoot() const;
    // The transform from this layer's bounds coordinates to its superlayer's.
    CGAffineTransform transformToSuperlayer() const;

    // Drawing of the layer's own content (below sublayers); the base draws its delegate's.
    virtual void drawInContext(platform::GraphicsContext& context);
    // What the renderer calls to draw the layer's own content at clock time t; layers whose
    // content is animated override it. The base calls drawInContext.
    virtual void drawContent(platform::GraphicsContext& context, double time);
    // The area this layer may paint outside its bounds (shadow, stroke), in its own coordinates.
    virtual CGRect visualBounds() const;
    // What the layer itself may paint at time t (its sublayers aside), under toRoot: visualBounds
    // under the transform, or less where a subclass knows better.
    virtual CGRect paintedArea(const CGAffineTransform& toRoot, double time) const;
    // Whether drawContent paints the same at every moment, so that its pixels can be kept.
    virtual bool contentIsStill() const { return true; }
    // Changes whenever what drawContent paints may have changed (setNeedsDisplay, a new size, a
    // subclass's own properties), so that pixels kept of it know when they are out of date.
    std::uint64_t contentVersion() const { return m_contentVersion; }

protected:
    void reportDamage(const CGRect& localRect, DamageCause cause = DamageCause::Other);
    void reportMoved(MovedLayer::Change change);
    // What drawContent paints has changed; for subclasses whose own properties it draws.
    void contentChanged() { ++m_contentVersion; }

private:
    struct AnimationEntry {
        std::string key;
        std::shared_ptr<CAAnimation> animation;
    };
    void removeAnimationsWhere(const std::function<bool(const AnimationEntry&)>& removed);

    CGRect m_bounds;
    CGPoint m_position;
    static constexpr CGPoint kAnchorPoint{0.5, 0.5}; // the bounds' centre, which position places
    CGAffineTransform m_transform;
    bool m_hidden = false;
    float m_opacity = 1;
    std::optional<UIColor> m_backgroundColor;
    CGFloat m_cornerRadius = 0;
    bool m_masksToBounds = false;
    CGFloat m_borderWidth = 0;
    std::optional<UIColor> m_borderColor = UIColor::blackColor();
    std::optional<UIColor> m_shadowColor = UIColor::blackColor();
    float m_shadowOpacity = 0;
    CGSize m_shadowOffset{0, -3};
    CGFloat m_shadowRadius = 3;
    std::shared_ptr<UIImage> m_contents;
    std::vector<std::shared_ptr<CALayer>> m_sublayers;
    CALayer* m_superlayer = nullptr;
    CALayerDelegate* m_delegate = nullptr;
    std::vector<AnimationEntry> m_animations;
    std::function<void(const CGRect&, const CALayer&, DamageCause)> m_damageHandler;
    std::function<void(const MovedLayer&)> m_movedLayerHandler;
    std::uint64_t m_contentVersion = 0;
};
