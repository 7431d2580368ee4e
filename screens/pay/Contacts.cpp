/*
 * Builds the recipient list on the first call and keeps it, so the returned reference stays valid
 * for later callers.
 */
#include "screens/pay/Contacts.h"

const std::vector<Contacts>& builtInContacts() {
    static const std::vector<Contacts> contacts = {
        {"Nilo", "(897) 345-6567"},  {"Veska", "(897) 345-6567"},  {"Corriden", "(897) 345-6567"},
        {"Isko", "(897) 345-6567"},  {"Torvel", "(897) 345-6567"}, {"Emberly", "(897) 345-6567"},
        {"Saffo", "(897) 345-6567"}, {"Pelisa", "(897) 345-6567"},
    };
    return contacts;
}
