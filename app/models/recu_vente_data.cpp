/*
 * Computes the figures that printed sales, orders, returns and register closings need beyond their
 * stored fields. Discount rates and totals are derived on demand from the record. Closing tickets
 * are assembled in two stages: the money lines common to each source, then the details that the
 * caller adds.
 */
#include "models/recu_vente_data.h"

// totalRegler is already net, so adding the discount back restores the gross: 9000 paid after 1000
// off gives 10.
double RecuVenteData::remisePct() const {
    const Montant base = totalRegler + remise;
    if (base <= Montant()) return 0;
    return double(remise.enCentimes()) / double(base.enCentimes()) * 100.0;
}

QString RecuVenteData::texteRemisePct() const {
    const qint64 base = (totalRegler + remise).enCentimes();
    if (base <= 0) return QStringLiteral("0");
    // In tenths of a percent, half away from zero, on the exact amounts.
    const qint64 r = remise.enCentimes() * 1000;
    // Adding or subtracting half the divisor before truncating rounds in integers: 100 off a base
    // of 300 gives 200300 / 600 = 333, printed "33.3".
    const qint64 dixiemes = (r >= 0 ? r * 2 + base : r * 2 - base) / (2 * base);
    if (dixiemes % 10 == 0) return QString::number(dixiemes / 10);
    const qint64 a = dixiemes < 0 ? -dixiemes : dixiemes;
    // The sign is written apart because -5 / 10 is 0 and would lose it: -5 tenths must print
    // "-0.5".
    return QStringLiteral("%1%2.%3").arg(dixiemes < 0 ? QStringLiteral("-") : QString()).arg(a / 10).arg(a % 10);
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
    // Both totals are needed; with either one absent, the gross inflows replace the whole sum, and
    // credit notes, account deposits and exchange supplements are not added again.
    const Montant entrees = totalVentes && totalVersements
                                ? *totalVentes + *totalVersements + avoirsCrees + versCompte + ajoutEchange()
                                : sysEspeces + sysMobile + sysCarte;
    return entrees + remboursementsAvance;
}

namespace arret_caisse_document {

ArretCaisseTicketData lignesTicketArret(const FluxCaisse& f, Montant sysEspeces, Montant versCompte,
                                        const ComptageArret& c) {
    // Designated initialisers must follow the declaration order of the struct. The fields left out
    // keep their defaults, so totalVentes and totalVersements are absent until a caller sets them.
    return {
        .avoirsCrees = f.avoirsCrees,
        .versCompte = versCompte,
        .sysEspeces = sysEspeces,
        .avoirsPayesEspeces = f.avoirsPayesEspeces,
        .depensesCaisse = f.depensesCaisse,
        .retoursProduitsEspeces = f.retoursProduitsEspeces,
        .avancesSalaire = f.avancesSalaireCaisse,
        .remboursementsAvance = f.remboursementsAvanceCaisse,
        .netEspeces = c.netEspeces,
        .sysMobile = f.sysMobile,
        .sysCarte = f.sysCarte,
        .netMobile = c.netMobile,
        .netCarte = c.netCarte,
        .avoirsPayesMobile = f.avoirsPayesMobile,
        .avoirsPayesCarte = f.avoirsPayesCarte,
        .depensesMobile = f.depensesCaisseMobile,
        .depensesCarte = f.depensesCaisseCarte,
        .echangeAjoutEspeces = f.echangeAjoutEspeces,
        .echangeAjoutMobile = f.echangeAjoutMobile,
        .echangeAjoutCarte = f.echangeAjoutCarte,
        .echangeRetourEspeces = f.echangeRetourEspeces,
        .echangeRetourMobile = f.echangeRetourMobile,
        .echangeRetourCarte = f.echangeRetourCarte,
        .cntEspeces = c.cntEspeces,
        .cntMobile = c.cntMobile,
        .cntCarte = c.cntCarte,
        .ecartEspeces = c.ecartEspeces(),
        .ecartMobile = c.ecartMobile(),
        .ecartCarte = c.ecartCarte(),
        .netSystemeGlobal = c.netSystemeGlobal(),
        .totalCompte = c.totalCompte(),
        .ecartGlobal = c.ecartGlobal(),
    };
}

ArretCaisseTicketData arretCaisseTicketDataFromHistorique(const ArretHistorique& a) {
    // The stored closing serves as its own flows, and its comptage supplies the differences. Both
    // totals stay absent, so totalEntree uses the gross inflows.
    ArretCaisseTicketData t = lignesTicketArret(a, a.sysEspeces, a.versCompteClient, a.comptage());
    t.dateArret = a.createdAt;
    t.periodeDebut = a.periodeDebut;
    t.periodeFin = a.periodeFin;
    t.nbTransactions = a.nbTransactions;
    t.agentNom = a.agentNom.value_or(QString());
    t.notes = a.notes;
    t.ecartStock = a.manqueSurplusStock;
    return t;
}

}  // namespace arret_caisse_document
