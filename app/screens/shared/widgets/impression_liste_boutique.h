#pragma once
// The printed listing of a list screen (core/widgets/impression_liste.h) over the shop's own
// settings, read through the settings service.

#include "core/widgets/impression_liste.h"

class DatabaseService;

namespace impressionliste {

// `db` null reads the default settings.
void imprimerListe(QWidget* ecran, DatabaseService* db, DemandeListe demande, ConstructeurListe construire);

}  // namespace impressionliste
