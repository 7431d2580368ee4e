/*
 * Works with two copies of the contacts: arrSearch stays whole once the view has loaded, while
 * arrData is what the table shows and is narrowed by edits of the field. When no contact matches,
 * arrData is empty and the table offers one row made from updatedText, so a typed name can be
 * picked too. A pick joins nameSelected, the field is rewritten from that list and the whole
 * contact list returns. The search reads the text after the last comma, which is why each name is
 * written with a comma behind it.
 */
#include "screens/pay/PayVC.h"

#include "platform/foundation/random_source.h"
#include "platform/foundation/text_case.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/text_ranges.h"
#include "screens/pay/CommonCell.h"
#include "screens/pay/MessageVC.h"
#include "screens/screen_support.h"

#include <algorithm>

ORVALO_REGISTER_CLASS(PayVC, UIViewController) {
    c.outlet("lblPrice", &PayVC::lblPrice);
    c.outlet("tfTO", &PayVC::tfTO);
    c.outlet("btnCash", &PayVC::btnCash);
    c.outlet("btnBitcoin", &PayVC::btnBitcoin);
    c.outlet("tblContact", &PayVC::tblContact);
    c.outlet("vweNoResult", &PayVC::vweNoResult);
    c.action("btnCrossAction", &PayVC::btnCrossAction);
    c.action("btnPayAction", &PayVC::btnPayAction);
    c.action("btnCashAction", &PayVC::btnCashAction);
    c.action("btnBitcoinAction", &PayVC::btnBitcoinAction);
}

PayVC::PayVC() : arrData(builtInContacts()) {}

void PayVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    requiredOutlet(*this, lblPrice, "lblPrice")->setText(price);
    requiredOutlet(*this, vweNoResult, "vweNoResult")->setHidden(true);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    // Copied while arrData still holds all the contacts from the constructor; later searches
    // refill arrData from here.
    arrSearch = arrData;
}

void PayVC::btnCrossAction() {
    dismissViewControllerAnimated(true);
}

void PayVC::btnPayAction() {
    auto message = instantiateScreen<MessageVC>("MessageVC");
    message->setModalPresentationStyle(UIModalPresentationStyle::overFullScreen);
    // Without a navigation controller around this screen, nothing opens.
    if (auto navigation = navigationController()) navigation->pushViewController(message, true);
}

void PayVC::styleMethod(UIButton& button, bool chosen) {
    button.setBackgroundColor(chosen ? UIColor::greenColor() : UIColor::lightGrayColor());
    button.setTitleColor(chosen ? UIColor::blackColor() : UIColor::whiteColor(), UIControlStateNormal);
}

// Both buttons are restyled on each choice, so one always undoes the look of the other.
void PayVC::btnCashAction() {
    styleMethod(*requiredOutlet(*this, btnCash, "btnCash"), true);
    styleMethod(*requiredOutlet(*this, btnBitcoin, "btnBitcoin"), false);
}

void PayVC::btnBitcoinAction() {
    styleMethod(*requiredOutlet(*this, btnBitcoin, "btnBitcoin"), true);
    styleMethod(*requiredOutlet(*this, btnCash, "btnCash"), false);
}

long PayVC::numberOfSectionsInTableView(UITableView&) {
    return 1;
}

long PayVC::numberOfRowsInSection(UITableView&, long) {
    // No match still needs one row, for the name as typed.
    return arrData.empty() ? 1 : static_cast<long>(arrData.size());
}

std::shared_ptr<UITableViewCell> PayVC::cellForRowAtIndexPath(UITableView& tableView,
                                                              const NSIndexPath& indexPath) {
    auto cell = dequeueCell<CommonCell>(tableView, "CommonCell", indexPath);
    cell->setSelectionStyle(UITableViewCellSelectionStyle::None);
    auto name = requiredOutlet(*cell, cell->lblName, "lblName");
    auto number = requiredOutlet(*cell, cell->lblNumber, "lblNumber");
    auto initial = requiredOutlet(*cell, cell->lblImage, "lblImage");
    // Row and pick must make the same choice between updatedText and arrData, or a tap would add a
    // name other than the one shown.
    const std::string& shown =
        arrData.empty() ? updatedText : arrData.at(static_cast<std::size_t>(indexPath.row)).name;
    name->setText(shown);
    number->setText(arrData.empty() ? candidatePhone
                                    : arrData.at(static_cast<std::size_t>(indexPath.row)).phone);
    initial->setText(platform::uppercased(platform::firstCharacter(shown)));
    // The divisor is the largest 32-bit value, so each channel lies between 0 and 1. The colour is
    // drawn afresh each time a cell is filled, so a contact's disc changes on reload.
    double red = platform::arc4random() / 4294967295.0;
    double green = platform::arc4random() / 4294967295.0;
    double blue = platform::arc4random() / 4294967295.0;
    initial->setBackgroundColor(UIColor(red, green, blue, 1.0));
    return cell;
}

std::optional<CGFloat> PayVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return rowHeight;
}

void PayVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    std::string chosen =
        arrData.empty() ? updatedText : arrData.at(static_cast<std::size_t>(indexPath.row)).name;
    // Picking a name again adds nothing, but the field is still rewritten, which removes the
    // search term.
    if (std::find(nameSelected.begin(), nameSelected.end(), chosen) == nameSelected.end())
        nameSelected.push_back(chosen);
    // Picks of Nilo and Isko give "Nilo,Isko,", with the names in green and the commas in white.
    NSAttributedString names;
    for (const std::string& name : nameSelected) {
        names.append(NSAttributedString(name, {UIColor::greenColor(), std::nullopt}));
        names.append(NSAttributedString(",", {UIColor::whiteColor(), std::nullopt}));
    }
    requiredOutlet(*this, tfTO, "tfTO")->setAttributedText(names);
    updatedText.clear();
    arrData = arrSearch;
    showList();
}

bool PayVC::shouldChangeCharactersInRange(UITextField& textField, NSRange range, const std::string& string) {
    const std::string& current = textField.text();
    // A range that does not fit the text cannot be applied here, so the list is left alone.
    if (!rangeMapsOntoText(current, range)) return true;
    // The field still holds its old text during this call, so the edited text is worked out here
    // for the search.
    std::string updated = replacingCharactersInRange(current, range, string);
    // Only an emptied field forgets the picks. After a partial deletion nameSelected is unchanged,
    // and the next pick writes its names back.
    if (updated.empty()) nameSelected.clear();

    // The term being typed: what follows the last comma, without its spaces.
    std::size_t comma = updated.rfind(',');
    std::string term = comma == std::string::npos ? updated : updated.substr(comma + 1);
    std::erase(term, ' ');
    if (term.empty()) {
        arrData = arrSearch;
        showList();
        return true;
    }
    // Case is ignored and the match may start anywhere: "Nilo, Ve" leaves the term "Ve", which
    // finds Veska and Torvel.
    std::string needle = platform::lowercased(term);
    arrData.clear();
    for (const Contacts& contact : arrSearch)
        if (platform::lowercased(contact.name).find(needle) != std::string::npos) arrData.push_back(contact);
    if (!arrData.empty()) {
        showList();
    } else {
        // Set before the reload, since the empty arrData makes the table build its single row from
        // this text.
        updatedText = term;
        requiredOutlet(*this, tblContact, "tblContact")->reloadData();
    }
    return true;
}

void PayVC::showList() {
    requiredOutlet(*this, vweNoResult, "vweNoResult")->setHidden(true);
    auto table = requiredOutlet(*this, tblContact, "tblContact");
    table->setHidden(false);
    table->reloadData();
}
