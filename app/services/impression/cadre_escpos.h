#pragma once
// The frame every ESC/POS ticket shares (its text styles, the shop header, the article rows, the
// footer, feed and cut) and the small texts the ticket families write the same way.

#include "models/parametres.h"
#include "models/vente.h"
#include "platform/escpos/generateur_escpos.h"
#include "services/impression/ticket_printer_config.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <utility>

namespace ticketsescpos {

using escpos::GenerateurEscPos;
using escpos::Taille;

// The text styles every ticket shares; the body is double size only for the exact value "grande".
struct Styles {
    Taille corps;
    explicit Styles(const TicketPrinterConfig& c)
        : corps(c.tailleTicketEscPos == u"grande" ? Taille::double_ : Taille::normale) {}
    escpos::Style titre(escpos::Alignement a = escpos::Alignement::centre) const { return {true, Taille::double_, a}; }
    escpos::Style texte(escpos::Alignement a = escpos::Alignement::gauche) const { return {false, corps, a}; }
    escpos::Style gras(escpos::Alignement a = escpos::Alignement::gauche) const { return {true, corps, a}; }
    escpos::Style grandTotal(escpos::Alignement a = escpos::Alignement::droite) const {
        return {true, Taille::doubleHauteur, a};
    }
    escpos::Style petitGras(escpos::Alignement a = escpos::Alignement::centre) const {
        return {true, Taille::normale, a};
    }
    // Column text: the body's height, the normal width, so the columns keep their character count.
    Taille colonnes() const { return corps == Taille::double_ ? Taille::doubleHauteur : Taille::normale; }
};

// The text with its French accents folded for the printer.
QString plier(const QString& t);

class Ticket {
public:
    explicit Ticket(const TicketPrinterConfig& c);
    GenerateurEscPos& g() { return g_; }
    const Styles& s() const { return styles_; }
    const TicketPrinterConfig& config() const { return config_; }

    void ligne(const QString& t, const escpos::Style& st) { g_.texte(plier(t), st); }
    void regle() { g_.regle(); }

    void entete(const ConfigCave& b);
    // The shop's header, then the ticket's name centred in bold over a rule: how most tickets open.
    void ouverture(const ConfigCave& b, const QString& titre) {
        entete(b);
        ligne(titre, styles_.gras(escpos::Alignement::centre));
        regle();
    }
    // "<numéro>" at left in the body style, the date at right in column text.
    void numeroEtDate(const QString& numero, const QDateTime& quand);
    void tetesColonnes();
    void article(const QString& nom, const QString& qte, const Montant& pu, const Montant& montant);
    QString montant(const Montant& m) const;
    void pied(bool avecAvance);
    QByteArray fin();

private:
    const TicketPrinterConfig& config_;
    Styles styles_;
    GenerateurEscPos g_;
};

// Whole quantities without decimals, others with two and a point.
QString qte(const Quantite& q);
QString qteLots(const Quantite& q, const Quantite& casier);
// Quantity and unit price of a line as printed: a crate line counts crates at the crate's price.
std::pair<QString, Montant> qteEtPrix(const LigneVente& l);

}  // namespace ticketsescpos
