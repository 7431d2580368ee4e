#pragma once

#include <string>
#include <vector>

// A recipient the pay flow offers.
struct Contacts {
    std::string name;
    std::string phone;

    friend bool operator==(const Contacts&, const Contacts&) = default;
};

// The built-in recipients, in the order the list shows them.
const std::vector<Contacts>& builtInContacts();
