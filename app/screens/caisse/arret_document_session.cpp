/*
 * Turns the closing dialog's snapshot into the data of arret_caisse_document, which draws the
 * page, so the layout is not decided here.
 */
#include "screens/caisse/arret_document_session.h"

#include "services/caisse/arret_caisse_document.h"

QByteArray _construireArretPdf(const _ArretSnapshot& s, const ConfigCave& config, bool a4,
                               const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras, const QDateTime& imprimeLe) {
    // The counts go in a fixed order: cash, Mobile Money, card.
    return arret_caisse_document::genererDocumentArret(
        arret_caisse_document::DonneesDocumentArret::depuisSession(s.data, s.cntEspeces, s.cntMobile, s.cntCarte,
                                                                   s.notes, s.agentNom, s.dateArret),
        config, a4, regulier, gras, imprimeLe);
}
