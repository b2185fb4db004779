/*
 * Computes the closing dialog's figures from the session's data and the typed texts. Only the
 * texts are stored: counts, expected amounts and differences are worked out again through
 * comptage() at each call, so they cannot lag behind the fields. A store runs from
 * commencerEnregistrement to finirEnregistrement, and snapshot() then uses the counts that were
 * sent.
 */
#include "screens/caisse/arret_etat.h"

#include "core/utils/formatters.h"

#include <algorithm>
#include <utility>

ArretEtat::ArretEtat(CaisseArretData data) : data_(std::move(data)) {}

Montant ArretEtat::ajoutEchange() const {
    return data_.echangeAjoutEspeces + data_.echangeAjoutMobile + data_.echangeAjoutCarte;
}

Montant ArretEtat::avoirsPayes() const {
    return data_.avoirsPayesEspeces + data_.avoirsPayesMobile + data_.avoirsPayesCarte;
}

Montant ArretEtat::depenses() const {
    return data_.depensesCaisse + data_.depensesCaisseMobile + data_.depensesCaisseCarte;
}

Montant ArretEtat::retourEchange() const {
    return data_.echangeRetourEspeces + data_.echangeRetourMobile + data_.echangeRetourCarte;
}

// Only the cash part of the exchange inflow is added, next to sysMobile and sysCarte, so this is
// not built on ajoutEchange().
Montant ArretEtat::totalEntree() const {
    const CaisseArretData& d = data_;
    return d.ventesEspeces + d.versementsEspeces + d.avoirsCrees + d.versCompte + d.echangeAjoutEspeces + d.sysMobile +
           d.sysCarte + d.remboursementsAvanceCaisse;
}

Montant ArretEtat::totalSortie() const {
    return avoirsPayes() + data_.retoursProduitsEspeces + depenses() + data_.avancesSalaireCaisse + retourEchange();
}

// The mode's enum value is the array index, so ModeArret has to keep values 0 to 2.
void ArretEtat::saisir(ModeArret m, const QString& texte) { saisies_[std::size_t(m)] = texte; }

Montant ArretEtat::compte(ModeArret m) const { return Montant::lireChiffres(saisie(m)); }

ComptageArret ArretEtat::comptage() const {
    return data_.comptage(compte(ModeArret::especes), compte(ModeArret::mobile), compte(ModeArret::carte));
}

Montant ArretEtat::attendu(ModeArret m) const {
    const ComptageArret c = comptage();
    return m == ModeArret::especes ? c.netEspeces : m == ModeArret::mobile ? c.netMobile : c.netCarte;
}

// Empty and "0" differ: with 5000 expected, an empty field gives nothing, while "0" gives -5000.
std::optional<Montant> ArretEtat::ecart(ModeArret m) const {
    if (saisie(m).isEmpty()) return std::nullopt;
    const ComptageArret c = comptage();
    return m == ModeArret::especes ? c.ecartEspeces() : m == ModeArret::mobile ? c.ecartMobile() : c.ecartCarte();
}

// The flag blocks a second store until finirEnregistrement() is called, which is needed after a
// failure too, or every later attempt returns nothing.
std::optional<EnvoiArret> ArretEtat::commencerEnregistrement(const QString& notes) {
    if (enregistrement_) return std::nullopt;
    enregistrement_ = true;
    return EnvoiArret{compte(ModeArret::especes), compte(ModeArret::mobile), compte(ModeArret::carte), notes.trimmed()};
}

_ArretSnapshot ArretEtat::snapshot(const EnvoiArret& envoi, const QString& agent, const QDateTime& date,
                                   qint64 arretId) const {
    // A negative id becomes 0, the snapshot's value for no id.
    return _ArretSnapshot{.data = data_,
                          .cntEspeces = envoi.especes,
                          .cntMobile = envoi.mobile,
                          .cntCarte = envoi.carte,
                          .notes = envoi.notes,
                          .agentNom = agent,
                          .dateArret = date,
                          .arretId = std::max<qint64>(0, arretId)};
}

namespace arretecran {

QString texteEcartMode(const Montant& e) { return texteMontant(e, StyleMontant::ecran, SigneMontant::ecart); }

const char* sensEcartMode(const Montant& e) { return e.estNegatif() ? "negatif" : "positif"; }

QString texteEcartTotal(const Montant& e) { return e > Montant() ? texteEcartMode(e) : Formatters::fcfa(e); }

const char* sensEcartTotal(const Montant& e) { return e.estNegatif() ? "negatif" : e.estNul() ? "nul" : "positif"; }

}  // namespace arretecran
