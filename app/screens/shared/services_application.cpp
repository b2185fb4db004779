#include "screens/shared/services_application.h"

#include "core/utils/horloge.h"
#include "core/widgets/dialogues_systeme.h"
#include "services/imprimante_ticket.h"

const Horloge* horlogeSysteme() { return &Horloge::systeme(); }

DialoguesSysteme* dialoguesSysteme() { return &DialoguesSysteme::systeme(); }

// The post's printer over its stored settings, for the services a test builds without one.
ImprimanteTicket* imprimanteSysteme() {
    static ImprimantePoste p;
    return &p;
}
