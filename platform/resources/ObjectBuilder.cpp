/*
 * Turns a parsed node tree into live views in two passes. build() creates each object, applies its
 * properties and adds its children, noting in m_pending the nodes that name an outlet or an
 * action; connect() then resolves those notes, once the whole tree exists. Table prototypes are
 * not built here but registered as factories, each of which runs a fresh builder of its own for a
 * new cell. The nodes are held by plain pointer, so they must belong to the file that the builder
 * shares.
 */
#include "platform/resources/ObjectBuilder.h"

#include "platform/foundation/Fatal.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UITableView.h"
#include "platform/ui/UITableViewCell.h"
#include "platform/ui/UITextField.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

namespace {

// Without an event, an action is sent for the control's usual one.
UIControlEvents eventFor(const ResourceNode& node, const UIControl& control) {
    if (node.event) return *node.event;
    if (control.isKindOfClass(UISlider::staticClassInfo())) return UIControlEventValueChanged;
    if (control.isKindOfClass(UITextField::staticClassInfo())) return UIControlEventEditingChanged;
    return UIControlEventTouchUpInside;
}

} // namespace

ObjectBuilder::ObjectBuilder(std::shared_ptr<const ResourceFile> file, std::shared_ptr<NSObject> owner)
    : m_file(std::move(file)), m_owner(std::move(owner)) {}

void ObjectBuilder::fail(const ResourceNode& node, const std::string& message) const {
    fatalAt(m_file->where(node.line), message);
}

std::shared_ptr<NSObject> ObjectBuilder::build(const ResourceNode& node, std::optional<CGRect> defaultFrame) {
    return buildNode(node, {}, defaultFrame);
}

// Builds the object first and its children after it. The scope is taken by value, so what one
// child adds to it is not seen by its siblings. The default frame is not handed down: it concerns
// the root alone.
std::shared_ptr<NSObject> ObjectBuilder::buildNode(const ResourceNode& node,
                                                   std::vector<std::shared_ptr<NSObject>> scope,
                                                   std::optional<CGRect> defaultFrame) {
    std::shared_ptr<NSObject> object = node.classInfo->create();
    auto view = std::dynamic_pointer_cast<UIView>(object);
    if (!view) fail(node, "class '" + node.classInfo->name() + "' did not create a view");
    object->setOrigin(m_file->where(node.line));

    // The size must be in place before the children are added below, since their autoresizing
    // starts from it.
    if (defaultFrame && !node.hasProperty("frame")) view->setFrame(*defaultFrame);
    // Properties are applied in the order the file gives them. The lookup is not tested for null
    // because the parser has already refused names that the class does not have. A setter returns
    // an error text, empty on success.
    for (auto& [name, value] : node.properties)
        if (std::string error = (*node.classInfo->property(name))(*object, value); !error.empty())
            fail(node, name + ": " + error);

    // The scope is stored before the object joins it, so an object is never a candidate for
    // holding its own outlet.
    if (!node.outlet.empty() || !node.action.empty()) m_pending.push_back({&node, object, scope});

    if (auto table = std::dynamic_pointer_cast<UITableView>(object)) {
        for (const ResourceNode& prototype : node.prototypes) {
            // Each dequeue of a new cell builds the prototype again; its outlets go to the
            // cell, its actions to the table's owner.
            auto file = m_file;
            // Owner and table are captured weakly because the table stores this factory: a strong
            // reference to the table would be a cycle. The file is captured strongly, since
            // prototypeNode points into it.
            std::weak_ptr<NSObject> owner = m_owner;
            std::weak_ptr<UITableView> weakTable = table;
            const ResourceNode* prototypeNode = &prototype;
            table->registerPrototype(
                prototype.identifier, prototype.rowHeight,
                [file, owner, weakTable, prototypeNode]() -> std::shared_ptr<UITableViewCell> {
                    // The cell takes the row's size before its content is added, so the
                    // content's autoresizing works from the size it was laid out for.
                    auto liveTable = weakTable.lock();
                    // With a table 320 wide and a prototype row height of 60 the cell is 320 by
                    // 60. Without a height of its own the prototype takes the table's, and 44 if
                    // the table is gone.
                    CGSize size{liveTable ? liveTable->bounds().size.width : UIWindow::screenSize.width,
                                prototypeNode->rowHeight.value_or(liveTable ? liveTable->rowHeight() : 44)};
                    ObjectBuilder builder(file, owner.lock());
                    builder.m_cellSize = size;
                    auto cell = std::dynamic_pointer_cast<UITableViewCell>(builder.build(*prototypeNode));
                    // Outlets are wired before awakeFromNib, so the cell can use them there.
                    builder.connect();
                    if (cell) cell->awakeFromNib();
                    return cell;
                });
        }
        if (node.dataSourceIsOwner) {
            auto dataSource = std::dynamic_pointer_cast<UITableViewDataSource>(m_owner);
            if (!dataSource) fail(node, "the owner cannot be the table's data source");
            table->setDataSource(dataSource);
        }
        if (node.delegateIsOwner) {
            auto delegate = std::dynamic_pointer_cast<UITableViewDelegate>(m_owner);
            if (!delegate) fail(node, "the owner cannot be the table's delegate");
            table->setDelegate(delegate);
        }
    }

    if (auto field = std::dynamic_pointer_cast<UITextField>(object); field && node.delegateIsOwner) {
        auto delegate = std::dynamic_pointer_cast<UITextFieldDelegate>(m_owner);
        if (!delegate) fail(node, "the owner cannot be the text field's delegate");
        field->setDelegate(delegate);
    }

    // From here on the object is the nearest candidate for its children's outlets.
    scope.push_back(object);
    std::shared_ptr<UIView> container = view;
    if (auto cell = std::dynamic_pointer_cast<UITableViewCell>(object)) {
        // A scope of one means that this is the root of the build, so a cell nested deeper keeps
        // its own frame. A cell's children go into its content view rather than the cell itself.
        if (m_cellSize && scope.size() == 1) cell->setFrame(CGRect({0, 0}, *m_cellSize));
        container = cell->contentView();
    }
    for (const ResourceNode& child : node.children) {
        // The cast needs no check: buildNode fails on an object that is not a view.
        auto childView = std::static_pointer_cast<UIView>(buildNode(child, scope));
        container->addSubview(childView);
    }
    return object;
}

void ObjectBuilder::connect() {
    for (Pending& pending : m_pending) {
        const ResourceNode& node = *pending.node;
        if (!node.outlet.empty()) {
            pending.object->setOutletName(node.outlet);
            bool connected = false;
            // The scope has the nearest object last, so walking it backwards lets the closest
            // object that declares the outlet win. The owner is asked only when none of them does.
            for (auto it = pending.scope.rbegin(); it != pending.scope.rend() && !connected; ++it)
                if (auto* setter = (*it)->classInfo().outlet(node.outlet)) {
                    if (std::string error = (*setter)(**it, pending.object); !error.empty())
                        fail(node, error);
                    connected = true;
                }
            if (!connected) {
                const ClassInfo::OutletSetter* setter =
                    m_owner ? m_owner->classInfo().outlet(node.outlet) : nullptr;
                if (!setter)
                    fail(node, "no object here has an outlet '" + node.outlet + "'" +
                                   (m_owner ? " (the owner is " + m_owner->className() + ")" : ""));
                if (std::string error = (*setter)(*m_owner, pending.object); !error.empty())
                    fail(node, error);
            }
        }
        if (!node.action.empty()) {
            auto control = std::dynamic_pointer_cast<UIControl>(pending.object);
            if (!control) fail(node, "an action needs a control");
            // Repeats the parser's check, because an interface file is parsed without knowing its
            // owner.
            if (!m_owner || !m_owner->classInfo().action(node.action))
                fail(node, (m_owner ? m_owner->className() : std::string("the owner")) + " has no action '" +
                               node.action + "'");
            control->addTarget(m_owner, node.action, eventFor(node, *control));
        }
    }
    m_pending.clear();
}

} // namespace platform
