// IPv4 address words, host adapters and their MTU.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace gev {

// The four octets in network order as they lie in memory.
using AddressWord = uint32_t;

struct _AdapterInfo {
    AddressWord address = 0;
    AddressWord mask = 0;
    char name[260] = {};
};

// Dotted text to address word; 0 when the text is not four decimal groups of 0..255.
AddressWord stoi4(const std::string& text);
std::string i4tos(AddressWord address);

// Appends the host's broadcast-capable IPv4 adapters; returns 0.
int enumAdapters(std::list<_AdapterInfo>& adapters);

// MTU of the named interface; 1 when no socket could be made, 3 when the query failed.
int GetLocalMtu(AddressWord address, const std::string& name);

// Port in network order from a host-order number, and back.
uint16_t port_word(uint16_t host_port);
uint16_t host_port(uint16_t port_word);
// Address word to a host-order number (for registers) and back.
uint32_t address_number(AddressWord a);
AddressWord address_word(uint32_t number);

} // namespace gev
