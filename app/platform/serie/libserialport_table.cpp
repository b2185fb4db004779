/*
 * Hands out a table of libserialport functions looked up at run time, or null when they cannot all
 * be found. A substitute comes first; otherwise the real table is loaded on the first such call
 * and its outcome kept, failure included. One mutex guards both the substitute and that load.
 */
#include "platform/serie/libserialport_table.h"

#include "platform/symboles.h"

#include <QMutex>

#include <dlfcn.h>

namespace serie {
namespace {

using symboles::resoudre;

QMutex& verrouTable() {
    static QMutex m;
    return m;
}

// nullopt means no substitute, a null pointer inside stands for a missing library, and another
// pointer is the table to use.
std::optional<const FonctionsSerialport*>& substitut() {
    static std::optional<const FonctionsSerialport*> s;
    return s;
}

// Loaded once; a missing symbol counts as a missing library.
const FonctionsSerialport* charger() {
    // Static because the returned pointer outlives the call; the library stays open for the same
    // reason.
    static FonctionsSerialport table;
    void* b = dlopen("libserialport.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!b) return nullptr;
    const bool complet =
        resoudre(b, "sp_get_port_by_name", table.get_port_by_name) && resoudre(b, "sp_open", table.open) &&
        resoudre(b, "sp_new_config", table.new_config) &&
        resoudre(b, "sp_set_config_baudrate", table.set_config_baudrate) &&
        resoudre(b, "sp_set_config_bits", table.set_config_bits) &&
        resoudre(b, "sp_set_config_parity", table.set_config_parity) &&
        resoudre(b, "sp_set_config_stopbits", table.set_config_stopbits) &&
        resoudre(b, "sp_set_config_flowcontrol", table.set_config_flowcontrol) &&
        resoudre(b, "sp_set_config", table.set_config) && resoudre(b, "sp_blocking_write", table.blocking_write) &&
        resoudre(b, "sp_drain", table.drain) && resoudre(b, "sp_close", table.close) &&
        resoudre(b, "sp_free_config", table.free_config) && resoudre(b, "sp_free_port", table.free_port) &&
        resoudre(b, "sp_last_error_code", table.last_error_code) &&
        resoudre(b, "sp_last_error_message", table.last_error_message) &&
        resoudre(b, "sp_free_error_message", table.free_error_message);
    return complet ? &table : nullptr;
}

}  // namespace

const FonctionsSerialport* fonctionsSerialport() {
    QMutexLocker l(&verrouTable());
    // This tests the optional, not the pointer in it, so a substituted null is returned as it is.
    if (substitut()) return *substitut();
    static const FonctionsSerialport* reelle = charger();
    return reelle;
}

void remplacerFonctionsSerialport(std::optional<const FonctionsSerialport*> table) {
    QMutexLocker l(&verrouTable());
    substitut() = table;
}

}  // namespace serie
