// The recipient picker's search field, on a real PayVC from the storyboard in a headless app:
// random field texts (ill-formed UTF-8 included) edited through the delegate with random UTF-16
// ranges (inside surrogate pairs, past the end, near SIZE_MAX) and through the field's own
// editing (typing over a selection, moving, deleting, the clipboard), with rows chosen between
// edits. After each step the field's selection lies on character boundaries inside its text and
// the picker's lists agree with each other; the table and the field are then laid out and drawn.

#include "app/AppDelegate.h"
#include "platform/animation/LayerRenderer.h"
#include "platform/automation/HeadlessHost.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/text_ranges.h"
#include "screens/pay/PayVC.h"
#include "screens/screen_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <limits>
#include <string>

namespace {

platform::HeadlessHost* g_host = nullptr;
// One picker for the whole run, put back as it opened before each input: opening one from the
// storyboard costs more than the edits.
std::shared_ptr<PayVC> g_picker;

[[noreturn]] void fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "contact_search: %s (field text %zu bytes)\n", what, text.size());
    std::abort();
}

std::size_t offsetNear(FuzzedDataProvider& input, std::size_t length) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return input.ConsumeIntegralInRange<std::size_t>(0, length + 2);
    case 1:
        return std::numeric_limits<std::size_t>::max() - input.ConsumeIntegralInRange<std::size_t>(0, 2);
    case 2:
        return std::numeric_limits<std::size_t>::max() / 2 + input.ConsumeIntegralInRange<std::size_t>(0, 2);
    default:
        return input.ConsumeIntegral<std::size_t>();
    }
}

NSRange rangeNear(FuzzedDataProvider& input, const std::string& text) {
    std::size_t length = utf16Length(text);
    std::size_t location = offsetNear(input, length);
    return {location, offsetNear(input, length)};
}

void check(const PayVC& picker, const UITextField& field) {
    const std::string& text = field.text();
    NSRange selection = field.selectedRange();
    if (selection.end() > utf16Length(text) || !rangeMapsOntoText(text, selection))
        fail("the selection is not on character boundaries inside the text", text);
    for (auto it = picker.nameSelected.begin(); it != picker.nameSelected.end(); ++it)
        if (std::find(it + 1, picker.nameSelected.end(), *it) != picker.nameSelected.end())
            fail("a name is chosen twice", text);
    // With no match the table shows one row: the term itself, as a new recipient.
    if (picker.arrData.empty() && picker.updatedText.empty()) fail("no contact and no term to show", text);
    for (const Contacts& contact : picker.arrData)
        if (std::find(picker.arrSearch.begin(), picker.arrSearch.end(), contact) == picker.arrSearch.end())
            fail("a match that is not a contact", text);
}

void choose(PayVC& picker, UITableView& table, UITextField& field, FuzzedDataProvider& input) {
    long rows = picker.numberOfRowsInSection(table, 0);
    long row = input.ConsumeIntegralInRange<long>(0, rows - 1);
    std::string chosen = picker.arrData.empty() ? picker.updatedText : picker.arrData[row].name;
    picker.didSelectRowAtIndexPath(table, {0, row});
    std::string names;
    for (const std::string& name : picker.nameSelected)
        names += name + ",";
    if (field.text() != names) fail("the field does not list the chosen names", field.text());
    if (std::find(picker.nameSelected.begin(), picker.nameSelected.end(), chosen) ==
        picker.nameSelected.end())
        fail("the chosen row is not among the names", field.text());
    if (!picker.updatedText.empty() || picker.arrData != picker.arrSearch)
        fail("choosing did not show every contact again", field.text());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_host = new platform::HeadlessHost();
    g_host->launch("AppDelegate");
    g_picker = instantiateScreen<PayVC>("PayVC");
    g_picker->price = "$12";
    g_host->window()->addSubview(g_picker->view());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    auto& picker = g_picker;
    auto field = requiredOutlet(*picker, picker->tfTO, "tfTO");
    auto table = requiredOutlet(*picker, picker->tblContact, "tblContact");
    picker->nameSelected.clear();
    picker->updatedText.clear();
    picker->arrData = picker->arrSearch;
    table->reloadData();
    UIPasteboard::generalPasteboard().setString("");
    field->becomeFirstResponder();
    field->setText(input.ConsumeRandomLengthString(64));

    for (int step = 0; step < 24 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            // What a keyboard offers the delegate (always well-formed text), applied as a field
            // would apply it.
            NSRange range = rangeNear(input, field->text());
            std::string replacement = platform::wellFormedUTF8(input.ConsumeRandomLengthString(16));
            if (!picker->shouldChangeCharactersInRange(*field, range, replacement))
                fail("the picker refused an edit", field->text());
            field->setText(replacingCharactersInRange(field->text(), range, replacement));
            break;
        }
        case 1:
            choose(*picker, *table, *field, input);
            break;
        case 2:
            field->setSelectedRange(rangeNear(input, field->text()));
            field->insertText(input.ConsumeRandomLengthString(16));
            break;
        case 3:
            field->performEditingCommand(static_cast<UITextEditingCommand>(
                input.ConsumeIntegralInRange<int>(0, static_cast<int>(UITextEditingCommand::Return))));
            break;
        case 4:
            field->setMarkedText(input.ConsumeRandomLengthString(8));
            break;
        default:
            field->setText(input.ConsumeRandomLengthString(64));
            break;
        }
        check(*picker, *field);
    }

    table->layoutIfNeeded();
    field->layoutIfNeeded();
    platform::LayerRenderer::renderToBitmap(field->layer(), 1, g_host->clock().now());
    field->resignFirstResponder();
    g_host->settle();
    return 0;
}
