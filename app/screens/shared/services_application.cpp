/*
 * Supplies the default clock and dialogs of ServicesApplication, as pointers to the shared system
 * instances.
 */
#include "screens/shared/services_application.h"

#include "core/utils/horloge.h"
#include "core/widgets/dialogues_systeme.h"

const Horloge* horlogeSysteme() { return &Horloge::systeme(); }

DialoguesSysteme* dialoguesSysteme() { return &DialoguesSysteme::systeme(); }
