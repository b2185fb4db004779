#pragma once
// The libserialport calls of the customer display, reached through one table of function pointers.
// The real table is loaded from libserialport.so.0 at first use; when the library cannot be loaded
// there is no table and the display writes through the one-shot road. Tests put a fake table in
// its place (libserialport refuses pseudo-terminals).

#include <libserialport.h>

#include <optional>

namespace serie {

struct FonctionsSerialport {
    sp_return (*get_port_by_name)(const char* nom, sp_port** port) = nullptr;
    sp_return (*open)(sp_port* port, sp_mode mode) = nullptr;
    sp_return (*new_config)(sp_port_config** config) = nullptr;
    sp_return (*set_config_baudrate)(sp_port_config* config, int baud) = nullptr;
    sp_return (*set_config_bits)(sp_port_config* config, int bits) = nullptr;
    sp_return (*set_config_parity)(sp_port_config* config, sp_parity parite) = nullptr;
    sp_return (*set_config_stopbits)(sp_port_config* config, int stopbits) = nullptr;
    sp_return (*set_config_flowcontrol)(sp_port_config* config, sp_flowcontrol flux) = nullptr;
    sp_return (*set_config)(sp_port* port, const sp_port_config* config) = nullptr;
    sp_return (*blocking_write)(sp_port* port, const void* octets, size_t n, unsigned int limiteMs) = nullptr;
    sp_return (*drain)(sp_port* port) = nullptr;
    sp_return (*close)(sp_port* port) = nullptr;
    void (*free_config)(sp_port_config* config) = nullptr;
    void (*free_port)(sp_port* port) = nullptr;
    int (*last_error_code)() = nullptr;
    char* (*last_error_message)() = nullptr;
    void (*free_error_message)(char* message) = nullptr;
};

// The table in use; null when the library is not available.
const FonctionsSerialport* fonctionsSerialport();

// Replaces the table (null: as if the library could not be loaded); std::nullopt gives the real
// library back. For tests.
void remplacerFonctionsSerialport(std::optional<const FonctionsSerialport*> table);

}  // namespace serie
