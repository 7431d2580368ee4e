"""Uses the app as a screen reader user would, through AT-SPI only: it finds elements by role
and name, clicks them through the action interface, sets the cash-out slider through the value
interface, types into the recipients field through the editable-text interface and reads it by
words and characters, and reads back what the screens say. On every screen it visits it asks
each object everything that each interface it offers can tell (atspi.sh then reads the app's
error output for what ATK or GLib complained of), and checks that each kind of element offers
the interfaces of its kind and no others."""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# What the app announced: the events a screen reader listens to; and what took focus, in turn.
heard = {"children-changed": 0, "focus": 0, "value": 0}
focused = []


def listen():
    def on_children(event):
        heard["children-changed"] += 1

    def on_focus(event):
        if event.detail1:
            heard["focus"] += 1
            try:
                focused.append((event.source.getRoleName(), event.source.name))
            except GLib.GError:
                focused.append(("gone", ""))

    def on_value(event):
        heard["value"] += 1

    pyatspi.Registry.registerEventListener(on_children, "object:children-changed")
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    pyatspi.Registry.registerEventListener(on_value, "object:property-change:accessible-value")


def pump(seconds):
    """Lets events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def fail(message):
    print("atspi: " + message, file=sys.stderr)
    sys.exit(1)


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Orvalo":
                return app
        pump(0.1)
    fail("no application named Orvalo on the accessibility bus")


def elements(node):
    """The tree below node; what goes away while it is walked is passed over."""
    try:
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.GError:
        return
    for child in children:
        if child is None:
            continue
        yield child
        yield from elements(child)


def find(app, role, name=None, contains=None, timeout=5.0):
    """The first shown element of the role whose name is name (or contains the text), waiting
    for the screens to settle."""
    deadline = time.time() + timeout
    while True:
        app.clearCache()
        for element in elements(app):
            try:
                if element.getRoleName() != role:
                    continue
                if name is not None and element.name != name:
                    continue
                if contains is not None and contains not in element.name:
                    continue
                if not element.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                return element
            except Exception:
                continue
        if time.time() > deadline:
            shown = [(e.getRoleName(), e.name) for e in elements(app)]
            fail("no %s named %r; shown: %s" % (role, name or contains, shown))
        pump(0.1)


def until(read, wanted, timeout=5.0):
    """What read gives once it gives wanted, or at the timeout."""
    deadline = time.time() + timeout
    while True:
        got = read()
        if got == wanted or time.time() > deadline:
            return got
        pump(0.1)


# The interfaces each role offers besides Accessible and Component.
INTERFACES = {
    "application": set(),
    "frame": set(),
    "page tab list": set(),
    "page tab": {"Action"},
    "push button": {"Action"},
    "slider": {"Value"},
    "text": {"Action", "Text", "EditableText"},
    "label": set(),
    "heading": set(),
    "image": set(),
}
COORDINATES = [Atspi.CoordType.SCREEN, Atspi.CoordType.WINDOW, Atspi.CoordType.PARENT]


def ask_everything(element):
    """Asks the element everything its interfaces can tell: what a screen reader reads."""
    element.get_name(), element.get_description(), element.get_role_name(), element.get_state_set()
    element.get_attributes(), element.get_relation_set(), element.get_index_in_parent()
    element.get_child_count(), element.get_object_locale()
    interfaces = set(element.get_interfaces())
    if element.get_role_name() == "application":
        element.get_toolkit_name(), element.get_toolkit_version(), element.get_id()
    if "Component" in interfaces:
        for coordinates in COORDINATES:
            box = Atspi.Component.get_extents(element, coordinates)
            Atspi.Component.contains(element, box.x + 1, box.y + 1, coordinates)
            Atspi.Component.get_accessible_at_point(element, box.x + 1, box.y + 1, coordinates)
            Atspi.Component.get_position(element, coordinates)
        Atspi.Component.get_size(element), Atspi.Component.get_layer(element)
        Atspi.Component.get_mdi_z_order(element), Atspi.Component.get_alpha(element)
    if "Action" in interfaces:
        for i in range(Atspi.Action.get_n_actions(element)):
            Atspi.Action.get_action_name(element, i), Atspi.Action.get_action_description(element, i)
            Atspi.Action.get_key_binding(element, i), Atspi.Action.get_localized_name(element, i)
    if "Value" in interfaces:
        Atspi.Value.get_current_value(element), Atspi.Value.get_minimum_value(element)
        Atspi.Value.get_maximum_value(element), Atspi.Value.get_minimum_increment(element)
        Atspi.Value.get_text(element)
    if "Text" in interfaces:
        count = Atspi.Text.get_character_count(element)
        Atspi.Text.get_text(element, 0, -1), Atspi.Text.get_caret_offset(element)
        Atspi.Text.get_default_attributes(element)
        for offset in range(count + 1):
            Atspi.Text.get_character_at_offset(element, offset)
            Atspi.Text.get_attribute_run(element, offset, True)
            for coordinates in COORDINATES:
                Atspi.Text.get_character_extents(element, offset, coordinates)
            for granularity in Atspi.TextGranularity.__enum_values__.values():
                Atspi.Text.get_string_at_offset(element, offset, granularity)
            for boundary in Atspi.TextBoundaryType.__enum_values__.values():
                Atspi.Text.get_text_before_offset(element, offset, boundary)
                Atspi.Text.get_text_at_offset(element, offset, boundary)
                Atspi.Text.get_text_after_offset(element, offset, boundary)
        Atspi.Text.get_range_extents(element, 0, count, Atspi.CoordType.SCREEN)
        Atspi.Text.get_offset_at_point(element, 0, 0, Atspi.CoordType.SCREEN)
        for i in range(Atspi.Text.get_n_selections(element)):
            Atspi.Text.get_selection(element, i)
    return interfaces


def ask_the_whole_tree(app, screen):
    """Every object of the tree asked everything, and each kind offering its interfaces only."""
    app.clearCache()
    count = 0
    for element in [app] + list(elements(app)):
        role = element.getRoleName()
        offered = ask_everything(element) - {"Accessible", "Component", "Collection"}
        if role in INTERFACES and offered != INTERFACES[role]:
            fail("on %s, the %s %r offers %s, not %s" % (screen, role, element.name, sorted(offered),
                                                         sorted(INTERFACES[role])))
        count += 1
    print("asked all %d objects on %s everything their interfaces tell" % (count, screen))


def click(app, role, name):
    element = find(app, role, name)
    action = element.queryAction()
    for _ in range(50):
        # While a screen still moves, the app takes no taps and says so.
        if action.doAction(0):
            print("clicked %s %r" % (role, name))
            return
        pump(0.1)
    fail("clicking %s %r did nothing" % (role, name))


def read_by_pieces(app, field):
    """Reads the field by words and characters, finds where a character is drawn, selects a
    range and reads it back, and copies and pastes through the field's own commands."""
    Atspi.EditableText.set_text_contents(field, "Veska Lind")
    if until(lambda: Atspi.Text.get_text(field, 0, -1), "Veska Lind") != "Veska Lind":
        fail("the field holds %r, not 'Veska Lind'" % Atspi.Text.get_text(field, 0, -1))
    word, char, start, boundary = (Atspi.TextGranularity.WORD, Atspi.TextGranularity.CHAR,
                                   Atspi.TextBoundaryType.WORD_START, Atspi.TextBoundaryType.WORD_END)
    cases = [
        ("the word at 7", Atspi.Text.get_string_at_offset(field, 7, word), ("Lind", 6, 10)),
        ("the word at 2", Atspi.Text.get_string_at_offset(field, 2, word), ("Veska ", 0, 6)),
        ("the character at 1", Atspi.Text.get_string_at_offset(field, 1, char), ("e", 1, 2)),
        ("the line at 3", Atspi.Text.get_string_at_offset(field, 3, Atspi.TextGranularity.LINE),
         ("Veska Lind", 0, 10)),
        ("the word at 7 by its end", Atspi.Text.get_text_at_offset(field, 7, boundary), (" Lind", 5, 10)),
        ("the word before 7", Atspi.Text.get_text_before_offset(field, 7, start), ("Veska ", 0, 6)),
        ("the word after 2", Atspi.Text.get_text_after_offset(field, 2, start), ("Lind", 6, 10)),
    ]
    for what, got, wanted in cases:
        if (got.content, got.start_offset, got.end_offset) != wanted:
            fail("%s is %r %d-%d, not %r %d-%d" % ((what, got.content, got.start_offset, got.end_offset)
                                                    + wanted))
    print("read 'Veska Lind' by words, characters and the line")

    box = field.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    first = Atspi.Text.get_character_extents(field, 1, Atspi.CoordType.SCREEN)
    second = Atspi.Text.get_character_extents(field, 2, Atspi.CoordType.SCREEN)
    inside = (first.width > 0 and first.height > 0 and box.x <= first.x and first.x + first.width <=
              box.x + box.width and box.y <= first.y and first.y + first.height <= box.y + box.height)
    if not inside or second.x < first.x + first.width - 1:
        fail("the character at 1 is drawn at %s and the one at 2 at %s, in a field at %s" %
             ((first.x, first.y, first.width, first.height), (second.x, second.y, second.width),
              (box.x, box.y, box.width, box.height)))
    print("the character at 1 is drawn inside the field, the one at 2 after it")

    if not Atspi.Text.set_selection(field, 0, 6, 10):
        fail("the field took no selection")
    selected = until(lambda: (lambda r: (r.start_offset, r.end_offset))(Atspi.Text.get_selection(field, 0)),
                     (6, 10))
    if selected != (6, 10) or Atspi.Text.get_n_selections(field) != 1:
        fail("the selection is %s, not 6-10" % (selected,))
    if Atspi.Text.add_selection(field, 0, 2):
        fail("a second selection was taken where only one can be")
    Atspi.Text.remove_selection(field, 0)
    if until(lambda: Atspi.Text.get_n_selections(field), 0) != 0 or Atspi.Text.get_caret_offset(field) != 10:
        fail("removing the selection left %d selections, the caret at %d" %
             (Atspi.Text.get_n_selections(field), Atspi.Text.get_caret_offset(field)))
    print("selected 6-10, read it back, and removed it")

    Atspi.EditableText.copy_text(field, 0, 5)
    Atspi.EditableText.paste_text(field, 10)
    pasted = until(lambda: Atspi.Text.get_text(field, 0, -1), "Veska LindVeska")
    Atspi.EditableText.cut_text(field, 0, 6)
    cut = until(lambda: Atspi.Text.get_text(field, 0, -1), "LindVeska")
    if (pasted, cut) != ("Veska LindVeska", "LindVeska"):
        fail("copying 0-5 and pasting at 10 gave %r, then cutting 0-6 %r" % (pasted, cut))
    print("copied, pasted and cut through the field's commands")


def main():
    listen()
    app = application()
    frame = find(app, "frame", "Orvalo")
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if extents.width <= 0 or extents.height <= 0:
        fail("the frame has no extents on the screen")

    click(app, "page tab", "Home")
    if not find(app, "page tab", "Home").getState().contains(pyatspi.STATE_SELECTED):
        fail("the Home tab is not selected after a click")
    ask_the_whole_tree(app, "home")
    home_elements = {(e.getRoleName(), e.name) for e in elements(app)}
    del focused[:]
    click(app, "push button", "Add Cash")
    find(app, "push button", "$25")
    # Opening the sheet moves a screen reader's focus into it, to its first element.
    sheet_elements = {(e.getRoleName(), e.name) for e in elements(app)} - home_elements
    until(lambda: any(f in sheet_elements for f in focused), True)
    if not any(f in sheet_elements for f in focused):
        fail("opening the sheet focused nothing in it; focus went to %s; the sheet has %s" %
             (focused, sorted(sheet_elements)))
    print("the sheet took focus:", focused[-1])
    click(app, "push button", "$25")
    find(app, "label", contains="You added $25", timeout=6)
    click(app, "push button", "Done")
    balance = find(app, "label", "$25.00")
    print("balance reads", balance.name)
    home = find(app, "page tab", "Home")
    # The tab that shows the balance says it beside its name.
    shown = until(lambda: home.get_description(), "$25")
    print("home tab says", shown)
    if shown != "$25":
        fail("the home tab's description is %r, not $25" % shown)

    click(app, "push button", "Cash Out")
    slider = find(app, "slider", "Amount")
    value = slider.queryValue()
    if value.maximumValue != 25:
        fail("the slider's maximum is %r, not 25" % value.maximumValue)
    value.currentValue = 10.0
    find(app, "label", "$10")
    print("slider set to", value.currentValue, "and the amount reads $10")
    ask_the_whole_tree(app, "the cash-out sheet")
    click(app, "push button", "Close")
    find(app, "push button", "Account")

    click(app, "page tab", "Pay")
    click(app, "push button", "5")
    find(app, "label", "$5")
    click(app, "push button", "Pay")
    field = find(app, "text", "Search or type a name")
    field.queryEditableText().insertText(0, "ve", 2)
    typed = until(lambda: field.queryText().getText(0, -1), "ve")
    if typed != "ve":
        fail("the field holds %r after typing" % typed)
    find(app, "push button", contains="Veska")
    find(app, "push button", contains="Torvel")
    for element in elements(app):
        if element.getRoleName() == "push button" and "Nilo" in element.name:
            fail("Nilo is still listed after searching for ve")
    print("typed 've': Veska and Torvel are listed")
    ask_the_whole_tree(app, "the recipients")
    read_by_pieces(app, field)

    # The keyboard's focus is announced too.
    find(app, "text", "Search or type a name").queryComponent().grabFocus()
    pump(0.5)
    print("heard:", heard)
    for kind in ("children-changed", "focus", "value"):
        if heard[kind] == 0:
            fail("the app sent no %s event" % kind)


main()
