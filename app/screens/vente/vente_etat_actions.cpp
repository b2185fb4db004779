// The till's grid operations, the products of the day and the credit note made by hand.

#include "core/widgets/tache.h"
#include "models/avoir.h"
#include "screens/shared/formats_vente.h"
#include "screens/shared/panier/panier_model.h"
#include "screens/shared/panier/produits_caisse_model.h"
#include "screens/vente/vente_etat.h"
#include "services/retours/avoirs_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"
#include "services/vente/vente_service.h"

#include <optional>

// Answers false when nobody is signed in, so a caller can test a right without checking the
// session first.
bool VenteEtat::sousDroit(int code) const { return session_ && session_->hasSousAccess(code); }

// ---- Grid ----

void VenteEtat::ajouterDepuisGrille(const StockProduit& p) { _ajouterAuPanierDepuisGrille(p); }
void VenteEtat::retirerDepuisGrille(const StockProduit& p) { _retirerUnDuPanierDepuisGrille(p); }

// The step is a full crate in lot mode and one unit otherwise: with 12 per crate, a tap adds 12 in
// lot mode and 1 outside it. A refused step leaves the basket as it was and emits no change.
void VenteEtat::_ajouterAuPanierDepuisGrille(const StockProduit& p) {
    // A product with no crate size is sold by the unit even in lot mode; without the second test
    // its step would be zero.
    const bool lot = d_._venteEnLot && p.qteParCasier > Quantite();
    const Quantite pas = lot ? p.qteParCasier : Quantite::entiere(1);
    // Stock is tested before the basket is touched, and the message is given what the basket
    // already holds of the product.
    if (!panier_.couvre(p, pas)) return _snackStockInsuffisant(p, panier_.deja(p.id), pas);
    panier_.mettre(p, pas, std::nullopt, lot);
    Q_EMIT change();
    _evaluerModePaiement();
    afficherTotal();
}

// The step and the lot flag must be worked out exactly as in _ajouterAuPanierDepuisGrille, or a
// tap would not undo the one that added.
void VenteEtat::_retirerUnDuPanierDepuisGrille(const StockProduit& p) {
    const bool lot = d_._venteEnLot && p.qteParCasier > Quantite();
    const Quantite pas = lot ? p.qteParCasier : Quantite::entiere(1);
    // The search takes the lot flag as well as the product, so it must be the flag of the current
    // mode. No such line means nothing to take back.
    const int i = panier_.modele()->trouver(p.id, lot);
    if (i < 0) return;
    // With a crate of 12, a line of 24 goes down to 12, and a line of 12 reaches zero and is
    // removed, so no line is left empty or negative.
    const Quantite reste = panier_.modele()->ligne(i).quantite - pas;
    if (reste > Quantite())
        _setPanierQte(i, reste);
    else
        _supprimerLigne(i);
}

// ---- Products of the day ----

void VenteEtat::enregistrerProduitsDuJour(const QSet<qint64>& selection) { _enregistrerProduitsDuJour(selection); }

// The selection replaces the whole day's list. The worker receives copied ids and the two service
// pointers and does not touch the screen's own state.
void VenteEtat::_enregistrerProduitsDuJour(const QSet<qint64>& selection) {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const QList<qint64> ids(selection.begin(), selection.end());
    tache::lancer(
        this, [db, session, ids] { return VenteService(*db, *session).definirProduitsDuJour(ids); },
        [this, selection](tache::Issue<std::monostate> r) {
            if (!r.ok()) return erreur(tache::texteEchec(r, QStringLiteral("Erreur lors de la mise à jour")));
            // Once the write has succeeded, the products in memory are brought in line from the
            // same selection, without reading them again: a product outside it loses its mark. The
            // grid model is then given the updated list.
            for (StockProduit& p : d_._produits) p.disponibleJour = selection.contains(p.id);
            produitsModel_->definirProduits(d_._produits);
            Q_EMIT change();
            Q_EMIT message(QStringLiteral("Produits du jour mis à jour"), GenreMessage::info);
        });
}

// ---- Credit note by hand ----

void VenteEtat::creerAvoirManuel(const QString& client, Montant montant, const QString& motif, const QString& notes,
                                 std::function<void(const Avoir&)> cree) {
    _creerAvoirManuel(client, montant, motif, notes, std::move(cree));
}

// The tests run in order: session, right, database. Only a missing right is told to the user, the
// two others return silently.
void VenteEtat::_creerAvoirManuel(const QString& client, Montant montant, const QString& motif, const QString& notes,
                                  std::function<void(const Avoir&)> cree) {
    if (!session_) return;
    // The credit-notes screen's own right: a note is money handed out.
    if (!sousDroit(droits::kAvoirsClients))
        return erreur(QStringLiteral("Vous n'avez pas le droit de créer un avoir."));
    if (!db_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    // The worker runs after this call has returned, so it gets its own trimmed copies rather than
    // the caller's references.
    const QString c = client.trimmed(), m = motif.trimmed(), n = notes.trimmed();
    tache::lancer(
        this,
        [db, session, h = &horloge_, c, montant, m, n] {
            return AvoirsService(*db, *session, *h).creerAvoir(c, montant, m, n);
        },
        [this, cree = std::move(cree)](tache::Issue<std::optional<Avoir>> r) {
            // A register being closed: its own lock message.
            if (!r.ok()) return erreur(tache::texteEchec(r, QStringLiteral("Erreur lors de la création")));
            // The task can succeed and still bring no note; both cases end in an error, and the
            // callback runs only with a note that exists.
            const std::optional<Avoir>& avoir = *r;
            if (!avoir) return erreur(QStringLiteral("Erreur lors de la création"));
            Q_EMIT message(QStringLiteral("Avoir créé"), GenreMessage::succes);
            if (cree) cree(*avoir);
        });
}
