// The ESC/POS tickets of the register: the closing and the printer test.

#include "services/impression/tickets_escpos.h"

#include "services/impression/cadre_escpos.h"
#include "models/recu_vente_data.h"

namespace ticketsescpos {

QByteArray construireArretCaisse(const ArretCaisseTicketData& a, const ConfigCave& boutique,
                                 const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(boutique, QStringLiteral("ARRET DE CAISSE"));
    t.ligne(QStringLiteral("Date : ") + _df(a.dateArret), s.texte());
    t.ligne(QStringLiteral("Periode : %1 -> %2").arg(_df(a.periodeDebut), _df(a.periodeFin)), s.texte());
    t.ligne(QStringLiteral("Nb transactions : %1").arg(a.nbTransactions), s.texte());
    t.ligne(QStringLiteral("Agent : ") + (a.agentNom.isEmpty() ? QStringLiteral("-") : a.agentNom), s.texte());
    t.regle();
    t.ligne(QStringLiteral("RESUME SYSTEME"), s.gras());
    auto montant = [&](const QString& libelle, const Montant& m) {
        t.ligne(libelle + QStringLiteral(" : ") + _fmt(m), s.texte());
    };
    // An outflow carries its minus only when there is one: never "-0".
    auto sortie = [&](const QString& libelle, const Montant& m, const escpos::Style& st) {
        t.ligne(libelle + QStringLiteral(" : ") + (m > Montant() ? QStringLiteral("-") : QString()) + _fmt(m), st);
    };
    t.ligne(QStringLiteral("ENTREES"), s.gras());
    if (a.totalVentes && a.totalVersements) {
        montant(QStringLiteral("Ventes (tous moyens)"), *a.totalVentes);
        montant(QStringLiteral("Versements (tous moyens)"), *a.totalVersements);
        montant(QStringLiteral("Avoirs crees"), a.avoirsCrees);
        montant(QStringLiteral("Versement compte"), a.versCompte);
        montant(QStringLiteral("Ajout echange"), a.ajoutEchange());
    } else {
        // A stored closing keeps the inflows by mode only; what they hold is told beside them.
        montant(QStringLiteral("Especes brutes"), a.sysEspeces);
        montant(QStringLiteral("Mobile brut"), a.sysMobile);
        montant(QStringLiteral("Carte brute"), a.sysCarte);
        t.ligne(QStringLiteral("(dont avoirs crees %1, versement compte %2, ajout echange %3)")
                    .arg(_fmt(a.avoirsCrees), _fmt(a.versCompte), _fmt(a.ajoutEchange())),
                s.texte());
    }
    montant(QStringLiteral("Rembours. avance"), a.remboursementsAvance);
    t.ligne(QStringLiteral("TOTAL ENTREE : ") + _fmt(a.totalEntree()), s.gras());
    t.ligne(QStringLiteral("SORTIES"), s.gras());
    sortie(QStringLiteral("Avoirs payes"), a.avoirsPayes(), s.texte());
    sortie(QStringLiteral("Retours produits"), a.retoursProduitsEspeces, s.texte());
    sortie(QStringLiteral("Depenses caisse"), a.depenses(), s.texte());
    sortie(QStringLiteral("Avance salaire"), a.avancesSalaire, s.texte());
    sortie(QStringLiteral("Retour echange"), a.retourEchange(), s.texte());
    sortie(QStringLiteral("TOTAL SORTIE"), a.totalSortie(), s.gras());
    t.regle();
    t.ligne(QStringLiteral("NET ESPECES : ") + t.montant(a.netEspeces), s.grandTotal(escpos::Alignement::gauche));
    montant(QStringLiteral("NET MOBILE"), a.netMobile);
    montant(QStringLiteral("NET CARTE"), a.netCarte);
    t.ligne(QStringLiteral("NET SYSTEME : ") + _fmt(a.netSystemeGlobal), s.gras());
    t.regle();
    t.ligne(QStringLiteral("COMPTAGE PHYSIQUE"), s.gras());
    t.ligne(QStringLiteral("Especes comptees : %1 (%2)").arg(_fmt(a.cntEspeces), signe(a.ecartEspeces)), s.texte());
    t.ligne(QStringLiteral("Mobile compte : %1 (%2)").arg(_fmt(a.cntMobile), signe(a.ecartMobile)), s.texte());
    t.ligne(QStringLiteral("Carte comptee : %1 (%2)").arg(_fmt(a.cntCarte), signe(a.ecartCarte)), s.texte());
    t.regle();
    t.ligne(QStringLiteral("TOTAL (Esp+Mob+Carte) : %1 (%2)").arg(_fmt(a.totalCompte), signe(a.ecartGlobal)), s.gras());
    t.regle();
    t.ligne(QStringLiteral("Ecart caisse : ") + signe(a.ecartGlobal), s.texte());
    t.ligne(QStringLiteral("Ecart stock : ") + signe(a.ecartStock), s.texte());
    t.ligne(QStringLiteral("ECART GENERAL : ") + signe(a.ecartGeneral()), s.gras());
    if (!a.notes.isEmpty()) {
        t.regle();
        t.ligne(QStringLiteral("Notes : ") + a.notes, s.texte());
    }
    t.pied(true);
    return t.fin();
}

QByteArray construireTest(const QString& nomBoutique, const TicketPrinterConfig& c, const QDateTime& maintenant) {
    Ticket t(c);
    const escpos::Style normal{false, Taille::normale, escpos::Alignement::centre};
    t.ligne(nomBoutique, t.s().titre());
    const QDateTime l = maintenant.toLocalTime();
    t.ligne(_dDate(l) + QStringLiteral("  ") + l.toString(QStringLiteral("HH:mm")), normal);
    t.regle();
    t.ligne(QStringLiteral("TEST IMPRESSION"), t.s().petitGras());
    t.regle();
    t.ligne(QStringLiteral("Imprimante operationnelle"), normal);
    if (!c.piedTicket.isEmpty()) {
        t.g().avance(1);
        t.ligne(c.piedTicket, normal);
    }
    return t.fin();
}

}  // namespace ticketsescpos
