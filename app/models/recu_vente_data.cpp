#include "models/recu_vente_data.h"

double RecuVenteData::remisePct() const {
    const Montant base = totalRegler + remise;
    if (base <= Montant()) return 0;
    return double(remise.enCentimes()) / double(base.enCentimes()) * 100.0;
}

Montant BonCommandeVenteData::montantTotal() const {
    Montant t;
    for (const LigneVente& l : lignes) t += l.prixUnitaire * l.quantite;
    return t;
}

Montant RetourTicketData::montantTotal() const {
    Montant t;
    for (const LigneRetour& l : lignes) t += l.prixUnitaire * l.quantite;
    return t;
}

Montant ArretCaisseTicketData::totalEntree() const {
    const Montant entrees = totalVentes && totalVersements
                                ? *totalVentes + *totalVersements + avoirsCrees + versCompte + ajoutEchange()
                                : sysEspeces + sysMobile + sysCarte;
    return entrees + remboursementsAvance;
}

namespace arret_caisse_document {

ArretCaisseTicketData arretCaisseTicketDataFromHistorique(const ArretHistorique& a) {
    return {
        .dateArret = a.createdAt,
        .periodeDebut = a.periodeDebut,
        .periodeFin = a.periodeFin,
        .nbTransactions = a.nbTransactions,
        .agentNom = a.agentNom.value_or(QString()),
        .notes = a.notes,
        .totalVentes = std::nullopt,
        .totalVersements = std::nullopt,
        .avoirsCrees = a.avoirsCrees,
        .versCompte = a.versCompteClient,
        .sysEspeces = a.sysEspeces,
        .avoirsPayesEspeces = a.avoirsPayesEspeces,
        .depensesCaisse = a.depensesCaisse,
        .retoursProduitsEspeces = a.retoursProduitsEspeces,
        .avancesSalaire = a.avancesSalaireCaisse,
        .remboursementsAvance = a.remboursementsAvanceCaisse,
        .netEspeces = a.netEspeces(),
        .sysMobile = a.sysMobile,
        .sysCarte = a.sysCarte,
        .netMobile = a.netMobile(),
        .netCarte = a.netCarte(),
        .avoirsPayesMobile = a.avoirsPayesMobile,
        .avoirsPayesCarte = a.avoirsPayesCarte,
        .depensesMobile = a.depensesCaisseMobile,
        .depensesCarte = a.depensesCaisseCarte,
        .echangeAjoutEspeces = a.echangeAjoutEspeces,
        .echangeAjoutMobile = a.echangeAjoutMobile,
        .echangeAjoutCarte = a.echangeAjoutCarte,
        .echangeRetourEspeces = a.echangeRetourEspeces,
        .echangeRetourMobile = a.echangeRetourMobile,
        .echangeRetourCarte = a.echangeRetourCarte,
        .cntEspeces = a.cntEspeces,
        .cntMobile = a.cntMobile,
        .cntCarte = a.cntCarte,
        .ecartEspeces = a.ecartEspeces(),
        .ecartMobile = a.ecartMobile(),
        .ecartCarte = a.ecartCarte(),
        .netSystemeGlobal = a.netSystemeGlobal(),
        .totalCompte = a.totalCompte(),
        .ecartGlobal = a.ecartGlobal(),
        .ecartStock = a.manqueSurplusStock,
    };
}

}  // namespace arret_caisse_document
