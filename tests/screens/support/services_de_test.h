#pragma once
// The application's services of a test that does not watch the printer: they carry one of their own,
// the post's over the device settings the test stores. A test that watches the printer builds
// ServicesApplication over its own.

#include "core/widgets/tache.h"
#include "screens/shared/services_application.h"
#include "services/impression/imprimante_ticket.h"

// A base, so that the printer exists before the services are built over it.
struct ImprimanteDesServices {
    ImprimantePoste imprimantePoste;
};

struct ServicesDeTest : ImprimanteDesServices, ServicesApplication {
    ServicesDeTest() : ServicesApplication(imprimantePoste) {}
    ServicesDeTest(const ServicesDeTest&) = delete;
    ServicesDeTest& operator=(const ServicesDeTest&) = delete;
    // As at quitting: the screens' background reads (the printer's settings among them) end before
    // the printer goes.
    ~ServicesDeTest() { tache::attendreFin(); }
};
