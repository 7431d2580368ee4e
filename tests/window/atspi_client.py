"""Uses the app as a screen reader user would, through AT-SPI only: it finds elements by role
and name, clicks them through the action interface, sets the cash-out slider through the value
interface and types into the recipients field through the editable-text interface, and reads
back what the screens say."""

import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

# What the app announced: the events a screen reader listens to.
heard = {"children-changed": 0, "focus": 0, "value": 0}


def listen():
    def on_children(event):
        heard["children-changed"] += 1

    def on_focus(event):
        if event.detail1:
            heard["focus"] += 1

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
    click(app, "push button", "Add Cash")
    click(app, "push button", "$25")
    find(app, "label", contains="You added $25", timeout=6)
    click(app, "push button", "Done")
    balance = find(app, "label", "$25.00")
    print("balance reads", balance.name)
    home = find(app, "page tab", "Home")
    # The value of the tab that shows the balance, as text.
    shown = Atspi.Value.get_text(home)
    print("home tab value", shown)
    if shown != "$25":
        fail("the home tab's value is %r, not $25" % shown)

    click(app, "push button", "Cash Out")
    slider = find(app, "slider", "Amount")
    value = slider.queryValue()
    if value.maximumValue != 25:
        fail("the slider's maximum is %r, not 25" % value.maximumValue)
    value.currentValue = 10.0
    find(app, "label", "$10")
    print("slider set to", value.currentValue, "and the amount reads $10")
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

    # The keyboard's focus is announced too.
    find(app, "text", "Search or type a name").queryComponent().grabFocus()
    pump(0.5)
    print("heard:", heard)
    for kind in ("children-changed", "focus", "value"):
        if heard[kind] == 0:
            fail("the app sent no %s event" % kind)


main()
