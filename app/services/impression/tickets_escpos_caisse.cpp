// The ESC/POS tickets of the register: the closing and the printer test.

#include "services/impression/tickets_escpos.h"

#include "core/utils/formatters.h"
#include "services/impression/cadre_escpos.h"
#include "models/recu_vente_data.h"

namespace ticketsescpos {

// Prints the closing in the order it is read: the system's inflows and outflows, the net per
// payment mode, the physical count, then the differences. The totals and differences come ready
// from the data and are not added up here, so a new inflow or outflow line also needs its share in
// the matching total there.
QByteArray construireArretCaisse(const ArretCaisseTicketData& a, const ConfigCave& boutique,
                                 const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.ouverture(boutique, QStringLiteral("ARRET DE CAISSE"));
    t.ligne(QStringLiteral("Date : ") + _df(a.dateArret), s.texte());
    // Both dates go in through one arg() call, which fills %1 and %2 in a single pass.
    t.ligne(QStringLiteral("Periode : %1 -> %2").arg(_df(a.periodeDebut), _df(a.periodeFin)), s.texte());
    t.ligne(QStringLiteral("Nb transactions : %1").arg(a.nbTransactions), s.texte());
    t.ligne(QStringLiteral("Agent : ") + (a.agentNom.isEmpty() ? QStringLiteral("-") : a.agentNom), s.texte());
    t.regle();
    t.ligne(QStringLiteral("RESUME SYSTEME"), s.gras());
    auto montant = [&](const QString& libelle, const Montant& m) {
        t.ligne(libelle + QStringLiteral(" : ") + texteMontant(m, StyleMontant::ticket), s.texte());
    };
    // An outflow carries its minus only when there is one: never "-0".
    auto sortie = [&](const QString& libelle, const Montant& m, const escpos::Style& st) {
        // The minus is added by hand to a positive amount: 500 prints as -500, while zero prints
        // with no sign. Outflows are therefore expected as positive figures.
        t.ligne(libelle + QStringLiteral(" : ") + (m > Montant() ? QStringLiteral("-") : QString()) +
                    texteMontant(m, StyleMontant::ticket),
                st);
    };
    t.ligne(QStringLiteral("ENTREES"), s.gras());
    // The detailed inflows need both totals. If either one is absent the other is not printed, and
    // the figures by mode are used instead.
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
        // These three amounts are already inside the gross figures above, hence the brackets: with
        // 5000 of credit notes created in a gross of 100000, the 5000 must not be added again.
        t.ligne(QStringLiteral("(dont avoirs crees %1, versement compte %2, ajout echange %3)")
                    .arg(texteMontant(a.avoirsCrees, StyleMontant::ticket),
                         texteMontant(a.versCompte, StyleMontant::ticket),
                         texteMontant(a.ajoutEchange(), StyleMontant::ticket)),
                s.texte());
    }
    // This line stands outside the choice above, so it prints with either form of the inflows.
    montant(QStringLiteral("Rembours. avance"), a.remboursementsAvance);
    t.ligne(QStringLiteral("TOTAL ENTREE : ") + texteMontant(a.totalEntree(), StyleMontant::ticket), s.gras());
    t.ligne(QStringLiteral("SORTIES"), s.gras());
    sortie(QStringLiteral("Avoirs payes"), a.avoirsPayes(), s.texte());
    sortie(QStringLiteral("Retours produits"), a.retoursProduitsEspeces, s.texte());
    sortie(QStringLiteral("Depenses caisse"), a.depenses(), s.texte());
    sortie(QStringLiteral("Avance salaire"), a.avancesSalaire, s.texte());
    sortie(QStringLiteral("Retour echange"), a.retourEchange(), s.texte());
    // The outflow total goes through the same lambda as its rows, so it follows the same rule for
    // the minus.
    sortie(QStringLiteral("TOTAL SORTIE"), a.totalSortie(), s.gras());
    t.regle();
    t.ligne(QStringLiteral("NET ESPECES : ") + t.montant(a.netEspeces), s.grandTotal(escpos::Alignement::gauche));
    montant(QStringLiteral("NET MOBILE"), a.netMobile);
    montant(QStringLiteral("NET CARTE"), a.netCarte);
    t.ligne(QStringLiteral("NET SYSTEME : ") + texteMontant(a.netSystemeGlobal, StyleMontant::ticket), s.gras());
    t.regle();
    t.ligne(QStringLiteral("COMPTAGE PHYSIQUE"), s.gras());
    // Each counted line pairs the amount found with its difference in brackets. Only the
    // difference is formatted with SigneMontant::ecart; the count itself is a plain amount.
    t.ligne(QStringLiteral("Especes comptees : %1 (%2)")
                .arg(texteMontant(a.cntEspeces, StyleMontant::ticket),
                     texteMontant(a.ecartEspeces, StyleMontant::ticket, SigneMontant::ecart)),
            s.texte());
    t.ligne(QStringLiteral("Mobile compte : %1 (%2)")
                .arg(texteMontant(a.cntMobile, StyleMontant::ticket),
                     texteMontant(a.ecartMobile, StyleMontant::ticket, SigneMontant::ecart)),
            s.texte());
    t.ligne(QStringLiteral("Carte comptee : %1 (%2)")
                .arg(texteMontant(a.cntCarte, StyleMontant::ticket),
                     texteMontant(a.ecartCarte, StyleMontant::ticket, SigneMontant::ecart)),
            s.texte());
    t.regle();
    t.ligne(QStringLiteral("TOTAL (Esp+Mob+Carte) : %1 (%2)")
                .arg(texteMontant(a.totalCompte, StyleMontant::ticket),
                     texteMontant(a.ecartGlobal, StyleMontant::ticket, SigneMontant::ecart)),
            s.gras());
    t.regle();
    // This is the same ecartGlobal as in the brackets of the total line, repeated so that the
    // register and stock differences stand together above the general one.
    t.ligne(QStringLiteral("Ecart caisse : ") + texteMontant(a.ecartGlobal, StyleMontant::ticket, SigneMontant::ecart),
            s.texte());
    t.ligne(QStringLiteral("Ecart stock : ") + texteMontant(a.ecartStock, StyleMontant::ticket, SigneMontant::ecart),
            s.texte());
    t.ligne(
        QStringLiteral("ECART GENERAL : ") + texteMontant(a.ecartGeneral(), StyleMontant::ticket, SigneMontant::ecart),
        s.gras());
    // The rule belongs to the notes: with none, neither is printed and the footer follows the
    // general difference directly.
    if (!a.notes.isEmpty()) {
        t.regle();
        t.ligne(QStringLiteral("Notes : ") + a.notes, s.texte());
    }
    t.pied(true);
    return t.fin();
}

// Prints a short slip from the settings alone, with no sale or closing behind it. The time is a
// parameter, so the same inputs give the same date and time on the slip.
QByteArray construireTest(const QString& nomBoutique, const TicketPrinterConfig& c, const QDateTime& maintenant) {
    Ticket t(c);
    const escpos::Style normal{false, Taille::normale, escpos::Alignement::centre};
    t.ligne(nomBoutique, t.s().titre());
    // The date and the hour are both taken from the converted time, so they agree around midnight:
    // 23:30 UTC in a zone one hour ahead prints 00:30 with the next day's date.
    const QDateTime l = maintenant.toLocalTime();
    t.ligne(_dDate(l) + QStringLiteral("  ") + l.toString(QStringLiteral("HH:mm")), normal);
    t.regle();
    t.ligne(QStringLiteral("TEST IMPRESSION"), t.s().petitGras());
    t.regle();
    t.ligne(QStringLiteral("Imprimante operationnelle"), normal);
    // The blank feed is tied to the footer text, so an empty footer leaves no gap before the end
    // of the slip.
    if (!c.piedTicket.isEmpty()) {
        t.g().avance(1);
        t.ligne(c.piedTicket, normal);
    }
    return t.fin();
}

}  // namespace ticketsescpos
