#pragma once
// The till's payment input: the discount fields, the amount received and its split by mode, the
// overpayment kept, and the sale's mode (cash or credit), as the cashier typed them, with the rules
// that read them. No widget and no signal: the till's state joins it to the basket and tells the
// screen.

#include "platform/montant.h"
#include "services/commun/reglement.h"

#include <QString>

class SaisiePaiement {
public:
    // The amount fields of the payment dialog.
    enum class Champ { recu, especes, mobile, carte, garde };

    const QString& texte(Champ champ) const;
    // The text as typed; nothing follows from it until one of the recalculations below.
    void definir(Champ champ, const QString& texte);
    const QString& remisePct() const { return _remisePctController; }
    const QString& remiseFcfa() const { return _remiseFcfaController; }
    void definirRemisePct(const QString& texte) { _remisePctController = texte; }
    void definirRemiseFcfa(const QString& texte) { _remiseFcfaController = texte; }
    const QString& mode() const { return _modePaiement; }
    // Nothing is the cash mode.
    void definirMode(const QString& mode);
    bool credit() const;

    // The amounts as read: received, each mode's part, kept on the account.
    Montant recu() const;
    Montant especes() const;
    Montant mobile() const;
    Montant carte() const;
    Montant garde() const;
    // The discount typed in FCFA, held between 0 and `total`; nothing when the shop has none.
    Montant remise(Montant total, bool activee) const;
    // The received amount's split: cash is what mobile and card leave (at least 0), or mobile what
    // cash and card leave.
    void recalculerEspeces();
    void recalculerMobile();
    // Each discount field from the other, on the basket's `total`; the default percentage when set.
    void remiseDepuisPourcentage(Montant total);
    void pourcentageDepuisRemise(Montant total);
    void remiseParDefaut(double pourcentage, Montant total);
    void viderRemise();
    // A new payment: nothing received, every part at 0 (the mode stays).
    void viderMontants();
    // The settlement's input for a sale of `total` with the client's `credit`.
    reglement::Entree entree(Montant total, Montant credit) const;

private:
    static QString SaisiePaiement::*membre(Champ champ);

    QString _montantPayeController;
    QString _especesController = QStringLiteral("0");
    QString _mobileController = QStringLiteral("0");
    QString _carteController = QStringLiteral("0");
    QString _versCompteController = QStringLiteral("0");
    QString _remisePctController;
    QString _remiseFcfaController;
    QString _modePaiement = QStringLiteral("cash");
};
