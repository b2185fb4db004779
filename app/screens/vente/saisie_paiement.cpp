/*
 * Keeps the payment fields as the text typed and parses them anew each time an amount is asked
 * for, so the strings are the only state. Plain setters store text and nothing more; the
 * recalculations write one field from the others, and the parsed amounts are finally gathered into
 * the input of the settlement rules.
 */
#include "screens/vente/saisie_paiement.h"

#include "core/utils/formatters.h"
#include "models/vente.h"

#include <algorithm>

namespace {

const QString kCash = QStringLiteral("cash");

Montant auMoinsZero(Montant m) { return std::max(m, Montant()); }

}  // namespace

// Picks the field once for both texte() and definir(), so reading and writing can't disagree.
// `recu` leaves the switch for the last return, which also gives the function a value on every
// path.
QString SaisiePaiement::*SaisiePaiement::membre(Champ champ) {
    switch (champ) {
        case Champ::especes:
            return &SaisiePaiement::_especesController;
        case Champ::mobile:
            return &SaisiePaiement::_mobileController;
        case Champ::carte:
            return &SaisiePaiement::_carteController;
        case Champ::garde:
            return &SaisiePaiement::_versCompteController;
        case Champ::recu:
            break;
    }
    return &SaisiePaiement::_montantPayeController;
}

const QString& SaisiePaiement::texte(Champ champ) const { return this->*membre(champ); }

void SaisiePaiement::definir(Champ champ, const QString& texte) { this->*membre(champ) = texte; }

void SaisiePaiement::definirMode(const QString& mode) { _modePaiement = mode.isEmpty() ? kCash : mode; }

bool SaisiePaiement::credit() const { return _modePaiement == QLatin1String(vente::kModeCredit); }

Montant SaisiePaiement::recu() const { return Montant::lireSaisieCaisse(_montantPayeController); }
Montant SaisiePaiement::especes() const { return Montant::lireChiffresDecimaux(_especesController); }
Montant SaisiePaiement::mobile() const { return Montant::lireChiffresDecimaux(_mobileController); }
Montant SaisiePaiement::carte() const { return Montant::lireChiffresDecimaux(_carteController); }
Montant SaisiePaiement::garde() const { return Montant::lireSaisieCaisse(_versCompteController); }

// The upper bound is raised to 0 because std::clamp needs low <= high, which a negative total
// would break. A discount read as 1500 on a total of 1000 gives 1000.
Montant SaisiePaiement::remise(Montant total, bool activee) const {
    if (!activee) return {};
    return std::clamp(Montant::lireSaisieCaisse(_remiseFcfaController), Montant(), std::max(total, Montant()));
}

// With 10000 received, 3000 by mobile and 2000 by card, cash becomes 5000; with 12000 by mobile it
// stops at 0.
void SaisiePaiement::recalculerEspeces() {
    _especesController = texteMontant(auMoinsZero(recu() - mobile() - carte()), StyleMontant::document);
}

void SaisiePaiement::recalculerMobile() {
    _mobileController = texteMontant(auMoinsZero(recu() - especes() - carte()), StyleMontant::document);
}

void SaisiePaiement::remiseDepuisPourcentage(Montant total) {
    // An unreadable percentage counts as 0; the field stays empty for no discount at all.
    const Pourcentage p = Pourcentage::lire(_remisePctController).value_or(Pourcentage());
    const Montant a = reglement::remiseDepuisPourcentage(p, total);
    _remiseFcfaController = p.estPositif() && total > Montant() ? QString::number(a.arrondiUnites()) : QString();
}

// Writes only the percentage and leaves the FCFA text as typed; neither conversion calls the
// other, so they can't loop.
void SaisiePaiement::pourcentageDepuisRemise(Montant total) {
    const Pourcentage p = reglement::pourcentageDeRemise(Montant::lireSaisieCaisse(_remiseFcfaController), total);
    _remisePctController = p.estPositif() ? p.texte() : QString();
}

void SaisiePaiement::remiseParDefaut(double pourcentage, Montant total) {
    if (pourcentage > 0) {
        // The percentage must be stored first: the next call reads it back from the field.
        _remisePctController = Pourcentage::depuisDouble(pourcentage).texte();
        remiseDepuisPourcentage(total);
    } else {
        viderRemise();
    }
}

void SaisiePaiement::viderRemise() {
    _remisePctController.clear();
    _remiseFcfaController.clear();
}

// Restores the amounts a new object starts with: received is empty, not "0". The discount fields
// are left alone.
void SaisiePaiement::viderMontants() {
    _montantPayeController.clear();
    _especesController = _mobileController = _carteController = _versCompteController = QStringLiteral("0");
}

// The parameter `credit` is an amount and hides the method of that name, hence `this->credit()`
// for the mode. No discount is deducted here; `total` passes through as given.
reglement::Entree SaisiePaiement::entree(Montant total, Montant credit) const {
    reglement::Entree e;
    e.total = total;
    e.creditDisponible = credit;
    e.recu = recu();
    e.especes = especes();
    e.mobile = mobile();
    e.carte = carte();
    e.garde = garde();
    e.credit = this->credit();
    e.guichet = reglement::Guichet::vente;
    return e;
}
