// The frame of the ESC/POS tickets and the texts they share.

#include "services/impression/cadre_escpos.h"

#include "core/utils/formatters.h"
#include "services/impression/ticket_printer_service.h"
#include "services/impression/tickets_escpos.h"

#include <QStringList>

namespace ticketsescpos {

QString plier(const QString& t) { return TicketPrinterService::_ascii(t); }

// Only a reference to the settings is kept, so they must outlive the ticket: montant, pied and fin
// still read them. The printer is initialised here, ahead of any text a caller can add.
Ticket::Ticket(const TicketPrinterConfig& c)
    : config_(c), styles_(c), g_(GenerateurEscPos::largeurPour(c.formatPapier)) {
    g_.initialiser();
}

void Ticket::entete(const ConfigCave& b) {
    g_.texte(plier(b.nom.toUpper()), styles_.titre());
    if (!b.adresse.isEmpty()) g_.texte(plier(b.adresse), styles_.texte(escpos::Alignement::centre));
    QStringList contacts;
    // At most three numbers are printed, in this order, with empty ones skipped: when all four are
    // filled in, mobile3 is left out, but if mobile1 is empty it takes the third place.
    for (const QString& t : {b.telephone, b.mobile1, b.mobile2, b.mobile3})
        if (!t.isEmpty() && contacts.size() < 3) contacts << t;
    if (!contacts.isEmpty())
        g_.texte(plier(contacts.join(QStringLiteral(" - "))), styles_.texte(escpos::Alignement::centre));
}

void Ticket::numeroEtDate(const QString& numero, const QDateTime& quand) {
    // The column widths are shares that add up to twelve, here 6 + 6.
    g_.ligneColonnes({{plier(numero), 6, escpos::Alignement::gauche, false, styles_.corps},
                      {_df(quand), 6, escpos::Alignement::droite, false, styles_.colonnes()}});
}

void Ticket::tetesColonnes() {
    const Taille t = styles_.colonnes();
    regle();
    // The shares 6 + 1 + 2 + 3 must stay the same as in article, or the headings no longer stand
    // over their figures.
    g_.ligneColonnes({{QStringLiteral("Designation"), 6, escpos::Alignement::gauche, true, t},
                      {QStringLiteral("Qte"), 1, escpos::Alignement::centre, true, t},
                      {QStringLiteral("PU"), 2, escpos::Alignement::droite, true, t},
                      {QStringLiteral("Montant"), 3, escpos::Alignement::droite, true, t}});
    regle();
}

// The quantity arrives already formatted, usually through qteEtPrix, and is printed without
// folding; only the name goes through plier.
void Ticket::article(const QString& nom, const QString& qte, const Montant& pu, const Montant& montant) {
    const Taille t = styles_.colonnes();
    g_.ligneColonnes({{plier(nom), 6, escpos::Alignement::gauche, false, t},
                      {qte, 1, escpos::Alignement::centre, false, t},
                      {texteMontant(pu, StyleMontant::ticket), 2, escpos::Alignement::droite, false, t},
                      {texteMontant(montant, StyleMontant::ticket), 3, escpos::Alignement::droite, false, t}});
}

QString Ticket::montant(const Montant& m) const {
    return texteMontant(m, StyleMontant::ticket) + u' ' + config_.devise;
}

// An empty footer adds nothing at all, not even the feed asked for by avecAvance.
void Ticket::pied(bool avecAvance) {
    if (config_.piedTicket.isEmpty()) return;
    if (avecAvance) g_.avance(1);
    g_.texte(plier(config_.piedTicket), styles_.texte(escpos::Alignement::centre));
}

// Call it last: the closing commands are appended before the bytes are taken, so anything written
// afterwards would follow them.
QByteArray Ticket::fin() {
    g_.terminer(config_.coupureAuto);
    return g_.octets();
}

// Quantities are held in thousandths: 2000 gives "2" and 1500 gives "1.50". The third decimal is
// rounded away, so 1234 prints as "1.23".
QString qte(const Quantite& q) {
    if (q.estEntiere()) return QString::number(q.enMilliemes() / 1000);
    return QString::number(q.enDouble(), 'f', 2);
}

QString qteLots(const Quantite& q, const Quantite& casier) {
    // Also keeps the modulo and the divisions below from dividing by zero when a product has no
    // crate size.
    if (casier.enMilliemes() <= 0) return QStringLiteral("0");
    // Both values are in thousandths, so the ratio is a plain number of crates: 24000 over 12000
    // gives "2", 30000 over 12000 gives "2.50".
    if (q.enMilliemes() % casier.enMilliemes() == 0) return QString::number(q.enMilliemes() / casier.enMilliemes());
    return QString::number(double(q.enMilliemes()) / double(casier.enMilliemes()), 'f', 2);
}

std::pair<QString, Montant> qteEtPrix(const LigneVente& l) {
    if (!l.venteEnLot) return {qte(l.quantite), l.prixUnitaire};
    // Quantity and price change unit together so that their product still matches the line: 24
    // bottles at 500 in crates of 12 become "2" at 6000, and both come to 12000.
    return {qteLots(l.quantite, l.produit.qteParCasier), l.prixUnitaire * l.produit.qteParCasier};
}

QString _df(const QDateTime& moment) {
    // Converted before the parts are read, since the day itself can change with the time zone.
    // Day, month, hour and minute are padded to two digits, as in "07/03/2025 09:05".
    const QDateTime l = moment.toLocalTime();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(l.date().day(), 2, 10, QLatin1Char('0'))
        .arg(l.date().month(), 2, 10, QLatin1Char('0'))
        .arg(l.date().year())
        .arg(l.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(l.time().minute(), 2, 10, QLatin1Char('0'));
}

QString _dDate(const QDateTime& moment) {
    const QDate d = moment.toLocalTime().date();
    return QStringLiteral("%1/%2/%3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.year());
}

}  // namespace ticketsescpos
