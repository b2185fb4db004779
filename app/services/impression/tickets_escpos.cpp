// The ESC/POS tickets: receipt, order slip, credit note, return, exchange, closing and printer test, all on one
// frame (reset and code table, shop header, rules, 12-unit rows, feed and cut).

#include "models/avoir.h"
#include "models/avoir_boisson.h"
#include "models/echange_produit.h"
#include "models/recu_vente_data.h"
#include "platform/escpos/generateur_escpos.h"
#include "services/impression/ticket_printer_service.h"
#include "services/avoirs_boissons/tickets_avoirs_boissons_pdf.h"
#include "services/retours/tickets_retours_pdf.h"

#include <QLocale>

namespace {

using escpos::Colonne;
using escpos::GenerateurEscPos;
using escpos::Taille;

// The text styles every ticket shares; the body is double size only for the exact value "grande".
struct Styles {
    Taille corps;
    explicit Styles(const TicketPrinterConfig& c)
        : corps(c.tailleTicketEscPos == u"grande" ? Taille::double_ : Taille::normale) {}
    // Titles are double size whatever the body size, so the shop name stands out on both settings.
    escpos::Style titre(escpos::Alignement a = escpos::Alignement::centre) const { return {true, Taille::double_, a}; }
    escpos::Style texte(escpos::Alignement a = escpos::Alignement::gauche) const { return {false, corps, a}; }
    escpos::Style gras(escpos::Alignement a = escpos::Alignement::gauche) const { return {true, corps, a}; }
    // Double height without double width: the amount stands out, yet the line holds as many
    // characters as normal text.
    escpos::Style grandTotal(escpos::Alignement a = escpos::Alignement::droite) const {
        return {true, Taille::doubleHauteur, a};
    }
    // Stays at normal size even when the body is "grande".
    escpos::Style petitGras(escpos::Alignement a = escpos::Alignement::centre) const {
        return {true, Taille::normale, a};
    }
    // Column text: the body's height, the normal width, so the columns keep their character count.
    Taille colonnes() const { return corps == Taille::double_ ? Taille::doubleHauteur : Taille::normale; }
};

// Shop, client and product names pass through here before they reach the generator. New text that
// bypasses ligne must call it too, or its accents go to the generator unfolded.
QString f(const QString& t) { return TicketPrinterService::_ascii(t); }

// The common frame of the tickets below. The constructor starts the printer's byte stream, the
// helpers append to it in print order, and fin closes it and returns the bytes. A generator
// therefore makes one Ticket, writes from top to bottom and calls fin last; nothing can be
// inserted higher up afterwards. Each call has its own Ticket, so two tickets share no state.
class Ticket {
public:
    explicit Ticket(const TicketPrinterConfig& c)
        : config_(c), styles_(c), g_(GenerateurEscPos::largeurPour(c.formatPapier)) {
        // The reset comes before any text, so that styles left by an earlier job do not carry over
        // into this ticket.
        g_.initialiser();
    }
    // For rows whose columns differ from the usual four and for bare feeds; what is written this
    // way is not folded, so the caller folds it.
    GenerateurEscPos& g() { return g_; }
    const Styles& s() const { return styles_; }
    const TicketPrinterConfig& config() const { return config_; }

    // Folds the text itself: callers pass accented labels and names as they are, and
    // "DÉCONSIGNATION" prints as "DECONSIGNATION".
    void ligne(const QString& t, const escpos::Style& st) { g_.texte(f(t), st); }
    void regle() { g_.regle(); }

    void entete(const ConfigCave& b) {
        // Upper case comes before the folding, so "é" becomes "É" and then "E"; this is why the
        // folding table also holds capitals.
        g_.texte(f(b.nom.toUpper()), styles_.titre());
        if (!b.adresse.isEmpty()) g_.texte(f(b.adresse), styles_.texte(escpos::Alignement::centre));
        QStringList contacts;
        // At most three numbers are printed, in this order. The third mobile appears only if one
        // of the earlier three is empty.
        for (const QString& t : {b.telephone, b.mobile1, b.mobile2, b.mobile3})
            if (!t.isEmpty() && contacts.size() < 3) contacts << t;
        if (!contacts.isEmpty())
            g_.texte(f(contacts.join(QStringLiteral(" - "))), styles_.texte(escpos::Alignement::centre));
    }
    // "<numéro>" at left in the body style, the date at right in column text.
    void numeroEtDate(const QString& numero, const QDateTime& quand) {
        // The two widths add up to the 12 units of a row.
        g_.ligneColonnes(
            {{f(numero), 6, escpos::Alignement::gauche, false, styles_.corps},
             {TicketPrinterService::_df(quand), 6, escpos::Alignement::droite, false, styles_.colonnes()}});
    }
    void tetesColonnes() {
        const Taille t = styles_.colonnes();
        regle();
        // 6 + 1 + 2 + 3 = 12 units. article uses the same widths and alignments, so change both
        // together or the figures leave their headings.
        g_.ligneColonnes({{QStringLiteral("Designation"), 6, escpos::Alignement::gauche, true, t},
                          {QStringLiteral("Qte"), 1, escpos::Alignement::centre, true, t},
                          {QStringLiteral("PU"), 2, escpos::Alignement::droite, true, t},
                          {QStringLiteral("Montant"), 3, escpos::Alignement::droite, true, t}});
        regle();
    }
    void article(const QString& nom, const QString& qte, const Montant& pu, const Montant& montant) {
        const Taille t = styles_.colonnes();
        // Only the name is folded; the other cells hold formatted figures.
        g_.ligneColonnes({{f(nom), 6, escpos::Alignement::gauche, false, t},
                          {qte, 1, escpos::Alignement::centre, false, t},
                          {TicketPrinterService::_fmt(pu), 2, escpos::Alignement::droite, false, t},
                          {TicketPrinterService::_fmt(montant), 3, escpos::Alignement::droite, false, t}});
    }
    // The currency comes from the settings and may hold accents or special spaces; they are folded
    // when the result goes through ligne.
    QString montant(const Montant& m) const { return TicketPrinterService::_fmt(m) + u' ' + config_.devise; }
    void pied(bool avecAvance) {
        // With no footer text even the feed is skipped, so no blank line is left at the bottom.
        if (config_.piedTicket.isEmpty()) return;
        if (avecAvance) g_.avance(1);
        g_.texte(f(config_.piedTicket), styles_.texte(escpos::Alignement::centre));
    }
    QByteArray fin() {
        // The automatic cut is a setting, handed on to the generator, which must have received all
        // the text by now.
        g_.terminer(config_.coupureAuto);
        return g_.octets();
    }

private:
    // A reference, not a copy: the settings must outlive the Ticket. The generators meet this by
    // using it within their own call.
    const TicketPrinterConfig& config_;
    Styles styles_;
    GenerateurEscPos g_;
};

// Whole quantities without decimals, others with two and a point.
QString qte(const Quantite& q) {
    // Quantities are held in thousandths: 2000 prints as "2" and 1500 as "1.50". The whole case is
    // worked out on integers, so no rounding enters it.
    if (q.estEntiere()) return QString::number(q.enMilliemes() / 1000);
    return QString::number(q.enDouble(), 'f', 2);
}

QString qteLots(const Quantite& q, const Quantite& casier) {
    // A crate size of zero or less would make the divisions below meaningless, and the remainder
    // by zero would be undefined.
    if (casier.enMilliemes() <= 0) return QStringLiteral("0");
    // With crates of 12, a quantity of 24 prints as "2" and 18 as "1.50".
    if (q.enMilliemes() % casier.enMilliemes() == 0) return QString::number(q.enMilliemes() / casier.enMilliemes());
    return QString::number(double(q.enMilliemes()) / double(casier.enMilliemes()), 'f', 2);
}

// Quantity and unit price of a line as printed: a crate line counts crates at the crate's price.
std::pair<QString, Montant> qteEtPrix(const LigneVente& l) {
    if (!l.venteEnLot) return {qte(l.quantite), l.prixUnitaire};
    // Price and quantity are converted together so that their product still gives the line's
    // amount: 24 bottles at 500 in crates of 12 print as 2 at 6 000, and both readings make 12
    // 000.
    return {qteLots(l.quantite, l.produit.qteParCasier), l.prixUnitaire * l.produit.qteParCasier};
}

// The discount percentage: without decimals when whole, else with one.
QString pourcentage(const Montant& remise, const Montant& base) {
    // Guards the division when the base is zero or negative.
    if (base <= Montant()) return QStringLiteral("0");
    const qint64 r = remise.enCentimes(), b = base.enCentimes();
    // Tested on integer centimes, so a whole percentage is exact. 500 off 10 000 gives 5000000 %
    // 1000000 = 0 and prints "5"; 125 off 1 000 leaves a remainder and prints "12.5".
    if ((r * 100) % b == 0) return QString::number(r * 100 / b);
    return QString::number(double(r) * 100.0 / double(b), 'f', 1);
}

QString signe(const Montant& m) {
    // _fmt writes the minus of a negative amount, so only the plus is added here. A zero gap
    // prints as "+0".
    return (m >= Montant() ? QStringLiteral("+") : QString()) + TicketPrinterService::_fmt(m);
}

}  // namespace

QString TicketPrinterService::_fmt(const Montant& montant) {
    const qint64 entier = montant.enCentimes() / 100;  // toward zero
    // The sign is set aside while grouping; counted as a character it would turn "-123" into "-
    // 123".
    const QString chiffres = QString::number(entier < 0 ? -entier : entier);
    QString r;
    for (qsizetype i = 0; i < chiffres.size(); ++i) {
        // A space goes in wherever the digits left are a multiple of three: in "1234567" that is
        // at positions 1 and 4, giving "1 234 567". The separator is an ordinary space, which
        // needs no folding.
        if (i > 0 && (chiffres.size() - i) % 3 == 0) r += u' ';
        r += chiffres[i];
    }
    // The test is on the truncated value, so -1 250.75 prints as "-1 250" and -0.50 as "0",
    // without a minus.
    return entier < 0 ? u'-' + r : r;
}

QString TicketPrinterService::_df(const QDateTime& moment) {
    // The moment is converted to the machine's time zone before it is split, so day and hour
    // belong together even near midnight.
    const QDateTime l = moment.toLocalTime();
    // Padded by hand rather than through a locale, so the layout does not depend on the machine:
    // the fifth of March at 9:07 starts with "05/03" and ends with "09:07".
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(l.date().day(), 2, 10, QLatin1Char('0'))
        .arg(l.date().month(), 2, 10, QLatin1Char('0'))
        .arg(l.date().year())
        .arg(l.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(l.time().minute(), 2, 10, QLatin1Char('0'));
}

QString TicketPrinterService::_dDate(const QDateTime& moment) {
    // The day is the local one, as in _df, so two dates on one ticket follow the same clock.
    const QDate d = moment.toLocalTime().date();
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

QString TicketPrinterService::_ascii(const QString& texte) {
    // Pairs of one UTF-16 unit each, so folding never changes the length of a text. An accent
    // stored as a separate combining mark matches no pair and stays as it is.
    static const std::pair<char16_t, char16_t> kPliages[] = {
        {u'\u202f', u' '}, {u'\u00a0', u' '}, {u'é', u'e'}, {u'è', u'e'}, {u'ê', u'e'}, {u'ë', u'e'}, {u'à', u'a'},
        {u'â', u'a'},      {u'ä', u'a'},      {u'î', u'i'}, {u'ï', u'i'}, {u'ô', u'o'}, {u'ö', u'o'}, {u'ù', u'u'},
        {u'û', u'u'},      {u'ü', u'u'},      {u'ç', u'c'}, {u'É', u'E'}, {u'È', u'E'}, {u'Ê', u'E'}, {u'À', u'A'},
        {u'Â', u'A'},      {u'Î', u'I'},      {u'Ô', u'O'}, {u'Ù', u'U'}, {u'Ç', u'C'},
    };
    QString r = texte;
    for (QChar& c : r)
        for (const auto& [de, vers] : kPliages)
            if (c.unicode() == de) {
                c = QChar(vers);
                break;
            }
    return r;
}

QByteArray TicketPrinterService::_genererVenteEscPos(const RecuVenteData& r, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    // The shop shown is the one carried by the receipt data; the settings give only the paper,
    // sizes, currency, footer and cut.
    t.entete(r.config);
    t.ligne(QStringLiteral("RECU DE VENTE"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("Recu N. : %1").arg(r.id), r.createdAt);
    t.ligne(QStringLiteral("Client : ") + r.clientNom, s.texte());
    if (!r.clientTel.isEmpty()) t.ligne(QStringLiteral("Contact : ") + r.clientTel, s.texte());
    // The login wins over the name, and a dash stands in when both are empty.
    const QString caissier = !r.caissierLogin.isEmpty() ? r.caissierLogin
                             : !r.caissier.isEmpty()    ? r.caissier
                                                        : QStringLiteral("-");
    t.ligne(QStringLiteral("Caissier : ") + caissier, s.texte());
    t.tetesColonnes();
    for (const LigneVente& l : r.lignes) {
        const auto [q, pu] = qteEtPrix(l);
        // A crate line tells its crate size, as in "Biere (lot 12)", because its quantity and
        // price columns count crates.
        const QString nom = l.venteEnLot ? QStringLiteral("%1 (lot %2)").arg(l.produit.nom, qte(l.produit.qteParCasier))
                                         : l.produit.nom;
        // The amount is worked out from the unit price and the unit quantity, not from the
        // converted columns, so a crate count rounded to two decimals does not touch it.
        t.article(nom, q, pu, l.prixUnitaire * l.quantite);
    }
    t.regle();
    const escpos::Alignement d = escpos::Alignement::droite;
    // The amount to pay is already net of the discount, so the gross is rebuilt by adding it back:
    // 9 500 + 500 = 10 000, a discount of 5%. Without a discount the two lines are left out, since
    // they would only repeat the net.
    if (r.remise > Montant()) {
        const Montant base = r.totalRegler + r.remise;
        t.ligne(QStringLiteral("Total produits : ") + t.montant(base), s.texte(d));
        // The minus is in the label because the discount is held as a positive amount.
        t.ligne(QStringLiteral("Remise (%1%) : -").arg(pourcentage(r.remise, base)) + t.montant(r.remise), s.texte(d));
    }
    t.ligne(QStringLiteral("Net a payer : ") + t.montant(r.totalRegler), s.grandTotal(d));
    QStringList parts;
    // Only the means really used are listed, joined by " + "; when none is, the line shows a dash.
    if (r.especes > Montant()) parts << QStringLiteral("Especes ") + _fmt(r.especes);
    if (r.mobile > Montant()) parts << QStringLiteral("Mobile ") + _fmt(r.mobile);
    if (r.carte > Montant()) parts << QStringLiteral("Carte ") + _fmt(r.carte);
    t.ligne(
        QStringLiteral("Regle par : ") + (parts.isEmpty() ? QStringLiteral("-") : parts.join(QStringLiteral(" + "))),
        s.texte(d));
    if (r.modePaiement == u"credit") {
        // Held at zero, so an advance above the total does not print a negative balance.
        const Montant reste = std::max(Montant(), r.totalRegler - r.montantPaye);
        t.ligne(QStringLiteral("Avance payee : ") + t.montant(r.montantPaye), s.texte(d));
        t.ligne(QStringLiteral("Reste a payer : ") + t.montant(reste), s.gras(d));
    } else {
        t.ligne(QStringLiteral("Paye : ") + t.montant(r.montantPaye), s.texte(d));
        t.ligne(QStringLiteral("Rendu : ") + t.montant(r.montantRendu), s.texte(d));
        // The part of the payment kept for the client is shown only when there is one; the label
        // depends on whether the client is the standard one.
        if (r.versCompte > Montant())
            t.ligne((r.clientStandard ? QStringLiteral("Avoir") : QStringLiteral("Vers compte")) +
                        QStringLiteral(" : ") + t.montant(r.versCompte),
                    s.texte(d));
    }
    t.regle();
    t.pied(false);
    return t.fin();
}

QByteArray TicketPrinterService::_genererBonCommandeVenteEscPos(const BonCommandeVenteData& b,
                                                                const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(b.config);
    t.ligne(QStringLiteral("BON DE COMMANDE"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("N. : F%1").arg(b.id), b.createdAt);
    t.ligne(QStringLiteral("Client : ") + b.clientNom, s.texte());
    t.ligne(QStringLiteral("Vendeur : ") + (b.caissier.isEmpty() ? QStringLiteral("-") : b.caissier), s.texte());
    t.tetesColonnes();
    for (const LigneVente& l : b.lignes) {
        const auto [q, pu] = qteEtPrix(l);
        // The same crate conversion as on the receipt, but the name does not carry the crate size.
        t.article(l.produit.nom, q, pu, l.prixUnitaire * l.quantite);
    }
    t.regle();
    // The total comes from the data object, not from adding the rows just printed.
    t.ligne(QStringLiteral("TOTAL : ") + t.montant(b.montantTotal()), s.grandTotal());
    t.regle();
    t.ligne(QStringLiteral("EN ATTENTE DE PAIEMENT"), s.gras(escpos::Alignement::centre));
    t.pied(true);
    return t.fin();
}

QByteArray TicketPrinterService::_genererAvoirEscPos(const Avoir& a, const ConfigCave& boutique,
                                                     const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(boutique);
    t.ligne(QStringLiteral("TICKET D'AVOIR"), s.petitGras());
    t.regle();
    t.ligne(QStringLiteral("N. Ticket : ") + a.numeroTicket(), s.texte());
    t.ligne(QStringLiteral("Date : ") + _df(a.createdAt), s.texte());
    // The expiry is optional; the line is left out when there is none. It shows the day without
    // the hour.
    if (a.dateExpiration) t.ligne(QStringLiteral("Valable jusqu'au ") + _dDate(*a.dateExpiration), s.texte());
    t.ligne(QStringLiteral("Client : ") + a.clientNom, s.texte());
    if (!a.motif.isEmpty()) t.ligne(QStringLiteral("Motif : ") + a.motif, s.texte());
    // The same order of choice as on the sale receipt: login, then name, then a dash.
    const QString caissier = !a.agentLogin.isEmpty() ? a.agentLogin
                             : !a.agentNom.isEmpty() ? a.agentNom
                                                     : QStringLiteral("-");
    t.ligne(QStringLiteral("Caissier : ") + caissier, s.texte());
    t.regle();
    // Aligned left, unlike the totals of the tickets with columns, because no amount column stands
    // above it.
    t.ligne(QStringLiteral("Montant avoir : ") + t.montant(a.montant), s.grandTotal(escpos::Alignement::gauche));
    t.regle();
    t.ligne(QStringLiteral("Ce ticket fait foi de l'avoir accorde"), s.texte(escpos::Alignement::centre));
    t.pied(true);
    return t.fin();
}

QByteArray TicketPrinterService::_genererRetourEscPos(const RetourTicketData& r, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(r.config);
    t.ligne(QStringLiteral("TICKET DE RETOUR"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("N. : RET-%1").arg(r.id), r.createdAt);
    t.ligne(QStringLiteral("Client : ") + r.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (r.caissier.isEmpty() ? QStringLiteral("-") : r.caissier), s.texte());
    // Both tests are needed: the name may be absent, or present and empty.
    if (r.serveurNom && !r.serveurNom->isEmpty()) t.ligne(QStringLiteral("Serveur : ") + *r.serveurNom, s.texte());
    t.tetesColonnes();
    for (const LigneRetour& l : r.lignes)
        t.article(l.produit.nom, qte(l.quantite), l.prixUnitaire, l.prixUnitaire * l.quantite);
    t.regle();
    t.ligne(QStringLiteral("TOTAL A REMBOURSER : ") + t.montant(r.montantTotal()), s.grandTotal());
    // Only "compte" is told apart; any other mode prints as cash.
    t.ligne(QStringLiteral("Mode : ") +
                (r.modeRemboursement == u"compte" ? QStringLiteral("Credit compte") : QStringLiteral("Especes")),
            s.texte());
    // Trimmed before the test, so notes made of blanks leave no empty line.
    if (!r.notes.trimmed().isEmpty()) t.ligne(QStringLiteral("Motif : ") + r.notes.trimmed(), s.texte());
    // The footer's rule depends on the same test as the footer itself; otherwise a ticket without
    // one would end on a stray rule.
    if (!c.piedTicket.isEmpty()) {
        t.regle();
        t.pied(false);
    }
    return t.fin();
}

QByteArray TicketPrinterService::_genererEchangeEscPos(const EchangeTicketData& d, const TicketPrinterConfig& c) {
    const EchangeProduitResultat& e = d.echange;
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(d.config);
    t.ligne(QStringLiteral("TICKET D'ÉCHANGE PRODUIT"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("N. : ") + e.numero(), d.date);
    t.ligne(QStringLiteral("Client : ") + e.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (d.agent.isEmpty() ? QStringLiteral("-") : d.agent), s.texte());
    Montant rendue, reprise;
    // Prints one block and adds its amounts into the total passed by reference. The sum is made
    // from the very amounts printed, so the two value lines below agree with the rows above them.
    auto produits = [&](const QString& titre, const QList<LigneEchange>& lignes, Montant& somme) {
        t.ligne(titre, s.gras());
        t.tetesColonnes();
        for (const LigneEchange& l : lignes) {
            t.article(l.nom, qte(l.quantite), l.prixUnitaire, l.montant());
            somme += l.montant();
        }
    };
    produits(QStringLiteral("Produit(s) rendu(s)"), e.lignesRendues, rendue);
    produits(QStringLiteral("Produit(s) repris"), e.lignesReprises, reprise);
    t.regle();
    // Must follow both blocks, since the totals are filled while these print.
    t.ligne(QStringLiteral("Valeur rendue : ") + _fmt(rendue) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(QStringLiteral("Valeur reprise : ") + _fmt(reprise) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    // The sentence on how the difference is settled comes from the PDF ticket's code, so the roll
    // and the PDF say the same thing; ligne folds its accents.
    t.ligne(echange_produit_ticket_pdf::phraseReglement(e), s.gras());
    t.regle();
    t.pied(false);
    return t.fin();
}

// Drink credits: quantities as the screens write them ("1,5"), amounts in whole units.
QByteArray TicketPrinterService::_genererConsignationEscPos(const AvoirBoissonConsignation& cons,
                                                            const ConfigCave& boutique, const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(boutique);
    t.ligne(QStringLiteral("TICKET DE CONSIGNATION"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("N. : ") + cons.numero(), cons.createdAt);
    if (cons.dateExpiration) t.ligne(QStringLiteral("Valable jusqu'au : ") + _dDate(*cons.dateExpiration), s.texte());
    t.ligne(QStringLiteral("Client : ") + cons.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (cons.agentNom.isEmpty() ? QStringLiteral("-") : cons.agentNom), s.texte());
    t.tetesColonnes();
    Montant total;
    for (const AvoirBoisson& l : cons.lignes) {
        // A line without a price counts as zero: it is still listed with its quantity, and adds
        // nothing to the total.
        const Montant pu = l.prixUnitaire.value_or(Montant());
        t.article(l.boissonNom, consignations::texteSaisie(l.quantite), pu, pu * l.quantite);
        // Added up here from the same product as the printed amount, so the total matches the
        // rows.
        total += pu * l.quantite;
    }
    t.regle();
    t.ligne(QStringLiteral("Total : ") + t.montant(total), s.gras(escpos::Alignement::droite));
    if (!cons.notes.isEmpty()) t.ligne(QStringLiteral("Notes : ") + cons.notes, s.texte());
    t.regle();
    t.ligne(QStringLiteral("Ce ticket fait foi de la consignation — à présenter pour tout retrait, total ou partiel."),
            s.texte(escpos::Alignement::centre));
    t.pied(false);
    return t.fin();
}

QByteArray TicketPrinterService::_genererDeconsignationEscPos(const DeconsignationReimpression& d,
                                                              const ConfigCave& boutique,
                                                              const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    const Taille col = s.colonnes();
    t.entete(boutique);
    t.ligne(QStringLiteral("TICKET DE DÉCONSIGNATION"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("N. : ") + d.numero, d.date);
    t.ligne(QStringLiteral("Client : ") + d.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (d.agentNom.isEmpty() ? QStringLiteral("-") : d.agentNom), s.texte());
    t.regle();
    // Four columns of its own, 5 + 2 + 3 + 2 = 12 units, because what remains must be shown beside
    // what was handed over. tetesColonnes and article cannot serve here, and the rows below must
    // repeat these widths.
    t.g().ligneColonnes({{QStringLiteral("Designation"), 5, escpos::Alignement::gauche, true, col},
                         {QStringLiteral("Remis"), 2, escpos::Alignement::centre, true, col},
                         {QStringLiteral("Montant"), 3, escpos::Alignement::droite, true, col},
                         {QStringLiteral("Reste"), 2, escpos::Alignement::droite, true, col}});
    t.regle();
    // These rows go straight to the generator, so the drink's name is folded here by hand.
    for (const LigneDeconsignation& l : d.lignes)
        t.g().ligneColonnes({{f(l.boissonNom), 5, escpos::Alignement::gauche, false, col},
                             {consignations::texteSaisie(l.quantite), 2, escpos::Alignement::centre, false, col},
                             {_fmt(l.prixUnitaire * l.quantite), 3, escpos::Alignement::droite, false, col},
                             {consignations::texteSaisie(l.reste), 2, escpos::Alignement::droite, false, col}});
    t.regle();
    // Built from the lines by the PDF ticket's code, so both forms of the ticket carry the same
    // sentence.
    t.ligne(avoir_boisson_ticket_pdf::phraseDeconsignation(d.lignes), s.texte(escpos::Alignement::centre));
    t.pied(false);
    return t.fin();
}

QByteArray TicketPrinterService::_genererEchangeBoissonEscPos(const EchangeBoissonReimpression& e,
                                                              const ConfigCave& boutique,
                                                              const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(boutique);
    t.ligne(QStringLiteral("TICKET D'ÉCHANGE"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.numeroEtDate(QStringLiteral("N. : ") + e.numeroConsignation, e.date);
    t.ligne(QStringLiteral("Client : ") + e.clientNom, s.texte());
    t.ligne(QStringLiteral("Caissier : ") + (e.agentNom.isEmpty() ? QStringLiteral("-") : e.agentNom), s.texte());
    Montant rendue, reprise;
    // Works like the block printer of the product exchange, except that quantities follow the
    // drink screens' way of writing them: 1.5 prints as "1,5" here and as "1.50" there.
    auto produits = [&](const QString& titre, const QList<LigneEchange>& lignes, Montant& somme) {
        t.ligne(titre, s.gras());
        t.tetesColonnes();
        for (const LigneEchange& l : lignes) {
            t.article(l.nom, consignations::texteSaisie(l.quantite), l.prixUnitaire, l.montant());
            somme += l.montant();
        }
    };
    // What the client gives is headed "rendu" and what he receives "repris"; swapping the two
    // lists would reverse the two values below.
    produits(QStringLiteral("Produit(s) rendu(s)"), e.lignesDonnees, rendue);
    produits(QStringLiteral("Produit(s) repris"), e.lignesRecues, reprise);
    t.regle();
    t.ligne(QStringLiteral("Valeur rendue : ") + _fmt(rendue) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(QStringLiteral("Valeur reprise : ") + _fmt(reprise) + QStringLiteral(" FCFA"),
            s.texte(escpos::Alignement::droite));
    t.ligne(avoir_boisson_ticket_pdf::phraseReglement(e), s.gras());
    t.regle();
    t.pied(false);
    return t.fin();
}

QByteArray TicketPrinterService::_genererArretCaisseEscPos(const ArretCaisseTicketData& a, const ConfigCave& boutique,
                                                           const TicketPrinterConfig& c) {
    Ticket t(c);
    const Styles& s = t.s();
    t.entete(boutique);
    t.ligne(QStringLiteral("ARRET DE CAISSE"), s.gras(escpos::Alignement::centre));
    t.regle();
    t.ligne(QStringLiteral("Date : ") + _df(a.dateArret), s.texte());
    t.ligne(QStringLiteral("Periode : %1 -> %2").arg(_df(a.periodeDebut), _df(a.periodeFin)), s.texte());
    t.ligne(QStringLiteral("Nb transactions : %1").arg(a.nbTransactions), s.texte());
    t.ligne(QStringLiteral("Agent : ") + (a.agentNom.isEmpty() ? QStringLiteral("-") : a.agentNom), s.texte());
    t.regle();
    t.ligne(QStringLiteral("RESUME SYSTEME"), s.gras());
    // Most figures of the closing are printed without the currency, which keeps the long labels on
    // one line more often.
    auto montant = [&](const QString& libelle, const Montant& m) {
        t.ligne(libelle + QStringLiteral(" : ") + _fmt(m), s.texte());
    };
    // An outflow carries its minus only when there is one: never "-0".
    auto sortie = [&](const QString& libelle, const Montant& m, const escpos::Style& st) {
        // Outflows are held as positive amounts: 1 500 prints as "-1 500" and zero as plain "0".
        t.ligne(libelle + QStringLiteral(" : ") + (m > Montant() ? QStringLiteral("-") : QString()) + _fmt(m), st);
    };
    t.ligne(QStringLiteral("ENTREES"), s.gras());
    // Both totals must be there for the detailed form; if either is missing, the breakdown by
    // means of payment is printed instead.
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
    // Printed in both forms, as it belongs to neither breakdown.
    montant(QStringLiteral("Rembours. avance"), a.remboursementsAvance);
    // The totals are asked of the closing data, not added up here, so a line added to this list
    // does not change them.
    t.ligne(QStringLiteral("TOTAL ENTREE : ") + _fmt(a.totalEntree()), s.gras());
    t.ligne(QStringLiteral("SORTIES"), s.gras());
    sortie(QStringLiteral("Avoirs payes"), a.avoirsPayes(), s.texte());
    sortie(QStringLiteral("Retours produits"), a.retoursProduitsEspeces, s.texte());
    sortie(QStringLiteral("Depenses caisse"), a.depenses(), s.texte());
    sortie(QStringLiteral("Avance salaire"), a.avancesSalaire, s.texte());
    sortie(QStringLiteral("Retour echange"), a.retourEchange(), s.texte());
    sortie(QStringLiteral("TOTAL SORTIE"), a.totalSortie(), s.gras());
    t.regle();
    // The net cash is the one figure in tall type and with the currency, as it is what the drawer
    // is compared with.
    t.ligne(QStringLiteral("NET ESPECES : ") + t.montant(a.netEspeces), s.grandTotal(escpos::Alignement::gauche));
    montant(QStringLiteral("NET MOBILE"), a.netMobile);
    montant(QStringLiteral("NET CARTE"), a.netCarte);
    t.ligne(QStringLiteral("NET SYSTEME : ") + _fmt(a.netSystemeGlobal), s.gras());
    t.regle();
    t.ligne(QStringLiteral("COMPTAGE PHYSIQUE"), s.gras());
    // The amount counted, then its signed gap in brackets: 10 500 with a gap of 500 prints as "10
    // 500 (+500)".
    t.ligne(QStringLiteral("Especes comptees : %1 (%2)").arg(_fmt(a.cntEspeces), signe(a.ecartEspeces)), s.texte());
    t.ligne(QStringLiteral("Mobile compte : %1 (%2)").arg(_fmt(a.cntMobile), signe(a.ecartMobile)), s.texte());
    t.ligne(QStringLiteral("Carte comptee : %1 (%2)").arg(_fmt(a.cntCarte), signe(a.ecartCarte)), s.texte());
    t.regle();
    t.ligne(QStringLiteral("TOTAL (Esp+Mob+Carte) : %1 (%2)").arg(_fmt(a.totalCompte), signe(a.ecartGlobal)), s.gras());
    t.regle();
    // Repeats the gap of the total above, so that the cash and stock gaps stand together just
    // before the general one.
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

QByteArray TicketPrinterService::_genererTestEscPos(const QString& nomBoutique, const TicketPrinterConfig& c,
                                                    const QDateTime& maintenant) {
    Ticket t(c);
    // Fixed at normal size, so most of the test looks the same whatever body size is set.
    const escpos::Style normal{false, Taille::normale, escpos::Alignement::centre};
    t.ligne(nomBoutique, t.s().titre());
    const QDateTime l = maintenant.toLocalTime();
    // The moment is already local here; _dDate converts it again without effect, so date and hour
    // come from the same clock.
    t.ligne(_dDate(l) + QStringLiteral("  ") + l.toString(QStringLiteral("HH:mm")), normal);
    t.regle();
    t.ligne(QStringLiteral("TEST IMPRESSION"), t.s().petitGras());
    t.regle();
    t.ligne(QStringLiteral("Imprimante operationnelle"), normal);
    // Written out instead of calling pied, which would print the footer in the body size; as
    // there, no text means no feed.
    if (!c.piedTicket.isEmpty()) {
        t.g().avance(1);
        t.ligne(c.piedTicket, normal);
    }
    return t.fin();
}
