/*
 * Publishes a window's elements to assistive tools as ATK objects, which a library loaded at run
 * time carries to the accessibility bus. A refresh walks the elements, gives each an object with a
 * Node behind it, sends what changed since the last walk and retires objects whose element is
 * gone. Requests come the other way: ATK calls the interface functions, which reach the element
 * through its Node and queue clicks, value changes and text edits on the window. These C callbacks
 * find the live bridge through g_bridge. The caller's loop must run prepareWait before it polls
 * and dispatch after, or GLib's sources do not run.
 */
#include "platform/host/AtspiBridge.h"

#include "platform/foundation/text_units.h"
#include "platform/ui/KeyboardFocus.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/accessibility_tree.h"

#include <algorithm>
#include <atk/atk.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <set>
#include <string>

namespace platform {

namespace {

// The first three are containers made once in start(): the application holds the frame, and the
// frame holds the elements and, while there are tabs, the tab list.
enum class NodeKind { Application, Frame, TabList, Element };

// What an element offers besides its place on the screen, each kind an ATK type of its own with
// only the interfaces that apply to it: an activatable element (a button, a tab, a row that can
// be chosen) clicks; a slider has a value in a range; a field clicks to start editing and has
// text, editable. Any other element (a label, a heading, an image) is only read.
enum class ElementKind { Plain, Activatable, Slider, Field };

// What an ATK object stands for. Element nodes hold their element weakly: an object that
// assistive tools still hold after its element went is defunct, and answers nothing.
struct Node {
    AtspiBridge::Impl* bridge = nullptr;
    NodeKind kind = NodeKind::Element;
    ElementKind elementKind = ElementKind::Plain;
    std::weak_ptr<NSObject> object;
    UIAccessibility* accessibility = nullptr; // only while object lives
    // Borrowed pointers: the references are held by Impl, in its map for elements and in its own
    // fields for the containers.
    std::vector<AtkObject*> children;         // for the application, the frame and the tab list
    // What was last published, so that only changes are sent.
    std::string name, description, value, text;
    // In UTF-16 units, as the field gives it; it is turned into characters when a signal is sent.
    NSRange selection;
    // A new node starts as unselected and enabled, so an ordinary element sends no state change at
    // its first sync.
    bool selected = false, enabled = true;
};

// GObject nests instances as plain C structs: the parent has to be the first member, so that one
// pointer serves as GObject, AtkObject and this type.
struct OrvaloAccessible {
    AtkObject parent;
    // A pointer, because GObject hands out zeroed memory and runs no C++ constructor for the
    // strings and vectors of a Node.
    Node* node;
};
// Nested like the instances, since GObject copies the parent's class struct into the start of the
// derived one.
struct OrvaloAccessibleClass {
    AtkObjectClass parent;
};
struct OrvaloActivatable {
    OrvaloAccessible parent;
};
struct OrvaloActivatableClass {
    OrvaloAccessibleClass parent;
};
struct OrvaloSlider {
    OrvaloAccessible parent;
};
struct OrvaloSliderClass {
    OrvaloAccessibleClass parent;
};
// Built on the activatable type, so a field inherits the click and adds its text interfaces to it.
struct OrvaloField {
    OrvaloActivatable parent;
};
struct OrvaloFieldClass {
    OrvaloActivatableClass parent;
};

// Works for the derived types too, since they begin with an OrvaloAccessible. An object of a
// foreign type would be misread, so a parent's type is checked before it is passed here.
Node& nodeOf(gpointer object) {
    return *reinterpret_cast<OrvaloAccessible*>(object)->node;
}

// The element behind a node, while it lives.
UIAccessibility* elementOf(gpointer object) {
    Node& node = nodeOf(object);
    // Containers have no element, and the raw pointer would dangle once its object is destroyed,
    // so the weak reference decides.
    if (node.kind != NodeKind::Element || node.object.expired()) return nullptr;
    return node.accessibility;
}

// The class is asked before the traits: a field or slider that also has the button trait keeps its
// own kind, and with it its text or value interface.
ElementKind kindOf(const AccessibleElement& element) {
    if (dynamic_cast<UITextField*>(element.accessibility)) return ElementKind::Field;
    if (dynamic_cast<UISlider*>(element.accessibility)) return ElementKind::Slider;
    constexpr UIAccessibilityTraits acted =
        UIAccessibilityTraitButton | UIAccessibilityTraitLink | UIAccessibilityTraitTabBar;
    return element->accessibilityTraits() & acted ? ElementKind::Activatable : ElementKind::Plain;
}

// Declared ahead because the type macros below name them, while their bodies use functions that
// come later.
void componentInit(AtkComponentIface* iface);
void actionInit(AtkActionIface* iface);
void valueInit(AtkValueIface* iface);
void textInit(AtkTextIface* iface);
void editableTextInit(AtkEditableTextIface* iface);

} // namespace

struct AtspiBridge::Impl {
    Hooks hooks;
    void* adaptor = nullptr;
    // Set only once the adaptor has started, so that a failed start does not call it.
    void (*cleanup)() = nullptr;
    AtkObject* application = nullptr;
    AtkObject* frame = nullptr;
    AtkObject* tabList = nullptr;
    // The key is an address, which a new element may take over from a destroyed one, so nodeFor
    // also compares the weak reference.
    std::map<const NSObject*, AtkObject*> elements; // one reference each
    AtkObject* focused = nullptr;                   // where assistive tools' focus is
    // Not owned. This window's focus callback points into this Impl until another window is
    // watched or the bridge goes.
    UIWindow* watchedWindow = nullptr;
    // The screen on top when focus last followed the screens, once the first refresh saw one.
    std::weak_ptr<UIViewController> screen;
    bool screenSeen = false;
    GMainContext* context = nullptr;
    // What prepareWait leaves for the dispatch that follows. The vector only grows, so pollCount
    // says how many entries are current.
    std::vector<GPollFD> pollFds;
    gint pollCount = 0;
    gint maxPriority = 0;

    ~Impl();
    AtkObject* makeNode(GType type, NodeKind kind, AtkRole role, const char* name);
    static GType typeFor(ElementKind kind);
    AtkObject* nodeFor(const AccessibleElement& element);
    void setChildren(AtkObject* parent, std::vector<AtkObject*> children);
    void sync(AtkObject* object, const AccessibleElement& element);
    void focusChanged(const std::optional<AccessibleElement>& element);
    void followScreens(UIWindow& window, const std::vector<AccessibleElement>& shown);
    void retire(AtkObject* object);
    CGRect screenFrame(gpointer object);
    // A rectangle on the screen, in pixels, placed as asked: from the screen's corner, the
    // window's (the frame's), or the object's parent's.
    CGRect placed(const CGRect& pixels, AtkCoordType coordinates, gpointer object);
};

namespace {

// ATK's functions carry no pointer to the bridge, so they find it here. It is null outside the
// bridge's life, which those that use it check.
AtspiBridge::Impl* g_bridge = nullptr;

// Each macro defines the type's get_type function and its parent_class pointer, and expects init
// and class_init functions of matching names, which follow.
G_DEFINE_TYPE_WITH_CODE(OrvaloAccessible, orvalo_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, componentInit))

G_DEFINE_TYPE_WITH_CODE(OrvaloActivatable, orvalo_activatable, orvalo_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, actionInit))

G_DEFINE_TYPE_WITH_CODE(OrvaloSlider, orvalo_slider, orvalo_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, valueInit))

G_DEFINE_TYPE_WITH_CODE(OrvaloField, orvalo_field, orvalo_activatable_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, textInit)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, editableTextInit))

void orvalo_accessible_init(OrvaloAccessible* self) {
    // GObject runs this for derived types as well, before their own init, so a slider or a field
    // has its node too. finalizeAccessible deletes it.
    self->node = new Node;
}

// The macros need these functions to exist, but the derived types add only interfaces: their node
// and overrides come from the base type.
void orvalo_activatable_init(OrvaloActivatable*) {}
void orvalo_activatable_class_init(OrvaloActivatableClass*) {}
void orvalo_slider_init(OrvaloSlider*) {}
void orvalo_slider_class_init(OrvaloSliderClass*) {}
void orvalo_field_init(OrvaloField*) {}
void orvalo_field_class_init(OrvaloFieldClass*) {}

// The node has C++ members, which GObject knows nothing of, so it is deleted by hand. The parent
// class must still finish its own part afterwards.
void finalizeAccessible(GObject* object) {
    delete reinterpret_cast<OrvaloAccessible*>(object)->node;
    G_OBJECT_CLASS(orvalo_accessible_parent_class)->finalize(object);
}

gint childCount(AtkObject* object) {
    return static_cast<gint>(nodeOf(object).children.size());
}

AtkObject* refChild(AtkObject* object, gint index) {
    auto& children = nodeOf(object).children;
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return nullptr;
    // The caller gets a reference of its own to release, as ATK expects of ref_child.
    return ATK_OBJECT(g_object_ref(children[static_cast<std::size_t>(index)]));
}

// Answers -1 when there is no parent, when the parent is not one of these types, and when its list
// does not hold the object.
gint indexInParent(AtkObject* object) {
    AtkObject* parent = atk_object_get_parent(object);
    if (!parent || !G_TYPE_CHECK_INSTANCE_TYPE(parent, orvalo_accessible_get_type())) return -1;
    auto& siblings = nodeOf(parent).children;
    auto at = std::find(siblings.begin(), siblings.end(), object);
    return at == siblings.end() ? -1 : static_cast<gint>(at - siblings.begin());
}

// Builds the states afresh from the element at each call, so they are current even between
// refreshes; only the focus comes from what the bridge keeps. The set belongs to the caller.
AtkStateSet* refStateSet(AtkObject* object) {
    AtkStateSet* states = ATK_OBJECT_CLASS(orvalo_accessible_parent_class)->ref_state_set(object);
    Node& node = nodeOf(object);
    // Containers have no element to ask, so their states are fixed; the frame, as the window, also
    // counts as active.
    if (node.kind != NodeKind::Element) {
        for (AtkStateType state :
             {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING})
            atk_state_set_add_state(states, state);
        if (node.kind == NodeKind::Frame) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
        return states;
    }
    // Locked and not just tested, so that the element stays alive while its traits are read.
    auto alive = node.object.lock();
    UIAccessibility* element = alive ? node.accessibility : nullptr;
    if (!element) {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    UIAccessibilityTraits traits = element->accessibilityTraits();
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (!(traits & UIAccessibilityTraitNotEnabled)) {
        atk_state_set_add_state(states, ATK_STATE_ENABLED);
        atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    }
    AccessibleElement handle{alive, element, nullptr};
    if (isFocusable(handle)) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    // This is the tools' focus, which followScreens can move without moving the keyboard's.
    if (g_bridge && g_bridge->focused == object) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    if (traits & UIAccessibilityTraitTabBar) atk_state_set_add_state(states, ATK_STATE_SELECTABLE);
    if (traits & UIAccessibilityTraitSelected) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    if (dynamic_cast<UITextField*>(element)) {
        atk_state_set_add_state(states, ATK_STATE_EDITABLE);
        atk_state_set_add_state(states, ATK_STATE_SINGLE_LINE);
    }
    return states;
}

// Derived classes start as a copy of this one, so these overrides serve sliders and fields as
// well.
void orvalo_accessible_class_init(OrvaloAccessibleClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalizeAccessible;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
    atk->get_n_children = childCount;
    atk->ref_child = refChild;
    atk->get_index_in_parent = indexInParent;
    atk->ref_state_set = refStateSet;
}

// Component: where an element is on the screen, and focus.

void setRect(const CGRect& rect, gint* x, gint* y, gint* width, gint* height) {
    // A caller may pass null for a number it does not want. Fractions are cut towards zero: 10.7
    // becomes 10.
    if (x) *x = static_cast<gint>(rect.minX());
    if (y) *y = static_cast<gint>(rect.minY());
    if (width) *width = static_cast<gint>(rect.width());
    if (height) *height = static_cast<gint>(rect.height());
}

void getExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height,
                AtkCoordType coordinates) {
    CGRect frame = g_bridge ? g_bridge->screenFrame(component) : CGRect();
    // An empty frame is left as it is: moving it by the window's corner would make a place out of
    // nothing.
    if (g_bridge && !frame.isEmpty()) frame = g_bridge->placed(frame, coordinates, component);
    setRect(frame, x, y, width, height);
}

// Moves the keyboard's focus; the callback that refresh() sets on the window then brings the
// tools' focus along.
gboolean grabFocus(AtkComponent* component) {
    UIAccessibility* element = elementOf(component);
    if (!element || !g_bridge || !g_bridge->watchedWindow) return FALSE;
    auto object = nodeOf(component).object.lock();
    AccessibleElement handle{object, element, nullptr};
    if (!isFocusable(handle)) return FALSE;
    // Focus goes only to an entry of the window's current list, so an element that lives but is
    // not shown is refused.
    for (auto& shown : accessibleElements(*g_bridge->watchedWindow))
        if (shown.accessibility == element) {
            g_bridge->watchedWindow->keyboardFocus().focus(shown);
            return TRUE;
        }
    return FALSE;
}

AtkLayer componentLayer(AtkComponent* component) {
    return nodeOf(component).kind == NodeKind::Frame ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

void componentInit(AtkComponentIface* iface) {
    iface->get_extents = getExtents;
    iface->grab_focus = grabFocus;
    iface->get_layer = componentLayer;
}

// What assistive tools ask of elements is done by the window as a key's work is: while a screen
// moves it waits, in order with the keys waiting, and it is done when the screen rests, if the
// element is still there. (The adaptor has answered the tool before it asks the object.)
void whenInputIsTaken(gpointer object, std::function<void(UIAccessibility&)> work) {
    Node& node = nodeOf(object);
    // The work may run after the ATK object is gone, so it takes the weak reference and the
    // element along and not the node.
    std::weak_ptr<NSObject> weak = node.object;
    UIAccessibility* element = node.accessibility;
    if (!g_bridge || !g_bridge->watchedWindow) return;
    g_bridge->watchedWindow->performInput([weak, element, work = std::move(work)] {
        // The lock keeps the element alive during the work; if the element went while the work
        // waited, the request is dropped.
        if (auto alive = weak.lock()) work(*element);
    });
}

// Action: a click does what a tap does.

gint actionCount(AtkAction* action) {
    return elementOf(action) ? 1 : 0;
}

const gchar* actionName(AtkAction* action, gint index) {
    return index == 0 && elementOf(action) ? "click" : nullptr;
}

// TRUE says that the click was accepted, not that it has happened: it may still wait for the
// screen to rest, and lapses if the element goes first.
gboolean doAction(AtkAction* action, gint index) {
    if (index != 0 || !elementOf(action)) return FALSE;
    whenInputIsTaken(action, [](UIAccessibility& element) { element.accessibilityActivate(); });
    return TRUE;
}

void actionInit(AtkActionIface* iface) {
    iface->get_n_actions = actionCount;
    iface->get_name = actionName;
    iface->do_action = doAction;
}

// Value: a slider's, in its range, settable as a drag. A slider that went keeps an empty range.

UISlider* sliderOf(gpointer object) {
    // A cast of null gives null, so this also answers for an element that went.
    return dynamic_cast<UISlider*>(elementOf(object));
}

// Either output may be null. The text is a copy for the caller to free, or null when the slider
// says no value.
void valueAndText(AtkValue* object, gdouble* value, gchar** text) {
    UISlider* slider = sliderOf(object);
    if (value) *value = slider ? slider->value() : 0;
    if (text)
        *text = slider && slider->accessibilityValue() ? g_strdup(slider->accessibilityValue()->c_str())
                                                       : nullptr;
}

AtkRange* valueRange(AtkValue* object) {
    UISlider* slider = sliderOf(object);
    return slider ? atk_range_new(slider->minimumValue(), slider->maximumValue(), nullptr)
                  : atk_range_new(0, 0, nullptr);
}

gdouble valueIncrement(AtkValue* object) {
    UISlider* slider = sliderOf(object);
    if (!slider) return 0;
    // A slider without steps moves by a tenth of its range: from 0 to 50 that is 5.
    return slider->stepValue() > 0 ? slider->stepValue()
                                   : (slider->maximumValue() - slider->minimumValue()) / 10;
}

// Whether the slider is enabled is asked when the work runs, since that may change while it waits.
// The cast to a reference holds because sliderOf has just found this element to be a slider.
void setValue(AtkValue* object, gdouble value) {
    if (!sliderOf(object)) return;
    whenInputIsTaken(object, [value](UIAccessibility& element) {
        auto& slider = dynamic_cast<UISlider&>(element);
        if (slider.isEnabled()) slider.setValueAsUserDrag(value);
    });
}

void doubleValue(GValue* out, double value) {
    // The GValue must come in zeroed, since g_value_init refuses one that already has a type.
    g_value_init(out, G_TYPE_DOUBLE);
    g_value_set_double(out, value);
}

void currentValue(AtkValue* object, GValue* out) {
    UISlider* slider = sliderOf(object);
    doubleValue(out, slider ? slider->value() : 0);
}

void minimumValue(AtkValue* object, GValue* out) {
    UISlider* slider = sliderOf(object);
    doubleValue(out, slider ? slider->minimumValue() : 0);
}

void maximumValue(AtkValue* object, GValue* out) {
    UISlider* slider = sliderOf(object);
    doubleValue(out, slider ? slider->maximumValue() : 0);
}

void minimumIncrement(AtkValue* object, GValue* out) {
    doubleValue(out, valueIncrement(object));
}

// Leads to the same queued change as setValue. A number of another GType is refused and not
// converted, and TRUE means only that the change was accepted.
gboolean setCurrentValue(AtkValue* object, const GValue* value) {
    if (!sliderOf(object) || !G_VALUE_HOLDS_DOUBLE(value)) return FALSE;
    setValue(object, g_value_get_double(value));
    return TRUE;
}

// Fills in both the newer calls, with a range and a text, and the older ones, which pass a GValue,
// so either way of asking is answered.
void valueInit(AtkValueIface* iface) {
    iface->get_value_and_text = valueAndText;
    iface->get_range = valueRange;
    iface->get_increment = valueIncrement;
    iface->set_value = setValue;
    iface->get_current_value = currentValue;
    iface->get_minimum_value = minimumValue;
    iface->get_maximum_value = maximumValue;
    iface->get_minimum_increment = minimumIncrement;
    iface->set_current_value = setCurrentValue;
}

// Text and editable text: a field's, in characters (code points) as AT-SPI counts them.

UITextField* fieldOf(gpointer object) {
    return dynamic_cast<UITextField*>(elementOf(object));
}

// Counts the characters within the first bytes of the text, which turns a byte offset into a
// character index: in "é1", where é takes two bytes, offset 2 gives 1.
gint characterLength(const std::string& text, std::size_t bytes) {
    return static_cast<gint>(g_utf8_strlen(text.c_str(), static_cast<gssize>(std::min(bytes, text.size()))));
}

// The byte offset of the character at index, clamped to the text.
std::size_t byteOffset(const std::string& text, gint index) {
    // A negative index means the end of the text, as ATK uses -1. In "é1", index 1 gives byte 2
    // and index 9 stops at the end, byte 3.
    if (index < 0) return text.size();
    const char* start = text.c_str();
    const char* at = g_utf8_offset_to_pointer(start, std::min<glong>(index, g_utf8_strlen(start, -1)));
    return static_cast<std::size_t>(at - start);
}

// Goes through bytes, as the units differ: an emoji outside the basic plane takes two UTF-16 units
// and four bytes but is one character, so offset 2 just after it gives 1.
gint characterIndex(const std::string& text, std::size_t utf16) {
    return characterLength(text, utf8Offset(text, utf16));
}

// The characters from start to end as the field's UTF-16 range.
NSRange utf16Range(const std::string& text, gint start, gint end) {
    std::size_t from = utf16Offset(text, byteOffset(text, start));
    std::size_t to = utf16Offset(text, byteOffset(text, end));
    // A range given backwards is turned round, since the unsigned length would wrap. Equal ends
    // give an empty range, which is a caret.
    if (to < from) std::swap(from, to);
    return {from, to - from};
}

// The caller frees the result, which is an empty string and not null when there is no field or the
// range runs backwards. An end of -1 reads to the end of the text.
gchar* textBetween(AtkText* object, gint start, gint end) {
    UITextField* field = fieldOf(object);
    if (!field) return g_strdup("");
    const std::string& text = field->text();
    std::size_t from = byteOffset(text, start), to = byteOffset(text, end);
    if (to < from) return g_strdup("");
    return g_strndup(text.c_str() + from, to - from);
}

gint characterCount(AtkText* object) {
    UITextField* field = fieldOf(object);
    return field ? characterLength(field->text(), field->text().size()) : 0;
}

// The pieces a text is read by. A field holds one line, which is its one sentence and paragraph.
enum class Piece { Character, WordStart, WordEnd, Whole };

// Where pieces meet inside the text, in characters, ascending.
std::vector<gint> cutsOf(const std::string& text, Piece piece) {
    std::vector<gint> cuts;
    switch (piece) {
    case Piece::Character:
        for (gint i = 1, count = characterLength(text, text.size()); i < count; ++i)
            cuts.push_back(i);
        break;
    case Piece::WordStart:
    case Piece::WordEnd:
        // The ranges are in bytes and become characters here. A cut may fall on 0 or on the text's
        // end; pieceAround leaves those out.
        for (auto [start, end] : wordRanges(text))
            cuts.push_back(characterLength(text, piece == Piece::WordStart ? start : end));
        break;
    case Piece::Whole:
        break;
    }
    return cuts;
}

// The piece of text at offset, or the one before (step -1) or after (step 1) it. The text is
// cut into pieces where they meet: a piece runs from a word's start to the next word's start
// (or from a word's end to the next word's end, or is one character, or the whole text); the
// text's ends bound the first and last. An offset where two pieces meet is in the piece that
// begins there, except with word ends, where it is in the piece that ends there, as AT-SPI has
// it. Nothing before the first piece or after the last: an empty range at that end.
std::pair<gint, gint> pieceAround(const std::string& text, Piece piece, gint offset, int step) {
    gint length = characterLength(text, text.size());
    // An offset outside the text counts as its nearest end.
    offset = std::clamp(offset, 0, length);
    if (piece == Piece::Character) {
        // Characters are pieces of their own: past the end there is none.
        gint at = offset + step;
        if (at < 0 || at >= length) return step < 0 ? std::pair{0, 0} : std::pair{length, length};
        return {at, at + 1};
    }
    std::vector<gint> bounds{0};
    // Keeps the bounds strictly ascending: a cut at 0 would make an empty first piece, and one at
    // the end an empty last one.
    for (gint cut : cutsOf(text, piece))
        if (cut > bounds.back() && cut < length) bounds.push_back(cut);
    if (length > 0) bounds.push_back(length);
    // An empty text has the single bound 0 and so no piece.
    if (bounds.size() < 2) return {0, 0};
    auto pieces = static_cast<long>(bounds.size()) - 1;
    // In "one two", word starts give the bounds 0, 4, 7, and offset 4 falls in 4 to 7. Word ends
    // give 0, 3, 7, and offset 3 falls in 0 to 3: lower_bound stops at the bound 3 itself, and one
    // less is the piece that ends there.
    long index = piece == Piece::WordEnd
                     ? std::lower_bound(bounds.begin(), bounds.end(), offset) - bounds.begin() - 1
                     : std::upper_bound(bounds.begin(), bounds.end(), offset) - bounds.begin() - 1;
    // Clamped before the step is added. With the bounds above, offset 0 gives -1 for word ends and
    // offset 7 gives 2 for word starts, both outside the two pieces; a step past either end must
    // still show in the checks below.
    index = std::clamp(index, 0L, pieces - 1) + step;
    if (index < 0) return {0, 0};
    if (index >= pieces) return {length, length};
    return {bounds[static_cast<std::size_t>(index)], bounds[static_cast<std::size_t>(index) + 1]};
}

// The four offset calls end here, with step 0 for at, -1 for before and 1 for after. Without a
// field the range is 0 to 0 and the text empty.
gchar* pieceText(AtkText* object, Piece piece, gint offset, int step, gint* start, gint* end) {
    UITextField* field = fieldOf(object);
    auto [from, to] = field ? pieceAround(field->text(), piece, offset, step) : std::pair{0, 0};
    if (start) *start = from;
    if (end) *end = to;
    return textBetween(object, from, to);
}

// Granularity knows one kind of word, taken from start to start, where the boundaries below tell
// starts from ends.
Piece pieceOfGranularity(AtkTextGranularity granularity) {
    switch (granularity) {
    case ATK_TEXT_GRANULARITY_CHAR:
        return Piece::Character;
    case ATK_TEXT_GRANULARITY_WORD:
        return Piece::WordStart;
    case ATK_TEXT_GRANULARITY_SENTENCE:
    case ATK_TEXT_GRANULARITY_LINE:
    case ATK_TEXT_GRANULARITY_PARAGRAPH:
        break;
    }
    return Piece::Whole;
}

Piece pieceOfBoundary(AtkTextBoundary boundary) {
    switch (boundary) {
    case ATK_TEXT_BOUNDARY_CHAR:
        return Piece::Character;
    case ATK_TEXT_BOUNDARY_WORD_START:
        return Piece::WordStart;
    case ATK_TEXT_BOUNDARY_WORD_END:
        return Piece::WordEnd;
    case ATK_TEXT_BOUNDARY_SENTENCE_START:
    case ATK_TEXT_BOUNDARY_SENTENCE_END:
    case ATK_TEXT_BOUNDARY_LINE_START:
    case ATK_TEXT_BOUNDARY_LINE_END:
        break;
    }
    return Piece::Whole;
}

gchar* stringAtOffset(AtkText* object, gint offset, AtkTextGranularity granularity, gint* start, gint* end) {
    return pieceText(object, pieceOfGranularity(granularity), offset, 0, start, end);
}

gchar* textAtOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return pieceText(object, pieceOfBoundary(boundary), offset, 0, start, end);
}

gchar* textBeforeOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return pieceText(object, pieceOfBoundary(boundary), offset, -1, start, end);
}

gchar* textAfterOffset(AtkText* object, gint offset, AtkTextBoundary boundary, gint* start, gint* end) {
    return pieceText(object, pieceOfBoundary(boundary), offset, 1, start, end);
}

gint caretOffset(AtkText* object) {
    UITextField* field = fieldOf(object);
    if (!field) return 0;
    NSRange selection = field->selectedRange();
    // The range does not say which end moved last, so the caret is given as the selection's end:
    // with characters 2 to 5 selected it is 5.
    return characterIndex(field->text(), selection.location + selection.length);
}

gboolean setCaretOffset(AtkText* object, gint offset) {
    UITextField* field = fieldOf(object);
    if (!field) return FALSE;
    // An empty range places the caret, and -1 puts it at the end. This takes effect at once, while
    // edits wait their turn in the window.
    field->setSelectedRange(utf16Range(field->text(), offset, offset));
    return TRUE;
}

gunichar characterAt(AtkText* object, gint offset) {
    UITextField* field = fieldOf(object);
    // Checked here because byteOffset would quietly turn an offset outside the text into its end.
    if (!field || offset < 0 || offset >= characterCount(object)) return 0;
    return g_utf8_get_char(field->text().c_str() + byteOffset(field->text(), offset));
}

// Where a character is drawn, from the field's layout, placed as the field's own extents are.
void characterExtents(AtkText* object, gint offset, gint* x, gint* y, gint* width, gint* height,
                      AtkCoordType coordinates) {
    UITextField* field = fieldOf(object);
    CGRect drawn;
    if (field && g_bridge && offset >= 0 && offset < characterCount(object)) {
        // The rectangle comes from the field's layout, which has to be up to date before it is
        // asked.
        field->layoutIfNeeded();
        CGRect inField = field->firstRectForRange(utf16Range(field->text(), offset, offset + 1));
        // The rectangle goes from the field's coordinates to the window's, then to screen pixels,
        // then to the corner asked for. An empty one leaves drawn at its default.
        if (!inField.isEmpty())
            drawn = g_bridge->placed(g_bridge->hooks.toScreen(field->convertRectToView(inField, nullptr)),
                                     coordinates, object);
    }
    setRect(drawn, x, y, width, height);
}

AtkAttributeSet* runAttributes(AtkText* object, gint, gint* start, gint* end) {
    // One run: the field draws its text in one font and colour.
    if (start) *start = 0;
    if (end) *end = characterCount(object);
    // A null list is GLib's empty list: there are no attributes to name.
    return nullptr;
}

AtkAttributeSet* defaultAttributes(AtkText*) {
    return nullptr;
}

gint selectionCount(AtkText* object) {
    UITextField* field = fieldOf(object);
    return field && field->selectedRange().length > 0 ? 1 : 0;
}

gchar* selection(AtkText* object, gint index, gint* start, gint* end) {
    UITextField* field = fieldOf(object);
    // Returns before start and end are written, so they hold a range only when text comes back.
    // Both must point to storage.
    if (!field || index != 0 || field->selectedRange().length == 0) return nullptr;
    NSRange range = field->selectedRange();
    *start = characterIndex(field->text(), range.location);
    *end = characterIndex(field->text(), range.location + range.length);
    return textBetween(object, *start, *end);
}

// A field has one selection at most: setting it or adding the first selects the range;
// removing it leaves the caret at its end.
gboolean setSelection(AtkText* object, gint index, gint start, gint end) {
    UITextField* field = fieldOf(object);
    if (!field || index != 0) return FALSE;
    field->setSelectedRange(utf16Range(field->text(), start, end));
    return TRUE;
}

gboolean addSelection(AtkText* object, gint start, gint end) {
    if (selectionCount(object) > 0) return FALSE;
    return setSelection(object, 0, start, end);
}

gboolean removeSelection(AtkText* object, gint index) {
    UITextField* field = fieldOf(object);
    if (!field || index != 0 || field->selectedRange().length == 0) return FALSE;
    field->setSelectedRange({field->selectedRange().end(), 0});
    return TRUE;
}

void textInit(AtkTextIface* iface) {
    iface->get_text = textBetween;
    iface->get_text_after_offset = textAfterOffset;
    iface->get_text_at_offset = textAtOffset;
    iface->get_text_before_offset = textBeforeOffset;
    iface->get_string_at_offset = stringAtOffset;
    iface->get_character_count = characterCount;
    iface->get_caret_offset = caretOffset;
    iface->set_caret_offset = setCaretOffset;
    iface->get_character_at_offset = characterAt;
    iface->get_character_extents = characterExtents;
    iface->get_run_attributes = runAttributes;
    iface->get_default_attributes = defaultAttributes;
    iface->get_n_selections = selectionCount;
    iface->get_selection = selection;
    iface->set_selection = setSelection;
    iface->add_selection = addSelection;
    iface->remove_selection = removeSelection;
}

// Edits go through the field as typing does, so its delegate sees each one.
void edit(gpointer object, std::function<void(UITextField&)> work) {
    // Checked before queuing, so the cast in the work holds. Whether the field is enabled can
    // change while the work waits, so that is asked in the work.
    if (!fieldOf(object)) return;
    whenInputIsTaken(object, [work = std::move(work)](UIAccessibility& element) {
        auto& field = dynamic_cast<UITextField&>(element);
        if (!field.isEnabled()) return;
        // The field takes the focus before its text is touched, as it would have it when a user
        // types.
        if (!field.isFirstResponder()) field.becomeFirstResponder();
        work(field);
    });
}

void setTextContents(AtkEditableText* object, const gchar* contents) {
    // Copied, because the caller's string may be gone by the time the work runs.
    std::string text = contents ? contents : "";
    edit(object, [text](UITextField& field) {
        // With everything selected, the insertion replaces the old text. Empty contents become a
        // deletion, made only when there is text to delete.
        field.selectAll();
        if (!text.empty())
            field.insertText(text);
        else if (field.hasText())
            field.deleteBackward();
    });
}

void insertText(AtkEditableText* object, const gchar* text, gint length, gint* position) {
    // The position is read as the place to insert at and written back as the place where the
    // inserted text ends.
    if (!text || !position) return;
    std::string inserted =
        length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
    // The length counts bytes and can cut a character in two: 1 byte of "é" is no valid text and
    // is refused here, before the field sees it.
    if (!g_utf8_validate(inserted.c_str(), static_cast<gssize>(inserted.size()), nullptr)) return;
    // Taken by value, since the caller's variable may be gone when the work runs.
    gint at = *position;
    edit(object, [inserted, at](UITextField& field) {
        field.setSelectedRange(utf16Range(field.text(), at, at));
        field.insertText(inserted);
    });
    *position = at + static_cast<gint>(g_utf8_strlen(inserted.c_str(), -1));
}

void deleteText(AtkEditableText* object, gint start, gint end) {
    // Returns before edit(), so an empty range does not even make the field start editing.
    if (start == end) return;
    edit(object, [start, end](UITextField& field) {
        field.setSelectedRange(utf16Range(field.text(), start, end));
        // Two different offsets past the end both clamp to it and select nothing; deleting then
        // would take the character before the caret, which nobody asked for.
        if (field.selectedRange().length > 0) field.deleteBackward();
    });
}

// The clipboard through the field's own commands, as its keys reach them. Copying leaves the
// selection as it was.
void copyText(AtkEditableText* object, gint start, gint end) {
    // Does not go through edit(): copying changes no text, so it works on a disabled field and
    // does not make it first responder.
    if (!fieldOf(object)) return;
    whenInputIsTaken(object, [start, end](UIAccessibility& element) {
        auto& field = dynamic_cast<UITextField&>(element);
        NSRange kept = field.selectedRange();
        field.setSelectedRange(utf16Range(field.text(), start, end));
        field.performEditingCommand(UITextEditingCommand::Copy);
        field.setSelectedRange(kept);
    });
}

void cutText(AtkEditableText* object, gint start, gint end) {
    edit(object, [start, end](UITextField& field) {
        field.setSelectedRange(utf16Range(field.text(), start, end));
        field.performEditingCommand(UITextEditingCommand::Cut);
    });
}

void pasteText(AtkEditableText* object, gint position) {
    edit(object, [position](UITextField& field) {
        // An empty range, so that the paste inserts at the position and replaces no selected text.
        field.setSelectedRange(utf16Range(field.text(), position, position));
        field.performEditingCommand(UITextEditingCommand::Paste);
    });
}

void editableTextInit(AtkEditableTextIface* iface) {
    iface->set_text_contents = setTextContents;
    iface->insert_text = insertText;
    iface->delete_text = deleteText;
    iface->copy_text = copyText;
    iface->cut_text = cutText;
    iface->paste_text = pasteText;
}

// ATK reaches the whole tree from here. The function stays installed when the bridge goes, and
// then answers null.
AtkObject* rootObject() {
    return g_bridge ? g_bridge->application : nullptr;
}

const gchar* toolkitName() {
    return "Orvalo";
}

const gchar* toolkitVersion() {
    return ORVALO_VERSION;
}

// The first match wins, so the order ranks the traits: a tab that is also a button is a page tab,
// and a field is a text whatever its traits.
AtkRole roleFor(const AccessibleElement& element) {
    UIAccessibilityTraits traits = element->accessibilityTraits();
    if (dynamic_cast<UITextField*>(element.accessibility)) return ATK_ROLE_TEXT;
    if (traits & UIAccessibilityTraitAdjustable) return ATK_ROLE_SLIDER;
    if (traits & UIAccessibilityTraitTabBar) return ATK_ROLE_PAGE_TAB;
    if (traits & (UIAccessibilityTraitButton | UIAccessibilityTraitLink)) return ATK_ROLE_PUSH_BUTTON;
    if (traits & UIAccessibilityTraitHeader) return ATK_ROLE_HEADING;
    if (traits & UIAccessibilityTraitImage) return ATK_ROLE_IMAGE;
    return ATK_ROLE_LABEL;
}

// What an element says besides its name: its value where no interface of its kind carries it
// (a slider's is its Value, a field's its Text), such as the balance a tab shows; then its hint.
std::string descriptionOf(const AccessibleElement& element, ElementKind kind) {
    std::string said;
    if (kind != ElementKind::Slider && kind != ElementKind::Field)
        said = element->accessibilityValue().value_or("");
    // The comma comes only between two parts: the value "3 new" and the hint "Opens the list" give
    // "3 new, Opens the list", while a hint alone stands as it is.
    if (auto hint = element->accessibilityHint(); hint && !hint->empty())
        said += (said.empty() ? "" : ", ") + *hint;
    return said;
}

void sendPropertyChange(AtkObject* object, const char* detail) {
    // Both values get a type and stay 0, so the signal says that the property changed and not to
    // what.
    AtkPropertyValues values{};
    values.property_name = detail;
    g_value_init(&values.old_value, G_TYPE_DOUBLE);
    g_value_init(&values.new_value, G_TYPE_DOUBLE);
    std::string signal = std::string("property-change::") + detail;
    g_signal_emit_by_name(object, signal.c_str(), &values);
    g_value_unset(&values.old_value);
    g_value_unset(&values.new_value);
}

} // namespace

AtspiBridge::Impl::~Impl() {
    // Comes first, so that no focus change reaches a bridge that is being taken down.
    if (watchedWindow) watchedWindow->keyboardFocus().onFocusChange = nullptr;
    // The adaptor stops while the objects it publishes still exist.
    if (cleanup) cleanup();
    for (auto& [object, node] : elements)
        g_object_unref(node);
    for (AtkObject* own : {tabList, frame, application})
        if (own) g_object_unref(own);
    if (context) g_main_context_release(context);
    g_bridge = nullptr;
    // Comes last, since cleanup is code inside this library.
    if (adaptor) dlclose(adaptor);
}

// Returns an object with one reference, which the caller keeps in the map or in a field of Impl.
// Elements pass no name, as sync gives them theirs.
AtkObject* AtspiBridge::Impl::makeNode(GType type, NodeKind kind, AtkRole role, const char* name) {
    auto* object = ATK_OBJECT(g_object_new(type, nullptr));
    Node& node = nodeOf(object);
    node.bridge = this;
    node.kind = kind;
    atk_object_set_role(object, role);
    if (name) {
        atk_object_set_name(object, name);
        node.name = name;
    }
    return object;
}

GType AtspiBridge::Impl::typeFor(ElementKind kind) {
    switch (kind) {
    case ElementKind::Activatable:
        return orvalo_activatable_get_type();
    case ElementKind::Slider:
        return orvalo_slider_get_type();
    case ElementKind::Field:
        return orvalo_field_get_type();
    case ElementKind::Plain:
        break;
    }
    return orvalo_accessible_get_type();
}

// An element keeps its object while it stays the same kind; one that becomes another kind (a
// label that becomes a button) gets a new object of that kind's type.
AtkObject* AtspiBridge::Impl::nodeFor(const AccessibleElement& element) {
    ElementKind kind = kindOf(element);
    if (auto it = elements.find(element.object.get()); it != elements.end()) {
        Node& node = nodeOf(it->second);
        // An equal address does not prove the same element, since a new one may lie where the old
        // one was. The weak reference tells them apart.
        if (node.object.lock() == element.object && node.elementKind == kind) return it->second;
        retire(it->second);
        elements.erase(it);
    }
    AtkObject* object = makeNode(typeFor(kind), NodeKind::Element, roleFor(element), nullptr);
    Node& node = nodeOf(object);
    node.elementKind = kind;
    node.object = element.object;
    node.accessibility = element.accessibility;
    elements.emplace(element.object.get(), object);
    return object;
}

// Cuts an object off from its element and gives up the bridge's reference. The links are cleared
// before the signal, so that a tool asking in response finds the object defunct, and the signal
// comes before the unref, which may free it. The caller must take the pointer out of elements.
void AtspiBridge::Impl::retire(AtkObject* object) {
    Node& node = nodeOf(object);
    node.accessibility = nullptr;
    node.object.reset();
    if (focused == object) focused = nullptr;
    atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
    g_object_unref(object);
}

// Turns the old list into the new one, with one signal for each child that left or came. A change
// of order alone is stored without a signal.
void AtspiBridge::Impl::setChildren(AtkObject* parent, std::vector<AtkObject*> children) {
    auto& old = nodeOf(parent).children;
    if (old == children) return;
    // Runs backwards so that the indexes still to come stay right: when the children at 1 and 3
    // leave, 3 is sent first and then 1.
    for (std::size_t i = old.size(); i-- > 0;)
        if (std::find(children.begin(), children.end(), old[i]) == children.end()) {
            // Taken out before the signal, so that a listener who counts the children finds the
            // list without it.
            AtkObject* leaving = old[i];
            old.erase(old.begin() + static_cast<std::ptrdiff_t>(i));
            g_signal_emit_by_name(parent, "children-changed::remove", static_cast<guint>(i), leaving);
        }
    std::vector<AtkObject*> before = old;
    // The whole list is in place before the first add signal, so the index sent is the child's
    // place in the finished list.
    old = children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        atk_object_set_parent(children[i], parent);
        if (std::find(before.begin(), before.end(), children[i]) == before.end())
            g_signal_emit_by_name(parent, "children-changed::add", static_cast<guint>(i), children[i]);
    }
}

// Compares the element with what its node last published and sends the differences. What the node
// keeps is stored before its signal goes out, so a listener that causes another sync does not have
// the change sent twice.
void AtspiBridge::Impl::sync(AtkObject* object, const AccessibleElement& element) {
    Node& node = nodeOf(object);
    std::string name = element->accessibilityLabel().value_or("");
    if (name != node.name) {
        node.name = name;
        atk_object_set_name(object, name.c_str());
    }
    std::string description = descriptionOf(element, node.elementKind);
    if (description != node.description) {
        node.description = description;
        atk_object_set_description(object, description.c_str());
    }
    if (AtkRole role = roleFor(element); role != atk_object_get_role(object))
        atk_object_set_role(object, role);
    if (auto* field = dynamic_cast<UITextField*>(element.accessibility)) {
        if (field->text() != node.text) {
            // A change is sent as the whole old text deleted and the whole new one inserted, in
            // characters: "ab" becoming "abc" is a deletion of 2 at 0 and an insertion of 3 at 0.
            auto before = static_cast<gint>(g_utf8_strlen(node.text.c_str(), -1));
            auto after = static_cast<gint>(g_utf8_strlen(field->text().c_str(), -1));
            node.text = field->text();
            if (before > 0) g_signal_emit_by_name(object, "text-changed::delete", 0, before);
            if (after > 0) g_signal_emit_by_name(object, "text-changed::insert", 0, after);
        }
        if (NSRange selection = field->selectedRange(); selection != node.selection) {
            // The old selection counts too: collapsing three selected characters to a caret
            // changes the selection, while moving a bare caret does not.
            bool selected = selection.length > 0 || node.selection.length > 0;
            node.selection = selection;
            g_signal_emit_by_name(object, "text-caret-moved", characterIndex(field->text(), selection.end()));
            if (selected) g_signal_emit_by_name(object, "text-selection-changed");
        }
    } else if (std::string value = element->accessibilityValue().value_or("");
               node.elementKind == ElementKind::Slider && value != node.value) {
        // What is compared is the value as spoken, so a small move that leaves the words the same
        // sends nothing.
        node.value = value;
        sendPropertyChange(object, "accessible-value");
    }
    UIAccessibilityTraits traits = element->accessibilityTraits();
    bool selected = traits & UIAccessibilityTraitSelected,
         enabled = !(traits & UIAccessibilityTraitNotEnabled);
    if (selected != node.selected) {
        node.selected = selected;
        atk_object_notify_state_change(object, ATK_STATE_SELECTED, selected);
    }
    if (enabled != node.enabled) {
        node.enabled = enabled;
        // ATK splits being enabled into two states, and refStateSet sets them together, so they
        // are announced together.
        atk_object_notify_state_change(object, ATK_STATE_ENABLED, enabled);
        atk_object_notify_state_change(object, ATK_STATE_SENSITIVE, enabled);
    }
}

void AtspiBridge::Impl::focusChanged(const std::optional<AccessibleElement>& element) {
    // The element may be newer than the last refresh, in which case its object is made here.
    AtkObject* now = element ? nodeFor(*element) : nullptr;
    if (now == focused) return;
    if (focused) atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, FALSE);
    // Changed before the second signal, so that refStateSet already reports the new object as
    // focused when a tool asks.
    focused = now;
    if (focused) atk_object_notify_state_change(focused, ATK_STATE_FOCUSED, TRUE);
}

// When another screen comes to the top and rests, assistive tools' focus moves to its first
// element in reading order, so that a screen reader says where it is, as after a click that
// opened it. Keyboard focus, whose ring shows, moves on its own (KeyboardFocus), and this
// follows it; focus on an element that is still shown stays.
void AtspiBridge::Impl::followScreens(UIWindow& window, const std::vector<AccessibleElement>& shown) {
    auto top = window.topViewController();
    // The first screen is only remembered, so starting the program moves no focus.
    if (!screenSeen) {
        screenSeen = true;
        screen = top;
        return;
    }
    // While screens move, the old screen stays remembered, so a later refresh meets the change
    // again once input is taken.
    if (top == screen.lock() || !window.acceptsInput()) return;
    screen = top;
    // The new screen is remembered by now, so a shown ring or a screen without elements lets this
    // change pass for good.
    if (window.keyboardFocus().isRingShown() || shown.empty()) return;
    bool stays = focused && std::any_of(shown.begin(), shown.end(), [&](const AccessibleElement& element) {
                     auto it = elements.find(element.object.get());
                     return it != elements.end() && it->second == focused;
                 });
    if (!stays) focusChanged(shown.front());
}

CGRect AtspiBridge::Impl::placed(const CGRect& pixels, AtkCoordType coordinates, gpointer object) {
    // Stays at 0, 0 for screen coordinates and under a parent of a foreign type, which leaves the
    // rectangle where it is.
    CGRect origin;
    if (coordinates == ATK_XY_WINDOW) origin = screenFrame(frame);
    if (coordinates == ATK_XY_PARENT)
        if (AtkObject* parent = atk_object_get_parent(ATK_OBJECT(object));
            parent && G_TYPE_CHECK_INSTANCE_TYPE(parent, orvalo_accessible_get_type()))
            origin = screenFrame(parent);
    // With the frame at 100, 50 on the screen, a rectangle at 130, 90 becomes 30, 40 in the
    // window's coordinates.
    return pixels.offsetBy(-origin.minX(), -origin.minY());
}

// Works in points and converts at the end. A dead element or a list without tabs leaves the points
// empty, and that is returned without being given a place on the screen.
CGRect AtspiBridge::Impl::screenFrame(gpointer object) {
    Node& node = nodeOf(object);
    CGRect points;
    switch (node.kind) {
    case NodeKind::Application:
        return {};
    case NodeKind::Frame:
        points = CGRect(CGPoint{}, UIWindow::screenSize);
        break;
    case NodeKind::TabList:
        // The first tab's frame replaces the empty rectangle, so the corner 0, 0 has no part in
        // the union. Tabs spanning 20 to 80 and 80 to 140 across give 20 to 140.
        for (AtkObject* tab : node.children)
            if (UIAccessibility* element = elementOf(tab))
                points = points.isEmpty() ? element->accessibilityFrame()
                                          : points.unionWith(element->accessibilityFrame());
        break;
    case NodeKind::Element:
        if (UIAccessibility* element = elementOf(object)) points = element->accessibilityFrame();
        break;
    }
    return points.isEmpty() ? CGRect() : hooks.toScreen(points);
}

std::unique_ptr<AtspiBridge> AtspiBridge::start(Hooks hooks) {
    // The desktop's way to keep bridges out, and no session to find an accessibility bus in.
    if (const char* off = std::getenv("NO_AT_BRIDGE"); off && std::strcmp(off, "1") == 0) return nullptr;
    if (!std::getenv("AT_SPI_BUS_ADDRESS") && !std::getenv("DBUS_SESSION_BUS_ADDRESS")) return nullptr;
    // Loaded at run time, so the program also starts on a system without the library, only without
    // a bridge.
    void* adaptor = dlopen("libatk-bridge-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!adaptor) return nullptr;
    auto init = reinterpret_cast<int (*)(int*, char***)>(dlsym(adaptor, "atk_bridge_adaptor_init"));
    auto cleanup = reinterpret_cast<void (*)()>(dlsym(adaptor, "atk_bridge_adaptor_cleanup"));
    if (!init || !cleanup) {
        dlclose(adaptor);
        return nullptr;
    }

    // From here on the destructor of Impl undoes the steps, also when the adaptor fails to start
    // below.
    auto impl = std::make_unique<Impl>();
    impl->hooks = std::move(hooks);
    impl->adaptor = adaptor;
    impl->context = g_main_context_default();
    // GLib lets only the thread that owns a context prepare, query, check and dispatch it, so
    // waiting and dispatching belong on this thread.
    g_main_context_acquire(impl->context);
    // Set before the adaptor starts, since rootObject answers through it.
    g_bridge = impl.get();

    // ATK asks these of the class and not of an object, so they go into the class struct, which
    // the reference keeps loaded.
    auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
    util->get_root = rootObject;
    util->get_toolkit_name = toolkitName;
    util->get_toolkit_version = toolkitVersion;
    // Every ATK type the adaptor listens to must exist before it starts: an object that
    // implements them all registers them.
    GObject* anything = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    g_object_unref(atk_no_op_object_new(anything));
    g_object_unref(anything);

    impl->application =
        impl->makeNode(orvalo_accessible_get_type(), NodeKind::Application, ATK_ROLE_APPLICATION, "Orvalo");
    impl->frame = impl->makeNode(orvalo_accessible_get_type(), NodeKind::Frame, ATK_ROLE_FRAME, "Orvalo");
    impl->tabList =
        impl->makeNode(orvalo_accessible_get_type(), NodeKind::TabList, ATK_ROLE_PAGE_TAB_LIST, "Tabs");
    // The frame hangs under the application before the adaptor starts, so the root already has its
    // window when it is first asked.
    impl->setChildren(impl->application, {impl->frame});
    if (init(nullptr, nullptr) != 0) {
        impl->cleanup = nullptr;
        return nullptr;
    }
    impl->cleanup = cleanup;
    auto bridge = std::unique_ptr<AtspiBridge>(new AtspiBridge(std::move(impl)));
    // Publishes what the window shows now, without waiting for its first change.
    bridge->refresh();
    return bridge;
}

AtspiBridge::AtspiBridge(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

AtspiBridge::~AtspiBridge() = default;

// Works in a fixed order: objects and their state, the lists that hold them, the objects no longer
// shown, and the focus last. Without a window the tree stays as it was.
void AtspiBridge::refresh() {
    Impl& impl = *m_impl;
    auto window = impl.hooks.window();
    if (!window) return;
    if (window.get() != impl.watchedWindow) {
        // One window is watched at a time, so the former one drops its callback before the new one
        // gets its own.
        if (impl.watchedWindow) impl.watchedWindow->keyboardFocus().onFocusChange = nullptr;
        impl.watchedWindow = window.get();
        window->keyboardFocus().onFocusChange = [&impl](const std::optional<AccessibleElement>& element) {
            impl.focusChanged(element);
        };
    }
    std::vector<AtkObject*> shown, tabs;
    std::set<AtkObject*> kept;
    auto elements = accessibleElements(*window);
    for (auto& element : elements) {
        AtkObject* node = impl.nodeFor(element);
        kept.insert(node);
        impl.sync(node, element);
        (element->accessibilityTraits() & UIAccessibilityTraitTabBar ? tabs : shown).push_back(node);
    }
    // Tabs go under a list of their own, which the frame holds as its last child and only while
    // there are tabs.
    impl.setChildren(impl.tabList, tabs);
    if (!tabs.empty()) shown.push_back(impl.tabList);
    impl.setChildren(impl.frame, shown);
    // Done after the lists have let these objects go: the remove signal passes the object, and
    // retiring it may free it.
    for (auto it = impl.elements.begin(); it != impl.elements.end();) {
        if (kept.count(it->second)) {
            ++it;
            continue;
        }
        impl.retire(it->second);
        it = impl.elements.erase(it);
    }
    // Comes last, when the elements shown have their objects and a retired object has given up the
    // focus.
    impl.followScreens(*window, elements);
}

// Takes the first half of a GLib loop step, so that one poll can wait for the caller's descriptors
// and GLib's together. The timeout is in seconds, and a negative one means no limit.
void AtspiBridge::prepareWait(std::vector<pollfd>& watched, double& timeout) {
    Impl& impl = *m_impl;
    g_main_context_prepare(impl.context, &impl.maxPriority);
    gint wait = -1;
    // The query tells how many descriptors it needs even when fewer fit. With room for none and 3
    // needed, the vector grows to 3 and the second call fills it.
    while ((impl.pollCount = g_main_context_query(impl.context, impl.maxPriority, &wait, impl.pollFds.data(),
                                                  static_cast<gint>(impl.pollFds.size()))) >
           static_cast<gint>(impl.pollFds.size()))
        impl.pollFds.resize(static_cast<std::size_t>(impl.pollCount));
    // GLib takes its event bits from the system's poll, so they are cast and not translated.
    for (gint i = 0; i < impl.pollCount; ++i)
        watched.push_back({impl.pollFds[static_cast<std::size_t>(i)].fd,
                           static_cast<short>(impl.pollFds[static_cast<std::size_t>(i)].events), 0});
    // GLib answers in milliseconds, with -1 for no limit, and the shorter wait wins: 250 turns a
    // timeout of 1 second, or of none, into 0.25.
    if (wait >= 0) timeout = timeout < 0 ? wait / 1000.0 : std::min(timeout, wait / 1000.0);
}

void AtspiBridge::dispatch(const std::vector<pollfd>& watched) {
    Impl& impl = *m_impl;
    // Results are matched by index, so watched must begin with the entries prepareWait added, in
    // the same order.
    for (gint i = 0; i < impl.pollCount && static_cast<std::size_t>(i) < watched.size(); ++i)
        impl.pollFds[static_cast<std::size_t>(i)].revents =
            static_cast<gushort>(watched[static_cast<std::size_t>(i)].revents);
    // Dispatching runs the sources that are ready, among them the adaptor's, whose handlers call
    // the ATK functions above.
    if (g_main_context_check(impl.context, impl.maxPriority, impl.pollFds.data(), impl.pollCount))
        g_main_context_dispatch(impl.context);
}

} // namespace platform
