/*
 * Passes a list to the shared printing routine with a settings reader that keeps the db pointer,
 * so the database must outlive that reader.
 */
#include "screens/shared/widgets/impression_liste_boutique.h"

#include "services/parametres/parametres_service.h"

namespace impressionliste {

void imprimerListe(QWidget* ecran, DatabaseService* db, DemandeListe demande, ConstructeurListe construire) {
    LectureConfig lire;
    if (db) lire = [db] { return ParametresLecture(*db).getConfig(); };
    imprimerListe(ecran, std::move(lire), std::move(demande), std::move(construire));
}

}  // namespace impressionliste
