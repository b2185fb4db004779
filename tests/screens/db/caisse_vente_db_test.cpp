// The registers page against the real server.

#include "core/widgets/interrupteur.h"
#include "parametres_fixture.h"
#include "screens/parametres/caisse_vente_screen.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using CaisseVenteDb = PagesParametresDb;


}  // namespace
