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
